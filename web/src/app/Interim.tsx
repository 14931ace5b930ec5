// What the gate opens until the workspace shell and onboarding take their places: the
// workspace's name, the servers and workspaces this device knows, and signing out.
import { useState } from "react";
import { Button, Icon } from "../ui";
import type { IconName } from "../ui";
import { hasFeature } from "../lib/api/features";
import { serverHost } from "../lib/api/server";
import type { Me } from "../lib/api/types";
import type { Account } from "../lib/accounts/store";
import { useSession } from "../lib/accounts/session";
import { DragStrip } from "../auth/AuthFrame";
import { MissingFeatureEntry, MissingFeaturePage, useServerVersion } from "../auth/MissingFeature";
import { SignOutDialog } from "../auth/SignOutDialog";
import { VersionNotice } from "../auth/VersionNotice";

const GATED_VIEWS: { feature: string; icon: IconName }[] = [
  { feature: "inbox", icon: "inbox" },
  { feature: "knowledge", icon: "book-open" },
  { feature: "automations", icon: "zap" },
  { feature: "apps", icon: "layout-dashboard" },
];

function Directory() {
  const session = useSession();
  return (
    <nav className="pm-interim__directory" aria-label="Servers and workspaces">
      {session.directory.map((entry) => (
        <section key={entry.account.server} className="pm-interim__server">
          <h2 className="pm-interim__host">
            <span className="pm-interim__dot" data-reachable={entry.reachable ? "1" : "0"} />
            {serverHost(entry.account.server)}
          </h2>
          <ul>
            {entry.workspaces.map((ws) => {
              const current =
                session.active?.server === entry.account.server &&
                (session.me?.workspace?.id ?? session.active?.workspaceId) === ws.id;
              return (
                <li key={ws.id}>
                  <button
                    type="button"
                    className="pm-interim__workspace"
                    aria-current={current ? "true" : undefined}
                    onClick={() => session.switchWorkspace(entry.account.server, ws.id)}
                  >
                    {ws.name}
                    {current && <Icon name="check" size={14} />}
                  </button>
                </li>
              );
            })}
          </ul>
        </section>
      ))}
      <Button variant="secondary" size="sm" icon="plus" onClick={session.addServer}>
        Add another server
      </Button>
    </nav>
  );
}

export function InterimWorkspace({ account, me }: { account: Account; me: Me }) {
  const workspace = me.workspace!;
  const isOwner = me.member?.role === "owner";
  const serverVersion = useServerVersion(account.server, workspace);
  const [missing, setMissing] = useState<string | null>(null);
  const [signingOut, setSigningOut] = useState(false);
  return (
    <div className="pm-interim">
      <DragStrip />
      <aside className="pm-interim__side">
        <div className="pm-interim__workspace-name">{workspace.name}</div>
        <div className="pm-interim__me">
          {me.user?.name} · {serverHost(account.server)}
        </div>
        {GATED_VIEWS.filter((v) => !hasFeature(workspace, v.feature)).map((v) => (
          <MissingFeatureEntry
            key={v.feature}
            feature={v.feature}
            icon={<Icon name={v.icon} size={16} />}
            onOpen={() => setMissing(v.feature)}
          />
        ))}
        <Directory />
        <VersionNotice workspace={workspace} isOwner={isOwner} />
        <Button variant="ghost" size="sm" icon="log-out" onClick={() => setSigningOut(true)}>
          Sign out
        </Button>
      </aside>
      <main className="pm-interim__main">
        {missing ? (
          <MissingFeaturePage
            feature={missing}
            icon={<Icon name={GATED_VIEWS.find((v) => v.feature === missing)!.icon} size={18} />}
            workspaceName={workspace.name}
            serverVersion={serverVersion}
            isOwner={isOwner}
          />
        ) : (
          <h1 className="pm-interim__title">{workspace.name}</h1>
        )}
      </main>
      {signingOut && <SignOutDialog onClose={() => setSigningOut(false)} />}
    </div>
  );
}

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
