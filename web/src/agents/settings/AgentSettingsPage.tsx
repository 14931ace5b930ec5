// The "agents" Settings page: the target agent's name and the sections the viewer may see.
import { createContext, useContext, useSyncExternalStore } from "react";
import type { Member } from "../../lib/api/types";
import { useWorkspace, type WorkspaceValue } from "../../lib/live";
import { SectionHead, SectionNav, type SettingsPageProps } from "../../settings";
import { agentSections, sectionVisible, type AgentSections, type SectionViewer } from "./sections";
import "./settings.css";

/** Where the page takes its sections from; tests provide their own. */
export const AgentSectionsContext = createContext<AgentSections>(agentSections);

function viewerOf(ws: WorkspaceValue, agent: Member): SectionViewer {
  const info = agent.agent as
    { ownerMemberId?: string | null; maintainers?: string[]; job?: string | null } | undefined;
  const me = ws.me?.id;
  return {
    owns: !!me && info?.ownerMemberId === me,
    uses: ws.canUseAgent(agent.id),
    manages: ws.canManageAgent(agent.id),
    actsAsOwner: ws.decidesAsOwner(agent.id),
    maintains: !!me && !!info?.maintainers?.includes(me),
    premade: !!info?.job,
    features: ws.capabilities.features ?? [],
  };
}

export function AgentSettingsPage({ target, layout, onNavigate }: SettingsPageProps) {
  const ws = useWorkspace();
  const registry = useContext(AgentSectionsContext);
  const sections = useSyncExternalStore(registry.subscribe, registry.list);
  // The agents the viewer owns or can use; the requested one, else the first.
  const listed = ws.agents.filter((a) => ws.canUseAgent(a.id) || ws.canManageAgent(a.id));
  const agent = listed.find((a) => a.id === target.agentId) ?? listed[0];

  if (!agent) {
    return (
      <div className="pm-agent-settings">
        <SectionHead title="Agents" sub="No agents yet." />
      </div>
    );
  }

  const viewer = viewerOf(ws, agent);
  const visible = sections.filter((s) => s.view && sectionVisible(s, viewer));
  const active = visible.find((s) => s.id === target.agentTab) ?? visible[0];
  const View = active?.view;
  return (
    <div className="pm-agent-settings">
      <SectionHead title={agent.displayName} />
      {active && View && (
        <SectionNav
          sections={visible.map(({ id, label }) => ({ id, label }))}
          active={active.id}
          label={`${agent.displayName}'s settings`}
          narrow={layout.narrow}
          onSelect={(id) => onNavigate({ tab: "agents", agentId: agent.id, agentTab: id })}
        >
          <View key={agent.id} agentId={agent.id} />
        </SectionNav>
      )}
    </div>
  );
}
