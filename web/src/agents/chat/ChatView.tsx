// A person's private chat with an agent: the header with its status and menus, what waits on
// them from elsewhere, the messages of the current or an earlier conversation, and the composer.
import { useCallback, useContext, useMemo, useRef, useState } from "react";
import { hasFeature } from "../../lib/api/features";
import { useRoomMessages, useWorkspace, type Message, type NotifyLevel } from "../../lib/live";
import {
  ConnectionBar,
  useConversationSlots,
  type ConversationViewProps,
} from "../../conversation";
import {
  MessageList,
  MessageSlotsProvider,
  useMessageSlots,
  type MessageRecord,
  type MessageSlots,
} from "../../messages";
import { openSettings } from "../../shell/bus";
import { EmptyState } from "../../ui";
import { useOutsidePress } from "../../ui/popup";
import { useAction } from "../useAction";
import { useChatClient } from "./client";
import { HistoryImportDialog, usePendingImport } from "./import";
import { ChatMemoryPanel, useChatMemory } from "./memory";
import { PastBanner, PastConversationsDialog, usePastView, useStartNewConversation } from "./past";
import { useChatShare } from "./share";
import { AboutDialog } from "./AboutDialog";
import { ElsewhereBanners } from "./Banners";
import { ChatCallHost } from "./callHost";
import { ChatComposer, ChatNote } from "./ChatComposer";
import { ChatEmptyState } from "./EmptyState";
import { ChatHeader, MemoryButton, StatusPill } from "./Header";
import { OptionsMenu, ShareMenu } from "./Menus";
import {
  chatComposer,
  chatNote,
  importAllowed,
  memoryButtonLabel,
  notifyToast,
  withoutResets,
} from "./logic";
import { useChatFacts } from "./useChatFacts";
import "../../conversation/conversation.css";
import "./chat.css";

/** The shell hands a chat what it hands any conversation view. */
export type ChatViewProps = ConversationViewProps;

/** The chat view; what it keeps open (menus, dialogs, a past conversation) is per chat. */
export function ChatView(props: ChatViewProps) {
  return <View key={`${props.conversation.id}|${props.revealKey ?? ""}`} {...props} />;
}

type Menu = "share" | "options" | "memory" | null;
type Dialog = "past" | "import" | "about" | null;

const NO_MESSAGES: Message[] = [];

function View({
  conversation: chat,
  title,
  flashId,
  flashSeq,
  openThreadId,
  onOpenThread,
  composerKey,
  focusKey,
  compact = false,
}: ChatViewProps) {
  const ws = useWorkspace();
  const client = useChatClient();
  const callHost = useContext(ChatCallHost);
  const conversationSlots = useConversationSlots();
  const outerSlots = useMessageSlots();
  const facts = useChatFacts(chat);
  const agentId = chat.agentId ?? "";
  const agent = agentId ? ws.member(agentId) : undefined;
  const offline = ws.connection === "offline";
  const allowImport = importAllowed(facts, hasFeature(ws.state.workspace, "history-import"));

  // ---- Messages: the current conversation, or an earlier one ----
  const stored = useRoomMessages(chat.id);
  const current = useMemo(() => (stored ? withoutResets(stored) : undefined), [stored]);
  const flash = useMemo(
    () => (flashId ? { messageId: flashId, seq: flashSeq ?? 0 } : null),
    [flashId, flashSeq],
  );
  const past = usePastView({ chat, currentMessages: current ?? NO_MESSAGES, flash });
  const pastOpen = past.conversation !== null;
  const pastShown = useMemo(() => withoutResets(past.messages), [past.messages]);
  const shown: readonly MessageRecord[] | undefined = pastOpen
    ? past.loading && pastShown.length === 0
      ? undefined
      : pastShown
    : current;

  const share = useChatShare({
    chat,
    agent,
    pastConversationId: past.conversation?.id ?? null,
    messages: shown ?? NO_MESSAGES,
  });
  // A server without agent memory has nothing to show or load.
  const memoryOn = hasFeature(ws.state.workspace, "agent-memory");
  const memory = useChatMemory(chat, memoryOn ? agent : undefined);
  const startNew = useStartNewConversation(chat, facts.name);
  const { busy, run } = useAction();

  // "Share to a room…" in the message menu, over what the workspace plugs into rows.
  const menuShare = share.menuShare;
  const slots = useMemo<MessageSlots>(
    () => ({ ...outerSlots, menu: { ...outerSlots.menu, share: menuShare } }),
    [outerSlots, menuShare],
  );

  // ---- Menus and dialogs ----
  const [menu, setMenu] = useState<Menu>(null);
  const [dialog, setDialog] = useState<Dialog>(null);
  const memoryButton = useRef<HTMLButtonElement>(null);
  const memoryPart = useRef<HTMLSpanElement>(null);
  // The menus hand focus back to their own buttons; the memory panel's is here.
  const closeMemory = useCallback(() => {
    setMenu(null);
    memoryButton.current?.focus();
  }, []);
  const closeMenuOnly = useCallback(() => setMenu(null), []);
  const memoryParts = useMemo(() => [memoryPart], []);
  useOutsidePress(memoryParts, menu === "memory", closeMenuOnly);
  const toggle = (which: Exclude<Menu, null>) => setMenu((open) => (open === which ? null : which));
  const openImport = useCallback(() => setDialog("import"), []);
  const openPast = useCallback(() => setDialog("past"), []);
  usePendingImport(chat.id, allowImport, openImport);

  const setNotify = (level: NotifyLevel) =>
    void run(
      "notify",
      async () => ws.upsertConversation(await client.setNotify(chat.id, level)),
      notifyToast(level, facts.name),
    );

  const settings =
    facts.manages && agentId
      ? () => {
          setDialog(null);
          openSettings({ tab: "agents", agentId });
        }
      : null;

  // ---- Header ----
  const hasMessages = (current?.length ?? 0) > 0;
  const fresh = memory.fresh.length;
  const memoryLabel = memoryButtonLabel(facts.name, fresh);
  const callButton =
    callHost && agent && facts.canUse && !facts.job && !pastOpen
      ? callHost.callButton({ chat, agent, disabled: offline || !facts.computer?.online })
      : null;
  const actions = (
    <>
      <StatusPill facts={facts} />
      {callButton}
      {conversationSlots.headerActions?.files?.({
        conversation: chat,
        compact,
        openDialog: () => {},
      })}
      {agent && memoryOn && (
        <MemoryButton
          label={memoryLabel}
          fresh={fresh}
          open={menu === "memory"}
          onToggle={() => toggle("memory")}
          button={memoryButton}
          part={memoryPart}
        >
          <ChatMemoryPanel chat={chat} agent={agent} memory={memory} onClose={closeMemory} />
        </MemoryButton>
      )}
      <ShareMenu
        open={menu === "share"}
        onToggle={() => toggle("share")}
        onClose={closeMenuOnly}
        canCopy={(shown?.length ?? 0) > 0}
        canShareAnswer={share.lastAnswer !== null}
        onCopy={() => void share.copyMarkdown()}
        onShareAnswer={() => share.shareAnswer()}
      />
      <OptionsMenu
        open={menu === "options"}
        onToggle={() => toggle("options")}
        onClose={closeMenuOnly}
        onSettings={settings}
        onAbout={() => setDialog("about")}
        offerStartNew={facts.exists}
        onStartNew={hasMessages && facts.canUse ? () => void startNew() : null}
        onPast={openPast}
        onImport={allowImport ? openImport : null}
        notify={chat.notify ?? "all"}
        onNotify={setNotify}
      />
    </>
  );

  // ---- Body ----
  const openThread = useCallback(
    (message: MessageRecord) => onOpenThread?.(message.id),
    [onOpenThread],
  );
  const composer = chatComposer(facts, { offline, pastOpen });
  const note = chatNote(facts);
  const empty = pastOpen ? (
    <EmptyState icon="history" text="Nothing was said in this conversation." />
  ) : agent ? (
    <ChatEmptyState
      agent={agent}
      facts={facts}
      onStarter={
        facts.canUse ? (text) => void run("starter", () => ws.send(chat.id, text, null)) : null
      }
      startersDisabled={composer.disabled || busy === "starter"}
      onImport={allowImport ? openImport : null}
    />
  ) : (
    <EmptyState icon="bot" text="Nothing was said in this chat." />
  );

  return (
    <main className="pm-main pm-conv pm-chat" aria-label={`Conversation ${title}`}>
      <ChatHeader agent={agent} facts={facts} compact={compact} actions={actions} />
      <ConnectionBar />
      {callHost?.callBar(chat.id)}
      <ElsewhereBanners
        agentId={agentId}
        agentName={facts.name}
        decides={!!agent && ws.decidesAsOwner(agentId)}
      />
      {pastOpen && <PastBanner chat={chat} agent={agent} view={past} canUse={facts.canUse} />}
      <MessageSlotsProvider value={slots}>
        <MessageList
          conversationId={chat.id}
          messages={shown}
          inRoom
          scrollKey={pastOpen ? `${chat.id}|${past.conversation!.id}` : chat.id}
          whole={pastOpen}
          flashId={pastOpen ? past.flashId : flashId}
          flashSeq={pastOpen ? past.flashSeq : flashSeq}
          openThreadId={openThreadId}
          onOpenThread={onOpenThread ? openThread : undefined}
          empty={empty}
        />
      </MessageSlotsProvider>
      {note && <ChatNote note={note} />}
      <ChatComposer
        onOpenPast={openPast}
        chat={chat}
        agent={facts.canUse && agent ? { id: agent.id, name: facts.name } : null}
        placeholder={composer.placeholder}
        disabled={composer.disabled}
        canSchedule={!pastOpen}
        compact={compact}
        composerKey={composerKey}
        focusKey={focusKey}
        messages={current}
      />
      {dialog === "about" && (
        <AboutDialog facts={facts} onSettings={settings} onClose={() => setDialog(null)} />
      )}
      {dialog === "past" && (
        <PastConversationsDialog
          chat={chat}
          importAllowed={allowImport}
          onOpen={(conversation) => {
            setDialog(null);
            past.open(conversation);
          }}
          onImport={openImport}
          onClose={() => setDialog(null)}
        />
      )}
      {dialog === "import" && agent && (
        <HistoryImportDialog
          chat={chat}
          agent={agent}
          onClose={() => setDialog(null)}
          onOpenConversation={(id) => void past.openById(id)}
        />
      )}
      {share.dialog}
    </main>
  );
}
