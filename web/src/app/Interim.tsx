// What the gate opens until onboarding and the settings shell take their places.
import { useEffect, useState } from "react";
import { Button } from "../ui";
import { serverHost } from "../lib/api/server";
import { useSession } from "../lib/accounts/session";
import { DragStrip } from "../auth/AuthFrame";
import { SignOutDialog } from "../auth/SignOutDialog";
import { AccessibilityPage, AppearancePage, MessagesMediaPage } from "../appearance-settings";
import type { SettingsTarget } from "../shell";

const PAGES = [
  { id: "appearance", label: "Appearance" },
  { id: "messages", label: "Messages & media" },
  { id: "accessibility", label: "Accessibility" },
] as const;
type PageId = (typeof PAGES)[number]["id"];

/**
 * Settings until the full settings shell takes this place: this device's look, and a plain
 * note for the tabs whose pages are not in this version yet.
 */
export function InterimSettings({
  target,
  onClose,
}: {
  target: SettingsTarget;
  onClose: () => void;
}) {
  const [page, setPage] = useState<PageId>("appearance");
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !event.defaultPrevented) onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);
  return (
    <div className="pm-interim-settings" role="region" aria-label="Settings">
      <DragStrip />
      <nav className="pm-interim-settings__nav" aria-label="Settings pages">
        <Button variant="ghost" size="sm" icon="arrow-left" onClick={onClose}>
          Back to rooms
        </Button>
        {PAGES.map((p) => (
          <button
            key={p.id}
            type="button"
            className="pm-interim-settings__link"
            aria-current={page === p.id ? "page" : undefined}
            onClick={() => setPage(p.id)}
          >
            {p.label}
          </button>
        ))}
        {target.tab !== "profile" && (
          <p className="pm-interim-settings__note">
            The {target.tab} settings aren't in this version of the app yet.
          </p>
        )}
      </nav>
      <div className="pm-interim-settings__page">
        {page === "appearance" && <AppearancePage />}
        {page === "messages" && <MessagesMediaPage />}
        {page === "accessibility" && <AccessibilityPage />}
      </div>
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
