// What the gate opens until onboarding takes its place.
import { useState } from "react";
import { Button } from "../ui";
import { serverHost } from "../lib/api/server";
import { useSession } from "../lib/accounts/session";
import { DragStrip } from "../auth/AuthFrame";
import { SignOutDialog } from "../auth/SignOutDialog";

export function InterimOnboarding() {
  const session = useSession();
  const [signingOut, setSigningOut] = useState(false);
  const workspace = session.me?.workspace;
  const host = session.account ? serverHost(session.account.server) : "";
  return (
    <div className="pm-interim-onboarding" aria-label="Onboarding" role="region">
      <DragStrip />
      <main className="pm-interim-onboarding__body">
        <h1 className="pm-auth__title">You're signed in to {host}</h1>
        {workspace ? (
          <Button onClick={() => session.finishOnboarding(workspace.id)}>
            Open {workspace.name}
          </Button>
        ) : (
          <p className="pm-auth__lead">You're not in a workspace on this server yet.</p>
        )}
        <div className="pm-auth__footer">
          <Button variant="link" onClick={session.addServer}>
            Use another server
          </Button>
          <Button variant="link" onClick={() => setSigningOut(true)}>
            Sign out
          </Button>
        </div>
      </main>
      {signingOut && <SignOutDialog onClose={() => setSigningOut(false)} />}
    </div>
  );
}
