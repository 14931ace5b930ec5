// The workspace skills an agent is given: ticked by managers, listed for everyone else.
import { Button } from "../../ui";
import type { AgentRuntime } from "../admin/types";
import type { WorkspaceSkill } from "../clients/tools";
import { NO_SKILLS, NO_STORAGE_SKILLS, skillsLead } from "./phrases";
import { ToolsGroup } from "./ToolsGroup";

export interface SkillsPartProps {
  runtime: AgentRuntime;
  workdir: string;
  storage: boolean;
  /** The workspace's skills; null while loading. */
  skills: readonly WorkspaceSkill[] | null;
  chosen: readonly string[];
  editable: boolean;
  onChange(chosen: string[]): void;
  onOpenSkills?: () => void;
}

export function SkillsPart({
  runtime,
  workdir,
  storage,
  skills,
  chosen,
  editable,
  onChange,
  onOpenSkills,
}: SkillsPartProps) {
  const toggle = (name: string, on: boolean) =>
    onChange(on ? [...chosen, name] : chosen.filter((n) => n !== name));

  const body = () => {
    if (!storage) return <p className="pm-agent-tools__lead">{NO_STORAGE_SKILLS}</p>;
    if (!skills) return <p role="status">Loading…</p>;
    if (!skills.length) {
      return (
        <div className="pm-agent-tools__empty">
          <p>{NO_SKILLS}</p>
          {onOpenSkills && (
            <Button size="sm" variant="secondary" onClick={onOpenSkills}>
              Open Skills
            </Button>
          )}
        </div>
      );
    }
    if (!editable) {
      const mine = chosen.map((name) => skills.find((s) => s.name === name) ?? { name });
      if (!mine.length) return <p>None.</p>;
      return (
        <ul className="pm-skills">
          {mine.map((skill) => (
            <li key={skill.name} className="pm-skill">
              <SkillText skill={skill} />
            </li>
          ))}
        </ul>
      );
    }
    return (
      <ul className="pm-skills">
        {skills.map((skill) => (
          <li key={skill.name}>
            <label className="pm-skill">
              <input
                type="checkbox"
                checked={chosen.includes(skill.name)}
                onChange={(e) => toggle(skill.name, e.target.checked)}
              />
              <SkillText skill={skill} />
            </label>
          </li>
        ))}
      </ul>
    );
  };

  return (
    <ToolsGroup title="Workspace skills">
      <div className="pm-agent-tools__part">
        <p className="pm-agent-tools__lead">{skillsLead(runtime, workdir)}</p>
        {body()}
      </div>
    </ToolsGroup>
  );
}

function SkillText({ skill }: { skill: Partial<WorkspaceSkill> & { name: string } }) {
  return (
    <span className="pm-skill__text">
      <span className="pm-skill__name">{skill.name}</span>
      {skill.version != null && <span className="pm-skill__version">v{skill.version}</span>}
      {skill.description && <span className="pm-skill__desc">{skill.description}</span>}
    </span>
  );
}
