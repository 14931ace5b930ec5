import { useCallback, useEffect, useMemo, useState } from "react";
import { useWorkspace } from "../lib/live";
import { Banner, Button } from "../ui";
import { AddComputerFlow } from "./AddComputerFlow";
import { createGatewayNative, type GatewayNative } from "./native";
import { cardState, cardStateText, startThisComputer, type IssuedToken } from "./start";
import type { LocalGatewayStatus } from "./status";
import {
  findThisComputer,
  machineWord,
  proposeComputerName,
  readBinding,
  type GatewayLike,
} from "./thisComputer";

export interface ComputersPageProps {
  /** Opens the add flow straight away (the page was opened with `addComputer`). */
  addComputer?: boolean;
  /** Native wrappers; tests hand in their own. */
  native?: GatewayNative;
  userAgent?: string;
}

const userAgentNow = () => (typeof navigator === "undefined" ? "" : navigator.userAgent);

export function ComputersPage({
  addComputer = false,
  native: given,
  userAgent,
}: ComputersPageProps) {
  const ws = useWorkspace();
  const native = useMemo(() => given ?? createGatewayNative(), [given]);
  const machine = machineWord(userAgent ?? userAgentNow());
  const [status, setStatus] = useState<LocalGatewayStatus | null>(null);
  const [hostname, setHostname] = useState<string | null>(null);
  const [adding, setAdding] = useState(addComputer);
  const [startedAt, setStartedAt] = useState<number | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const server = ws.account.server;
  const workspaceId = ws.state.workspace?.id ?? "";
  const userId = ws.account.userId;
  const firstName = ws.account.name.split(" ")[0] || "My";

  const gateways = useMemo(
    () =>
      [...ws.state.gateways.values()].sort((a, b) =>
        a.name.localeCompare(b.name),
      ) as (GatewayLike & {
        online?: boolean;
      })[],
    [ws.state.gateways],
  );
  const onlineKey = gateways.map((g) => `${g.id}:${g.online === true}`).join(",");

  useEffect(() => {
    let live = true;
    void native.status().then((s) => live && setStatus(s));
    void native.hostname().then((h) => live && setHostname(h));
    return () => {
      live = false;
    };
  }, [native, onlineKey]);

  const match = findThisComputer({
    gateways,
    userId,
    server,
    connections: status?.connections ?? [],
    hostname,
    binding: readBinding(server, workspaceId),
  });
  const mine = gateways.filter((g) => g.ownerMemberId === userId);
  const theirs = gateways.filter((g) => g.ownerMemberId !== userId);
  const online = gateways.filter((g) => g.online === true).length;

  const start = useCallback(async () => {
    setBusy(true);
    setError(null);
    try {
      const name = proposeComputerName(
        firstName,
        machine,
        hostname,
        gateways.map((g) => g.name),
      );
      const out = await startThisComputer(
        ws.api,
        native,
        { server, workspaceId },
        match.gateway,
        name,
      );
      setStatus(out.status);
      setStartedAt(Date.now());
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
    } finally {
      setBusy(false);
    }
  }, [firstName, machine, hostname, gateways, ws.api, native, server, workspaceId, match.gateway]);

  const create = (name: string, kind: "computer" | "server") =>
    ws.api.addGateway<IssuedToken>({ name, kind });

  return (
    <div className="pm-computers">
      <h2>Computers</h2>
      <p>
        Agents run on these computers with their owner's Claude Code or Codex login. Keep the
        gateway running and they stay available.
      </p>
      <Button onClick={() => setAdding(true)}>
        {status?.supported ? "Another computer" : "Add a computer"}
      </Button>
      {status?.supported && (
        <section aria-label={`This ${machine}`} className="pm-computers-this">
          {thisCard()}
          {error && <Banner tone="danger">{error}</Banner>}
        </section>
      )}
      {adding && (
        <AddComputerFlow
          server={false}
          defaultName={status?.supported ? "" : `${firstName}'s ${machine}`}
          online={(id) => ws.state.gateways.get(id)?.online === true}
          create={create}
          onClose={() => setAdding(false)}
        />
      )}
      {gateways.length === 0 && !status?.supported ? (
        <p>No computers connected yet. Add the computer your agents should run on.</p>
      ) : (
        <>
          <p>
            {online}/{gateways.length} online · {gateways.length - online} need attention
          </p>
          <ComputerGroup title={`Your computers · ${mine.length}`} gateways={mine} />
          {theirs.length > 0 && (
            <ComputerGroup title={`Teammates' computers · ${theirs.length}`} gateways={theirs} />
          )}
        </>
      )}
    </div>
  );

  function thisCard() {
    if (!status) return <p>Checking this {machine}…</p>;
    if (!status.available) {
      return (
        <p>
          <strong>This {machine}</strong> This copy of Pellmora doesn't include the gateway. Connect
          it like any other computer, with the commands below.
        </p>
      );
    }
    const name = match.gateway?.name ?? match.connection?.gatewayName ?? `This ${machine}`;
    const connection = match.connection;
    if (connection) {
      const gatewayOnline = (match.gateway as { online?: boolean } | null)?.online === true;
      const serviceRuns = status.service?.running === true;
      const state = cardState({
        online: gatewayOnline,
        startedAt,
        now: Date.now(),
        serviceRuns,
        gatewayRuns: status.running,
      });
      return (
        <>
          <p>
            <strong>{name} runs agents</strong> {cardStateText(state, serviceRuns)}
          </p>
          {state === "not-running" && (
            <Button
              onClick={() =>
                void native.keepRunning().then(setStatus, (e: Error) => setError(e.message))
              }
            >
              Keep it running
            </Button>
          )}
          <Button
            onClick={() =>
              void native.disconnect(connection).then(setStatus, (e: Error) => setError(e.message))
            }
          >
            Stop using this {machine}
          </Button>
        </>
      );
    }
    return (
      <>
        <p>
          <strong>Use this {machine} for agents</strong>{" "}
          {match.gateway
            ? `Turn ${name} back on. Its agents pick up where they left off.`
            : "Agents you create on it run here with your Claude Code or Codex login, in the background, even when Pellmora is closed."}
        </p>
        <Button variant="primary" disabled={busy} onClick={() => void start()}>
          {busy
            ? "Setting up…"
            : match.gateway
              ? `Use this ${machine} again`
              : `Use this ${machine}`}
        </Button>
      </>
    );
  }
}

function ComputerGroup({
  title,
  gateways,
}: {
  title: string;
  gateways: (GatewayLike & { online?: boolean })[];
}) {
  return (
    <section aria-label={title}>
      <h3>{title}</h3>
      <ul>
        {gateways.map((g) => (
          <li key={g.id}>
            {g.name} · {g.online ? "Online" : "Offline"}
          </li>
        ))}
      </ul>
    </section>
  );
}

/** The agents page's guide while the workspace has no agents. */
export function NoAgentsGuide(props: {
  hasComputer: boolean;
  onAddComputer(): void;
  onCreateAgent(): void;
}) {
  return (
    <section aria-label="No agents yet.">
      <h2>No agents yet.</h2>
      <p>
        Agents are teammates that work on someone's computer, with that person's Claude Code or
        Codex. Your first one takes about two minutes.
      </p>
      <ol>
        <li data-done={props.hasComputer}>
          Connect a computer <Button onClick={props.onAddComputer}>Add a computer</Button>
        </li>
        <li>
          Create the agent <Button onClick={props.onCreateAgent}>Create the agent</Button>
        </li>
        <li>Mention it in a room</li>
      </ol>
    </section>
  );
}
