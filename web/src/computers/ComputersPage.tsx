import { useCallback, useEffect, useMemo, useState } from "react";
import { firstName, useWorkspace } from "../lib/live";
import { SectionHead, type SettingsPageProps } from "../settings";
import { Button, useToast } from "../ui";
import "./computers.css";
import { AddComputerFlow } from "./AddComputerFlow";
import { ComputerCard } from "./ComputerCard";
import { alwaysOnValue, summary, type Computer } from "./cards";
import type { ClaudeReport } from "./claudeWhere";
import { createGatewayNative, type GatewayNative } from "./native";
import { computerCardView } from "./pageModel";
import { startThisComputer, type IssuedToken } from "./start";
import type { LocalGatewayStatus } from "./status";
import { ThisComputerCard } from "./ThisComputerCard";
import {
  findThisComputer,
  machineWord,
  proposeComputerName,
  readBinding,
  readWslComputers,
  writeWslComputer,
  type GatewayLike,
  type WslComputer,
} from "./thisComputer";
import { cleanUpFailedText, cleanUpWsl, maintainWsl } from "./wslFlow";
import { WslSetup } from "./WslSetup";
import { isolated } from "../lib/bidi";

export interface ComputersPageProps {
  /** Opens the add flow straight away (the page was opened with `addComputer`). */
  addComputer?: boolean;
  /** One column of cards instead of two. */
  compact?: boolean;
  /** Native wrappers; tests hand in their own. */
  native?: GatewayNative;
  userAgent?: string;
  /** Opens the new-agent page for a computer. */
  onCreateAgent?: (gatewayId: string) => void;
  now?: () => number;
}

const userAgentNow = () => (typeof navigator === "undefined" ? "" : navigator.userAgent);
const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));
const askForNewAgent = (gatewayId: string) =>
  window.dispatchEvent(new CustomEvent("pellmora:new-agent", { detail: { gatewayId } }));

type AddState = { server: boolean; issued: IssuedToken | null } | null;

export function ComputersPage({
  addComputer = false,
  compact = false,
  native: given,
  userAgent,
  onCreateAgent = askForNewAgent,
  now = Date.now,
}: ComputersPageProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const native = useMemo(() => given ?? createGatewayNative(), [given]);
  const machine = machineWord(userAgent ?? userAgentNow());
  const [status, setStatus] = useState<LocalGatewayStatus | null>(null);
  const [hostname, setHostname] = useState<string | null>(null);
  const [adding, setAdding] = useState<AddState>(
    addComputer ? { server: false, issued: null } : null,
  );
  const [wslOpen, setWslOpen] = useState(false);
  const [report, setReport] = useState<ClaudeReport | null>(null);
  const [startedAt, setStartedAt] = useState<number | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [wslVersion, setWslVersion] = useState(0);
  const server = ws.account.server;
  const workspaceId = ws.state.workspace?.id ?? "";
  const meId = ws.me?.id ?? "";
  const first = firstName(ws.account.name);
  const features = ws.capabilities.features ?? [];

  const gateways = useMemo(
    () =>
      [...ws.state.gateways.values()].sort((a, b) => a.name.localeCompare(b.name)) as Computer[],
    [ws.state.gateways],
  );
  const onlineKey = gateways.map((g) => `${g.id}:${g.online === true}`).join(",");
  // wslVersion changes when this page writes a WSL record, so it is read again.
  const wslRecords = useMemo(
    () => (wslVersion >= 0 ? readWslComputers(server, workspaceId) : {}),
    [server, workspaceId, wslVersion],
  );

  useEffect(() => {
    let live = true;
    void native.status().then((s) => live && setStatus(s));
    void native.hostname().then((h) => live && setHostname(h));
    return () => {
      live = false;
    };
  }, [native, onlineKey]);

  useEffect(() => {
    let live = true;
    void native.claudeWhere({ quick: true }).then((r) => live && setReport(r));
    return () => {
      live = false;
    };
  }, [native]);

  const match = findThisComputer({
    gateways: gateways as GatewayLike[],
    userId: meId,
    server,
    connections: status?.connections ?? [],
    hostname,
    binding: readBinding(server, workspaceId),
  });
  const thisGateway = match.gateway as unknown as Computer | null;

  const start = useCallback(async () => {
    setBusy(true);
    setError(null);
    try {
      const taken = gateways.map((g) => g.name);
      const name = proposeComputerName(first, machine, hostname, taken);
      const out = await startThisComputer(
        ws.api,
        native,
        { server, workspaceId },
        thisGateway,
        name,
      );
      setStatus(out.status);
      setStartedAt(now());
    } catch (e) {
      setError(messageOf(e));
    } finally {
      setBusy(false);
    }
  }, [first, machine, hostname, gateways, ws.api, native, server, workspaceId, thisGateway, now]);

  const fail = (e: unknown) => toast(messageOf(e), { tone: "danger" });
  const storeWsl = (id: string, computer: WslComputer | null) => {
    writeWslComputer(server, workspaceId, id, computer);
    setWslVersion((v) => v + 1);
  };

  const remove = async (g: Computer) => {
    try {
      await ws.api.removeGateway(g.id);
    } catch (e) {
      fail(e);
      return;
    }
    toast(isolated`Removed ${g.name}`);
    const wsl = wslRecords[g.id];
    if (!wsl) return;
    storeWsl(g.id, null);
    const failure = await cleanUpWsl(native, wsl.distro, wsl.keepAlive);
    if (failure) toast(cleanUpFailedText(wsl.distro, failure), { tone: "danger" });
  };

  const actions = (g: Computer) => ({
    onRename: (name: string) => void ws.api.renameGateway(g.id, name).catch(fail),
    onNewToken: () =>
      void ws.api
        .newGatewayToken<IssuedToken>(g.id)
        .then((issued) => setAdding({ server: !!issued.server, issued }), fail),
    onRemove: () => void remove(g),
    // null hands the choice back to the server.
    onAlwaysOn: (on: boolean) =>
      void ws.api.setGatewayAlwaysOn(g.id, alwaysOnValue(g, on)).catch(fail),
    onWsl: wslRecords[g.id]
      ? (action: "restart" | "update") => {
          const wsl = wslRecords[g.id]!;
          void maintainWsl(native, action, { name: g.name, ...wsl }).then((r) =>
            toast(r.text, r.ok ? undefined : { tone: "danger" }),
          );
        }
      : undefined,
  });

  // Known before the first status arrives, so a flow opened at once gets the right default name.
  const inShell = native.inShell;
  const counts = summary(gateways, ws.state.members.values());
  const mine = gateways.filter((g) => g.ownerMemberId === meId);
  const theirs = gateways.filter((g) => g.ownerMemberId !== meId);
  const distros = report?.distros ?? [];
  const card = (g: Computer) => {
    const view = computerCardView({
      computer: g,
      computers: gateways,
      ws,
      meId,
      isThis: thisGateway?.id === g.id,
      machine,
      wsl: wslRecords[g.id] ?? null,
      features,
      now: new Date(now()),
    });
    return (
      <ComputerCard
        key={g.id}
        {...view}
        {...actions(g)}
        onWsl={view.mine ? actions(g).onWsl : undefined}
      />
    );
  };

  return (
    <div className="pm-computers">
      <SectionHead
        title="Computers"
        sub="Agents run on these computers with their owner's Claude Code or Codex login. Keep the gateway running and they stay available."
      />
      <div className="pm-computers-actions">
        <Button
          variant="secondary"
          icon="plus"
          onClick={() => setAdding({ server: false, issued: null })}
        >
          {inShell ? "Another computer" : "Add a computer"}
        </Button>
        {native.windowsShell && distros.length > 0 && (
          <Button variant="secondary" icon="terminal" onClick={() => setWslOpen(true)}>
            Add WSL as a computer
          </Button>
        )}
        {features.includes("server-computers") && (
          <Button
            variant="secondary"
            icon="server"
            onClick={() => setAdding({ server: true, issued: null })}
          >
            Add a server computer
          </Button>
        )}
      </div>
      {inShell && (
        <ThisComputerCard
          native={native}
          status={status}
          gateway={thisGateway}
          connection={match.connection}
          machine={machine}
          startedAt={startedAt}
          busy={busy}
          error={error}
          onStart={() => void start()}
          onStatus={setStatus}
          onStarted={() => setStartedAt(now())}
          onError={setError}
          onAddComputer={() => setAdding({ server: false, issued: null })}
          adding={adding !== null}
          now={now}
        />
      )}
      {adding && (
        <AddComputerFlow
          key={adding.issued?.token ?? (adding.server ? "server" : "computer")}
          server={adding.server}
          issued={adding.issued}
          defaultName={adding.server ? `${first}'s server` : inShell ? "" : `${first}'s ${machine}`}
          gateway={(id) => ws.state.gateways.get(id) as Computer | undefined}
          create={(name, kind) => ws.api.addGateway<IssuedToken>({ name, kind })}
          onCreateAgent={onCreateAgent}
          onClose={() => setAdding(null)}
        />
      )}
      {wslOpen && (
        <WslSetup
          native={native}
          distros={distros}
          firstName={first}
          taken={gateways.map((g) => g.name)}
          server={server}
          create={(name) => ws.api.addGateway<IssuedToken>({ name, kind: "computer" })}
          remove={(id) => ws.api.removeGateway(id)}
          gateway={(id) => ws.state.gateways.get(id) as Computer | undefined}
          store={storeWsl}
          onClose={() => setWslOpen(false)}
          now={now}
        />
      )}
      {gateways.length === 0 && status !== null && !inShell ? (
        <div className="pm-computers-empty">
          <p>No computers connected yet. Add the computer your agents should run on.</p>
          <Button onClick={() => setAdding({ server: false, issued: null })}>Add a computer</Button>
        </div>
      ) : (
        <>
          <dl className="pm-computers-summary" aria-label="Summary">
            <div>
              <dt>
                {counts.online}/{counts.total}
              </dt>
              <dd>online</dd>
            </div>
            <div>
              <dt>{counts.agents}</dt>
              <dd>agents across them</dd>
            </div>
            <div>
              <dt>{counts.offline}</dt>
              <dd>need attention</dd>
            </div>
          </dl>
          <section className="pm-computers-group" aria-label="Your computers">
            <h3>Your computers · {mine.length}</h3>
            <div className="pm-computers-grid" data-compact={compact || undefined}>
              {mine.map(card)}
            </div>
          </section>
          {theirs.length > 0 && (
            <section className="pm-computers-group" aria-label="Teammates' computers">
              <h3>Teammates' computers · {theirs.length}</h3>
              <p className="pm-computers-muted">
                Your teammates' agents run on these. Only the owner can make a new token.
              </p>
              <div className="pm-computers-grid" data-compact={compact || undefined}>
                {theirs.map(card)}
              </div>
            </section>
          )}
        </>
      )}
    </div>
  );
}

/** The page as Settings draws it. */
export function ComputersSettingsPage({ target, layout }: SettingsPageProps) {
  const addComputer = target.addComputer === true;
  return <ComputersPage addComputer={addComputer} compact={layout.compact} />;
}
