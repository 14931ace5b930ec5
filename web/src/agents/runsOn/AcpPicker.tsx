// "ACP agent": one its computer found, or (for the owner) the command that starts one.
import { useState } from "react";
import { Field, TextInput, Isolate } from "../../ui";
import type { AcpAgentFound, AcpCapabilities, AcpCommand } from "../admin/types";
import {
  acpAgentName,
  chosenAcpAgent,
  commandFromText,
  commandText,
  sameCommand,
  showCommand,
} from "./acp";
import { FieldSelect } from "./fields";
import { isolated } from "../../lib/bidi";

export interface AcpPickerProps {
  value: AcpCommand | null;
  onChange(acp: AcpCommand): void;
  /** The ACP agents the computer found. */
  found: readonly AcpAgentFound[];
  /** The chosen computer's name; null when there is none. */
  computerName: string | null;
  /** The viewer owns the agent: only the owner gives a custom command. */
  isOwner: boolean;
  /** The owner's first name, for others. */
  ownerName: string;
  /** "Mac", "PC" or "computer": the owner's computer, for others. */
  computerWord: string;
}

const CUSTOM = "custom";
const MISSING = "missing";
const foundKey = (i: number) => `found:${i}`;

const CUSTOM_NOTE =
  "What it can do shows in each run: whether it continues its sessions, and what it asks before doing.";

/** Which option the value is: a found agent, a preset the computer lacks, or a custom command. */
export function acpChoice(
  value: AcpCommand | null,
  found: readonly AcpAgentFound[],
): string | null {
  if (!value) return null;
  const i = chosenAcpAgent(value, found);
  if (i >= 0) return foundKey(i);
  return value.preset ? MISSING : CUSTOM;
}

export function AcpPicker({
  value,
  onChange,
  found,
  computerName,
  isOwner,
  ownerName,
  computerWord,
}: AcpPickerProps) {
  const choice = acpChoice(value, found);
  const options = found.map((f, i) => ({ value: foundKey(i), label: acpAgentName(f) }));
  if (choice === MISSING && value) {
    const where = computerName ? ` (not found on ${computerName})` : "";
    options.push({ value: MISSING, label: `${acpAgentName(value)}${where}` });
  }
  options.push({
    value: CUSTOM,
    label: isOwner ? "Custom command…" : isolated`Custom command (${ownerName} sets it)`,
    ...(!isOwner && choice !== CUSTOM ? { disabled: true } : {}),
  });

  const pick = (key: string) => {
    if (key === CUSTOM) return onChange({ preset: null, command: "", args: [] });
    const f = found[Number(key.slice("found:".length))];
    if (f) onChange({ preset: f.preset ?? null, command: f.command, args: [...(f.args ?? [])] });
  };

  const picked = choice?.startsWith("found:") ? found[Number(choice.slice(6))] : undefined;
  const noneFound =
    found.length === 0 && computerName
      ? `No known ACP agents found on ${computerName}. Install one there (Gemini CLI, Goose, OpenCode…)${
          isOwner ? ", or give the command that starts yours." : "."
        }`
      : null;

  return (
    <div className="pm-runs-on__acp">
      <Field label="ACP agent" hint={noneFound}>
        <FieldSelect
          options={options}
          value={choice ?? undefined}
          placeholder="Choose an ACP agent…"
          onChange={(e) => pick(e.target.value)}
        />
      </Field>
      {picked && <FoundAgent agent={picked} computerName={computerName} />}
      {choice === MISSING && value && <p className="pm-runs-on__command">{commandText(value)}</p>}
      {choice === CUSTOM &&
        (isOwner ? (
          <CommandField value={value} onChange={onChange} />
        ) : (
          <div className="pm-runs-on__custom">
            <p className="pm-field__hint">
              Only <Isolate>{ownerName}</Isolate> can change it: it runs a program on their{" "}
              {computerWord}.
            </p>
            <p className="pm-runs-on__command">{commandText(value)}</p>
            <p className="pm-field__hint">{CUSTOM_NOTE}</p>
          </div>
        ))}
    </div>
  );
}

/** The owner's command line, kept as typed while it reads as the same words. */
function CommandField({
  value,
  onChange,
}: {
  value: AcpCommand | null;
  onChange(acp: AcpCommand): void;
}) {
  const [shown, setShown] = useState({ text: commandText(value), of: value });
  if (shown.of !== value) {
    // Changed from outside (discarded, or another agent picked): show it unless it's what is typed.
    const same = sameCommand(commandFromText(shown.text), value);
    setShown({ text: same ? shown.text : commandText(value), of: value });
  }
  const type = (text: string) => {
    const next = commandFromText(text);
    setShown({ text, of: next });
    onChange(next);
  };
  return (
    <div className="pm-runs-on__custom">
      <Field
        label="Command"
        hint="The program and its arguments, started in its folder without a shell. Everyone in the workspace can see it: keep keys in the agent's own config, not here."
      >
        <TextInput
          mono
          value={shown.text}
          placeholder="my-agent --acp"
          spellCheck={false}
          autoComplete="off"
          onChange={(e) => type(e.target.value)}
        />
      </Field>
      <p className="pm-field__hint">{CUSTOM_NOTE}</p>
    </div>
  );
}

function FoundAgent({
  agent,
  computerName,
}: {
  agent: AcpAgentFound;
  computerName: string | null;
}) {
  return (
    <div className="pm-runs-on__found">
      <p className="pm-runs-on__command">{showCommand([agent.command, ...(agent.args ?? [])])}</p>
      {agent.path && <p className="pm-runs-on__path">{agent.path}</p>}
      {agent.capabilities ? (
        <Capabilities caps={agent.capabilities} />
      ) : (
        <p className="pm-field__hint">
          What it can do shows here after its first run on {computerName ?? "its computer"}.
        </p>
      )}
    </div>
  );
}

function Capabilities({ caps }: { caps: AcpCapabilities }) {
  const models = caps.models?.length ?? 0;
  const facts = [
    [caps.agentName, caps.version].filter(Boolean).join(" "),
    caps.resume ? "Continues its sessions" : "Starts fresh each request",
    caps.images ? "Takes images" : "",
    models ? `${models} ${models === 1 ? "model" : "models"}` : "",
    caps.asksPermission ? "Asks before acting" : "Hasn't asked permission yet",
  ].filter((f) => f !== "");
  return (
    <div className="pm-runs-on__caps">
      <ul className="pm-runs-on__cap-list" aria-label="What it can do">
        {facts.map((f) => (
          <li key={f} className="pm-runs-on__cap">
            {f}
          </li>
        ))}
      </ul>
      <p className="pm-field__hint">
        Pellmora holds it to its access through the permission it asks for. One set to approve
        everything itself isn't held to it.
      </p>
    </div>
  );
}
