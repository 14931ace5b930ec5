// What a person's connected accounts add: the "Connected accounts" section of the profile and
// the GitHub identity prompt under GitHub relay cards, both loaded on first use.
import type { ReactNode } from "react";
import { lazyView } from "../../app/lazyView";
import type { Area } from "../../app/plug";
import { ConnectedAccountsSlot } from "../../people/accountsSlot";

const ConnectedAccounts = lazyView(() =>
  import("./ConnectedAccounts").then((m) => m.ConnectedAccounts),
);
const GithubPrompt = lazyView(() => import("./prompt").then((m) => m.GithubPrompt));

function ConnectedAccountsProvider({ children }: { children: ReactNode }) {
  return (
    <ConnectedAccountsSlot.Provider value={ConnectedAccounts}>
      {children}
    </ConnectedAccountsSlot.Provider>
  );
}

export const accountsArea: Area = {
  name: "accounts",
  providers: { connectedAccounts: ConnectedAccountsProvider },
  messageSlots: { githubPrompt: (message) => <GithubPrompt message={message} /> },
};
