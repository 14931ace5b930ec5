// The thread beside (or over) the conversation: its header with follow controls, the replies
// under their root, and a composer posting into the thread.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { hasFeature } from "../../lib/api/features";
import {
  conversationTitle,
  displayName,
  useConnection,
  useLive,
  useLiveWorkspace,
  useThreadReplies,
  type Conversation,
  type Member,
  type Message,
} from "../../lib/live";
import { agentGateway, canUseAgent, ticketsFor } from "../../lib/live/lookups";
import { THREAD_WIDTH_KEY } from "../../lib/storageKeys";
import { MessageItem, MessageList, PollDialog, useMessageSlots } from "../../messages";
import { Composer, clearDraft, type ExistingFilesOption, type MentionMember } from "../../composer";
import { useSlashSetup } from "../../commands";
import type { PollDraft } from "../../commands/types";
import { EmptyState, IconButton } from "../../ui";
import { PANEL_DEFAULTS } from "../../shell/sizing";
import { useResizablePanel } from "../../shell/sidePanel";
import { answeringAgent } from "../../agents/answering";
import {
  OFFLINE_PLACEHOLDER,
  TypingLine,
  WatchingBar,
  isDeletedRelay,
  passesPrivateRoomCheck,
  roomMentionAllowance,
  useConversationSlots,
  useTypingReport,
} from "..";
import { useFollow } from "./useFollow";
import { useThreadMarks } from "./useThreadMarks";
import { useThreadRoot } from "./useThreadRoot";
import "./thread.css";

export const HUDDLE_THREAD_WIDTH = 340;

export interface ThreadPanelProps {
  rootId: string;
  onClose(): void;
  /** Inside a huddle window: fixed, dark, and named for the huddle. */
  huddle?: boolean;
  /** A reply to scroll to and flash (a jump). */
  flashId?: string | null;
  flashSeq?: number;
}

/** "{n} reply" or "{n} replies". */
export function replyCountText(n: number): string {
  return `${n} ${n === 1 ? "reply" : "replies"}`;
}

/** The header's second line: "#design · started by Ada", or the conversation's title. */
export function threadPlace(
  conversation: Conversation | undefined,
  title: string,
  author: string | null,
): string {
  const where = conversation?.kind === "room" ? `#${conversation.name ?? ""}` : title;
  return author ? `${where} · started by ${author}` : where;
}

/** Who the composer offers for @: the workspace's people and agents, as the view offers them. */
function mentionMembers(
  members: ReadonlyMap<string, Member>,
  online: (id: string) => boolean,
): MentionMember[] {
  const list: MentionMember[] = [];
  for (const m of members.values()) {
    if (m.kind === "relay" || m.hidden || m.removedAt) continue;
    const agent = m.kind === "agent";
    list.push({
      id: m.id,
      name: m.displayName,
      handle: m.handle ?? "",
      kind: agent ? "agent" : "human",
      offline: agent ? !online(m.id) : undefined,
    });
  }
  return list;
}

export function ThreadPanel({
  rootId,
  onClose,
  huddle = false,
  flashId,
  flashSeq,
}: ThreadPanelProps) {
  const live = useLiveWorkspace();
  const slots = useMessageSlots();
  const viewSlots = useConversationSlots();
  const { connection } = useConnection();
  const { root, error } = useThreadRoot(rootId);
  const replies = useThreadReplies(rootId);
  const roomId = root?.roomId ?? null;
  const conversation = useLive((s) =>
    roomId ? (s.conversations.get(roomId) ?? s.archived.get(roomId)) : undefined,
  );
  const members = useLive((s) => s.members);
  const workspace = useLive((s) => s.workspace);
  const runs = useLive((s) => s.runs);
  const inbox = hasFeature(workspace, "inbox");
  const resize = useResizablePanel({
    storageKey: THREAD_WIDTH_KEY,
    defaultWidth: PANEL_DEFAULTS.thread,
    label: "Resize thread",
  });
  const positionOf = useCallback(
    (id: string) => replies?.findIndex((m) => m.id === id) ?? -1,
    [replies],
  );
  const marks = useThreadMarks(live.api, rootId, inbox, replies?.length, positionOf);
  const follow = useFollow(rootId, inbox);
  const [sharing, setSharing] = useState(false);
  const [poll, setPoll] = useState<PollDraft | null>(null);
  const [bringIn, setBringIn] = useState<string | null>(null);
  // Grows when a bring-in posted the reply's text as its brief: the composer starts afresh.
  const [renewed, setRenewed] = useState(0);

  const viewerId = live.viewer.memberId;
  const title = conversation ? conversationTitle(conversation, members, viewerId) : "";
  const author = root ? displayName(members, root.authorMemberId) : null;
  const place = threadPlace(conversation, title, author);
  const agentChat = conversation?.kind === "agent";
  const unfinished = useMemo(() => ticketsFor(runs, rootId), [runs, rootId]);

  const header = (
    <header className="pm-thread__header">
      <div className="pm-thread__titles">
        <h2 className="pm-thread__title">{huddle ? "The huddle's thread" : "Thread"}</h2>
        {conversation && <p className="pm-thread__place">{place}</p>}
      </div>
      <div className="pm-thread__actions">
        {inbox && follow.value && (
          <>
            <button
              type="button"
              className="pm-thread__follow"
              aria-pressed={follow.value.following}
              disabled={follow.busy}
              title={
                follow.value.following
                  ? "You get its replies in Activity. Click to unfollow."
                  : "Get its replies in Activity › Threads"
              }
              onClick={() => void follow.setFollowing(!follow.value!.following)}
            >
              {follow.value.following ? "Following" : "Follow"}
            </button>
            <IconButton
              icon={follow.value.muted ? "bell-off" : "bell"}
              size="sm"
              aria-pressed={follow.value.muted}
              disabled={follow.busy}
              label={
                follow.value.muted
                  ? "Muted: only @mentions of you come through. Unmute"
                  : "Mute: only @mentions of you come through"
              }
              onClick={() => void follow.setMuted(!follow.value!.muted)}
            />
          </>
        )}
        {viewSlots.shareThread &&
          workspace?.capabilities?.publicLinks &&
          conversation &&
          !agentChat && (
            <IconButton
              icon="share"
              size="sm"
              label="Share this thread publicly"
              onClick={() => setSharing(true)}
            />
          )}
        {!huddle && (
          <IconButton
            icon={resize.expanded ? "minimize-2" : "maximize-2"}
            size="sm"
            label={resize.expanded ? "Narrow the thread" : "Widen the thread"}
            onClick={resize.toggleExpand}
          />
        )}
        <IconButton
          icon="x"
          size="sm"
          label={huddle ? "Close the thread" : "Close thread (Esc)"}
          onClick={onClose}
        />
      </div>
    </header>
  );

  const listHeader = root ? (
    <div className="pm-thread__root">
      <MessageItem
        message={root}
        conversation={conversation}
        inRoom={false}
        grouped={false}
        flash={flashId === root.id}
        threadOpen={false}
        unread={false}
        arrived={false}
      />
      {replies && (
        <div className="pm-thread__count" role="separator">
          <span>{replyCountText(replies.length)}</span>
        </div>
      )}
    </div>
  ) : null;

  // The list opens at the boundary once Activity answered; until then it shows its skeleton.
  const shownReplies = marks.answered ? replies : undefined;

  return (
    <aside
      ref={resize.ref}
      className="pm-thread"
      aria-label={huddle ? "The huddle's thread" : "Thread"}
      data-huddle={huddle ? "1" : undefined}
      data-overlay={resize.overlay ? "1" : undefined}
      style={{ width: huddle ? HUDDLE_THREAD_WIDTH : resize.width }}
    >
      {!huddle && <div className="pm-sidepanel-handle" {...resize.handleProps} />}
      {header}
      {error && !replies ? (
        <EmptyState icon="message-square" text={error} />
      ) : (
        <MessageList
          conversationId={roomId ?? rootId}
          messages={root ? shownReplies : undefined}
          inRoom={false}
          header={listHeader}
          scrollKey={rootId}
          flashId={flashId && flashId !== rootId ? flashId : null}
          flashSeq={flashSeq}
          unreadIds={marks.ids}
          onSeen={marks.seen}
          boundaryId={marks.boundary}
        />
      )}
      {root && unfinished.length > 0 && slots.runCards && (
        <div className="pm-thread__runs">{slots.runCards(root, conversation)}</div>
      )}
      {root && conversation && (
        <ThreadFoot
          key={renewed}
          root={root}
          conversation={conversation}
          members={members}
          offline={connection === "offline"}
          onPoll={agentChat ? null : (draft) => setPoll(draft)}
          onBringIn={setBringIn}
        />
      )}
      {sharing &&
        conversation &&
        viewSlots.shareThread?.({
          conversation,
          rootId,
          onClose: () => setSharing(false),
        })}
      {poll !== null && conversation && (
        <PollDialog
          roomId={conversation.id}
          parentId={rootId}
          where={`this thread in ${conversation.kind === "room" ? `#${conversation.name ?? ""}` : title}`}
          draft={poll}
          onClose={() => setPoll(null)}
        />
      )}
      {bringIn !== null &&
        conversation &&
        viewSlots.bringInAgent?.({
          conversation,
          brief: bringIn,
          onClose: (briefPosted) => {
            setBringIn(null);
            if (!briefPosted) return;
            clearDraft(`thread:${rootId}`);
            setRenewed((n) => n + 1);
          },
        })}
    </aside>
  );
}

interface ThreadFootProps {
  root: Message;
  conversation: Conversation;
  members: ReadonlyMap<string, Member>;
  offline: boolean;
  onPoll: ((draft: PollDraft) => void) | null;
  onBringIn(brief: string): void;
}

/** Below the replies: the archived note, the watching sentence, or the typing line and composer. */
function ThreadFoot({ root, conversation, members, offline, onPoll, onBringIn }: ThreadFootProps) {
  const live = useLiveWorkspace();
  const viewSlots = useConversationSlots();
  const runs = useLive((s) => s.runs);
  const gateways = useLive((s) => s.gateways);
  const workspace = useLive((s) => s.workspace);
  const slash = useSlashSetup(conversation, root.id);
  const onTyping = useTypingReport(conversation.id, root.id);
  const capabilities = workspace?.capabilities ?? live.capabilities;
  const parentId = root.id;

  // What the callbacks read at call time, so the composer keeps the same ones.
  const latest = useRef({ conversation, viewSlots, onBringIn });
  useEffect(() => {
    latest.current = { conversation, viewSlots, onBringIn };
  });
  const check = useCallback(
    (text: string) => {
      const { conversation, viewSlots, onBringIn } = latest.current;
      return passesPrivateRoomCheck(viewSlots, {
        conversation,
        text,
        parentId,
        bringIn: onBringIn,
      });
    },
    [parentId],
  );
  const onSend = useCallback(
    async (text: string) => {
      if (!(await check(text))) return false;
      await live.send(latest.current.conversation.id, text, parentId);
      return true;
    },
    [check, live, parentId],
  );
  const onSendFiles = useCallback(
    async (
      files: File[],
      text: string,
      onProgress: (fraction: number) => void,
      existing: ExistingFilesOption | null,
    ) => {
      if (!(await check(text))) return false;
      await live.sendFiles(
        latest.current.conversation.id,
        files,
        text,
        parentId,
        onProgress,
        existing ? { ...existing } : undefined,
      );
      return true;
    },
    [check, live, parentId],
  );
  const onSchedule = useCallback(
    async (text: string, at: Date) => {
      await live.api.scheduleMessage({
        roomId: latest.current.conversation.id,
        parentId,
        body: text,
        sendAt: at.toISOString(),
      });
      return true;
    },
    [live, parentId],
  );

  const mentionable = useMemo(
    () => mentionMembers(members, (id) => agentGateway(members, gateways, id)?.online === true),
    [members, gateways],
  );
  const member = useCallback((id: string) => members.get(id), [members]);
  const roomMention = useMemo(
    () => roomMentionAllowance(conversation, member, capabilities.features),
    [conversation, member, capabilities.features],
  );
  const answering = useMemo(
    () =>
      answeringAgent(
        conversation,
        { member, canUseAgent: (id) => canUseAgent(members.get(id), live.viewer.memberId) },
        { root, runs: runs.values() },
      ),
    [conversation, member, members, live, root, runs],
  );

  if (conversation.archivedAt || isDeletedRelay(conversation)) {
    return (
      viewSlots.archivedBar?.(conversation, { thread: true }) ?? (
        <p className="pm-thread__note">This room is archived. Restore it to post.</p>
      )
    );
  }
  if (!conversation.canPost) return <WatchingBar conversation={conversation} thread />;

  return (
    <div className="pm-thread__foot">
      <TypingLine roomId={conversation.id} parentId={parentId} />
      <Composer
        draftKey={`thread:${parentId}`}
        roomId={conversation.id}
        placeholder={
          offline
            ? OFFLINE_PLACEHOLDER
            : answering
              ? `Reply in thread: @${answering.handle} answers…`
              : "Reply in thread…"
        }
        disabled={offline}
        members={mentionable}
        roomMention={roomMention}
        answeringAgent={answering}
        allowAttach={capabilities.files === true}
        maxUploadBytes={capabilities.maxUploadBytes ?? 0}
        onTyping={onTyping}
        onSend={onSend}
        onSendFiles={onSendFiles}
        onSchedule={onSchedule}
        slash={slash}
        onCreatePoll={onPoll}
      />
    </div>
  );
}
