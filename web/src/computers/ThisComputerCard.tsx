import { useEffect, useReducer } from "react";
import { Banner, Button, ConfirmButton, Icon, useToast } from "../ui";
import { ClaudeCodeChooser } from "./ClaudeCodeChooser";
import { computerInfo, type Computer } from "./cards";
import type { GatewayNative } from "./native";
import { STARTING_MS, cardState, cardStateText } from "./start";
import type { GatewayConnection, LocalGatewayStatus } from "./status";
import type { MachineWord } from "./thisComputer";
import { isolated } from "../lib/bidi";

export interface ThisComputerCardProps {
  native: GatewayNative;
  status: LocalGatewayStatus | null;
  gateway: Computer | null;
  connection: GatewayConnection | null;
  machine: MachineWord;
  /** When this page last started the gateway. */
  startedAt: number | null;
  busy: boolean;
  error: string | null;
  onStart(): void;
  onStatus(status: LocalGatewayStatus): void;
  /** The gateway was just started from this card, so it may take a moment to connect. */
  onStarted(): void;
  onError(text: string | null): void;
  /** Opens the add-a-computer flow below the card, whose commands connect this computer too. */
  onAddComputer(): void;
  /** The add flow is open, so its commands already follow. */
  adding: boolean;
  now?: () => number;
}

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function ThisComputerCard(p: ThisComputerCardProps) {
  const now = p.now ?? Date.now;
  const toast = useToast();
  const [, tick] = useReducer((n: number) => n + 1, 0);
  const online = p.gateway?.online === true;

  // "Starting…" lasts 30 s from the start; look again when that runs out.
  useEffect(() => {
    if (p.startedAt === null || online) return;
    const left = p.startedAt + STARTING_MS - now();
    if (left <= 0) return;
    const timer = setTimeout(tick, left);
    return () => clearTimeout(timer);
  }, [p.startedAt, online, now]);

  const { machine, status } = p;
  const body = () => {
    if (!status) return <p>Checking this {machine}…</p>;
    if (!status.available) {
      return (
        <>
          <Head title={`This ${machine}`}>
            This copy of Pellmora doesn't include the gateway. Connect it like any other computer,
            with the commands below.
          </Head>
          {!p.adding && (
            <div className="pm-computers-actions">
              <Button icon="terminal" onClick={p.onAddComputer}>
                Get the commands
              </Button>
            </div>
          )}
        </>
      );
    }
    const name = p.gateway?.name ?? p.connection?.gatewayName ?? `This ${machine}`;
    const connection = p.connection;
    if (connection) {
      const serviceRuns = status.service?.running === true;
      const state = cardState({
        online,
        startedAt: p.startedAt,
        now: now(),
        serviceRuns,
        gatewayRuns: status.running,
      });
      const claude =
        status.claudeCodeVersion ?? (p.gateway ? computerInfo(p.gateway).claudeCodeVersion : null);
      const act = (work: Promise<LocalGatewayStatus>, done?: string, started = false) => {
        p.onError(null);
        work.then(
          (s) => {
            p.onStatus(s);
            if (started) p.onStarted();
            if (done) toast(done);
          },
          (e: unknown) => p.onError(messageOf(e)),
        );
      };
      return (
        <>
          <Head title={`${name} runs agents`}>
            <span data-state={state}>{cardStateText(state, serviceRuns)}</span>
          </Head>
          {state === "online" && !claude && !p.native.windowsShell && (
            <p className="pm-computers-muted">
              Claude Code wasn't found on this {machine}. Install it and sign in by running{" "}
              <code>claude</code> once in a terminal. Agents can't run here until then.
            </p>
          )}
          {state === "not-responding" && (
            <p className="pm-computers-muted">
              {connection.lastError
                ? `It couldn't connect: ${connection.lastError.replace(/\.?$/, ".")} `
                : "It's set to run in the background but hasn't connected. "}
              Check that this {machine} is online, or stop using it and turn it on again.
            </p>
          )}
          <div className="pm-computers-actions">
            {state === "not-running" && (
              <Button onClick={() => act(p.native.keepRunning(), undefined, true)}>
                Keep it running
              </Button>
            )}
            <ConfirmButton
              confirmLabel="Stop; its agents pause"
              onConfirm={() =>
                act(p.native.disconnect(connection), isolated`${name} no longer runs agents`)
              }
            >
              Stop using this {machine}
            </ConfirmButton>
          </div>
        </>
      );
    }
    if (online) {
      return (
        <>
          <Head title={`${name} is connected from a terminal`}>
            Let the app keep it running in the background instead. The gateway in the terminal
            stops.
          </Head>
          <div className="pm-computers-actions">
            <ConfirmButton
              variant="primary"
              disabled={p.busy}
              confirmLabel="Switch; the terminal's gateway stops"
              onConfirm={p.onStart}
            >
              {p.busy ? "Setting up…" : "Run it from the app"}
            </ConfirmButton>
          </div>
        </>
      );
    }
    return (
      <>
        <Head title={`Use this ${machine} for agents`}>
          {p.gateway
            ? isolated`Turn ${name} back on. Its agents pick up where they left off.`
            : "Agents you create on it run here with your Claude Code or Codex login, in the background, even when Pellmora is closed."}
        </Head>
        <div className="pm-computers-actions">
          <Button disabled={p.busy} onClick={p.onStart}>
            {p.busy
              ? "Setting up…"
              : p.gateway
                ? `Use this ${machine} again`
                : `Use this ${machine}`}
          </Button>
        </div>
      </>
    );
  };

  return (
    <section className="pm-computers-this" aria-label={`This ${machine}`}>
      {body()}
      {p.native.windowsShell && status?.available && (
        <ClaudeCodeChooser native={p.native} machine={machine} showFolder />
      )}
      {p.error && <Banner tone="danger">{p.error}</Banner>}
    </section>
  );
}

function Head({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <div className="pm-computers-this__head">
      <Icon name="laptop" size={20} />
      <div>
        <h3>{title}</h3>
        <p className="pm-computers-muted">{children}</p>
      </div>
    </div>
  );
}
