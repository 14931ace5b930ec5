// The filter bars above the Work view's tasks: For you's chips, priority and search, and
// Team's project, who and "Needs me".
import { useWorkspace } from "../../lib/live";
import { Icon, Select } from "../../ui";
import type { ProjectSummary } from "../projects/types";
import type { Priority } from "../todos/client";
import { whoOf, whoValue, type Who } from "./frame";
import type { ForYouFilters } from "./sections";
import { isolated } from "../../lib/bidi";

const PRIORITIES = [
  { value: "", label: "Any priority" },
  { value: "high", label: "High" },
  { value: "normal", label: "Normal" },
  { value: "low", label: "Low" },
];

const CHIPS = [
  ["assignedToMe", "Assigned to me"],
  ["assignedByMe", "Assigned by me"],
  ["withAgents", "With agents"],
] as const;

export function SearchField({
  label,
  value,
  onChange,
}: {
  label: string;
  value: string;
  onChange(text: string): void;
}) {
  return (
    <label className="wk-search">
      <Icon name="search" size={14} />
      <input
        className="pm-input"
        type="search"
        aria-label={label}
        placeholder={label}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
    </label>
  );
}

export function ForYouBar({
  filters,
  onChange,
  search,
}: {
  filters: ForYouFilters;
  onChange(update: (filters: ForYouFilters) => ForYouFilters): void;
  search: React.ReactNode;
}) {
  return (
    <div className="wk-filters" role="group" aria-label="Filters">
      {CHIPS.map(([key, label]) => (
        <button
          key={key}
          type="button"
          className="wk-chip-filter"
          aria-pressed={!!filters[key]}
          onClick={() => onChange((f) => ({ ...f, [key]: !f[key] }))}
        >
          {label}
        </button>
      ))}
      <Select
        aria-label="Priority"
        value={filters.priority ?? ""}
        options={PRIORITIES}
        onChange={(e) =>
          onChange((f) => ({ ...f, priority: (e.target.value || null) as Priority | null }))
        }
      />
      {search}
    </div>
  );
}

export interface TeamBarProps {
  views: React.ReactNode;
  projects: readonly ProjectSummary[];
  project: string;
  onProject(projectId: string): void;
  who: Who;
  onWho(who: Who): void;
  needsMe: boolean;
  onNeedsMe(on: boolean): void;
  search: React.ReactNode;
}

export function TeamBar(props: TeamBarProps) {
  const ws = useWorkspace();
  const whoOptions = [
    { value: "", label: "Anyone" },
    ...ws.people.map((m) => ({ value: `person:${m.id}`, label: ws.displayName(m.id) })),
    ...ws.agents.map((m) => ({
      value: `agent:${m.id}`,
      label: isolated`${ws.displayName(m.id)} · agent`,
    })),
  ];
  return (
    <div className="wk-filters" role="group" aria-label="Filters">
      {props.views}
      <Select
        aria-label="Project"
        value={props.project}
        options={[
          { value: "", label: "Every project" },
          ...props.projects.map((p) => ({ value: p.id, label: p.name })),
        ]}
        onChange={(e) => props.onProject(e.target.value)}
      />
      <Select
        aria-label="Who"
        value={whoValue(props.who)}
        options={whoOptions}
        onChange={(e) => props.onWho(whoOf(e.target.value))}
      />
      <button
        type="button"
        className="wk-chip-filter"
        aria-pressed={props.needsMe}
        onClick={() => props.onNeedsMe(!props.needsMe)}
      >
        Needs me
      </button>
      {props.search}
    </div>
  );
}
