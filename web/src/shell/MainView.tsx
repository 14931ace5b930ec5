import { useEffect, useState } from "react";
import { EmptyState, Icon, PaneHeader } from "../ui";
import { hasFeature } from "../lib/api/features";
import { useWorkspace } from "../lib/live";
import { JUMP_EVENT } from "../desktop";
import { ChatView } from "../agents/area";
import { NewAgentWizard } from "../agents/area";
import { onBus, openSettings, sendBus } from "./bus";
import { ConversationView, MessageYourselfHost } from "../conversation";
import { MissingFeaturePage, useServerVersion } from "../auth/MissingFeature";
import { ActivityPage } from "../activity/area";
import { FilesPage } from "../files/lazy";
import { usePageSlots } from "./sidebarSlots";
import { PAGE_FEATURES, PAGE_ICONS, PAGE_TITLES, type PageView } from "./views";

export interface MainViewProps {
  conversationId: string | null;
  page: PageView | null;
  /** The conversation the Files page is limited to. */
  filesRoomId?: string | null;
  onShowAllFiles?: () => void;
  /** The thread open beside the view, and how the list opens one. */
  openThreadId?: string | null;
  onOpenThread?: (rootId: string) => void;
  /** Part of the composer's draft key. */
  composerKey?: string | number;
  /** A new value focuses the composer. */
  focusKey?: string | number;
  /** A new value resets the view as if the conversation had just been opened. */
  revealKey?: string | number;
  /** The narrow layout: headers show less. */
  compact?: boolean;
  /** The computer the new-agent page preselects. */
  newAgentGatewayId?: string | null;
  /** Closes the open page. */
  onClosePage?: () => void;
}

/** The middle of the frame: a conversation or one of the pages. */
export function MainView(props: MainViewProps) {
  return (
    <>
      <MainContent {...props} />
      {/* Ctrl+Shift+N works wherever the main view is, a page or a conversation. */}
      <MessageYourselfHost />
    </>
  );
}

function MainContent({
  conversationId,
  page,
  openThreadId,
  onOpenThread,
  composerKey,
  focusKey,
  revealKey,
  compact,
  filesRoomId = null,
  onShowAllFiles,
  newAgentGatewayId = null,
  onClosePage,
}: MainViewProps) {
  const ws = useWorkspace();
  const workspace = ws.state.workspace;
  const serverVersion = useServerVersion(ws.account.server, workspace ?? {});
  // Listened for here, always mounted: a jump from a page opens the conversation after it.
  const flash = useJumpFlash();
  const pages = usePageSlots();
  if (page) {
    const feature = PAGE_FEATURES[page];
    if (feature && workspace && !hasFeature(workspace, feature)) {
      return (
        <main className="pm-main" aria-label={PAGE_TITLES[page]}>
          <MissingFeaturePage
            feature={feature}
            icon={<Icon name={PAGE_ICONS[page]} size={18} />}
            workspaceName={workspace.name}
            serverVersion={serverVersion}
            isOwner={ws.me?.role === "owner"}
          />
        </main>
      );
    }
    if (page === "inbox") return <ActivityPage />;
    const AreaPage = pages[page];
    if (AreaPage)
      return (
        <main className="pm-main" aria-label={PAGE_TITLES[page]}>
          <AreaPage compact={compact} />
        </main>
      );
    if (page === "newAgent") {
      const close = onClosePage ?? (() => {});
      return (
        <main className="pm-main pm-new-agent-page" aria-label={PAGE_TITLES[page]}>
          <NewAgentWizard
            key={newAgentGatewayId ?? ""}
            gatewayId={newAgentGatewayId ?? undefined}
            onClose={close}
            onNavigate={(target) => {
              // The agent it made opens in Settings; the page has done its work.
              if (target.tab === "agents") close();
              openSettings(target);
            }}
            onOpenConversation={(id) => sendBus("pellmora:open-conversation", id)}
          />
        </main>
      );
    }
    if (page === "files")
      return (
        <FilesPage
          roomId={filesRoomId}
          onShowAll={onShowAllFiles ?? (() => {})}
          compact={compact}
        />
      );
    return (
      <main className="pm-main" aria-label={PAGE_TITLES[page]}>
        <PaneHeader glyph={<Icon name={PAGE_ICONS[page]} size={18} />} title={PAGE_TITLES[page]} />
        <EmptyState
          icon={PAGE_ICONS[page]}
          text={`${PAGE_TITLES[page]} isn't in this version of the app yet.`}
        />
      </main>
    );
  }
  const conversation = conversationId
    ? (ws.state.conversations.get(conversationId) ?? ws.state.archived.get(conversationId))
    : undefined;
  if (!conversation) {
    return (
      <main className="pm-main" aria-label="Conversation">
        <EmptyState
          icon="message-square"
          text={ws.state.ready ? "Pick a conversation on the left." : "Loading your workspace…"}
        />
      </main>
    );
  }
  const title = ws.conversationTitle(conversation);
  const shown = flash?.roomId === conversation.id ? flash : null;
  const viewProps = {
    conversation,
    title,
    flashId: shown?.messageId,
    flashSeq: shown?.seq,
    openThreadId,
    onOpenThread,
    composerKey,
    focusKey,
    revealKey,
    compact,
  };
  // A private chat with an agent has a view of its own.
  if (conversation.kind === "agent") return <ChatView {...viewProps} />;
  return <ConversationView {...viewProps} />;
}

interface Flash {
  roomId: string;
  messageId: string;
  seq: number;
}

/** The last jump to a message of a room's main stream; a thread's replies are not here. */
function useJumpFlash(): Flash | null {
  const [flash, setFlash] = useState<Flash | null>(null);
  useEffect(
    () =>
      onBus<{ roomId?: unknown; messageId?: unknown; parentId?: unknown }>(JUMP_EVENT, (d) => {
        if (typeof d?.roomId !== "string" || typeof d.messageId !== "string" || d.parentId) return;
        const { roomId, messageId } = d;
        setFlash((now) => ({ roomId, messageId, seq: (now?.seq ?? 0) + 1 }));
      }),
    [],
  );
  return flash;
}
