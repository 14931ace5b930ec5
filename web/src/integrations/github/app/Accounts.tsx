// "Accounts": who the app acts as and where it's installed; owners remove an installation
// or add another.
import { Badge, Button, ConfirmButton, Icon } from "../../../ui";
import type { PanelKit } from "./kit";
import { removedToast } from "./logic";

export function Accounts({
  kit,
  waiting,
  onAdd,
}: {
  kit: PanelKit;
  waiting: boolean;
  onAdd: () => void;
}) {
  const { settings, owner, busy, run, client, open } = kit;
  const installations = settings.installations;
  return (
    <section className="pm-conn__block" aria-label="Accounts">
      <h4 className="pm-conn__block-title">Accounts</h4>
      <p>
        Acts as <strong>{settings.botLogin ?? `app ${settings.appId ?? ""}`.trim()}</strong>{" "}
        <Badge tone="ok">connected</Badge>
      </p>
      {installations && installations.length > 0 && (
        <ul className="pm-gh__chips" aria-label="Installed on">
          {installations.map((i) => (
            <li key={i.id} className="pm-gh__chip">
              <Icon name={i.type === "Organization" ? "users" : "user"} />
              <span>{i.account}</span>
              {owner && (
                <ConfirmButton
                  size="sm"
                  variant="ghost"
                  confirmLabel={`Remove ${i.account}`}
                  disabled={busy !== null}
                  onConfirm={() =>
                    void run(
                      `remove:${i.id}`,
                      () => client.removeInstallation(i.id),
                      (answer) => removedToast(i.account, answer),
                    )
                  }
                >
                  Remove
                </ConfirmButton>
              )}
            </li>
          ))}
        </ul>
      )}
      {installations && installations.length === 0 && (
        <p className="pm-conn__muted">Not installed anywhere yet.</p>
      )}
      {!installations && settings.installUrl && (
        <Button size="sm" variant="secondary" onClick={() => open(settings.installUrl)}>
          Choose repositories
        </Button>
      )}
      {owner && !waiting && (
        <div className="pm-gh__row">
          <Button
            size="sm"
            variant="secondary"
            icon="plus"
            disabled={busy !== null}
            onClick={onAdd}
          >
            Add an account or organization
          </Button>
          <span className="pm-conn__muted">
            Also where you change which repositories it reaches.
          </span>
        </div>
      )}
    </section>
  );
}
