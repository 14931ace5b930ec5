// One card of "Connected accounts": the service, who is connected, what it means, why it
// can't connect yet, its buttons (and "Open {service} again" while a sign-in waits), and its
// switches below.
import type { ReactNode } from "react";
import { Badge, Button, Icon, type BrandName, Isolate } from "../../ui";
import { openSettings } from "../../shell/bus";
import type { CantConnect } from "./logic";

const WAITING_TEXT = " Finish signing in in your browser, then come back here.";

export interface AccountCardProps {
  service: BrandName;
  title: string;
  who: string;
  connected: boolean;
  detail: string;
  /** Why connecting isn't possible; its button opens the workspace's settings of the service. */
  note: CantConnect | null;
  /** Waiting for a sign-in in the browser. */
  waiting: boolean;
  onReopen: () => void;
  /** The button that starts connecting, when it shows. */
  connect: ReactNode;
  /** Disconnecting, when there is an account. */
  onDisconnect: (() => void) | null;
  busy: boolean;
  /** Switches and notes below the buttons. */
  children?: ReactNode;
}

export function AccountCard(props: AccountCardProps) {
  const { service, title, who, connected, detail, note, waiting, busy, children } = props;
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
      <p className="pm-account__detail">
        {detail}
        {waiting && WAITING_TEXT}
      </p>
      {note && (
        <p className="pm-account__note">
          {note.text}{" "}
          {note.action && (
            <Button
              variant="link"
              size="sm"
              onClick={() => openSettings({ tab: "workspace", workspaceSection: service })}
            >
              {note.action}
            </Button>
          )}
        </p>
      )}
      <div className="pm-account__actions">
        {waiting ? (
          <Button variant="secondary" size="sm" onClick={props.onReopen}>
            Open <Isolate>{title}</Isolate> again
          </Button>
        ) : (
          props.connect
        )}
        {props.onDisconnect && (
          <Button variant="secondary" size="sm" disabled={busy} onClick={props.onDisconnect}>
            Disconnect
          </Button>
        )}
      </div>
      {children}
    </section>
  );
}
