import { useCallback, useEffect, useLayoutEffect, useState, type ReactNode } from "react";
import type { Account } from "../lib/accounts/store";
import { useSession } from "../lib/accounts/session";
import type { Me } from "../lib/api/types";
import { useLive, WorkspaceProvider, type Notifier } from "../lib/live";
import { MessageSlotsProvider } from "../messages/slots";
import { useTraySync } from "../desktop";
import { ConversationSlotsProvider } from "../conversation/slots";
import { PageSlotsProvider, SidePanelSlotsProvider, SidebarSlotsProvider } from "./sidebarSlots";
import { useComposedMessageSlots, wrapProviders, type ComposedAreas } from "../app/plug";
import { idleFetcher, type IdleFetcher } from "../app/idle";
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
  /** What the areas plug in: providers, slots and hosts. */
  areas: ComposedAreas;
}

/** The open workspace: the live store, the areas' providers, then Settings or the layout. */
export function WorkspaceRoot({
  account,
  me,
  notifier,
  renderSettings,
  areas,
}: WorkspaceRootProps) {
  const session = useSession();
  // What the first screen needs soon (the composer's editor) is asked for as the workspace
  // opens, behind the first paint.
  useEffect(() => {
    for (const load of areas.preload) void load();
  }, [areas]);
  return (
    <WorkspaceProvider api={session.api!} account={account} me={me} notifier={notifier}>
      {wrapProviders(
        areas.providers,
        <AreaSlots areas={areas}>
          <ShellFrame renderSettings={renderSettings} server={account.server} />
          <IdlePreload loads={areas.idle} />
          {areas.hosts.map((Host, i) => (
            <Host key={i} />
          ))}
        </AreaSlots>,
      )}
    </WorkspaceProvider>
  );
}

/**
 * Once the workspace has loaded (its sidebar drawn), the areas' chunks are fetched in idle time,
 * so opening one later waits for no fetch.
 */
export function IdlePreload({
  loads,
  fetcher = idleFetcher,
}: {
  loads: ComposedAreas["idle"];
  fetcher?: IdleFetcher;
}) {
  const ready = useLive((state) => state.ready);
  useEffect(() => (ready ? fetcher.run(loads) : undefined), [ready, loads, fetcher]);
  return null;
}

/**
 * The message, conversation, sidebar and page slots the areas fill, some from hooks, for
 * everything inside.
 */
function AreaSlots({ areas, children }: { areas: ComposedAreas; children: ReactNode }) {
  const messageSlots = useComposedMessageSlots(areas);
  return (
    <MessageSlotsProvider value={messageSlots}>
      <ConversationSlotsProvider value={areas.conversationSlots}>
        <SidebarSlotsProvider value={areas.sidebar}>
          <PageSlotsProvider value={areas.pages}>
            <SidePanelSlotsProvider value={areas.sidePanels}>{children}</SidePanelSlotsProvider>
          </PageSlotsProvider>
        </SidebarSlotsProvider>
      </ConversationSlotsProvider>
    </MessageSlotsProvider>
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
  // Listening from the commit, not after the paint: a Ctrl+, pressed as soon as the layout
  // shows would otherwise reach no one (input outruns the effects that follow a paint).
  useLayoutEffect(() => {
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
