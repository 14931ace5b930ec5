// Followed threads: a card per thread with its root, its latest replies, an inline reply, and
// "seen" once the card has stayed in view for a moment.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import type { FollowedThread } from "../lib/api/activity";
import { shortStamp } from "../lib/dates";
import { useLiveEvents, useLiveWorkspace, type Message } from "../lib/live";
import { Composer } from "../composer";
import { passesPrivateRoomCheck, useConversationSlots } from "../conversation";
import { MessageItem, type MessageRecord } from "../messages";
import { sendBus } from "../shell/bus";
import { Button, EmptyState, Icon, IconButton, useToast } from "../ui";
import { jumpTo } from "./ActivityList";
import { useRowKeys } from "./keys";
import {
  FirstLoad,
  PlaceLabel,
  authorAndPlace,
  useLatest,
  useLookups,
  type Lookups,
} from "./parts";
import { placeOf } from "./model";
import type { InboxValue } from "./provider";

/** How long an unread card stays at least half in view, with the window focused, to be seen. */
export const SEEN_AFTER_MS = 1_500;

/** A followed thread after a live event; null when its card goes. */
export function applyThreadEvent(
  t: FollowedThread,
  event: { type: string; message?: unknown; messageId?: unknown },
  viewerId: string,
): FollowedThread | null {
  if (event.type === "message.deleted") {
    const id = event.messageId;
    if (id === t.root.id) return null;
    if (!t.replies.some((r) => r.id === id)) return t;
    return {
      ...t,
      replies: t.replies.filter((r) => r.id !== id),
      replyCount: Math.max(0, t.replyCount - 1),
    };
  }
  const m = event.message as Message | undefined;
  if (!m || typeof m !== "object" || !m.id) return t;
  if (event.type === "message.updated") {
    if (m.id === t.root.id) return { ...t, root: m };
    if (!t.replies.some((r) => r.id === m.id)) return t;
    return { ...t, replies: t.replies.map((r) => (r.id === m.id ? m : r)) };
  }
  if (event.type === "message.created" && m.parentId === t.root.id) {
    if (t.replies.some((r) => r.id === m.id)) return t;
    const mine = m.authorMemberId === viewerId;
    return {
      ...t,
      replies: [...t.replies, m],
      replyCount: t.replyCount + 1,
      lastReplyAt: m.createdAt,
      unread: mine ? t.unread : t.unread + 1,
      firstUnreadId: mine ? t.firstUnreadId : (t.firstUnreadId ?? m.id),
    };
  }
  return t;
}

/** Where opening a card lands: the first unread reply, else the last reply, else the root. */
export function threadTarget(t: FollowedThread): string {
  if (t.unread > 0 && t.firstUnreadId) return t.firstUnreadId;
  return t.replies[t.replies.length - 1]?.id ?? t.root.id;
}

export function ThreadsList({ inbox }: { inbox: InboxValue }) {
  const look = useLookups();
  const toast = useToast();
  const latest = useLatest();
  const [threads, setThreads] = useState<FollowedThread[] | null>(null);
  const [next, setNext] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const { api, version } = inbox;

  const load = useCallback(async () => {
    const answer = await latest(() => api.threads(null));
    if (!answer) return;
    if (answer.ok) {
      setThreads(answer.value.threads);
      setNext(answer.value.next);
      setError(null);
    } else setError(look.errorOf(answer.error));
  }, [api, latest, look]);
  useEffect(() => {
    void load();
  }, [load, version]);

  const showOlder = async () => {
    if (!next) return;
    try {
      const page = await api.threads(next);
      setThreads((now) => {
        const have = new Set((now ?? []).map((t) => t.root.id));
        return [...(now ?? []), ...page.threads.filter((t) => !have.has(t.root.id))];
      });
      setNext(page.next);
    } catch (e) {
      toast(look.errorOf(e), { tone: "danger" });
    }
  };

  useLiveEvents("workspace", (event) => {
    if (!["message.created", "message.updated", "message.deleted"].includes(event.type)) return;
    setThreads((now) => {
      if (!now) return now;
      const out: FollowedThread[] = [];
      let changed = false;
      for (const t of now) {
        const after = applyThreadEvent(t, event, look.viewerId);
        if (after !== t) changed = true;
        if (after) out.push(after);
      }
      return changed ? out : now;
    });
  });

  const update = (rootId: string, change: (t: FollowedThread) => FollowedThread | null) =>
    setThreads((now) => {
      if (!now) return now;
      const out: FollowedThread[] = [];
      for (const t of now) {
        const after = t.root.id === rootId ? change(t) : t;
        if (after) out.push(after);
      }
      return out;
    });

  const seen = useCallback(
    (t: FollowedThread) => {
      update(t.root.id, (x) => ({ ...x, unread: 0, firstUnreadId: null }));
      inbox.readThread(t.root.id).catch(() => {});
    },
    [inbox],
  );

  const stop = async (t: FollowedThread, mute: boolean) => {
    const rootId = t.root.id;
    try {
      await inbox.follow(rootId, mute ? { muted: true } : { following: false });
    } catch (e) {
      toast(look.errorOf(e), { tone: "danger" });
      return;
    }
    update(rootId, () => null);
    toast(mute ? "Thread muted" : "Unfollowed", {
      action: "Undo",
      onAction: () => {
        // Undoing a mute unmutes; undoing an unfollow follows again.
        inbox
          .follow(rootId, mute ? { muted: false } : { following: true })
          .catch((e: unknown) => toast(look.errorOf(e), { tone: "danger" }));
      },
    });
  };

  const toggle = (t: FollowedThread) => {
    if (t.unread > 0) return seen(t);
    const last = t.replies[t.replies.length - 1];
    if (!last) return;
    update(t.root.id, (x) => ({ ...x, unread: 1, firstUnreadId: last.id }));
    inbox.markUnread(last.id).catch((e: unknown) => {
      update(t.root.id, (x) => ({ ...x, unread: 0, firstUnreadId: null }));
      toast(look.errorOf(e), { tone: "danger" });
    });
  };

  const open = (t: FollowedThread) =>
    jumpTo({ roomId: t.root.roomId, id: threadTarget(t), parentId: t.root.id });

  const { selected, setSelected, listRef } = useRowKeys(threads ?? [], (action, t) => {
    if (action === "open") open(t);
    else if (action === "toggle") toggle(t);
  });

  if (threads === null) {
    return (
      <FirstLoad
        icon="message-square-reply"
        error={error && `Couldn't load your threads: ${error}`}
        onRetry={() => void load()}
      />
    );
  }
  if (threads.length === 0) {
    return (
      <EmptyState
        icon="message-square-reply"
        text="No threads yet. You follow a thread when you start it, reply in it or are mentioned in it, or when you choose Follow thread."
      />
    );
  }
  return (
    <>
      <ul className="pm-activity__threads" ref={listRef} aria-label="Followed threads">
        {threads.map((t, i) => (
          <ThreadCard
            key={t.root.id}
            thread={t}
            index={i}
            selected={i === selected}
            look={look}
            inbox={inbox}
            onSeen={seen}
            onMute={() => void stop(t, true)}
            onUnfollow={() => void stop(t, false)}
            onOpen={() => open(t)}
            onSelect={() => setSelected(i)}
          />
        ))}
      </ul>
      {next && (
        <div className="pm-activity__more">
          <Button variant="ghost" size="sm" onClick={() => void showOlder()}>
            Show older threads
          </Button>
        </div>
      )}
    </>
  );
}

/** Calls `onSeen` once the element has stayed at least half visible for 1,500 ms with focus. */
export function useSeenAfter(
  ref: React.RefObject<HTMLElement | null>,
  active: boolean,
  onSeen: () => void,
): void {
  const live = useLiveWorkspace();
  const latest = useRef(onSeen);
  useEffect(() => {
    latest.current = onSeen;
  });
  useEffect(() => {
    const el = ref.current;
    if (!active || !el || typeof IntersectionObserver === "undefined") return;
    const page = live.page;
    let visible = false;
    let timer: unknown = null;
    const stop = () => {
      if (timer !== null) page.clearTimeout(timer);
      timer = null;
    };
    const arm = () => {
      stop();
      if (!visible || !page.focused()) return;
      timer = page.setTimeout(() => {
        timer = null;
        latest.current();
      }, SEEN_AFTER_MS);
    };
    const observer = new IntersectionObserver(
      (entries) => {
        visible = entries.some((e) => e.intersectionRatio >= 0.5);
        arm();
      },
      { threshold: [0, 0.5, 1] },
    );
    observer.observe(el);
    const offFocus = page.listen("focus", arm);
    const offBlur = page.listen("blur", stop);
    return () => {
      stop();
      observer.disconnect();
      offFocus();
      offBlur();
    };
  }, [ref, active, live]);
}

interface CardProps {
  thread: FollowedThread;
  index: number;
  selected: boolean;
  look: Lookups;
  inbox: InboxValue;
  onSeen(t: FollowedThread): void;
  onMute(): void;
  onUnfollow(): void;
  onOpen(): void;
  onSelect(): void;
}

function ThreadCard({
  thread: t,
  index,
  selected,
  look,
  inbox,
  onSeen,
  onMute,
  onUnfollow,
  onOpen,
  onSelect,
}: CardProps) {
  const ref = useRef<HTMLLIElement>(null);
  const [replying, setReplying] = useState(false);
  const conversation = look.conversationOf(t.root.roomId);
  const place = placeOf(conversation, t.where, look.title);
  useSeenAfter(ref, t.unread > 0, () => onSeen(t));
  const more = t.replyCount - t.replies.length;
  const firstNew = t.firstUnreadId ? t.replies.findIndex((r) => r.id === t.firstUnreadId) : -1;
  let status: ReactNode;
  if (t.unread > 0) status = <span className="pm-activity__new">{t.unread} new</span>;
  else if (t.lastReplyAt) status = `Last reply ${shortStamp(t.lastReplyAt)}`;
  const row = (m: Message, isNew: boolean) => (
    <div
      className={`pm-activity__card-msg${isNew ? " pm-activity__card-msg--new" : ""}`}
      key={m.id}
    >
      <MessageItem
        message={m as MessageRecord}
        conversation={conversation}
        inRoom={false}
        grouped={false}
        flash={false}
        threadOpen={false}
        unread={isNew}
        arrived={false}
      />
    </div>
  );
  return (
    <li
      ref={ref}
      className="pm-activity__card"
      data-row-index={index}
      aria-selected={selected}
      data-unread={t.unread > 0 || undefined}
      aria-label={`Thread: ${authorAndPlace(t.root, t.where, look).author.name}`}
      onClick={onSelect}
    >
      <div className="pm-activity__card-head">
        <Icon
          name={place.kind === "room" && place.locked ? "lock" : "message-square-reply"}
          size={14}
        />
        <PlaceLabel place={place.kind === "room" ? { ...place, locked: false } : place} />
        <span className="pm-activity__card-status">{status}</span>
        <span className="pm-activity__actions">
          <IconButton size="sm" icon="bell-off" label="Mute thread" onClick={onMute} />
          <IconButton size="sm" icon="x" label="Unfollow thread" onClick={onUnfollow} />
          <IconButton size="sm" icon="arrow-right" label="Open thread (Enter)" onClick={onOpen} />
        </span>
      </div>
      {row(t.root, false)}
      {more > 0 && (
        <button type="button" className="pm-activity__more-replies" onClick={onOpen}>
          {more === 1 ? "1 more reply" : `${more} more replies`}
        </button>
      )}
      {t.replies.map((r, i) => row(r, firstNew >= 0 && i >= firstNew))}
      {conversation && conversation.canPost !== false && !conversation.archivedAt && (
        <div className="pm-activity__reply">
          {replying ? (
            <InlineReply
              rootId={t.root.id}
              conversation={conversation}
              onSent={() => {
                inbox.refresh();
                onSeen(t);
              }}
            />
          ) : (
            <Button variant="ghost" size="sm" onClick={() => setReplying(true)}>
              Reply…
            </Button>
          )}
        </div>
      )}
    </li>
  );
}

function InlineReply({
  rootId,
  conversation,
  onSent,
}: {
  rootId: string;
  conversation: NonNullable<ReturnType<Lookups["conversationOf"]>>;
  onSent(): void;
}) {
  const live = useLiveWorkspace();
  const slots = useConversationSlots();
  const onSend = async (text: string) => {
    const ok = await passesPrivateRoomCheck(slots, {
      conversation,
      text,
      parentId: rootId,
      bringIn: () => sendBus("pellmora:open-conversation", { id: conversation.id }),
    });
    if (!ok) return false;
    await live.send(conversation.id, text, rootId);
    onSent();
    return true;
  };
  return (
    <Composer
      draftKey={`thread:${rootId}`}
      roomId={conversation.id}
      placeholder="Reply in thread…"
      autoFocus
      onSend={onSend}
    />
  );
}
