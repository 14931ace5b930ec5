import { SessionProvider, type SessionProviderProps } from "../lib/accounts/session";
import { ToastProvider } from "../ui";
import { WorkspaceRoot, type RenderSettings } from "../shell";
import { desktopNotifier } from "../desktop";
import { Gate } from "./Gate";
import { InterimOnboarding, InterimSettings } from "./Interim";
import "./settingsPages";

const renderSettings: RenderSettings = (target, close) => (
  <InterimSettings target={target} onClose={close} />
);

/** The main page: the toast layer, the session, and the gate that decides what shows. */
export function App({ store, storage }: Pick<SessionProviderProps, "store" | "storage">) {
  return (
    <ToastProvider>
      <SessionProvider store={store} storage={storage}>
        <Gate
          renderWorkspace={(account, me) => (
            <WorkspaceRoot
              account={account}
              me={me}
              notifier={desktopNotifier}
              renderSettings={renderSettings}
            />
          )}
          renderOnboarding={() => <InterimOnboarding />}
        />
      </SessionProvider>
    </ToastProvider>
  );
}
