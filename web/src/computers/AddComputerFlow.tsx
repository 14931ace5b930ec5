import { useState } from "react";
import { Banner, Button, Field, Steps, Tabs, TerminalBlock, TextInput } from "../ui";
import { AlwaysOnBadge } from "./AlwaysOn";
import { computerInfo, type Computer } from "./cards";
import type { IssuedToken } from "./start";

/** Marks every occurrence of the token (and the setup-token placeholder) as a secret part. */
export function markSecrets(lines: readonly string[] | undefined, token: string): string[] {
  return (lines ?? []).map((line) =>
    (token ? line.split(token).join(`[[${token}]]`) : line)
      .split("<from claude setup-token>")
      .join("[[<from claude setup-token>]]"),
  );
}

export interface AddComputerFlowProps {
  server: boolean;
  defaultName: string;
  /** A token issued before the flow opened (New token); shown at the second step. */
  issued?: IssuedToken | null;
  /** The live record of a gateway, to see it come online. */
  gateway(id: string): Computer | undefined;
  create(name: string, kind: "computer" | "server"): Promise<IssuedToken>;
  onCreateAgent(gatewayId: string): void;
  onClose(): void;
}

/** "mira-box · Claude Code 2.1.0 · Codex 0.5.1" for a computer that just connected. */
export function connectedLine(g: Computer): string {
  const info = computerInfo(g);
  const codex = info.runtimes.find((r) => r.runtime === "codex" && r.version);
  return [
    info.hostname,
    info.claudeCodeVersion && `Claude Code ${info.claudeCodeVersion}`,
    codex && `Codex ${codex.version}`,
  ]
    .filter(Boolean)
    .join(" · ");
}

/**
 * Whether the gateway has come online with the token issued here. A new token for a computer
 * that was online leaves its record online until the server says the old token dropped off.
 */
export function onlineSinceIssue(
  live: Computer | undefined,
  issued: IssuedToken,
  sawOffline: boolean,
): boolean {
  if (live?.online !== true) return false;
  if (sawOffline) return true;
  const connected = Date.parse(live.connectedAt ?? "");
  const created = Date.parse(String(issued.gateway.tokenCreatedAt ?? ""));
  return connected >= created;
}

// The token lives in this component's state only: never stored, logged or put in an address.
// The page shows the commands to copy; it never runs them.
export function AddComputerFlow(props: AddComputerFlowProps) {
  const [name, setName] = useState(props.defaultName);
  const [issued, setIssued] = useState<IssuedToken | null>(props.issued ?? null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const server = issued ? !!issued.server || props.server : props.server;
  const shown = issued?.gateway.name || name.trim() || "that computer";
  const live = issued ? props.gateway(issued.gateway.id) : undefined;
  const [sawOffline, setSawOffline] = useState(false);
  if (issued && !sawOffline && live?.online !== true) setSawOffline(true);
  const online = issued ? onlineSinceIssue(live, issued, sawOffline) : false;

  const create = async () => {
    setBusy(true);
    setError(null);
    try {
      setIssued(await props.create(name.trim(), props.server ? "server" : "computer"));
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
    } finally {
      setBusy(false);
    }
  };

  const second = server ? `Start ${shown} on your server` : `Run these on ${shown}`;
  return (
    <section className="pm-computers-add" aria-label="Add a computer">
      <Steps
        steps={[
          {
            title: "Name it",
            detail: issued ? shown : undefined,
            state: issued ? "done" : "current",
          },
          {
            title: issued ? second : "Run the commands",
            detail: issued
              ? undefined
              : server
                ? "You'll get a docker command for Pellmora's gateway image, with a one-time token."
                : "You'll get the commands to run there, with a one-time token.",
            state: issued ? (online ? "done" : "current") : "locked",
          },
          {
            title: "Wait for it",
            detail: issued ? undefined : "It shows up here when it connects.",
            state: online ? "done" : issued ? "current" : "locked",
          },
        ]}
      />
      {!issued && (
        <NameStep
          server={props.server}
          name={name}
          busy={busy}
          onName={setName}
          onCreate={() => void create()}
          onCancel={props.onClose}
        />
      )}
      {issued && !server && (
        <>
          <TerminalBlock
            label="Terminal · on that computer"
            lines={markSecrets(issued.commands, issued.token)}
          />
          <p className="pm-computers-muted">
            Needs Node 22+ and Claude Code or Codex signed in on that machine. On a Linux server,
            also run <code>sudo loginctl enable-linger $USER</code> so it keeps running after you
            log out.
          </p>
        </>
      )}
      {issued && server && <ServerSteps issued={issued} />}
      {issued && (
        <>
          <Banner tone="warning" icon="triangle-alert">
            <strong>This token is shown only once.</strong> Copy the commands now. If you lose them,
            choose New token on this computer.
          </Banner>
          <div className="pm-computers-wait" role="status">
            {online && live ? (
              <>
                <p>
                  <strong>{shown} is connected.</strong>{" "}
                  {live.alwaysOn === true && <AlwaysOnBadge />}
                </p>
                <p className="pm-computers-muted">{connectedLine(live)}</p>
              </>
            ) : (
              <p>
                <strong>Waiting for {shown} to connect…</strong> It appears below as soon as the
                gateway starts. Then create an agent on it.
              </p>
            )}
          </div>
          <div className="pm-computers-actions">
            {online && (
              <Button onClick={() => props.onCreateAgent(issued.gateway.id)}>
                Create an agent on it
              </Button>
            )}
            <Button variant="secondary" onClick={props.onClose}>
              Done
            </Button>
          </div>
        </>
      )}
      {error && <Banner tone="danger">{error}</Banner>}
    </section>
  );
}

function NameStep(p: {
  server: boolean;
  name: string;
  busy: boolean;
  onName(name: string): void;
  onCreate(): void;
  onCancel(): void;
}) {
  return (
    <>
      <Field
        label="Computer name"
        hint={
          p.server
            ? "Your agents run on it with your login, all the time. Your stand-in and status reporter can use it while your laptop sleeps."
            : "Something your team will recognise in agent lists."
        }
      >
        <TextInput
          value={p.name}
          maxLength={60}
          placeholder={p.server ? "Build server, office box…" : "Studio Mac mini, build server…"}
          onChange={(e) => p.onName(e.target.value)}
        />
      </Field>
      <div className="pm-computers-actions">
        <Button disabled={p.busy || p.name.trim() === ""} onClick={p.onCreate}>
          {p.busy ? "Creating…" : "Create token"}
        </Button>
        <Button variant="secondary" onClick={p.onCancel}>
          Cancel
        </Button>
      </div>
    </>
  );
}

function ServerSteps({ issued }: { issued: IssuedToken }) {
  const [tab, setTab] = useState("beside");
  const token = issued.token;
  return (
    <>
      <Tabs
        aria-label="Where it runs"
        tabs={[
          { id: "beside", label: "Beside your Pellmora server" },
          { id: "docker", label: "Any machine with Docker" },
        ]}
        value={tab}
        onChange={setTab}
      />
      {tab === "beside" ? (
        <>
          <p>
            On the machine that runs Pellmora, in its <code>deploy</code> folder: copy{" "}
            <code>gateway.env.example</code> to <code>gateway.env</code> with these lines, then
            start it.
          </p>
          <TerminalBlock
            file
            label="gateway.env · deploy folder"
            lines={markSecrets(issued.server?.composeEnv, token)}
          />
          <TerminalBlock
            label="Terminal · deploy folder"
            lines={markSecrets(issued.server?.compose, token)}
          />
        </>
      ) : (
        <>
          <p>
            On a server or a machine that stays on. It connects out to Pellmora: no open port
            needed.
          </p>
          <TerminalBlock
            label="Terminal · on that machine"
            lines={markSecrets(issued.server?.dockerRun, token)}
          />
        </>
      )}
      <p className="pm-computers-muted">
        <strong>Sign its models in.</strong> For Claude Code, run <code>claude setup-token</code> on
        your own computer and paste what it prints as <code>CLAUDE_CODE_OAUTH_TOKEN</code>, or use{" "}
        <code>ANTHROPIC_API_KEY</code>. For Codex, add <code>OPENAI_API_KEY</code>. Agents use your
        login, as on your laptop.
      </p>
    </>
  );
}
