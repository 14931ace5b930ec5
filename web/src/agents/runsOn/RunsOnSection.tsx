// An agent's "Runs on" section: its computer, runtime, model, folder and session mode, edited
// through the agent's draft by those who manage it, read by everyone else.
import { hasFeature } from "../../lib/api/features";
import type { Gateway, Member } from "../../lib/api/types";
import { lastSeen } from "../../lib/dates/phrases";
import { firstName, useWorkspace } from "../../lib/live";
import { Banner, Button, Field, Toggle, Isolate } from "../../ui";
import { agentRecord, gatewayInfo, type GatewayInfo } from "../admin/types";
import { DraftSaveBar, useAgentDraft, type DraftValues } from "../draft";
import type { AgentSectionViewProps } from "../settings";
import { useAction } from "../useAction";
import { chosenAcpAgent, commandText } from "./acp";
import { AcpPicker } from "./AcpPicker";
import { FieldSelect, FolderField, ModelField, RuntimeField, SessionModeField } from "./fields";
import {
  computerOptions,
  defaultFolder,
  foundAcpAgents,
  modelName,
  runtimeChange,
  runtimeEntry,
  runtimeName,
} from "./options";
import "../admin/admin.css";
import "./runsOn.css";
import { isolated } from "../../lib/bidi";

/** "Mac", "PC" or "computer", from what a computer's gateway reports as its platform. */
export function platformWord(platform: string | null): string {
  const p = platform?.toLowerCase() ?? "";
  if (p === "darwin" || p === "macos" || p === "mac") return "Mac";
  if (p === "win32" || p === "windows") return "PC";
  return "computer";
}

/** The line saying whether the agent's computer can take its requests now. */
export function computerLine(gateway: Gateway | undefined, now = new Date()): string {
  if (!gateway) return "No computer: it can't run until it has one.";
  if (gateway.online === true) return `${gateway.name} is online.`;
  const seen = gateway.lastSeenAt ? `, seen ${lastSeen(gateway.lastSeenAt, now)}` : "";
  return `${gateway.name} is offline${seen}. Its requests wait until it's back.`;
}

export function RunsOnSection({ agentId, onNavigate }: AgentSectionViewProps) {
  const ws = useWorkspace();
  const draft = useAgentDraft();
  const agent = ws.member(agentId);
  if (!agent) return null;
  const record = agentRecord(agent);
  const owner = ws.member(record.ownerMemberId);
  const isOwner = !!ws.me && record.ownerMemberId === ws.me.id;
  const ownerName = firstName(owner?.displayName);
  const manages = ws.canManageAgent(agentId);
  const values = manages ? draft.values : draft.saved;
  const gateway = values.gatewayId ? ws.state.gateways.get(values.gatewayId) : undefined;

  return (
    <div className="pm-runs-on">
      <header className="pm-runs-on__head">
        <div className="pm-runs-on__head-text">
          <h3 className="pm-admin-title">Runs on</h3>
          <p className="pm-runs-on__lead">
            Every run uses {isOwner ? "your" : isolated`${ownerName}'s`} computer and{" "}
            {isOwner ? "your" : "their"} {runtimeName(record.runtime, record.acp)} login, whoever
            asks.
          </p>
        </div>
        {isOwner && (
          <Button variant="secondary" size="sm" onClick={() => onNavigate?.({ tab: "computers" })}>
            Computers
          </Button>
        )}
      </header>
      {manages && draft.errors.computer && <Banner tone="danger">{draft.errors.computer}</Banner>}
      <p className="pm-runs-on__line">{computerLine(gateway)}</p>
      {manages ? (
        <RunsOnEditor
          agent={agent}
          values={draft.values}
          savedRuntime={draft.saved.runtime}
          gateway={gateway}
          ownerId={record.ownerMemberId}
          isOwner={isOwner}
          ownerName={ownerName}
          modelDirty={draft.values.model !== draft.saved.model}
          set={draft.set}
          onNavigate={onNavigate}
        />
      ) : (
        <RunsOnFacts agent={agent} values={values} gateway={gateway} ownerName={ownerName} />
      )}
      {manages && <DraftSaveBar section="runs-on" />}
    </div>
  );
}

interface EditorProps {
  agent: Member;
  values: DraftValues;
  savedRuntime: DraftValues["runtime"];
  gateway: Gateway | undefined;
  ownerId: string | null;
  isOwner: boolean;
  ownerName: string;
  modelDirty: boolean;
  set(fields: Partial<DraftValues>): void;
  onNavigate: AgentSectionViewProps["onNavigate"];
}

function RunsOnEditor({
  agent,
  values,
  savedRuntime,
  gateway,
  ownerId,
  isOwner,
  ownerName,
  modelDirty,
  set,
  onNavigate,
}: EditorProps) {
  const ws = useWorkspace();
  const info: GatewayInfo | null = gateway ? gatewayInfo(gateway) : null;
  const computerName = gateway?.name ?? "its computer";
  const found = foundAcpAgents(info);
  const entry = runtimeEntry(info, values.runtime);
  const acpAgent = found[chosenAcpAgent(values.acp, found)];
  const computers = computerOptions(ws.state.gateways.values(), ownerId);
  if (gateway && !computers.some((c) => c.value === gateway.id)) {
    computers.push({ value: gateway.id, label: gateway.name });
  }

  return (
    <div className="pm-runs-on__fields">
      <Field label="Computer">
        <FieldSelect
          options={computers}
          value={values.gatewayId ?? undefined}
          placeholder={computers.length ? "Choose a computer…" : "No computer yet"}
          disabled={!computers.length}
          onChange={(e) => set({ gatewayId: e.target.value || null })}
        />
      </Field>
      {!computers.length && (
        <p className="pm-runs-on__none">
          {isOwner ? "You have no computers yet. " : isolated`${ownerName} has no computers yet. `}
          {isOwner && (
            <button
              type="button"
              className="pm-runs-on__link"
              onClick={() => onNavigate?.({ tab: "computers", addComputer: true })}
            >
              Add one
            </button>
          )}
        </p>
      )}
      <RuntimeField
        value={values.runtime}
        current={savedRuntime}
        info={info}
        computerName={computerName}
        hasAcp={hasFeature(ws.state.workspace, "acp")}
        onChange={(next) => set(runtimeChange(values, next, found))}
      />
      {values.runtime === "acp" && (
        <AcpPicker
          value={values.acp}
          onChange={(acp) => set({ acp })}
          found={found}
          computerName={gateway?.name ?? null}
          isOwner={isOwner}
          ownerName={ownerName}
          computerWord={platformWord(info?.platform ?? null)}
        />
      )}
      <ModelField
        value={values.model}
        onChange={(model) => set({ model })}
        runtime={values.runtime}
        source={values.runtime === "acp" ? acpAgent : entry}
      />
      {values.model && hasFeature(ws.state.workspace, "execution-profiles") && (
        <ModelFallback agentId={agent.id} disabled={modelDirty} />
      )}
      <FolderField
        value={values.workdir}
        onChange={(workdir) => set({ workdir })}
        info={info}
        placeholder={defaultFolder(info, agent.handle || "its-handle")}
      />
      <SessionModeField
        value={values.sessionMode}
        onChange={(sessionMode) => set({ sessionMode })}
        runtime={values.runtime}
        entry={entry}
      />
    </div>
  );
}

/** "If its model isn't available, use the default": saved as soon as it's switched. */
function ModelFallback({ agentId, disabled }: { agentId: string; disabled: boolean }) {
  const ws = useWorkspace();
  const { busy, run } = useAction();
  const agent = ws.member(agentId);
  const on = agent ? agentRecord(agent).modelFallback : false;
  const change = async (modelFallback: boolean) => {
    const member = await run(
      "fallback",
      () => ws.api.updateAgent(agentId, { modelFallback }),
      "Saved",
    );
    if (member) ws.upsertMember(member);
  };
  return (
    <Toggle
      label="If its model isn't available, use the default"
      detail={
        on
          ? "It runs with the CLI's default model, and its usage says so."
          : "A request fails and says which models the computer has, rather than running with another."
      }
      checked={on}
      disabled={disabled || busy !== null}
      onChange={(checked) => void change(checked)}
    />
  );
}

interface FactsProps {
  agent: Member;
  values: DraftValues;
  gateway: Gateway | undefined;
  ownerName: string;
}

/** What others see: where it runs, without the fields. */
function RunsOnFacts({ agent, values, gateway, ownerName }: FactsProps) {
  const info = gateway ? gatewayInfo(gateway) : null;
  const runtime = runtimeName(values.runtime, values.acp);
  const handle = agent.handle || "its-handle";
  const facts: [string, string, boolean?][] = [
    ["Computer", gateway?.name ?? "No computer yet"],
    ["Runs with", values.runtime === "acp" ? `${runtime} (ACP)` : runtime],
  ];
  if (values.runtime === "acp") facts.push(["Command", commandText(values.acp), true]);
  facts.push(
    [
      "Model",
      !values.model && values.runtime !== "claude-code" ? "Default" : modelName(values.model),
    ],
    ["Folder", values.workdir || defaultFolder(info, handle), true],
    ["Each request", values.sessionMode === "visible" ? `Visible in ${runtime}` : "Headless"],
  );
  return (
    <div className="pm-runs-on__facts-wrap">
      <p className="pm-runs-on__note">
        Only <Isolate>{ownerName}</Isolate> and the people they let manage{" "}
        <Isolate>{agent.displayName}</Isolate> can change where it runs.
      </p>
      <dl className="pm-runs-on__facts">
        {facts.map(([term, value, mono]) => (
          <div key={term} className="pm-runs-on__fact">
            <dt>{term}</dt>
            <dd className={mono ? "pm-runs-on__mono" : undefined}>{value}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}
