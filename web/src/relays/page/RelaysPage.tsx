// Settings › Relays: what relays are, how to build one, the workspace's own relays (or the
// viewer's), and the relays the viewer can message. Secrets just made live here only, until
// "Done" or until the page closes.
import { useCallback, useEffect, useMemo, useState } from "react";
import { errorText } from "../../lib/api";
import { useWorkspace } from "../../lib/live";
import { SectionHead, SettingsGroup } from "../../settings";
import { BotAvatar, Button, EmptyState, Skeleton } from "../../ui";
import { clearRelayCache, dmRelays, type Relay as MessageableRelay } from "..";
import { createRelaysClient } from "../client";
import type { IssuedSecret, Relay } from "../types";
import { RelayCard } from "../card/RelayCard";
import { useOpenRelayConversation } from "../popover/open";
import { Guide } from "./Guide";
import { InstallDialog } from "./InstallDialog";
import { NewRelayDialog } from "./NewRelayDialog";
import "./relaysPage.css";

const OWNER_LEAD =
  "Relays connect your other tools to your rooms: CI and deploys, alerts, forms, your own scripts. A relay posts in the rooms you add it to, can hear what happens there, and can add slash commands. It never thinks for itself: that's what agents are for.";
const MEMBER_LEAD =
  "Relays connect your tools and scripts to your rooms. Make your own: it posts in rooms you're in, hears mentions, replies and direct messages, and answers through the relay API. Workspace owners see every relay.";

type Dialog = "new" | "install" | null;

export function RelaysPage() {
  const ws = useWorkspace();
  const api = useMemo(() => createRelaysClient(ws.api), [ws.api]);
  const features = ws.capabilities.features ?? [];
  const full = features.includes("relays");
  const owner = ws.me?.role === "owner";
  const viewer = useMemo(() => ({ memberId: ws.me?.id ?? "", owner }), [ws.me?.id, owner]);

  const [relays, setRelays] = useState<Relay[] | null>(null);
  const [failed, setFailed] = useState<string | null>(null);
  const [secret, setSecret] = useState<IssuedSecret | null>(null);
  const [dialog, setDialog] = useState<Dialog>(null);
  const [guideOpen, setGuideOpen] = useState<boolean | null>(null);
  const [messageable, setMessageable] = useState<MessageableRelay[]>([]);
  const [round, setRound] = useState(0);

  // Another workspace is another list: nothing of this one's, least of all a secret, stays.
  useEffect(() => {
    let live = true;
    setRelays(null);
    setFailed(null);
    setSecret(null);
    api.list().then(
      (list) => live && setRelays(list.filter((r) => r.kind === "custom")),
      (e: unknown) => live && setFailed(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, [api]);

  const workspace = ws.state.workspace;
  useEffect(() => {
    let live = true;
    void dmRelays(ws.api, workspace).then((list) => live && setMessageable(list));
    return () => {
      live = false;
    };
  }, [ws.api, workspace, round]);

  /** Puts the server's answer in place of a relay (or drops it) and reads the others anew. */
  const changed = useCallback((id: string, next: Relay | null) => {
    setRelays((list) => {
      const rest = (list ?? []).filter((r) => r.id !== id);
      if (!next) return rest;
      const at = (list ?? []).findIndex((r) => r.id === id);
      return at < 0 ? [...rest, next] : (list ?? []).map((r) => (r.id === id ? next : r));
    });
    if (!next) setSecret((s) => (s?.botId === id ? null : s));
    clearRelayCache();
    setRound((n) => n + 1);
  }, []);

  const listed = new Set((relays ?? []).map((r) => r.id));
  const others = messageable.filter((r) => !listed.has(r.id));
  const openGuide = guideOpen ?? (relays === null || relays.length === 0);
  const server = ws.api.server;

  const opener = useOpenRelayConversation();

  return (
    <div className="pm-relays">
      <SectionHead
        title="Relays"
        sub={owner ? OWNER_LEAD : MEMBER_LEAD}
        action={
          <div className="pm-relays__actions">
            {owner && full && (
              <Button variant="secondary" icon="link" onClick={() => setDialog("install")}>
                Install from a link
              </Button>
            )}
            <Button icon="plus" onClick={() => setDialog("new")}>
              New relay
            </Button>
          </div>
        }
      />
      <Guide open={openGuide} onToggle={setGuideOpen} server={server} />
      <SettingsGroup>
        {relays === null ? (
          failed ? (
            <p className="pm-relays__error" role="alert">
              {failed}
            </p>
          ) : (
            <Skeleton shape="card" count={2} label="Loading relays" />
          )
        ) : relays.length === 0 ? (
          <EmptyState
            icon="webhook"
            text={
              <>
                <strong>No relays yet.</strong> Make one for each tool that should talk to your
                rooms, like “CI” or “Uptime”.
              </>
            }
            action={<Button onClick={() => setDialog("new")}>Make a relay</Button>}
          />
        ) : (
          <div className="pm-relays__list">
            {relays.map((relay) => (
              <RelayCard
                key={relay.id}
                relay={relay}
                api={api}
                full={full}
                viewer={viewer}
                onChanged={(next) => changed(relay.id, next)}
                onSecret={setSecret}
                secret={secret?.botId === relay.id ? secret : null}
                onSecretDone={() => setSecret(null)}
              />
            ))}
          </div>
        )}
      </SettingsGroup>
      {others.length > 0 && (
        <SettingsGroup title="Relays you can message">
          <p className="pm-relays__muted">
            Everything you write in a direct message with a relay goes to it, and to whoever runs
            it. It answers there.
          </p>
          <ul className="pm-relays__dms">
            {others.map((r) => (
              <li key={r.id} className="pm-relays__dm" data-relay-row={r.id}>
                <BotAvatar name={r.name} kind={r.kind} size={28} />
                <span className="pm-relays__dm-text">
                  <strong>{r.name}</strong>
                  <span className="pm-relays__muted">
                    {r.handle ? `@${r.handle}` : ""}
                    {r.description ? ` · ${r.description}` : ""}
                  </span>
                </span>
                <Button
                  size="sm"
                  variant="secondary"
                  disabled={opener.busy}
                  onClick={() => void opener.open(r.id)}
                >
                  Message
                </Button>
              </li>
            ))}
          </ul>
        </SettingsGroup>
      )}
      {dialog === "new" && (
        <NewRelayDialog
          api={api}
          features={features}
          full={full}
          onClose={() => setDialog(null)}
          onMade={(relay, made) => {
            setDialog(null);
            changed(relay.id, relay);
            if (made) setSecret(made);
          }}
        />
      )}
      {dialog === "install" && (
        <InstallDialog
          api={api}
          onClose={() => setDialog(null)}
          onInstalled={(relay) => {
            setDialog(null);
            changed(relay.id, relay);
          }}
        />
      )}
    </div>
  );
}
