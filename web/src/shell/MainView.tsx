import { EmptyState, Icon, PaneHeader } from "../ui";
import { hasFeature } from "../lib/api/features";
import { useWorkspace } from "../lib/live";
import { MissingFeaturePage, useServerVersion } from "../auth/MissingFeature";
import { PAGE_FEATURES, PAGE_ICONS, PAGE_TITLES, type PageView } from "./views";

export interface MainViewProps {
  conversationId: string | null;
  page: PageView | null;
}

/** The middle of the frame: a conversation or one of the pages. */
export function MainView({ conversationId, page }: MainViewProps) {
  const ws = useWorkspace();
  const workspace = ws.state.workspace;
  const serverVersion = useServerVersion(ws.account.server, workspace ?? {});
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
  const loaded = ws.state.messages.get(conversation.id)?.length ?? 0;
  return (
    <main className="pm-main" aria-label={`Conversation ${title}`}>
      <PaneHeader
        glyph={
          <Icon
            name={conversation.kind === "room" ? (conversation.private ? "lock" : "hash") : "user"}
            size={18}
          />
        }
        title={title}
        subtitle={conversation.topic}
      />
      <EmptyState
        icon="messages-square"
        text={`${loaded === 1 ? "1 message" : `${loaded} messages`} here. Reading and writing messages isn't in this version of the app yet.`}
      />
    </main>
  );
}
