import { useState } from "react";
import { Button, Echo, EchoText, Icon } from "../ui";
import { serverHost } from "../lib/api/server";
import { useSession } from "../lib/accounts/session";
import { DragStrip } from "./AuthFrame";
import { SignOutDialog } from "./SignOutDialog";

/** Shown when the active server couldn't be asked who the user is. */
export function ServerErrorScreen() {
  const { account, error, retry, addServer } = useSession();
  const [signingOut, setSigningOut] = useState(false);
  const host = account ? serverHost(account.server) : "";
  return (
    <div className="pm-server-error">
      <DragStrip />
      <main className="pm-server-error__body">
        <Icon name="wifi-off" size={28} className="pm-server-error__icon" />
        <h1 className="pm-server-error__title">
          Can't reach <Echo value={host} />.
        </h1>
        <p className="pm-server-error__text">
          <EchoText
            text={error || "The server didn't answer."}
            values={account ? [account.server, host] : []}
          />{" "}
          Your messages are safe on the server; this device just can't see it right now.
        </p>
        <div className="pm-server-error__actions">
          <Button icon="refresh-cw" onClick={retry}>
            Try again
          </Button>
          <Button variant="secondary" onClick={addServer}>
            Use another server
          </Button>
        </div>
        <Button variant="link" size="sm" onClick={() => setSigningOut(true)}>
          Sign out of <Echo value={host} />
        </Button>
      </main>
      {signingOut && <SignOutDialog onClose={() => setSigningOut(false)} />}
    </div>
  );
}
