// The Activity list (tabs All, @me, Unread and Agents): grouped rows with read and saved
// toggles, keys, "Show older" and live edits and deletions.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { JUMP_EVENT } from "../desktop";
import type { ActivityItem } from "../lib/api/activity";
import { plainText, useLiveEvents, type Message } from "../lib/live";
import { sendBus } from "../shell/bus";
import { Button, EmptyState, IconButton, useToast } from "../ui";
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

export function ActivityList({ inbox, tab, head, needsShown, now = () => new Date() }: Props) {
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
    let index = 0;
    body = (
      <>
        <ul className="pm-activity__list" ref={listRef} aria-label="Activity">
          {groups.map((g, gi) => (
            <li key={`${g.label}-${gi}`} className="pm-activity__group">
              <h3 className="pm-activity__group-head">
                {g.label} <span className="pm-activity__group-count">{g.items.length}</span>
              </h3>
              <ul>
                {g.items.map((item) => {
                  const at = index++;
                  return (
                    <ItemRow
                      key={item.message.id}
                      item={item}
                      index={at}
                      selected={at === selected}
                      look={look}
                      onSelect={() => setSelected(at)}
                      onOpen={() => open(item)}
                      onToggleRead={() => void toggleRead(item)}
                      onToggleSaved={() => void toggleSaved(item)}
                    />
                  );
                })}
              </ul>
            </li>
          ))}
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

interface RowProps {
  item: ActivityItem;
  index: number;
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
      className="pm-activity__row"
      data-row-index={index}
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
