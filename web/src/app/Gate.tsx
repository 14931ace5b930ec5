import type { ReactNode } from "react";
import type { Me } from "../lib/api/types";
import type { Account } from "../lib/accounts/store";
import { useSession, type Onboarding } from "../lib/accounts/session";
import { ConnectScreen } from "../auth/ConnectScreen";
import { LoadingScreen } from "../auth/LoadingScreen";
import { ServerErrorScreen } from "../auth/ServerErrorScreen";
import { SignInScreen } from "../auth/SignInScreen";
import { gateScreen } from "./gate";

export interface GateProps {
  /** The open workspace; mounted afresh for every server and workspace. */
  renderWorkspace: (account: Account, me: Me) => ReactNode;
  renderOnboarding: (onboarding: Onboarding) => ReactNode;
  /** Shown beside every screen but an open workspace (the desktop update banner). */
  outsideWorkspace?: ReactNode;
}

export function Gate({ renderWorkspace, renderOnboarding, outsideWorkspace }: GateProps) {
  const session = useSession();
  const decision = gateScreen(session);
  let screen: ReactNode;
  switch (decision.screen) {
    case "connect":
      screen = <ConnectScreen onBack={decision.canGoBack ? session.cancelAddServer : undefined} />;
      break;
    case "sign-in":
      screen = <SignInScreen key={decision.server} server={decision.server} />;
      break;
    case "server-error":
      screen = <ServerErrorScreen />;
      break;
    case "loading":
      screen = <LoadingScreen status="Opening your workspace…" />;
      break;
    case "onboarding":
      screen = renderOnboarding(decision.onboarding);
      break;
    case "workspace":
      return (
        <WorkspaceSlot key={decision.key}>
          {renderWorkspace(decision.account, decision.me)}
        </WorkspaceSlot>
      );
  }
  return (
    <>
      {outsideWorkspace}
      {screen}
    </>
  );
}

function WorkspaceSlot({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
