// Settings › Account › API tokens: the viewer's own tokens, revoking them, and a new one.
import { useState } from "react";
import { errorText } from "../../lib/api";
import { useWorkspace } from "../../lib/live";
import type { SettingsPageProps } from "../../settings";
import { SettingsGroup, SettingsRow } from "../../settings";
import { Button, EmptyState, useToast } from "../../ui";
import { thisSystem } from "./connect";
import { NewTokenDialog } from "./NewTokenDialog";
import { useMine } from "./store";
import { TokenRow } from "./TokenRow";
import { tokenDetail } from "./tokens";
import "./tokens.css";
import { isolated } from "../../lib/bidi";

const LEAD =
  "For your scripts and the pellmora command line. A token acts as you, so it reaches only what you can: private rooms and direct messages stay as private as they are here.";

export function TokensPart({ onNavigate }: Pick<SettingsPageProps, "onNavigate">) {
  const ws = useWorkspace();
  const toast = useToast();
  const { list, error, store } = useMine(ws.api);
  const [making, setMaking] = useState(false);
  const owner = ws.me?.role === "owner";
  const enabled = list?.enabled !== false;
  const now = new Date();

  const revoke = async (id: string, name: string) => {
    try {
      await store.client.revoke(id);
      toast(isolated`Revoked “${name}”`);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
    await store.load();
  };

  return (
    <SettingsGroup
      title="API tokens"
      action={
        list &&
        enabled && (
          <Button size="sm" icon="plus" onClick={() => setMaking(true)}>
            New token
          </Button>
        )
      }
    >
      <p className="pm-connect-text">{LEAD}</p>
      {!list ? (
        <p className="pm-connect-text" role={error ? "alert" : undefined}>
          {error ?? "Loading…"}
        </p>
      ) : (
        <div className="pm-token-list">
          {error && (
            <p className="pm-connect-text" role="alert">
              {error}
            </p>
          )}
          {!enabled && (
            <SettingsRow
              icon="circle-slash"
              title="A workspace owner turned API tokens off here: none of them work, and new ones can't be made."
            />
          )}
          {list.tokens.length === 0 ? (
            <EmptyState
              icon="key-round"
              text="No tokens yet. Make one to use the CLI or the API."
            />
          ) : (
            list.tokens.map((t) => (
              <TokenRow
                key={t.id}
                token={t}
                detail={tokenDetail(t, { now, viewerId: ws.me?.id, nameOf: ws.displayName })}
                onRevoke={() => void revoke(t.id, t.name)}
              />
            ))
          )}
        </div>
      )}
      {owner && (
        <SettingsRow
          icon="users"
          title="Everyone's tokens, and turning tokens off, are in Workspace › API tokens."
          onClick={() => onNavigate({ tab: "workspace", workspaceSection: "api" })}
        />
      )}
      {making && (
        <NewTokenDialog
          client={store.client}
          server={ws.api.server}
          system={thisSystem()}
          onMade={() => void store.load()}
          onClose={() => setMaking(false)}
        />
      )}
    </SettingsGroup>
  );
}
