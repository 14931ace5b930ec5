import { useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import { IconButton } from "../ui";
import { hasFeature } from "../lib/api/features";
import { useRoomMessages, useWorkspace, type Conversation } from "../lib/live";
import { MessageList, PollDialog } from "../messages";
import type { MessageRecord } from "../messages";
import { Composer, clearDraft, type MentionMember } from "../composer";
import type { PollDraft } from "../commands/types";
import { useSlashSetup } from "../commands";
import { FEED_SERVICES, openSettings, onBus, roomServiceEvent } from "../shell/bus";
import { desktop } from "../desktop";
import { roomMentionAllowance } from "./allowance";
import { answeringAgent } from "../agents/answering";
import { BackgroundSwitch } from "./BackgroundSwitch";
import { ConnectionBar } from "./ConnectionBar";
import { DmHeader, RoomHeader } from "./Headers";
import { Intro } from "./Intro";
import { ParticipantsPopover, WatchingFaces } from "./Participants";
import { usePresenceWord } from "./presence";
import {
  isDeletedRelay,
  passesPrivateRoomCheck,
  useConversationSlots,
  type ConversationDialogRequest,
  type HeaderActionProps,
} from "./slots";
import { participantsOf, watchesOnly } from "./subtitles";
import { TypingLine, useTypingReport } from "./TypingLine";
import { useComposerActions } from "./useComposerActions";
import { WatchingBar } from "./WatchingBar";
import "./conversation.css";

/** An app opened for this room this recently opens the view on its apps tab. */
const APP_OPEN_FRESH_MS = 3_000;

export const OFFLINE_PLACEHOLDER = "You're offline. Sending is paused until you reconnect.";

export interface ConversationViewProps {
  conversation: Conversation;
  title: string;
  /** The message to scroll to and flash, and a number that asks for the same jump again. */
  flashId?: string | null;
  flashSeq?: number;
  openThreadId?: string | null;
  onOpenThread?: (rootId: string) => void;
  /** The shell's composer key (part of the draft key) and focus key. */
  composerKey?: string | number;
  focusKey?: string | number;
  /** A new reveal key resets the view like a new conversation. */
  revealKey?: string | number;
  compact?: boolean;
}

type Tab = "messages" | "apps" | "tasks";

const availableAtOnce = () => true;
const NO_APPS = { count: 0, waiting: false };
const noAppsButton = () => NO_APPS;

/** One room or direct message: header, connection bar, list, and the composer or a bar. */
export function ConversationView(props: ConversationViewProps) {
  // Local state (tab, dialog, poll draft) starts afresh for each conversation and reveal.
  return <View key={`${props.conversation.id}|${props.revealKey ?? ""}`} {...props} />;
}

function View({
  conversation: c,
  title,
  flashId,
  flashSeq,
  openThreadId,
  onOpenThread,
  composerKey,
  focusKey,
  compact = false,
}: ConversationViewProps) {
  const ws = useWorkspace();
  const slots = useConversationSlots();
  const messages = useRoomMessages(c.id);
  const workspace = ws.state.workspace;
  const meId = ws.me?.id ?? null;
  const offline = ws.connection === "offline";
  const isRoom = c.kind === "room";
  const watching = watchesOnly(c, meId);

  const appsTab = slots.tabs?.apps;
  const tasksTab = slots.tabs?.tasks;
  const useTasksAvailable = tasksTab?.useAvailable ?? availableAtOnce;
  const tasksAnswer = useTasksAvailable(c);
  const useAppsButton = appsTab?.useButton ?? noAppsButton;
  const appsButton = useAppsButton(c);
  const [tab, setTab] = useState<Tab>(() => {
    const at = appsTab?.openedAt?.(c.id);
    return at != null && Date.now() - at <= APP_OPEN_FRESH_MS ? "apps" : "messages";
  });
  useEffect(() => {
    appsTab?.clearOpened?.(c.id);
    // Once per conversation or reveal: the mark has done its work.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const [dialog, setDialog] = useState<ConversationDialogRequest | null>(null);
  const [pollDraft, setPollDraft] = useState<PollDraft | null>(null);
  const [bringIn, setBringIn] = useState<{ brief?: string } | null>(null);
  // Grows when a bring-in posted the composer's text as its brief: the composer starts afresh.
  const [renewed, setRenewed] = useState(0);

  // Escape in a side tab goes back to the messages, unless something else wanted it.
  useEffect(() => {
    if (tab === "messages") return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented || dialog) return;
      const target = event.target as Element | null;
      if (target?.closest?.('input, textarea, select, [contenteditable="true"]')) return;
      setTab("messages");
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [tab, dialog]);

  // "Manage" answers of the feed commands open this room's follow settings.
  useEffect(() => {
    if (!isRoom || !slots.dialogs?.serviceFollow) return;
    const stops = FEED_SERVICES.map((service) =>
      onBus(roomServiceEvent(service), (detail) => {
        if (detail === c.id || (detail as { roomId?: unknown } | null)?.roomId === c.id) {
          setDialog({ kind: "serviceFollow", service });
        }
      }),
    );
    return () => stops.forEach((stop) => stop());
  }, [isRoom, c.id, slots.dialogs?.serviceFollow]);

  const participants = useMemo(
    () => participantsOf(c, (id) => ws.state.members.get(id)),
    [c, ws.state.members],
  );
  const others = useMemo(() => ws.dmOthers(c), [ws, c]);
  const person =
    !isRoom && !c.purpose && others.length === 1 && others[0]!.kind === "human" ? others[0]! : null;
  const presence = usePresenceWord(person?.id ?? null);

  const openDialog = useCallback(
    (request: ConversationDialogRequest) => {
      if (slots.dialogs?.[request.kind]) setDialog(request);
    },
    [slots.dialogs],
  );
  const canOpen = (kind: ConversationDialogRequest["kind"]) => !!slots.dialogs?.[kind];

  // ---- Header ----
  const actionProps: HeaderActionProps = { conversation: c, compact, openDialog };
  const slot = (name: keyof NonNullable<typeof slots.headerActions>) => {
    const render = slots.headerActions?.[name];
    return render ? <span key={name}>{render(actionProps)}</span> : null;
  };
  const tabToggle = (which: "apps" | "tasks") => {
    const { count, waiting } = appsButton;
    const label =
      which === "tasks"
        ? "Tasks in this room"
        : count > 0
          ? `Apps in this conversation (${count})`
          : "Apps in this conversation";
    const on = tab === which;
    const button = (
      <IconButton
        key={which}
        icon={which === "apps" ? "layout-dashboard" : "kanban"}
        label={on ? "Back to the conversation" : label}
        aria-pressed={on}
        onClick={() => setTab(on ? "messages" : which)}
      />
    );
    if (which === "tasks" || count === 0) return button;
    return (
      <span key={which} className="pm-conv__apps-toggle" data-waiting={waiting ? "1" : undefined}>
        {button}
        <span className="pm-conv__apps-count" aria-hidden>
          {count}
        </span>
        {waiting && <span className="pm-visually-hidden">A request waits for you</span>}
      </span>
    );
  };
  const appsOn = !!appsTab && hasFeature(workspace, "apps") && appsTab.available(c);
  const tasksOn =
    isRoom &&
    !!tasksTab &&
    hasFeature(workspace, "task-cards") &&
    hasFeature(workspace, "work-one") &&
    tasksAnswer &&
    tasksTab.available(c);
  const participantsControl = watching ? (
    <WatchingFaces
      key="participants"
      participants={participants}
      observers={(c.observerIds ?? [])
        .map((id) => ws.state.members.get(id))
        .filter((m): m is NonNullable<typeof m> => !!m)}
    />
  ) : (
    <ParticipantsPopover
      key="participants"
      participants={participants}
      roomName={isRoom ? c.name : null}
      meId={meId}
      agentOnline={ws.agentOnline}
      archived={!!c.archivedAt}
      onOpenAgent={(agentId) => openSettings({ tab: "agents", agentId })}
      onInvite={
        isRoom && canOpen("addPeople") ? () => openDialog({ kind: "addPeople" }) : undefined
      }
      onRoomDetails={
        isRoom && canOpen("roomDetails") ? () => openDialog({ kind: "roomDetails" }) : undefined
      }
    />
  );
  let actions: ReactNode[];
  if (isRoom) {
    actions = [
      hasFeature(workspace, "automations") && slot("automations"),
      tasksOn && tabToggle("tasks"),
      appsOn && tabToggle("apps"),
      slot("huddle"),
      slot("meeting"),
      slot("search"),
      slot("files"),
      slot("pinned"),
      participantsControl,
      slot("roomMenu"),
    ];
  } else if (c.purpose === "notes" || c.purpose === "relay_dm") {
    actions = [slot("search"), slot("files")];
  } else {
    actions = [
      appsOn && tabToggle("apps"),
      c.purpose === "agent_chat" && (
        <BackgroundSwitch
          key="background"
          conversation={c}
          save={(roomId, background) =>
            ws.api.setChatBackground<Conversation>(roomId, { background })
          }
          onSaved={ws.upsertConversation}
        />
      ),
      slot("huddle"),
      slot("meeting"),
      slot("search"),
      slot("files"),
      participantsControl,
      !watching && slot("dmActions"),
    ];
  }
  const back =
    tab !== "messages"
      ? { label: "Back to the conversation", onClick: () => setTab("messages") }
      : undefined;
  const privateRoom = isRoom && !!c.private;
  const agentCount = privateRoom
    ? participants.agents.length
    : ws.agents.filter((a) => ws.canUseAgent(a.id)).length;
  const header = isRoom ? (
    <RoomHeader
      conversation={c}
      participants={participants}
      agentCount={agentCount}
      compact={compact}
      actions={actions}
      back={back}
      onEditRoom={canOpen("editRoom") ? () => openDialog({ kind: "editRoom" }) : undefined}
    />
  ) : (
    <DmHeader
      conversation={c}
      title={title}
      me={ws.me}
      participants={participants}
      person={person}
      presence={presence}
      actions={actions}
      back={back}
    />
  );

  // ---- Body ----
  const ownsComputer = useMemo(() => {
    for (const g of ws.state.gateways.values()) if (g.ownerMemberId === meId) return true;
    return false;
  }, [ws.state.gateways, meId]);
  const intro = (
    <Intro
      conversation={c}
      title={title}
      workspaceName={workspace?.name ?? ""}
      meName={ws.me?.displayName ?? ""}
      noAgents={ws.agents.length === 0}
      ownsComputer={ownsComputer}
      watching={watching}
      others={others}
      mac={desktop.platform === "macos"}
      onBringIn={slots.bringInAgent ? () => setBringIn({}) : undefined}
      onEditTopic={canOpen("editRoom") ? () => openDialog({ kind: "editRoom" }) : undefined}
      onInvite={canOpen("addPeople") ? () => openDialog({ kind: "addPeople" }) : undefined}
      onAddAgent={slots.bringInAgent ? () => setBringIn({}) : undefined}
    />
  );
  const openThread = useCallback(
    (message: MessageRecord) => onOpenThread?.(message.id),
    [onOpenThread],
  );

  let below: ReactNode;
  if (c.archivedAt || isDeletedRelay(c)) {
    below = slots.archivedBar?.(c) ?? (
      <div className="pm-conv__archived">This room is archived.</div>
    );
  } else if (c.canPost === false) {
    below = <WatchingBar conversation={c} />;
  } else {
    below = (
      <>
        <TypingLine roomId={c.id} parentId={null} />
        <ViewComposer
          key={renewed}
          conversation={c}
          title={title}
          offline={offline}
          compact={compact}
          composerKey={composerKey}
          focusKey={focusKey}
          messages={messages}
          onPoll={setPollDraft}
          onBringIn={(brief) => setBringIn({ brief })}
        />
      </>
    );
  }

  const tabContent =
    tab === "apps" && appsOn
      ? appsTab.render(c)
      : tab === "tasks" && tasksOn
        ? tasksTab.render(c)
        : null;
  const dialogRender = dialog ? slots.dialogs?.[dialog.kind] : undefined;
  return (
    <main className="pm-main pm-conv" aria-label={`Conversation ${title}`}>
      {header}
      <ConnectionBar />
      {tabContent !== null ? (
        <div className="pm-conv__tab">{tabContent}</div>
      ) : (
        <>
          <MessageList
            conversationId={c.id}
            messages={messages}
            inRoom
            scrollKey={c.id}
            flashId={flashId}
            flashSeq={flashSeq}
            openThreadId={openThreadId}
            onOpenThread={onOpenThread ? openThread : undefined}
            empty={intro}
          />
          {below}
        </>
      )}
      {dialog && dialogRender?.({ ...dialog, conversation: c, onClose: () => setDialog(null) })}
      {bringIn &&
        slots.bringInAgent?.({
          conversation: c,
          brief: bringIn.brief,
          onClose: (briefPosted) => {
            setBringIn(null);
            if (!briefPosted) return;
            clearDraft(mainDraftKey(c.id, composerKey));
            setRenewed((n) => n + 1);
          },
        })}
      {pollDraft && (
        <PollDialog
          roomId={c.id}
          where={isRoom ? `#${c.name ?? ""}` : title}
          draft={pollDraft}
          onClose={() => setPollDraft(null)}
        />
      )}
    </main>
  );
}

interface ViewComposerProps {
  conversation: Conversation;
  title: string;
  offline: boolean;
  compact: boolean;
  composerKey?: string | number;
  focusKey?: string | number;
  messages: readonly MessageRecord[] | undefined;
  onPoll: (draft: PollDraft) => void;
  onBringIn: (brief: string) => void;
}

/** The composer of the main stream, with callbacks that stay the same between keystrokes. */
function ViewComposer({
  conversation: c,
  title,
  offline,
  compact,
  composerKey,
  focusKey,
  messages,
  onPoll,
  onBringIn,
}: ViewComposerProps) {
  const ws = useWorkspace();
  const slots = useConversationSlots();
  const slash = useSlashSetup(c, null);
  const onTyping = useTypingReport(c.id, null);

  const { onSend, onSendFiles, onSchedule, onEditLast } = useComposerActions({
    conversation: c,
    messages,
    check: (text) =>
      passesPrivateRoomCheck(slots, { conversation: c, text, parentId: null, bringIn: onBringIn }),
  });

  const { members } = ws.state;
  const mentionMembers = useMemo<MentionMember[]>(() => {
    const list: MentionMember[] = [];
    for (const m of members.values()) {
      if (m.kind === "relay" || m.hidden || m.removedAt) continue;
      list.push({
        id: m.id,
        name: m.displayName,
        handle: m.handle ?? "",
        kind: m.kind === "agent" ? "agent" : "human",
        offline: m.kind === "agent" ? !ws.agentOnline(m.id) : undefined,
      });
    }
    return list;
    // Online state is read with the members; gateways changing alone doesn't redo the list.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [members]);
  const features = ws.state.workspace?.capabilities?.features ?? ws.capabilities.features;
  const roomMention = useMemo(
    () => roomMentionAllowance(c, (id) => members.get(id), features),
    [c, members, features],
  );
  const answering = useMemo(
    () => answeringAgent(c, { member: (id) => members.get(id), canUseAgent: ws.canUseAgent }),
    // canUseAgent reads the members it was built from.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [c, members],
  );
  const placeholder = offline
    ? OFFLINE_PLACEHOLDER
    : c.kind === "room"
      ? `Message #${c.name ?? ""}`
      : `Message ${title}`;
  return (
    <Composer
      placeholder={placeholder}
      members={mentionMembers}
      roomMention={roomMention}
      onSend={onSend}
      onSendFiles={onSendFiles}
      onTyping={onTyping}
      onSchedule={onSchedule}
      shareTargetId={c.id}
      roomId={c.id}
      allowAttach={ws.capabilities.files === true}
      maxUploadBytes={ws.capabilities.maxUploadBytes ?? 0}
      showHints={!compact}
      draftKey={mainDraftKey(c.id, composerKey)}
      disabled={offline}
      autoFocus
      focusKey={focusKey}
      answeringAgent={answering}
      slash={slash}
      onCreatePoll={onPoll}
      onEditLast={onEditLast}
    />
  );
}

function mainDraftKey(roomId: string, composerKey: string | number | undefined): string {
  return `room:${roomId}:${composerKey ?? "main"}`;
}
