// The history: ended huddles and meetings that passed without one, by day, newest first. Only the
// rows near the view are mounted.
import { Fragment, useCallback, useMemo, useRef, type RefObject } from "react";
import { firstName, useWorkspace } from "../../lib/live";
import { Button, Icon } from "../../ui";
import { useVirtualRows, ROW_ATTRIBUTE } from "../../ui/virtual";
import { Faces } from "../faces/Faces";
import { canHoldHuddle, useHuddles } from "../provider";
import { huddlePlace, roomPlace } from "../texts";
import { timePhrase } from "../meetings/rules";
import type { PassedEntry } from "../meetings/types";
import type { Huddle } from "../types";
import {
  byDay,
  durationSeconds,
  huddleLength,
  isMissed,
  type HistoryFilter,
  type HistoryItem,
} from "./logic";
import { peopleNames } from "./names";
import { peoplePhrase } from "../texts";

type Line =
  { kind: "day"; key: string; label: string } | { kind: "item"; key: string; item: HistoryItem };

const EMPTY: Record<HistoryFilter, string> = {
  missed: "You haven't missed any.",
  scheduled: "No scheduled huddles have happened yet.",
  all: "Huddles you're in show here once they end.",
};

export interface HistoryListProps {
  items: readonly HistoryItem[];
  filter: HistoryFilter;
  now: Date;
  /** The page's scrolling pane. */
  scroller: RefObject<HTMLElement | null>;
}

export function HistoryList({ items, filter, now, scroller }: HistoryListProps) {
  const list = useRef<HTMLUListElement>(null);
  const lines = useMemo(() => {
    const out: Line[] = [];
    for (const day of byDay(items, (i) => new Date(i.at), now)) {
      out.push({ kind: "day", key: `day:${day.key}`, label: day.label });
      for (const item of day.items) {
        const key = item.kind === "huddle" ? item.huddle.id : `passed:${item.entry.key}`;
        out.push({ kind: "item", key, item });
      }
    }
    return out;
  }, [items, now]);
  const heads = useMemo(() => lines.flatMap((l, i) => (l.kind === "day" ? [i] : [])), [lines]);
  const rowKey = useCallback((at: number) => lines[at]?.key ?? at, [lines]);
  const virtual = useVirtualRows({
    count: lines.length,
    scroller,
    list,
    estimate: (at) => (lines[at]?.kind === "day" ? 32 : 72),
    rowKey,
    heads,
  });

  if (lines.length === 0) return <p className="hd-page__empty">{EMPTY[filter]}</p>;
  return (
    <ul className="hd-page__list hd-history" ref={list}>
      {virtual.rows.map((row) => {
        const line = lines[row.index]!;
        const attrs = { [ROW_ATTRIBUTE]: row.index, ref: virtual.measure };
        return (
          <Fragment key={row.key}>
            {row.gap > 0 && (
              <li className="hd-history__gap" style={{ height: row.gap }} aria-hidden />
            )}
            {line.kind === "day" ? (
              <li className="hd-page__dayhead" {...attrs}>
                {line.label}
              </li>
            ) : line.item.kind === "huddle" ? (
              <HuddleRow huddle={line.item.huddle} attrs={attrs} />
            ) : (
              <PassedRow entry={line.item.entry} attrs={attrs} />
            )}
          </Fragment>
        );
      })}
      {virtual.after > 0 && (
        <li className="hd-history__gap" style={{ height: virtual.after }} aria-hidden />
      )}
    </ul>
  );
}

type RowAttrs = Record<string, unknown>;

function HuddleRow({ huddle: h, attrs }: { huddle: Huddle; attrs: RowAttrs }) {
  const ws = useWorkspace();
  const huddles = useHuddles();
  const viewerId = ws.me?.id ?? "";
  const conversation = ws.state.conversations.get(h.roomId);
  const place = huddlePlace(h, conversation, ws.state.members, viewerId);
  const missed = isMissed(h, viewerId);
  const people = h.people ?? h.participants.map((p) => p.memberId);
  const start = new Date(h.startedAt);
  const end = h.endedAt ? new Date(h.endedAt) : start;
  let who: string;
  if (missed) {
    who =
      h.startedBy !== viewerId
        ? `You missed it: ${firstName(ws.displayName(h.startedBy))} rang you`
        : "You missed it";
  } else {
    const names = peopleNames(people, h.guestNames ?? [], viewerId, ws.displayName);
    who = names.length ? `With ${peoplePhrase(names)}` : "Just you";
  }
  const again =
    huddles.supported &&
    !huddles.current &&
    canHoldHuddle(conversation, viewerId) &&
    !huddles.byRoom(h.roomId);
  return (
    <li className="hd-row hd-row--history" {...attrs}>
      <Icon
        name={missed ? "phone-off" : h.meetingId ? "calendar" : "headphones"}
        size={18}
        className="hd-row__icon"
        title={missed ? "Missed" : h.meetingId ? "Scheduled" : "Huddle"}
      />
      <span className="hd-row__main">
        <span className="hd-row__title">{h.title || place}</span>
        <span className="hd-row__line">
          {timePhrase(start)}–{timePhrase(end)} · {huddleLength(durationSeconds(h))}
          {h.title ? ` · ${place}` : ""}
        </span>
        <span className="hd-row__line">{who}</span>
      </span>
      {people.length > 0 && <Faces memberIds={people} max={4} />}
      <span className="hd-row__tools">
        {conversation && <ChatButton roomId={h.roomId} messageId={h.cardMessageId} />}
        {again && (
          <Button size="sm" variant="secondary" onClick={() => void huddles.start(h.roomId)}>
            Huddle again in {place}
          </Button>
        )}
      </span>
    </li>
  );
}

function PassedRow({ entry, attrs }: { entry: PassedEntry; attrs: RowAttrs }) {
  const ws = useWorkspace();
  const m = entry.meeting;
  const viewerId = ws.me?.id ?? "";
  const conversation = ws.state.conversations.get(m.roomId);
  const hosting =
    m.hostId === viewerId
      ? " · You were hosting"
      : ` · ${firstName(ws.displayName(m.hostId))} was hosting`;
  const faces = [
    m.hostId,
    ...m.invitees.flatMap((i) => (i.memberId && i.memberId !== m.hostId ? [i.memberId] : [])),
  ];
  return (
    <li className="hd-row hd-row--history" {...attrs}>
      <Icon name="calendar-x" size={18} className="hd-row__icon" title="Scheduled" />
      <span className="hd-row__main">
        <span className="hd-row__title">{m.title}</span>
        <span className="hd-row__line">
          {timePhrase(new Date(m.startsAt))}–{timePhrase(new Date(m.endsAt))}
          {conversation ? ` · ${roomPlace(conversation, ws.state.members, viewerId)}` : ""}
        </span>
        <span className="hd-row__line">Nobody joined{hosting}</span>
      </span>
      <Faces memberIds={faces} max={4} />
      <span className="hd-row__tools">
        {conversation && <ChatButton roomId={m.roomId} messageId={m.cardMessageId} />}
      </span>
    </li>
  );
}

/** Opens the conversation at the huddle's card, when it has one. */
function ChatButton({ roomId, messageId }: { roomId: string; messageId?: string | null }) {
  const huddles = useHuddles();
  if (!messageId) return null;
  return (
    <Button size="sm" variant="ghost" onClick={() => huddles.open(roomId, messageId)}>
      Chat
    </Button>
  );
}
