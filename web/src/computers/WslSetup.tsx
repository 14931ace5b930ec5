import { useEffect, useRef, useState } from "react";
import { Banner, Button, Choices, Field, TextInput, Isolate } from "../ui";
import type { WslDistroReport } from "./claudeWhere";
import type { Computer } from "./cards";
import { computerInfo } from "./cards";
import type { GatewayNative } from "./native";
import type { IssuedToken } from "./start";
import type { WslComputer } from "./thisComputer";
import {
  LOG_LINES,
  STILL_NOTHING_MS,
  distroLine,
  nameTakenText,
  proposeWslName,
  runWslSetup,
  undoWslSetup,
} from "./wslFlow";

export interface WslSetupProps {
  native: Pick<GatewayNative, "runWslScript" | "wslKeepAlive">;
  distros: readonly WslDistroReport[];
  firstName: string;
  /** Names of the computers already in the workspace. */
  taken: readonly string[];
  server: string;
  create(name: string): Promise<IssuedToken>;
  remove(gatewayId: string): Promise<unknown>;
  gateway(id: string): Computer | undefined;
  store(gatewayId: string, computer: WslComputer): void;
  onClose(): void;
  now?: () => number;
}

type Phase = "pick" | "running" | "ready" | "failed";

// The token stays in this component's state: never stored, logged or put in an address.
export function WslSetup(props: WslSetupProps) {
  const now = props.now ?? Date.now;
  const initial = props.distros.find((d) => d.isDefault) ?? props.distros[0];
  const [distro, setDistro] = useState(initial?.name ?? "");
  const [edited, setEdited] = useState<string | null>(null);
  const [phase, setPhase] = useState<Phase>("pick");
  const [issued, setIssued] = useState<IssuedToken | null>(null);
  const [steps, setSteps] = useState<string[]>([]);
  const [warnings, setWarnings] = useState<string[]>([]);
  const [log, setLog] = useState<string[]>([]);
  const [details, setDetails] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [method, setMethod] = useState<WslComputer["keepAlive"]>("windows-task");
  const [stillNothing, setStillNothing] = useState(false);
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const [proposedAt] = useState(now);
  const name = edited ?? proposeWslName(props.firstName, distro, props.taken, proposedAt);
  const chosen = props.distros.find((d) => d.name === distro);
  const gateway = issued ? props.gateway(issued.gateway.id) : undefined;
  const online = gateway?.online === true;

  useEffect(() => {
    if (phase !== "ready" || online) return;
    const timer = setTimeout(() => setStillNothing(true), STILL_NOTHING_MS);
    return () => clearTimeout(timer);
  }, [phase, online]);

  // Leaving the page lets a run finish without touching the page.
  const safely =
    <T,>(fn: (v: T) => void) =>
    (v: T) => {
      if (mounted.current) fn(v);
    };

  const run = async (token: IssuedToken) => {
    setPhase("running");
    setError(null);
    setSteps([]);
    setWarnings([]);
    setLog([]);
    const result = await runWslSetup(
      props.native,
      { distro, server: props.server, token: token.token },
      {
        step: safely((s: string) => setSteps((all) => [...all, s])),
        warn: safely((w: string) => setWarnings((all) => [...all, w])),
        log: safely((l: string) => setLog((all) => [...all, l].slice(-LOG_LINES))),
      },
    );
    if (result.ok) props.store(token.gateway.id, { distro, keepAlive: result.keepAlive });
    if (!mounted.current) return;
    if (result.ok) {
      setMethod(result.keepAlive);
      setPhase("ready");
    } else {
      setError(result.error);
      setPhase("failed");
    }
  };

  const install = async () => {
    const wanted = name.trim();
    if (props.taken.includes(wanted)) {
      setError(nameTakenText(wanted));
      return;
    }
    setError(null);
    setPhase("running");
    let token: IssuedToken;
    try {
      token = await props.create(wanted);
    } catch (e) {
      if (!mounted.current) return;
      setError(e instanceof Error ? e.message : String(e));
      setPhase("pick");
      return;
    }
    if (!mounted.current) return;
    setIssued(token);
    await run(token);
  };

  const startOver = async () => {
    const id = issued?.gateway.id;
    setIssued(null);
    setPhase("pick");
    setError(null);
    if (id) await props.remove(id).catch(() => undefined);
    await undoWslSetup(props.native, distro);
  };

  const title = issued?.gateway.name ?? name;
  const claudeVersion = gateway ? computerInfo(gateway).claudeCodeVersion : null;
  const claude = claudeVersion ?? chosen?.claudeVersion ?? null;
  const signedIn = chosen?.signedIn === true;
  return (
    <section className="pm-computers-add pm-wsl" aria-label="Add WSL as a computer">
      <h3>Add WSL as a computer</h3>
      {phase === "pick" && (
        <>
          <Choices
            legend="Distro"
            name="wsl-distro"
            value={distro}
            options={props.distros.map((d) => ({
              id: d.name,
              label: `${d.name}${d.isDefault ? " · default" : ""}`,
              detail: distroLine(d),
            }))}
            onChange={setDistro}
          />
          <Field label="Computer name">
            <TextInput value={name} maxLength={60} onChange={(e) => setEdited(e.target.value)} />
          </Field>
          <p className="pm-computers-muted">
            Pellmora downloads its gateway into the distro, connects it with a one-time token that
            never appears on a command line, and keeps it running.
          </p>
          <div className="pm-computers-actions">
            <Button disabled={!distro || name.trim() === ""} onClick={() => void install()}>
              Install and connect
            </Button>
            <Button variant="secondary" onClick={props.onClose}>
              Cancel
            </Button>
          </div>
        </>
      )}
      {(phase === "running" || phase === "failed") && (
        <ol className="pm-wsl__steps" aria-label="Steps">
          {steps.map((s, i) => (
            <li key={i}>{s}</li>
          ))}
        </ol>
      )}
      {warnings.map((w, i) => (
        <Banner key={i} tone="warning" icon="triangle-alert">
          {w}
        </Banner>
      ))}
      {phase === "ready" && (
        <div className="pm-wsl__ready">
          {online ? (
            <p>
              <strong>
                <Isolate>{title}</Isolate> is online.
              </strong>{" "}
              Pick it when you create an agent.
            </p>
          ) : (
            <>
              <p>
                <strong>
                  Waiting for <Isolate>{title}</Isolate> to connect…
                </strong>{" "}
                It appears below as soon as the gateway reaches Pellmora.
              </p>
              {stillNothing && (
                <p className="pm-computers-muted">
                  Still nothing. Look at ~/.pellmora/gateway.log inside {distro}, or run
                  pellmora-gateway status there.
                </p>
              )}
            </>
          )}
          <p className="pm-computers-muted">
            {[
              `WSL · ${distro}`,
              `kept running by ${method === "systemd" ? "systemd" : "Windows task"}`,
              claude && `Claude Code ${claude}`,
            ]
              .filter(Boolean)
              .join(" · ")}
          </p>
          {claude && !signedIn && (
            <p className="pm-computers-muted">
              If Claude isn't signed in inside {distro}: open the distro and run <code>claude</code>
              , then sign in.
            </p>
          )}
          <Button variant="secondary" onClick={props.onClose}>
            Done
          </Button>
        </div>
      )}
      {error && <Banner tone="danger">{error}</Banner>}
      {phase === "failed" && issued && (
        <div className="pm-computers-actions">
          <Button onClick={() => void run(issued)}>Try again</Button>
          <Button variant="secondary" onClick={() => void startOver()}>
            Start over
          </Button>
        </div>
      )}
      {phase !== "pick" && log.length > 0 && (
        <>
          <Button variant="link" size="sm" onClick={() => setDetails((d) => !d)}>
            {details ? "Hide details" : "Show details"}
          </Button>
          {details && <pre className="pm-wsl__log">{log.join("\n")}</pre>}
        </>
      )}
    </section>
  );
}
