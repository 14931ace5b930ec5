import { useState } from "react";
import { Banner, Button, Field, Steps, Tabs, TerminalBlock, TextInput } from "../ui";
import type { IssuedToken } from "./start";

/** Marks every occurrence of the token (and the setup-token placeholder) as a secret part. */
export function markSecrets(lines: readonly string[] | undefined, token: string): string[] {
  return (lines ?? []).map((line) =>
    line
      .split(token)
      .join(`[[${token}]]`)
      .split("<from claude setup-token>")
      .join("[[<from claude setup-token>]]"),
  );
}

export interface AddComputerFlowProps {
  server: boolean;
  defaultName: string;
  /** A token issued before the flow opened (New token); shown at the second step. */
  issued?: IssuedToken | null;
  online: (gatewayId: string) => boolean;
  create(name: string, kind: "computer" | "server"): Promise<IssuedToken>;
  onClose(): void;
}

// The token lives in this component's state only: never stored, logged or put in an address.
export function AddComputerFlow(props: AddComputerFlowProps) {
  const [name, setName] = useState(props.defaultName);
  const [issued, setIssued] = useState<IssuedToken | null>(props.issued ?? null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [tab, setTab] = useState("beside");
  const shown = issued?.gateway.name || name.trim() || "that computer";
  const online = issued ? props.online(issued.gateway.id) : false;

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

  const token = issued?.token ?? "";
  return (
    <section className="pm-computers-add" aria-label="Add a computer">
      <Steps
        steps={[
          { title: issued ? `Name it · ${shown}` : "Name it", state: issued ? "done" : "active" },
          {
            title: issued ? `Run these on ${shown}` : "Run the commands",
            state: issued ? "active" : "locked",
          },
          { title: "Wait for it", state: online ? "done" : "locked" },
        ]}
      />
      {!issued && (
        <>
          <Field
            label="Computer name"
            hint={
              props.server
                ? "Your agents run on it with your login, all the time. Your stand-in and status reporter can use it while your laptop sleeps."
                : "Something your team will recognise in agent lists."
            }
          >
            <TextInput
              value={name}
              maxLength={60}
              placeholder={
                props.server ? "Build server, office box…" : "Studio Mac mini, build server…"
              }
              onChange={(e) => setName(e.target.value)}
            />
          </Field>
          <Button
            variant="primary"
            disabled={busy || name.trim() === ""}
            onClick={() => void create()}
          >
            {busy ? "Creating…" : "Create token"}
          </Button>
          <Button onClick={props.onClose}>Cancel</Button>
          <p>
            {props.server
              ? "You'll get a docker command for Pellmora's gateway image, with a one-time token."
              : "You'll get the commands to run there, with a one-time token."}
          </p>
          <p>It shows up here when it connects.</p>
        </>
      )}
      {issued && !props.server && (
        <>
          <TerminalBlock
            label="Terminal · on that computer"
            lines={markSecrets(issued.commands, token)}
          />
          <p>
            Needs Node 22+ and Claude Code or Codex signed in on that machine. On a Linux server,
            also run <code>sudo loginctl enable-linger $USER</code> so it keeps running after you
            log out.
          </p>
        </>
      )}
      {issued && props.server && (
        <>
          <h3>Start {shown} on your server</h3>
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
          <p>
            Sign its models in. For Claude Code, run <code>claude setup-token</code> on your own
            computer and paste what it prints as <code>CLAUDE_CODE_OAUTH_TOKEN</code>, or use{" "}
            <code>ANTHROPIC_API_KEY</code>. For Codex, add <code>OPENAI_API_KEY</code>. Agents use
            your login, as on your laptop.
          </p>
        </>
      )}
      {issued && (
        <>
          <Banner tone="warning">
            <strong>This token is shown only once.</strong> Copy the commands now. If you lose them,
            choose New token on this computer.
          </Banner>
          {online ? (
            <p>{shown} is connected.</p>
          ) : (
            <p>
              Waiting for {shown} to connect… It appears below as soon as the gateway starts. Then
              create an agent on it.
            </p>
          )}
          <Button onClick={props.onClose}>Done</Button>
        </>
      )}
      {error && <Banner tone="danger">{error}</Banner>}
    </section>
  );
}
