// An agent's Tools section: the workspace's own tools by group with their switches, notes and
// requirements, its skills, its workspace connections and its own MCP servers, and the save
// bar for the tools and skills.
import { useState } from "react";
import { errorText } from "../../lib/api/errors";
import { firstName, useWorkspace } from "../../lib/live";
import { Button, Toggle, useToast } from "../../ui";
import { agentRecord, type AgentRecord } from "../admin/types";
import {
  useToolsClient,
  type AgentTools,
  type McpServer,
  type ToolsCatalog,
} from "../clients/tools";
import { SaveBar, unsavedText } from "../draft";
import type { AgentSectionViewProps } from "../settings";
import { useAction } from "../useAction";
import { AgentConnectionsSlot } from "./connections";
import {
  CLI_TOOLS_TEXT,
  LOCAL_NETWORK_LABEL,
  localNetworkDetail,
  localNetworkOthers,
  notManagerNote,
  ownerOnlyNote,
  serversHidden,
  toolsLead,
} from "./phrases";
import {
  VIEW_PAGE,
  changeCount,
  overridesOf,
  requirementLines,
  toolStates,
  type RequirementContext,
  type ToolState,
  type ToolStates,
} from "./rules";
import { ServersPart } from "./ServersPart";
import { SkillsPart } from "./SkillsPart";
import { ToolRow } from "./ToolRow";
import { ToolsGroup } from "./ToolsGroup";
import { agentToolsOf, useToolsData, type ToolsData } from "./useToolsData";
import "../admin/admin.css";
import "./tools.css";
import { isolated } from "../../lib/bidi";

export function ToolsSection({ agentId, onNavigate }: AgentSectionViewProps) {
  const ws = useWorkspace();
  const storage = ws.capabilities.files === true;
  const data = useToolsData(agentId, storage);
  const member = ws.member(agentId);
  if (!member) return null;
  if (!data.catalog || !data.saved) {
    return (
      <div className="pm-agent-tools">
        <p role="status">Loading…</p>
      </div>
    );
  }
  return (
    <ToolsEditor
      key={agentId}
      agentId={agentId}
      catalog={data.catalog}
      saved={data.saved}
      setSaved={data.setSaved}
      skills={data.skills}
      storage={storage}
      onNavigate={onNavigate}
    />
  );
}

interface ToolsEditorProps extends Pick<ToolsData, "setSaved" | "skills"> {
  agentId: string;
  catalog: ToolsCatalog;
  saved: AgentTools;
  storage: boolean;
  onNavigate: AgentSectionViewProps["onNavigate"];
}

function ToolsEditor({
  agentId,
  catalog,
  saved,
  setSaved,
  skills,
  storage,
  onNavigate,
}: ToolsEditorProps) {
  const ws = useWorkspace();
  const client = useToolsClient();
  const toast = useToast();
  const action = useAction();
  const member = ws.member(agentId)!;
  const record: AgentRecord = agentRecord(member);
  const name = member.displayName;
  const owns = !!ws.me && record.ownerMemberId === ws.me.id;
  const manages = ws.canManageAgent(agentId);
  const ownerMember = ws.member(record.ownerMemberId);
  const owner = ownerMember ? firstName(ownerMember.displayName) : "its owner";
  const computer = ws.agentGateway(agentId)?.name ?? null;
  const tools = catalog.tools;

  const [states, setStates] = useState<ToolStates>(() => toolStates(tools, saved.tools));
  const [chosen, setChosen] = useState<string[]>(saved.skills);
  const [saving, setSaving] = useState(false);

  const count = changeCount(tools, saved, states, chosen);
  const on = tools.filter((t) => states[t.id]?.enabled).length;
  const context: RequirementContext = {
    storage,
    sessionAccess: record.sessionAccess,
    web: record.web,
    owns,
    manages,
    owner,
    ownerFirst: owner,
  };

  const change = (id: string, fields: Partial<ToolState>) =>
    setStates((now) => ({ ...now, [id]: { ...now[id]!, ...fields } }));

  const rebase = (next: AgentTools) => {
    // An answer without the servers keeps the ones shown, as they are by then.
    setSaved((now) => ({ ...next, customServers: next.customServers ?? now.customServers }));
    setStates(toolStates(tools, next.tools));
    setChosen(next.skills);
  };

  const save = async () => {
    setSaving(true);
    try {
      const answer = await client.saveAgentTools(agentId, {
        tools: overridesOf(tools, states),
        skills: chosen,
      });
      rebase(agentToolsOf(answer));
      toast(isolated`${name}'s tools are saved. Its next run uses them.`);
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    } finally {
      setSaving(false);
    }
  };

  const discard = () => {
    setStates(toolStates(tools, saved.tools));
    setChosen(saved.skills);
  };

  const turnOnSessions = () =>
    void action.run(
      "sessions",
      async () => {
        const updated = await ws.api.updateAgent(agentId, { sessionAccess: true });
        ws.upsertMember(updated);
        return updated;
      },
      isolated`${name} can now check on your sessions`,
    );

  const setServers = (change: (servers: McpServer[]) => McpServer[]) =>
    setSaved((now) => ({ ...now, customServers: change(now.customServers ?? []) }));

  const viewPage = tools.find((t) => t.id === VIEW_PAGE);
  const viewPageState = viewPage ? states[viewPage.id] : undefined;
  const showLocalNetwork = !!viewPage && !!viewPageState?.enabled && record.web;

  const groups = catalog.groups.filter((g) => tools.some((t) => t.group === g.id));
  // Tools of a group the catalogue doesn't list still show, after the others.
  const loose = tools.filter((t) => !catalog.groups.some((g) => g.id === t.group));

  const toolList = (list: typeof tools) => (
    <ul className="pm-tools">
      {list.map((tool) => {
        const lockedForViewer = tool.ownerOnly && !owns;
        return (
          <ToolRow
            key={tool.id}
            tool={tool}
            state={states[tool.id]!}
            lines={requirementLines(tool, context)}
            editable={manages && !lockedForViewer}
            lockedNote={lockedForViewer ? ownerOnlyNote(owner) : null}
            onChange={(fields) => change(tool.id, fields)}
            onTurnOnSessions={turnOnSessions}
            turningOn={action.busy === "sessions"}
          />
        );
      })}
    </ul>
  );

  const localNetwork = showLocalNetwork && viewPageState && (
    <div className="pm-agent-tools__localnet">
      {owns && manages ? (
        <Toggle
          label={LOCAL_NETWORK_LABEL}
          detail={localNetworkDetail(name)}
          checked={viewPageState.localNetwork}
          onChange={(localNetwork) => change(VIEW_PAGE, { localNetwork })}
        />
      ) : (
        <div className="pm-toggle">
          <span className="pm-toggle__text">
            <span className="pm-toggle__label">{LOCAL_NETWORK_LABEL}</span>
            <span className="pm-toggle__detail">{localNetworkOthers(owner)}</span>
          </span>
          <span className="pm-tool__state">{viewPageState.localNetwork ? "On" : "Off"}</span>
        </div>
      )}
    </div>
  );

  return (
    <div className="pm-agent-tools">
      <header className="pm-admin-head">
        <h3 className="pm-admin-title">Tools</h3>
        <p className="pm-agent-tools__lead">{toolsLead(on, tools.length, name)}</p>
        {!manages && <p className="pm-agent-tools__lead">{notManagerNote(owner, name)}</p>}
      </header>

      {groups.map((group) => (
        <ToolsGroup key={group.id} title={group.label}>
          <div className="pm-agent-tools__part">
            {group.description && <p className="pm-agent-tools__lead">{group.description}</p>}
            {toolList(tools.filter((t) => t.group === group.id))}
            {viewPage?.group === group.id && localNetwork}
          </div>
        </ToolsGroup>
      ))}
      {loose.length > 0 && (
        <ToolsGroup>
          <div className="pm-agent-tools__part">
            {toolList(loose)}
            {viewPage && loose.includes(viewPage) && localNetwork}
          </div>
        </ToolsGroup>
      )}

      <SkillsPart
        runtime={record.runtime}
        workdir={record.workdir}
        storage={storage}
        skills={skills}
        chosen={chosen}
        editable={manages}
        onChange={setChosen}
        onOpenSkills={
          onNavigate && (() => onNavigate({ tab: "workspace", workspaceSection: "skills" }))
        }
      />

      {manages && record.runtime === "claude-code" && (
        <ToolsGroup title="Command-line tools">
          <div className="pm-agent-tools__part pm-agent-tools__row">
            <p className="pm-agent-tools__lead">{CLI_TOOLS_TEXT}</p>
            {onNavigate && (
              <Button
                size="sm"
                variant="secondary"
                onClick={() => onNavigate({ tab: "agents", agentId, agentTab: "abilities" })}
              >
                What it can do
              </Button>
            )}
          </div>
        </ToolsGroup>
      )}

      <AgentConnectionsSlot
        agentId={agentId}
        editable={manages}
        features={ws.capabilities.features ?? []}
      />

      {saved.customServers ? (
        <ServersPart
          agentId={agentId}
          agentName={name}
          runtime={record.runtime}
          computer={computer}
          shared={!!record.shareMode && record.shareMode !== "private"}
          servers={saved.customServers}
          editable={manages}
          onChange={setServers}
        />
      ) : (
        <ToolsGroup title="Its own MCP servers">
          <p className="pm-agent-tools__part pm-agent-tools__lead">{serversHidden(owner, name)}</p>
        </ToolsGroup>
      )}

      {manages && count > 0 && (
        <SaveBar
          label="Unsaved tools"
          text={unsavedText(count)}
          saving={saving}
          onDiscard={discard}
          onSave={() => void save()}
        />
      )}
    </div>
  );
}
