// The Activity list (tabs All, @me, Unread and Agents): grouped rows with read and saved
// toggles, keys, "Show older" and live edits and deletions.
import { Fragment, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { JUMP_EVENT } from "../desktop";
import type { ActivityItem } from "../lib/api/activity";
import { plainText, useLiveEvents, type Message } from "../lib/live";
import { sendBus } from "../shell/bus";
import { Button, EmptyState, IconButton, useToast } from "../ui";
import { ROW_ATTRIBUTE, useVirtualRows, type VirtualRow } from "../ui/virtual";
import { filterOf, groupItems, itemText, reasonIcon, verbOf, type InboxTab } from "./model";
import {
  AuthorFace,
  ItemLine,
  authorAndPlace,
  FirstLoad,
  useLatest,
  useLookups,
  type Lookups,
} from "./parts";
import { useRowKeys } from "./keys";
import type { InboxValue } from "./provider";

const PAGE = 50;
const MAX_RELOAD = 100;

const EMPTY: Record<string, string> = {
  all: "Nothing here yet. @mentions of you, direct messages, replies in threads you follow and your agents' answers show up here.",
  me: "No @mentions or direct messages. When someone mentions you or writes to you, it's here.",
  unread: "You're all caught up.",
  agents: "No agents have answered you or are waiting on you.",
};

export function jumpTo(message: Pick<Message, "roomId" | "id" | "parentId">): void {
  sendBus(JUMP_EVENT, {
    roomId: message.roomId,
    messageId: message.id,
    parentId: message.parentId ?? null,
  });
}

interface Props {
  inbox: InboxValue;
  tab: InboxTab;
  /** Drawn above the list (the Agents tab's decisions). */
  head?: ReactNode;
  /** Whether anything waits for a decision: the Agents tab's empty text then stays away. */
  needsShown?: boolean;
  now?: () => Date;
}

const NOW = () => new Date();
/** Heights of a group's heading and of a row until they are measured. */
const HEAD_HEIGHT = 34;
const ROW_HEIGHT = 64;

/** A line of the list as it scrolls: a group's heading or one of its rows. */
type Line = { group: number; item: null } | { group: number; item: ActivityItem; at: number };

export function ActivityList({ inbox, tab, head, needsShown, now = NOW }: Props) {
  const look = useLookups();
  const toast = useToast();
  const latest = useLatest();
  const [items, setItems] = useState<ActivityItem[] | null>(null);
  const [next, setNext] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [older, setOlder] = useState(false);
  const shown = useRef(0);
  shown.current = items?.length ?? 0;
  const { api, version } = inbox;
  const filter = filterOf(tab);

  const load = useCallback(async () => {
    const limit = Math.min(MAX_RELOAD, Math.max(PAGE, shown.current));
    const answer = await latest(() => api.list(filter, null, limit));
    if (!answer) return;
    if (answer.ok) {
      setItems(answer.value.items);
      setNext(answer.value.next);
      setError(null);
    } else {
      setError(look.errorOf(answer.error));
    }
  }, [api, filter, latest, look]);

  useEffect(() => {
    void load();
  }, [load, version]);

  const showOlder = async () => {
    if (!next) return;
    setOlder(true);
    try {
      const page = await api.list(filter, next, PAGE);
      setItems((now) => {
        const have = new Set((now ?? []).map((i) => i.message.id));
        return [...(now ?? []), ...page.items.filter((i) => !have.has(i.message.id))];
      });
      setNext(page.next);
    } catch (e) {
      toast(look.errorOf(e), { tone: "danger" });
    } finally {
      setOlder(false);
    }
  };

  useLiveEvents("workspace", (event) => {
    if (event.type === "message.deleted" && typeof event.messageId === "string") {
      const id = event.messageId;
      setItems((now) => now && now.filter((i) => i.message.id !== id));
    } else if (event.type === "message.updated") {
      const m = event.message as Message | undefined;
      if (!m?.id) return;
      setItems(
        (now) =>
          now &&
          now.map((i) =>
            i.message.id === m.id
              ? { ...i, message: m }
              : i.threadRoot?.id === m.id
                ? { ...i, threadRoot: m }
                : i,
          ),
      );
    }
  });

  const patch = (id: string, change: Partial<ActivityItem>) =>
    setItems((now) => now && now.map((i) => (i.message.id === id ? { ...i, ...change } : i)));

  const toggleRead = async (item: ActivityItem) => {
    const id = item.message.id;
    patch(id, { unread: !item.unread });
    try {
      await (item.unread ? inbox.markRead([id]) : inbox.markUnread(id));
    } catch (e) {
      patch(id, { unread: item.unread });
      toast(look.errorOf(e), { tone: "danger" });
    }
  };

  const save = async (item: ActivityItem) => {
    const id = item.message.id;
    patch(id, { saved: true });
    try {
      await inbox.save(id);
      toast("Saved for later");
    } catch (e) {
      patch(id, { saved: false });
      toast(look.errorOf(e), { tone: "danger" });
    }
  };
  const toggleSaved = async (item: ActivityItem) => {
    if (!item.saved) return save(item);
    const id = item.message.id;
    patch(id, { saved: false });
    try {
      await inbox.unsave(id);
      toast("Removed from Saved", { action: "Undo", onAction: () => void save(item) });
    } catch (e) {
      patch(id, { saved: true });
      toast(look.errorOf(e), { tone: "danger" });
    }
  };

  const open = (item: ActivityItem) => {
    if (item.unread && !item.message.parentId) {
      const id = item.message.id;
      patch(id, { unread: false });
      inbox.markRead([id]).catch(() => patch(id, { unread: true }));
    }
    jumpTo(item.message);
  };

  const groups = useMemo(() => groupItems(items ?? [], tab, now()), [items, tab, now]);
  const flat = useMemo(() => groups.flatMap((g) => g.items), [groups]);

  const { selected, setSelected, listRef } = useRowKeys(flat, (action, item) => {
    if (action === "open") open(item);
    else if (action === "toggle") void toggleRead(item);
    else void toggleSaved(item);
  });

  const lines = useMemo(() => {
    const out: Line[] = [];
    let at = 0;
    groups.forEach((g, group) => {
      out.push({ group, item: null });
      for (const item of g.items) out.push({ group, item, at: at++ });
    });
    return out;
  }, [groups]);
  const heads = useMemo(() => lines.flatMap((line, index) => (line.item ? [] : [index])), [lines]);
  const selectedLine = useMemo(
    () => lines.findIndex((line) => line.item && line.at === selected),
    [lines, selected],
  );
  const keep = useMemo(() => (selectedLine >= 0 ? [selectedLine] : []), [selectedLine]);
  // The pane around the list scrolls (the Agents tab's decisions sit above it).
  const scroller = useMemo(
    () => ({
      get current() {
        return listRef.current?.parentElement ?? null;
      },
    }),
    [listRef],
  );
  const estimate = useCallback(
    (index: number) => (lines[index]?.item ? ROW_HEIGHT : HEAD_HEIGHT),
    [lines],
  );
  const lineKey = useCallback(
    (index: number) => {
      const line = lines[index];
      return !line ? index : line.item ? line.item.message.id : `group:${line.group}`;
    },
    [lines],
  );
  const virtual = useVirtualRows({
    count: lines.length,
    scroller,
    list: listRef,
    estimate,
    rowKey: lineKey,
    keep,
    heads,
  });

  let body: ReactNode;
  if (items === null) {
    body = (
      <FirstLoad
        icon="inbox"
        error={error && `Couldn't load Activity: ${error}`}
        onRetry={() => void load()}
      />
    );
  } else if (items.length === 0) {
    body =
      tab === "agents" && needsShown ? null : (
        <EmptyState icon="inbox" text={EMPTY[tab] ?? EMPTY.all!} />
      );
  } else {
    // The mounted lines by group; a group's heading is always among them.
    const mounted: { group: number; rows: VirtualRow[] }[] = [];
    for (const row of virtual.rows) {
      const group = lines[row.index]?.group;
      if (group === undefined) continue;
      const last = mounted[mounted.length - 1];
      if (last && last.group === group) last.rows.push(row);
      else mounted.push({ group, rows: [row] });
    }
    body = (
      <>
        <ul className="pm-activity__list" ref={listRef} aria-label="Activity">
          {mounted.map(({ group: gi, rows }) => {
            const g = groups[gi]!;
            const [title, ...items] = rows;
            return (
              <Fragment key={`${g.label}-${gi}`}>
                <Gap height={title!.gap} />
                <li className="pm-activity__group" data-first={gi === 0 || undefined}>
                  <h3
                    className="pm-activity__group-head"
                    ref={virtual.measure}
                    {...{ [ROW_ATTRIBUTE]: title!.index }}
                  >
                    {g.label} <span className="pm-activity__group-count">{g.items.length}</span>
                  </h3>
                  <ul>
                    {items.map((row) => {
                      const line = lines[row.index]!;
                      if (!line.item) return null;
                      const { item, at } = line;
                      return (
                        <Fragment key={row.key}>
                          <Gap height={row.gap} />
                          <ItemRow
                            item={item}
                            index={at}
                            position={{ at: row.index - title!.index, of: g.items.length }}
                            measure={virtual.measure}
                            line={row.index}
                            selected={at === selected}
                            look={look}
                            onSelect={() => setSelected(at)}
                            onOpen={() => open(item)}
                            onToggleRead={() => void toggleRead(item)}
                            onToggleSaved={() => void toggleSaved(item)}
                          />
                        </Fragment>
                      );
                    })}
                  </ul>
                </li>
              </Fragment>
            );
          })}
          <Gap height={virtual.after} />
        </ul>
        {next && (
          <div className="pm-activity__more">
            <Button variant="ghost" size="sm" disabled={older} onClick={() => void showOlder()}>
              Show older
            </Button>
          </div>
        )}
      </>
    );
  }
  return (
    <>
      {head}
      {tab === "agents" && head && items && items.length > 0 && (
        <h2 className="pm-activity__section-head">Answers to you</h2>
      )}
      {body}
    </>
  );
}

/** Space held for lines not mounted, so the list scrolls as if whole. */
function Gap({ height }: { height: number }) {
  return height > 0 ? <li className="pm-activity__gap" style={{ height }} aria-hidden /> : null;
}

interface RowProps {
  item: ActivityItem;
  index: number;
  /** Its place in its group, said to assistive technology as rows come and go. */
  position?: { at: number; of: number };
  /** Measures the row for a list that mounts only what is near its view. */
  measure?: (element: Element | null) => void;
  line?: number;
  selected: boolean;
  look: Lookups;
  onSelect(): void;
  onOpen(): void;
  onToggleRead(): void;
  onToggleSaved(): void;
}

export function ItemRow({
  item,
  index,
  position,
  measure,
  line,
  selected,
  look,
  onSelect,
  onOpen,
  onToggleRead,
  onToggleSaved,
}: RowProps) {
  const { message } = item;
  const { author, place } = authorAndPlace(message, item.where, look);
  const verb = verbOf(item, author.agent);
  const root = item.threadRoot;
  const rootText = root ? plainText(root.body) || "a message" : null;
  return (
    <li
      ref={measure}
      {...(line === undefined ? {} : { [ROW_ATTRIBUTE]: line })}
      className="pm-activity__row"
      data-row-index={index}
      aria-posinset={position?.at}
      aria-setsize={position?.of}
      data-unread={item.unread || undefined}
      aria-selected={selected}
      aria-label={`${author.name} ${verb}`}
      onClick={(e) => {
        onSelect();
        if (!(e.target as Element).closest("button")) onOpen();
      }}
    >
      <span className="pm-activity__dot" aria-label={item.unread ? "Unread" : undefined} />
      <AuthorFace author={author} message={message} badge={reasonIcon(item)} />
      <div className="pm-activity__main">
        <ItemLine author={author} verb={verb} place={place} message={message} />
        <div className="pm-activity__text">{itemText(message)}</div>
        {rootText !== null && <div className="pm-activity__root">“{rootText}” · thread</div>}
      </div>
      <div className="pm-activity__actions">
        <IconButton
          size="sm"
          icon={item.unread ? "check" : "circle"}
          label={item.unread ? "Mark read (e)" : "Mark unread (e)"}
          onClick={onToggleRead}
        />
        <IconButton
          size="sm"
          icon="bookmark"
          className={item.saved ? "pm-activity__saved" : undefined}
          label={item.saved ? "Saved for later · remove (s)" : "Save for later (s)"}
          onClick={onToggleSaved}
        />
        <IconButton size="sm" icon="arrow-right" label="Open (Enter)" onClick={onOpen} />
      </div>
    </li>
  );
}
