import { useState } from "react";
import { Button, Field, Icon, Spinner, TerminalBlock, TextInput } from "../ui";
import { errorText } from "../lib/api/errors";
import { useSession } from "../lib/accounts/session";
import type { Gateway } from "../lib/api/types";
import {
  ClaudeCodeChooser,
  markSecrets,
  startThisComputer,
  type GatewayNative,
  type IssuedToken,
  type MachineWord,
} from "../computers";
import { useEvery } from "./hooks";
import { StepFooter, StepHead, type StepProps } from "./parts";
import { joinedWorkspace } from "./state";

export const GATEWAY_POLL_MS = 2000;

/** "{computer} is connected." and what it reported. */
export function connectedLine(gateway: Gateway): string[] {
  const info = (gateway.info ?? {}) as Record<string, unknown>;
  const parts: string[] = [];
  if (typeof info.hostname === "string" && info.hostname) parts.push(info.hostname);
  parts.push(
    typeof info.claudeCodeVersion === "string" && info.claudeCodeVersion
      ? `Claude Code ${info.claudeCodeVersion}`
      : "Claude Code not found",
  );
  const runtimes = Array.isArray(info.runtimes) ? (info.runtimes as Record<string, unknown>[]) : [];
  const codex = runtimes.find((r) => r?.runtime === "codex" && typeof r.version === "string");
  if (codex) parts.push(`Codex ${codex.version as string}`);
  return parts;
}

export interface StepComputerProps extends StepProps {
  native: Pick<GatewayNative, "connect" | "claudeWhere" | "windowsShell">;
  inShell: boolean;
  machine: MachineWord;
}

export function StepComputer(props: StepComputerProps) {
  const { state, update, next, wsApi, left, native, inShell, machine } = props;
  const session = useSession();
  const [commandsPath, setCommandsPath] = useState(!inShell);
  const [busy, setBusy] = useState(false);
  // An error belongs to the path that failed: taking the other path leaves it behind.
  const [failure, setFailure] = useState<{ commands: boolean; text: string } | null>(null);
  const error = failure && failure.commands === commandsPath ? failure.text : null;
  const computer = state.computer;
  const ws = joinedWorkspace(state.joined);
  const name = state.computerName.trim();

  useEvery(GATEWAY_POLL_MS, !!computer && !state.connected && !!wsApi, async () => {
    if (!wsApi || !computer) return;
    try {
      const list = await wsApi.gateways();
      const found = list.find((g) => g.id === computer.gateway.id);
      if (found?.online) update({ connected: found });
    } catch {
      // The next read tries again.
    }
  });

  const startHere = async () => {
    const account = session.account;
    if (!wsApi || !ws || !account) return;
    setBusy(true);
    setFailure(null);
    try {
      const { gateway } = await startThisComputer(
        wsApi,
        native,
        { server: account.server, workspaceId: ws.id },
        null,
        name,
      );
      update({ computer: { gateway, token: null, commands: null, viaApp: true } });
    } catch (e) {
      setFailure({ commands: false, text: errorText(e) });
    } finally {
      setBusy(false);
    }
  };

  const getCommands = async () => {
    if (!wsApi) return;
    setBusy(true);
    setFailure(null);
    try {
      const issued = await wsApi.addGateway<IssuedToken>({ name });
      update({
        computer: {
          gateway: issued.gateway,
          token: issued.token,
          commands: issued.commands ?? [],
          viaApp: false,
        },
      });
    } catch (e) {
      setFailure({ commands: true, text: errorText(e) });
    } finally {
      setBusy(false);
    }
  };

  const takePath = () => {
    if (!name || busy || computer) return;
    void (commandsPath ? getCommands() : startHere());
  };

  const computerName = computer?.gateway.name ?? name;
  let status: string | null = null;
  if (state.connected) status = `${state.connected.name} is connected.`;
  else if (computer?.viaApp) status = `Starting ${computerName}…`;
  else if (computer) {
    status = `Waiting for ${computerName}… leave this open while you run the commands.`;
  }

  return (
    <div className="pm-onb__step">
      <StepHead
        title={
          inShell
            ? `Run your agents on this ${machine}.`
            : "Connect the computer your agents will run on."
        }
        lead="Agents use your own Claude Code or Codex login on that computer. Your server never runs a model."
      />
      <Field label="Name it">
        <TextInput
          value={state.computerName}
          maxLength={60}
          disabled={!!computer}
          onChange={(e) => update({ computerName: e.target.value })}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              takePath();
            }
          }}
        />
      </Field>
      <div className="pm-onb__requirements">
        <span className="pm-field__label">Requirements</span>
        <ul>
          {commandsPath && <li>{inShell ? "Node 22+ on the other computer" : "Node 22+"}</li>}
          <li>Claude Code or Codex, signed in</li>
        </ul>
      </div>
      {native.windowsShell && !computer && <ClaudeCodeChooser native={native} machine={machine} />}
      {inShell && !commandsPath && !computer && (
        <div className="pm-onb__path">
          <Button disabled={!name || busy || !wsApi} onClick={() => void startHere()}>
            {busy && <Spinner />}
            Use this {machine}
          </Button>
          <p className="pm-onb__note">
            It keeps running in the background, even when Pellmora is closed. You can stop it in
            Settings.
          </p>
          <Button variant="link" onClick={() => setCommandsPath(true)}>
            Use another computer or a server
          </Button>
        </div>
      )}
      {commandsPath && !computer && (
        <Button
          variant="secondary"
          disabled={!name || busy || !wsApi}
          onClick={() => void getCommands()}
        >
          {busy ? (
            <>
              <Spinner /> Getting the commands…
            </>
          ) : (
            "Get the commands"
          )}
        </Button>
      )}
      {computer && !computer.viaApp && computer.token && (
        <div className="pm-onb__commands">
          <TerminalBlock
            label="Terminal · on that computer"
            lines={markSecrets(computer.commands ?? [], computer.token)}
          />
          <p className="pm-onb__note">
            Needs Node 22+ and Claude Code or Codex signed in on that machine. On a Linux server,
            also run <code>sudo loginctl enable-linger $USER</code> so it keeps running after you
            log out.
          </p>
          <p className="pm-onb__note">
            The token is shown only once. You can make a new one in Computers.
          </p>
        </div>
      )}
      {status && (
        <div
          className="pm-onb__status"
          role="status"
          data-connected={state.connected ? "1" : undefined}
        >
          {state.connected ? <Icon name="circle-check" size={16} /> : <Spinner />}
          <div>
            <strong>{status}</strong>
            {state.connected && (
              <p className="pm-onb__note">{connectedLine(state.connected).join(" · ")}</p>
            )}
          </div>
        </div>
      )}
      <StepFooter
        left={left}
        error={error}
        skip={state.connected ? null : { label: "I'll do this later", onClick: next }}
        submit={{ disabled: !state.connected, onClick: next }}
      />
    </div>
  );
}
