import { SessionProvider, type SessionProviderProps } from "../lib/accounts/session";
import { ToastProvider } from "../ui";
import { WorkspaceRoot, type RenderSettings } from "../shell";
import { Gate } from "./Gate";
import { InterimOnboarding, InterimSettings } from "./Interim";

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
            <WorkspaceRoot account={account} me={me} renderSettings={renderSettings} />
          )}
          renderOnboarding={() => <InterimOnboarding />}
        />
      </SessionProvider>
    </ToastProvider>
  );
}
