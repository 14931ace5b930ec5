// "Make your own {name}": portrait, name and computer for a copy of a published version, with
// what it would still need on that computer.
import { useEffect, useState } from "react";
import type { Appearance } from "../../lib/api/portraits";
import { useWorkspace } from "../../lib/live";
import { AgentPortraitPicker, randomPortrait } from "../../onboarding";
import { Button, Field, Modal, Select, TextInput, useToast } from "../../ui";
import { useConfigsClient, type DirectoryEntry, type MissingItem } from "../clients/configs";
import { isWorkspaceComputer } from "../ownership/phrases";
import { useAction } from "../useAction";
import { COPIED_LEAD, copiedText, copyName, runsOnOptions } from "./cards";

export interface MakeYourOwnProps {
  entry: DirectoryEntry;
  version: { id: string; version: number };
  onClose(): void;
  /** The copy exists: its id. */
  onCopied(agentId: string): void;
}

type Check =
  | { state: "checking" }
  | { state: "done"; missing: MissingItem[] }
  | { state: "failed"; text: string };

export function MakeYourOwn({ entry, version, onClose, onCopied }: MakeYourOwnProps) {
  const ws = useWorkspace();
  const configs = useConfigsClient();
  const toast = useToast();
  const { busy, run } = useAction();
  const meId = ws.me?.id;
  // Workspace computers run only workspace agents: a copy is the viewer's own.
  const computers = [...ws.state.gateways.values()].filter(
    (g) => !!meId && g.ownerMemberId === meId && !isWorkspaceComputer(g),
  );
  const [appearance, setAppearance] = useState<Appearance>(() => ({
    portraitId: randomPortrait(),
  }));
  const [name, setName] = useState(() => copyName(entry.name));
  const [gatewayId, setGatewayId] = useState<string | null>(
    () => (computers.find((g) => g.online === true) ?? computers[0])?.id ?? null,
  );
  const [check, setCheck] = useState<Check>({ state: "checking" });

  // Checked again whenever the computer changes; an answer for an earlier choice is dropped.
  useEffect(() => {
    let current = true;
    setCheck({ state: "checking" });
    configs.check(version.id, gatewayId).then(
      (missing) => current && setCheck({ state: "done", missing }),
      (error: unknown) =>
        current &&
        setCheck({
          state: "failed",
          text: error instanceof Error && error.message ? error.message : "Couldn't check.",
        }),
    );
    return () => {
      current = false;
    };
  }, [configs, version.id, gatewayId]);

  const copy = async () => {
    const trimmed = name.trim();
    if (!trimmed) return;
    const answer = await run("copy", () => configs.copy(version.id, { name: trimmed, gatewayId }));
    if (!answer?.agent) return;
    // The copy exists now: a portrait that can't be applied mustn't read as a failed copy.
    const shown = await ws.api
      .applyAgentAppearance(answer.agent, appearance)
      .catch(() => answer.agent!);
    ws.upsertMember(shown);
    toast(copiedText(shown.displayName || trimmed, answer.missing));
    onCopied(shown.id);
  };

  const making = busy === "copy";
  return (
    <Modal
      width={520}
      header={`Make your own ${entry.name}`}
      onClose={onClose}
      closeOnScrim={false}
      footer={
        <>
          <Button variant="ghost" disabled={making} onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={making || !name.trim()} onClick={() => void copy()}>
            {making ? "Making it…" : "Make my agent"}
          </Button>
        </>
      }
    >
      <div className="pm-make-own">
        <p className="pm-make-own__lead">{COPIED_LEAD(version.version)}</p>
        <AgentPortraitPicker
          value={appearance}
          onChange={setAppearance}
          canStoreFiles={ws.capabilities.files === true}
        />
        <Field label="Name">
          <TextInput
            value={name}
            maxLength={80}
            autoComplete="off"
            onChange={(e) => setName(e.target.value)}
          />
        </Field>
        <Field label="Runs on">
          <Select
            aria-label="Runs on"
            options={runsOnOptions(computers)}
            value={gatewayId ?? ""}
            onChange={(e) => setGatewayId(e.target.value || null)}
          />
        </Field>
        <CheckView check={check} />
      </div>
    </Modal>
  );
}

function CheckView({ check }: { check: Check }) {
  if (check.state === "checking") {
    return <p className="pm-make-own__check">Checking what it needs…</p>;
  }
  if (check.state === "failed") {
    return <p className="pm-make-own__check">{check.text}</p>;
  }
  if (check.missing.length === 0) {
    return <p className="pm-make-own__check">It has everything it needs there.</p>;
  }
  return (
    <ul className="pm-make-own__missing" aria-label="What it still needs">
      {check.missing.map((m, i) => (
        <li key={`${m.kind}:${m.name}:${i}`}>{m.detail || m.name}</li>
      ))}
    </ul>
  );
}
