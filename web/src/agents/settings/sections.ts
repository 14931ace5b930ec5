// The sections of an agent's settings, in the order the page lists them, with who sees each,
// and the registry other areas fill their views into.
import type { ComponentType } from "react";
import type { SectionNavItem, SettingsTarget } from "../../settings";

/**
 * Who sees a section: anyone the page is shown to, those who may use the agent, those who
 * manage it, only its owner, those who may act as its owner or maintain it, or those who
 * manage it and, when it shares or copies a configuration, anyone.
 */
export type AgentSectionAudience =
  "everyone" | "users" | "managers" | "owner" | "acting-owner" | "config";

export interface AgentSectionViewProps {
  agentId: string;
  /** Moves Settings elsewhere: another section, Computers, the agents tab. */
  onNavigate?: (target: SettingsTarget) => void;
  /** Opens a conversation, leaving Settings. */
  onOpenConversation?: (id: string) => void;
  /** The page is narrow (one column). */
  narrow?: boolean;
}

/** What a section shows beside its name in the list: "24", "Online", "Unsaved"… */
export interface SectionMark {
  text: string;
  tone?: SectionNavItem["tone"];
}

/** Reads a section's mark for one agent; a hook, called while the page shows that agent. */
export type SectionMarkHook = (agentId: string) => SectionMark | null;

export interface AgentSection {
  id: string;
  label: string;
  /** Who sees it. */
  audience: AgentSectionAudience;
  /** A workspace feature the section needs. */
  feature?: string;
  /** Not shown for premade agents (status reporters, stand-ins). */
  notPremade?: boolean;
  view?: ComponentType<AgentSectionViewProps>;
  useMark?: SectionMarkHook;
}

export const AGENT_SECTIONS: readonly AgentSection[] = [
  { id: "overview", label: "Overview", audience: "everyone" },
  { id: "runs-on", label: "Runs on", audience: "everyone" },
  { id: "abilities", label: "What it can do", audience: "everyone" },
  { id: "tools", label: "Tools", audience: "everyone" },
  { id: "inherits", label: "From its computer", audience: "managers" },
  { id: "sharing", label: "Sharing", audience: "owner" },
  {
    id: "ownership",
    label: "Ownership",
    audience: "acting-owner",
    feature: "agent-ownership",
    notPremade: true,
  },
  {
    id: "versions",
    label: "Versions",
    audience: "config",
    feature: "agent-configs",
    notPremade: true,
  },
  { id: "calls", label: "Calls", audience: "everyone", feature: "voice" },
  { id: "memory", label: "Memory", audience: "everyone" },
  { id: "activity", label: "Activity", audience: "everyone" },
  { id: "usage", label: "Usage", audience: "managers", feature: "usage" },
];

/** What decides which sections a viewer sees of one agent. */
export interface SectionViewer {
  owns: boolean;
  uses: boolean;
  manages: boolean;
  /** Acts as its owner (owns it and it has one, or a workspace owner of a workspace agent). */
  actsAsOwner: boolean;
  maintains: boolean;
  premade: boolean;
  /** It shares its configuration, or was copied from one. */
  sharesConfig?: boolean;
  features: readonly string[];
}

export function sectionVisible(section: AgentSection, viewer: SectionViewer): boolean {
  if (section.feature && !viewer.features.includes(section.feature)) return false;
  if (section.notPremade && viewer.premade) return false;
  switch (section.audience) {
    case "users":
      return viewer.uses || viewer.manages;
    case "managers":
      return viewer.manages;
    case "owner":
      return viewer.owns;
    case "acting-owner":
      return viewer.actsAsOwner || viewer.maintains;
    case "config":
      return viewer.manages || !!viewer.sharesConfig;
    default:
      return true;
  }
}

export interface AgentSections {
  /** Fills a section's view and mark (place and label come from the table); returns the undo. */
  register(id: string, section: Partial<AgentSection>): () => void;
  /** The table with the registered views, in order; the same array until a registration. */
  list(): readonly AgentSection[];
  subscribe(fn: () => void): () => void;
}

export function createAgentSections(
  table: readonly AgentSection[] = AGENT_SECTIONS,
): AgentSections {
  const filled = new Map<string, Partial<AgentSection>>();
  const listeners = new Set<() => void>();
  let list: readonly AgentSection[] = table;
  const rebuild = () => {
    // The table decides a known section's place, label and audience; a registration its view
    // and mark.
    const known = table.map((s) => {
      const f = filled.get(s.id);
      return f ? { ...s, view: f.view, useMark: f.useMark } : s;
    });
    // A section the table doesn't know yet goes last, under its own label.
    const extra = [...filled]
      .filter(([id]) => !table.some((s) => s.id === id))
      .map(([id, s]): AgentSection => ({ audience: "everyone", label: id, ...s, id }));
    list = [...known, ...extra];
    for (const fn of listeners) fn();
  };
  return {
    register(id, section) {
      const entry = { ...section };
      filled.set(id, entry);
      rebuild();
      return () => {
        if (filled.get(id) !== entry) return;
        filled.delete(id);
        rebuild();
      };
    },
    list: () => list,
    subscribe(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
  };
}

/** The app's own sections; tests give the page a fresh `createAgentSections()` instead. */
export const agentSections = createAgentSections();
