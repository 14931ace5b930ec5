// The frame of an agent's settings page, the ordinary one and a premade agent's alike: the
// switcher as its header, a status line, and its sections with their marks.
import type { ReactNode } from "react";
import type { Member } from "../../lib/api/types";
import { SectionNav, type SectionNavItem, type SettingsTarget } from "../../settings";
import type { PremadeRegistry } from "../premade/registry";
import { AgentSwitcher } from "./AgentSwitcher";
import { useRememberedSection } from "./remembered";
import "./settings.css";

export interface AgentPageFrameProps {
  agent: Member;
  /** The agents the viewer owns or can use, for the switcher. */
  agents: readonly Member[];
  /** The sections the viewer may see, in order, with their marks. */
  sections: readonly SectionNavItem[];
  /** The requested section; it wins when it is one of `sections`. */
  section?: string;
  /** The name the open section is remembered under: "agent", "reporter"… */
  remember: string;
  /** The line under the header. */
  status?: ReactNode;
  onNavigate(target: SettingsTarget): void;
  /** A section was chosen; by default Settings moves to it. */
  onSelect?: (id: string) => void;
  narrow?: boolean;
  /** For tests: the premade jobs the switcher offers. */
  premade?: PremadeRegistry;
  /** The open section's content. */
  children(active: string): ReactNode;
}

export function AgentPageFrame({
  agent,
  agents,
  sections,
  section,
  remember,
  status,
  onNavigate,
  onSelect,
  narrow,
  premade,
  children,
}: AgentPageFrameProps) {
  const active = useRememberedSection(
    remember,
    sections.map((s) => s.id),
    section,
  );
  const select =
    onSelect ?? ((id: string) => onNavigate({ tab: "agents", agentId: agent.id, agentTab: id }));
  return (
    <section className="pm-agent-settings" aria-label={`${agent.displayName} settings`}>
      <header className="pm-agent-head">
        <AgentSwitcher
          agent={agent}
          agents={agents}
          premade={premade}
          onNavigate={onNavigate}
          // Another agent opens at the section shown now.
          onPick={(id) => onNavigate({ tab: "agents", agentId: id, agentTab: active })}
        />
        {status && <p className="pm-agent-head__status">{status}</p>}
      </header>
      {active && (
        <SectionNav
          sections={sections}
          active={active}
          label={`${agent.displayName}'s settings`}
          narrow={narrow}
          onSelect={select}
        >
          {children(active)}
        </SectionNav>
      )}
    </section>
  );
}
