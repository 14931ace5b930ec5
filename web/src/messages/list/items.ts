// The list as one run of items: a line for each day and a row for each message. A row is worked
// out again only when its record, the record above it or what grouping reads changed, so one
// message arriving at the end of thousands costs a comparison a row, not their days and groups.
import { dayHeading, dayKey, longDate, toDate } from "../../lib/dates";
import type { MessageRecord } from "../types";
import { isGrouped, type GroupingContext } from "./grouping";

export interface DayItem {
  kind: "day";
  /** Unique among the items: a day met again (times out of order) gets a key of its own. */
  key: string;
  /** "Today", "Yesterday" or the date phrase. */
  label: string;
  /** The full en-US date. */
  title: string;
}

export interface RowItem {
  kind: "row";
  key: string;
  message: MessageRecord;
  grouped: boolean;
  /** The local date key (year-month-day). */
  day: string;
}

export type ListItem = DayItem | RowItem;

export interface ListItems {
  items: readonly ListItem[];
  /** The indexes of the day lines, in order. */
  heads: readonly number[];
}

interface Worked {
  previous: MessageRecord | undefined;
  /** The grouping context's generation it was worked out in. */
  generation: number;
  item: RowItem;
}

export class ItemBuilder {
  private worked = new WeakMap<MessageRecord, Worked>();
  private generation = 0;
  private context: Omit<GroupingContext, "dividerId"> | null = null;
  private dividerId: string | null = null;
  private days = new Map<string, DayItem>();
  private today = "";

  build(
    messages: readonly MessageRecord[],
    ctx: GroupingContext,
    now: Date = new Date(),
  ): ListItems {
    const last = this.context;
    if (
      !last ||
      last.enabled !== ctx.enabled ||
      last.inRoom !== ctx.inRoom ||
      last.runsOn !== ctx.runsOn
    ) {
      this.generation++;
      this.context = { enabled: ctx.enabled, inRoom: ctx.inRoom, runsOn: ctx.runsOn };
    }
    // The divider starts a group: only its old and new rows change with it.
    const moved = this.dividerId !== ctx.dividerId ? [this.dividerId, ctx.dividerId] : [];
    this.dividerId = ctx.dividerId;
    // "Today" and "Yesterday" change at midnight.
    const today = dayKey(now);
    if (today !== this.today) {
      this.today = today;
      this.days.clear();
    }

    const items: ListItem[] = [];
    const heads: number[] = [];
    const used = new Map<string, number>();
    let previous: MessageRecord | undefined;
    let day: string | undefined;
    for (const message of messages) {
      let done = this.worked.get(message);
      if (
        !done ||
        done.previous !== previous ||
        done.generation !== this.generation ||
        moved.includes(message.id)
      ) {
        const item: RowItem = {
          kind: "row",
          key: message.id,
          message,
          grouped: isGrouped(previous, message, ctx),
          day: done?.item.day ?? dayKey(message.createdAt),
        };
        done = { previous, generation: this.generation, item };
        this.worked.set(message, done);
      }
      const row = done.item;
      if (row.day !== day) {
        day = row.day;
        const seen = used.get(day) ?? 0;
        used.set(day, seen + 1);
        heads.push(items.length);
        items.push(this.dayLine(seen ? `${day}#${seen}` : day, message, now));
      }
      items.push(row);
      previous = message;
    }
    return { items, heads };
  }

  private dayLine(key: string, first: MessageRecord, now: Date): DayItem {
    let line = this.days.get(key);
    if (!line) {
      const date = toDate(first.createdAt);
      line = {
        kind: "day",
        key: `day:${key}`,
        label: date ? dayHeading(date, now) : "",
        title: date ? longDate(date, "en-US") : "",
      };
      this.days.set(key, line);
    }
    return line;
  }
}
