import type { Me } from "../lib/api/types";
import type { Account, ActiveWorkspace } from "../lib/accounts/store";
import type { Onboarding, SessionStatus } from "../lib/accounts/session";

export type GateScreen =
  | { screen: "connect"; canGoBack: boolean }
  | { screen: "sign-in"; server: string }
  | { screen: "server-error" }
  | { screen: "loading" }
  | { screen: "onboarding"; onboarding: Onboarding }
  | { screen: "workspace"; key: string; account: Account; me: Me };

export interface GateInput {
  addingServer: boolean;
  pendingServer: string | null;
  accounts: Account[];
  active: ActiveWorkspace | null;
  account: Account | null;
  me: Me | null;
  status: SessionStatus;
  onboarding: Onboarding | null;
}

/** What the main window shows before (and around) an open workspace, decided in order. */
export function gateScreen(s: GateInput): GateScreen {
  if (s.addingServer && !s.pendingServer) return { screen: "connect", canGoBack: true };
  if (s.pendingServer && !s.accounts.some((a) => a.server === s.pendingServer)) {
    return { screen: "sign-in", server: s.pendingServer };
  }
  if (s.account) {
    if (s.status === "error") return { screen: "server-error" };
    if (s.status === "loading" || !s.me?.user) return { screen: "loading" };
    if (s.onboarding || !s.me.workspace || !s.me.member) {
      return { screen: "onboarding", onboarding: s.onboarding ?? { from: "workspace" } };
    }
    // Keyed so that switching server or workspace builds the live workspace afresh.
    const workspaceId = s.active?.workspaceId ?? s.me.workspace.id;
    return {
      screen: "workspace",
      key: `${s.account.server}|${workspaceId}`,
      account: s.account,
      me: s.me,
    };
  }
  return { screen: "connect", canGoBack: false };
}
