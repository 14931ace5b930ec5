import { useCallback, useEffect, useMemo, useState, type ReactNode } from "react";
import type { Account } from "../lib/accounts/store";
import { useSession } from "../lib/accounts/session";
import type { Me } from "../lib/api/types";
import { WorkspaceProvider, type Notifier } from "../lib/live";
import { CustomEmojiSync } from "../emoji";
import { MessageSlotsProvider, type MessageSlots } from "../messages/slots";
import { RelayFormHost } from "../messages/relay";
import { ComposerEditorSlot, preloadComposer } from "../composer";
import { useTraySync } from "../desktop";
import { ConversationSlotsProvider } from "../conversation";
import { PresenceProvider, ProfileCardLayer, StatusBadge, StatusDialogHost } from "../people";
import { DmsHost, RoomsHost, dmSlots, roomSlots } from "../rooms";
import { searchSlots } from "../search";
import { filesSlots } from "../files/slots";
import { InboxProvider, WindowBadge } from "../activity";
import { FileContextProvider, useFileContext } from "../files/context";
import { inlinePreview, usePreviewsOffered } from "../files/previews";
import { ClipPlayer, ClipRecorderProvider } from "../clips";
import { useRunSlots } from "../agents/runs";
import { requestSystemCard } from "../agents/requests";
import { OwnerAsksProvider } from "../agents/requests/owner";
import { GuidelineDialogHost } from "../agents/requests/guideline";
import { mergeSlots } from "./conversationSlots";
import {
  onBus,
  sendBus,
  settingsRequestSeen,
  takePendingSettings,
  type SettingsTarget,
} from "./bus";
import { Layout } from "./Layout";
import { shellShortcut } from "./shortcuts";
import "./shell.css";

export type RenderSettings = (
  target: SettingsTarget,
  close: () => void,
  navigate: (target: SettingsTarget) => void,
) => ReactNode;

export interface WorkspaceRootProps {
  account: Account;
  me: Me;
  notifier?: Notifier;
  /** Settings, drawn over the whole frame while a target is set. */
  renderSettings: RenderSettings;
}

// What later areas plug into message rows; rows show their own fallbacks for the rest.
const SLOTS: MessageSlots = {
  editor: (props) => <ComposerEditorSlot {...props} />,
  statusBadge: (memberId) => <StatusBadge memberId={memberId} />,
  clipPlayer: (file) => <ClipPlayer file={file} />,
  systemCard: requestSystemCard,
};

/**
 * Message rows open their files through the file context, with previews while offered, and
 * show their runs' cards.
 */
function RowSlots({ children }: { children: ReactNode }) {
  const files = useFileContext();
  const previews = usePreviewsOffered();
  const runs = useRunSlots();
  const value = useMemo<MessageSlots>(
    () => ({
      ...SLOTS,
      ...runs,
      openFile: (file, list) => file.id && files.open(list, file.id),
      inlinePreview: previews ? inlinePreview : undefined,
    }),
    [files, previews, runs],
  );
  return <MessageSlotsProvider value={value}>{children}</MessageSlotsProvider>;
}

const CONVERSATION_SLOTS = mergeSlots(roomSlots, dmSlots, searchSlots, filesSlots);

/** The open workspace: the live store, then Settings or the layout. */
export function WorkspaceRoot({ account, me, notifier, renderSettings }: WorkspaceRootProps) {
  const session = useSession();
  useEffect(() => {
    void preloadComposer();
  }, []);
  return (
    <WorkspaceProvider api={session.api!} account={account} me={me} notifier={notifier}>
      <CustomEmojiSync api={session.api!} />
      <PresenceProvider>
        <InboxProvider>
          <OwnerAsksProvider>
            <FileContextProvider>
              <RowSlots>
                <ConversationSlotsProvider value={CONVERSATION_SLOTS}>
                  <ClipRecorderProvider>
                    <ProfileCardLayer>
                      <ShellFrame renderSettings={renderSettings} server={account.server} />
                    </ProfileCardLayer>
                  </ClipRecorderProvider>
                  <RoomsHost />
                  <DmsHost />
                  <StatusDialogHost />
                  <GuidelineDialogHost />
                  <WindowBadge />
                </ConversationSlotsProvider>
                <RelayFormHost />
              </RowSlots>
            </FileContextProvider>
          </OwnerAsksProvider>
        </InboxProvider>
      </PresenceProvider>
    </WorkspaceProvider>
  );
}

function ShellFrame({
  renderSettings,
  server,
}: {
  renderSettings: RenderSettings;
  server: string;
}) {
  // A request made before the root mounted (onboarding) is applied once here.
  const [target, setTarget] = useState<SettingsTarget | null>(takePendingSettings);
  const close = useCallback(() => setTarget(null), []);
  const { switchWorkspace } = useSession();
  // The tray follows this workspace; what is picked there opens here.
  useTraySync({
    openSettings: (t) => setTarget(t as SettingsTarget | null),
    openConversation: (id) => sendBus("pellmora:open-conversation", { id }),
    switchWorkspace: (id) => switchWorkspace(server, id),
  });
  useEffect(() => {
    const stops = [
      onBus<SettingsTarget>("pellmora:open-settings", (t) => {
        settingsRequestSeen();
        setTarget(t ?? { tab: "profile" });
      }),
      onBus("pellmora:open-conversation", close),
      onBus("pellmora:open-knowledge", close),
    ];
    const onKey = (event: KeyboardEvent) => {
      if (shellShortcut(event)?.kind !== "settings") return;
      event.preventDefault();
      setTarget((t) => t ?? { tab: "profile" });
    };
    window.addEventListener("keydown", onKey);
    return () => {
      stops.forEach((stop) => stop());
      window.removeEventListener("keydown", onKey);
    };
  }, [close]);
  return (
    <>
      {target && renderSettings(target, close, setTarget)}
      {/* The layout stays mounted behind Settings so its place is kept. */}
      <div className="pm-shell" hidden={!!target}>
        <Layout hidden={!!target} />
      </div>
    </>
  );
}
