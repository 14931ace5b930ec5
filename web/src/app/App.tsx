import { SessionProvider, type SessionProviderProps } from "../lib/accounts/session";
import { ToastProvider } from "../ui";
import { Gate } from "./Gate";
import { InterimOnboarding, InterimWorkspace } from "./Interim";

/** The main page: the toast layer, the session, and the gate that decides what shows. */
export function App({ store, storage }: Pick<SessionProviderProps, "store" | "storage">) {
  return (
    <ToastProvider>
      <SessionProvider store={store} storage={storage}>
        <Gate
          renderWorkspace={(account, me) => <InterimWorkspace account={account} me={me} />}
          renderOnboarding={() => <InterimOnboarding />}
        />
      </SessionProvider>
    </ToastProvider>
  );
}
