// One card of "Connected accounts": the service, who is connected, what it means, and its
// buttons and switches below.
import type { ReactNode } from "react";
import { Badge, Button, Icon, type BrandName } from "../../ui";
import { openSettings } from "../../shell/bus";
import type { CantConnect } from "./logic";

export interface AccountCardProps {
  service: BrandName;
  title: string;
  who: string;
  connected: boolean;
  detail: ReactNode;
  children?: ReactNode;
}

export function AccountCard({
  service,
  title,
  who,
  connected,
  detail,
  children,
}: AccountCardProps) {
  return (
    <section className="pm-account" data-account={service} aria-label={title}>
      <header className="pm-account__head">
        <Icon name={service} size={20} className="pm-account__icon" />
        <span className="pm-account__name">
          <strong>{title}</strong>
          <span className="pm-account__who">{who}</span>
        </span>
        {connected && <Badge tone="ok">Connected</Badge>}
      </header>
      <p className="pm-account__detail">{detail}</p>
      {children}
    </section>
  );
}

/** Why connecting isn't possible yet, with the button to the workspace's settings for it. */
export function CantConnectNote({ note, section }: { note: CantConnect; section: string }) {
  return (
    <p className="pm-account__note">
      {note.text}{" "}
      {note.action && (
        <Button
          variant="link"
          size="sm"
          onClick={() => openSettings({ tab: "workspace", workspaceSection: section })}
        >
          {note.action}
        </Button>
      )}
    </p>
  );
}

export const WAITING_TEXT = " Finish signing in in your browser, then come back here.";
