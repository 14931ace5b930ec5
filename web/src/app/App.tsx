import { SessionProvider, useSession, type SessionProviderProps } from "../lib/accounts/session";
import { ClipboardProvider, ToastProvider } from "../ui";
import { WorkspaceRoot, type RenderSettings } from "../shell";
import { copyText, desktopNotifier } from "../desktop";
import { UpdateBanner } from "../desktop/settings";
import { Gate } from "./Gate";
import { OnboardingFlow } from "../onboarding/area";
import { sendBus } from "../shell/bus";
import { SettingsView, composedAreas, installAreas } from "./areas";

installAreas();

function AppSettings({
  target,
  close,
  navigate,
}: {
  target: Parameters<RenderSettings>[0];
  close: () => void;
  navigate: (target: Parameters<RenderSettings>[0]) => void;
}) {
  const session = useSession();
  return (
    <SettingsView
      target={target}
      onNavigate={navigate}
      onBack={close}
      onAddServer={session.addServer}
      onOpenConversation={(id) => sendBus("pellmora:open-conversation", { id })}
    />
  );
}

/** Onboarding, started afresh for every account. */
function AppOnboarding({ from }: { from: string }) {
  const { account } = useSession();
  return <OnboardingFlow key={account ? `${account.server}|${account.userId}` : ""} from={from} />;
}

const renderSettings: RenderSettings = (target, close, navigate) => (
  <AppSettings target={target} close={close} navigate={navigate} />
);

/**
 * The main page: the clipboard (the system's, in the desktop program), the toast layer, the
 * session, and the gate that decides what shows.
 */
export function App({ store, storage }: Pick<SessionProviderProps, "store" | "storage">) {
  return (
    <ClipboardProvider copy={copyText}>
      <ToastProvider>
        <SessionProvider store={store} storage={storage}>
          <Gate
            renderWorkspace={(account, me) => (
              <WorkspaceRoot
                account={account}
                me={me}
                notifier={desktopNotifier}
                renderSettings={renderSettings}
                areas={composedAreas}
              />
            )}
            renderOnboarding={(onboarding) => <AppOnboarding from={onboarding.from} />}
            outsideWorkspace={
              <div className="pm-gate-update">
                <UpdateBanner />
              </div>
            }
          />
        </SessionProvider>
      </ToastProvider>
    </ClipboardProvider>
  );
}
