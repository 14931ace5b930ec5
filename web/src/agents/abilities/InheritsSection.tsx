// "From {computer}": what an agent takes from its owner's own Claude Code or Codex setup on its
// computer. Only the owner chooses; other managers read the summary.
import { useEffect, useState, type ReactNode } from "react";
import { ApiError, errorText } from "../../lib/api/errors";
import { firstName, useWorkspace } from "../../lib/live";
import { Button, Toggle, useToast } from "../../ui";
import {
  agentRecord,
  type AgentRuntime,
  type ComputerSetup,
  type Inherit,
  type Inventory,
} from "../admin/types";
import { DraftSaveBar, useAgentDraft } from "../draft";
import { runtimeName } from "../runsOn/options";
import type { AgentSectionViewProps } from "../settings";
import { useAction } from "../useAction";
import { everythingOrNothing, firstSix, isEverything, setupSentence } from "./logic";
import { NamePicker } from "./NamePicker";
import { CheckRow, Part } from "./parts";
import "../admin/admin.css";
import "./abilities.css";
import { isolated } from "../../lib/bidi";

/** The computer's setup: undefined while it loads, null when it isn't to be shown. */
function useComputerSetup(gatewayId: string | null, changed: unknown) {
  const { api } = useWorkspace();
  const toast = useToast();
  const [setup, setSetup] = useState<{ gatewayId: string; setup: ComputerSetup | null } | null>(
    null,
  );
  useEffect(() => {
    if (!gatewayId) return;
    let live = true;
    api.computerSetup<ComputerSetup>(gatewayId).then(
      (answer) =>
        live &&
        setSetup({
          gatewayId,
          setup: { defaults: answer?.defaults ?? null, inventory: answer?.inventory ?? null },
        }),
      (error: unknown) => {
        if (!live) return;
        // Someone else's computer: nothing to show.
        if (!(error instanceof ApiError && error.status === 403)) {
          toast(errorText(error), { tone: "danger" });
        }
        setSetup({ gatewayId, setup: null });
      },
    );
    return () => {
      live = false;
    };
    // `changed`: the computer's record changed (it may have reported its setup).
  }, [api, toast, gatewayId, changed]);
  const current = setup && setup.gatewayId === gatewayId ? setup.setup : undefined;
  const replace = (next: ComputerSetup) => {
    if (gatewayId) setSetup({ gatewayId, setup: next });
  };
  return [current, replace] as const;
}

export function InheritsSection({ agentId }: AgentSectionViewProps) {
  const ws = useWorkspace();
  const draft = useAgentDraft();
  const action = useAction();
  const agent = ws.member(agentId);
  const record = agent ? agentRecord(agent) : null;
  const isOwner = !!ws.me && !!record && record.ownerMemberId === ws.me.id;
  const runtime = draft.saved.runtime;
  const gatewayId = draft.saved.gatewayId;
  const gateway = gatewayId ? ws.state.gateways.get(gatewayId) : undefined;
  const fetchFor = isOwner && runtime !== "acp" ? gatewayId : null;
  const [setup, setSetup] = useComputerSetup(fetchFor, gateway);
  if (!agent || !record || !ws.canManageAgent(agentId)) return null;

  const computer = gateway?.name ?? "its computer";
  const ownerName = firstName(ws.member(record.ownerMemberId)?.displayName);
  const whose = isOwner ? "your" : isolated`${ownerName}'s`;
  const name = runtimeName(runtime);
  const head = (sub?: string, action?: ReactNode) => (
    <header className="pm-admin-head">
      <h3 className="pm-admin-title">From {computer}</h3>
      {sub && <p className="pm-abilities__lead">{sub}</p>}
      {action}
    </header>
  );

  if (!gatewayId) {
    return (
      <div className="pm-abilities">
        {head()}
        <p className="pm-admin-note">Choose a computer under Runs on first.</p>
      </div>
    );
  }
  if (runtime === "acp")
    return <AcpSetup head={head(setupSentence(draft.saved.inherit, "acp", whose))} />;
  if (!isOwner) {
    return (
      <div className="pm-abilities">
        {head(setupSentence(draft.saved.inherit, runtime, whose))}
        <p className="pm-admin-note">Only {ownerName} chooses what it takes from their computer.</p>
      </div>
    );
  }

  const dirty = draft.dirty("inherits").length > 0;
  const saving = action.busy === "defaults";
  const saveAsDefaults = async () => {
    const { template, accessLevel, commandGroups, web, inherit } = draft.saved;
    const answer = await action.run(
      "defaults",
      () =>
        ws.api.setAgentDefaults<ComputerSetup>(gatewayId, {
          template,
          accessLevel,
          commandGroups,
          web,
          inherit: { ...inherit },
        }),
      `New agents on ${computer} start from ${agent.displayName}'s setup`,
    );
    if (answer && typeof answer === "object") {
      setSetup({ defaults: answer.defaults ?? null, inventory: answer.inventory ?? null });
    }
  };
  const top = head(
    `What it takes from your own ${name} setup there, so you don't set it up again for every agent.`,
    <div className="pm-inherits__actions">
      <Button
        variant="secondary"
        size="sm"
        disabled={dirty || saving}
        aria-busy={saving || undefined}
        onClick={() => void saveAsDefaults()}
      >
        {saving ? "Saving…" : "Use for new agents here"}
      </Button>
    </div>,
  );

  if (setup === undefined) {
    return (
      <div className="pm-abilities">
        {top}
        <p className="pm-abilities__loading">Loading what {computer} has…</p>
      </div>
    );
  }
  const inherit = draft.values.inherit;
  const set = (fields: Partial<Inherit>) => draft.set({ inherit: { ...inherit, ...fields } });
  return (
    <div className="pm-abilities">
      {top}
      {setup && (
        <OwnerSetup
          inventory={setup.inventory}
          runtime={runtime}
          computer={computer}
          inherit={inherit}
          set={set}
          setAll={(on) => draft.set({ inherit: everythingOrNothing(on, inherit) })}
        />
      )}
      <DraftSaveBar section="inherits" />
    </div>
  );
}

function AcpSetup({ head }: { head: ReactNode }) {
  return (
    <div className="pm-abilities">
      {head}
      <Part title="What it gets">
        <dl className="pm-abilities__facts">
          {(
            [
              [
                "Its own config",
                "Its settings, sign-in, instructions file and MCP servers, as it loads them for you.",
              ],
              [
                "Pellmora's tools",
                "Conversations, files, memory and to-dos, as an MCP server it's given each run.",
              ],
              [
                "Its Tools section",
                "The MCP servers added for it under Tools. HTTP and SSE ones only if it takes them.",
              ],
            ] as const
          ).map(([label, text]) => (
            <div key={label} className="pm-abilities__fact">
              <dt>{label}</dt>
              <dd>{text}</dd>
            </div>
          ))}
        </dl>
      </Part>
      <p className="pm-abilities__footnote">
        Claude Code's and Codex's settings, skills, plugins, slash commands and subagents don't
        reach an ACP agent.
      </p>
    </div>
  );
}

interface OwnerSetupProps {
  inventory: Inventory | null;
  runtime: Exclude<AgentRuntime, "acp">;
  computer: string;
  inherit: Inherit;
  set: (fields: Partial<Inherit>) => void;
  setAll: (on: boolean) => void;
}

function OwnerSetup({ inventory, runtime, computer, inherit, set, setAll }: OwnerSetupProps) {
  const name = runtimeName(runtime);
  if (!inventory) {
    return (
      <>
        <p className="pm-admin-note">
          Not reported yet: {computer}'s gateway hasn't said what it has. Restart or update its
          gateway and it will, within a minute of connecting.
        </p>
        <Toggle
          label="Everything from my setup"
          detail={isolated`Its instructions, skills, plugins, commands and settings, as ${name} loads them for you.`}
          checked={isEverything(inherit)}
          onChange={setAll}
        />
      </>
    );
  }
  const part = runtime === "codex" ? inventory.codex : inventory.claude;
  if (!part) {
    return <p className="pm-admin-note">{`${computer} hasn't reported a ${name} setup.`}</p>;
  }
  const servers = (
    <McpChoices
      servers={part.mcpServers ?? []}
      chosen={inherit.mcpServers}
      onChange={(mcpServers) => set({ mcpServers })}
    />
  );
  const plugins = (part.plugins ?? []).length > 0 && (
    <NamePicker
      title="Plugins"
      noun="plugins"
      items={(part.plugins ?? []).map((p) => ({ name: p }))}
      value={inherit.plugins}
      onChange={(plugins) => set({ plugins })}
    />
  );
  if (runtime === "codex" && inventory.codex) {
    const codex = inventory.codex;
    return (
      <>
        {servers}
        {plugins}
        <Part title="Rules">
          <CheckRow
            label="Codex's command rules"
            detail="The rules in ~/.codex/rules about which commands it may run."
            checked={inherit.settingsRules}
            onChange={(settingsRules) => set({ settingsRules })}
          />
        </Part>
        <p className="pm-abilities__footnote">
          Codex reads ~/.codex/AGENTS.md{codex.instructions ? "" : " (empty here)"} and its skills (
          {(codex.skills ?? []).length}) itself. Choosing any plugin or MCP server loads your Codex
          config; the ones you don't choose are switched off for this agent.
        </p>
      </>
    );
  }
  const claude = inventory.claude!;
  const allow = claude.allowRules ?? 0;
  const deny = claude.denyRules ?? 0;
  const hooks = (claude.hookEvents ?? []).length;
  return (
    <>
      <Part title="Instructions and rules">
        <CheckRow
          label="My instructions"
          detail={
            claude.instructions
              ? "~/.claude/CLAUDE.md, added to what it reads at the start of every run."
              : `There's no ~/.claude/CLAUDE.md on ${computer}.`
          }
          disabled={!claude.instructions}
          checked={claude.instructions && inherit.instructions}
          onChange={(instructions) => set({ instructions })}
        />
        <CheckRow
          label="My permission rules"
          detail={
            allow || deny
              ? `${allow} allowed and ${deny} refused in ~/.claude/settings.json.`
              : "There are none in ~/.claude/settings.json."
          }
          checked={inherit.settingsRules}
          onChange={(settingsRules) => set({ settingsRules })}
        />
      </Part>
      {servers}
      {(claude.skills ?? []).length > 0 && (
        <NamePicker
          title="Skills"
          noun="skills"
          items={claude.skills}
          value={inherit.skills}
          onChange={(skills) => set({ skills })}
        />
      )}
      {plugins}
      <Part title="Commands and subagents">
        <CheckRow
          label="My slash commands"
          detail={firstSix(claude.commands ?? [], "/") || undefined}
          checked={inherit.commands}
          onChange={(commands) => set({ commands })}
        />
        <CheckRow
          label="My subagents"
          detail={firstSix(claude.subagents ?? []) || undefined}
          checked={inherit.subagents}
          onChange={(subagents) => set({ subagents })}
        />
      </Part>
      <p className="pm-abilities__footnote">
        {isEverything(inherit)
          ? `Claude Code loads your settings for it as it does for you${hooks ? `, hooks (${hooks}) included` : ""}.`
          : "Your own settings are left out; only what's on here is added back. Hooks and settings env come only with everything."}
      </p>
    </>
  );
}

function McpChoices({
  servers,
  chosen,
  onChange,
}: {
  servers: NonNullable<Inventory["claude"]>["mcpServers"];
  chosen: readonly string[];
  onChange: (names: string[]) => void;
}) {
  if (!servers.length) return null;
  return (
    <Part title="MCP servers">
      <ul className="pm-abilities__checks">
        {servers.map((server) => (
          <li key={server.name}>
            <CheckRow
              label={server.name}
              detail={`${[server.type, server.target].filter(Boolean).join(" · ")}${
                server.hasSecrets ? " · its keys stay on this computer" : ""
              }`}
              checked={chosen.includes(server.name)}
              onChange={(on) =>
                onChange(
                  on
                    ? [...chosen.filter((n) => n !== server.name), server.name]
                    : chosen.filter((n) => n !== server.name),
                )
              }
            />
          </li>
        ))}
      </ul>
    </Part>
  );
}
