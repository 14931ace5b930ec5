// Who is in a project and with which role.
import { useWorkspace } from "../../lib/live";
import { Button, SearchSelect, Select } from "../../ui";
import { useProjectView } from "./context";
import { useMemberName } from "./data";
import { PickAndAdd, Section } from "./Section";
import type { ProjectRole } from "./types";
import { isolated } from "../../lib/bidi";

export const ROLE_HINTS: Record<ProjectRole, string> = {
  maintainer: "Adds people, agents, rooms and repositories",
  member: "Sees and works on the project's tasks",
};

const ROLE_OPTIONS = [
  { value: "maintainer", label: "Maintainer", hint: ROLE_HINTS.maintainer },
  { value: "member", label: "Member", hint: ROLE_HINTS.member },
];

export function PeopleSection() {
  const { project, run, maintainer, overview } = useProjectView();
  const ws = useWorkspace();
  const name = useMemberName();
  const me = ws.me?.id;
  const inIt = new Set(project.members.map((m) => m.memberId));
  const addable = ws.people.filter((p) => !inIt.has(p.id) && !p.removedAt);

  const add = (memberId: string) =>
    run(
      () => ws.api.setProjectMember(project.id, memberId, { role: "member" }),
      overview
        ? isolated`${ws.displayName(memberId)} now sees ${project.name}'s tasks and knowledge.`
        : undefined,
    );
  const setRole = (memberId: string, role: ProjectRole) =>
    run(() => ws.api.setProjectMember(project.id, memberId, { role }));
  const remove = (memberId: string) => run(() => ws.api.removeProjectMember(project.id, memberId));

  return (
    <Section
      title="People"
      count={project.members.length}
      hint={
        overview
          ? "Members see the project's tasks, knowledge and what agents handed in."
          : undefined
      }
    >
      <ul className="pm-project__rows">
        {project.members.map((m) => {
          const self = m.memberId === me;
          const roleText = m.role === "maintainer" ? "Maintainer" : "Member";
          return (
            <li key={m.memberId} className="pm-project__row">
              <span className="pm-project__row-main">{name(m.memberId)}</span>
              {maintainer && !self && overview ? (
                <Select
                  aria-label={`Role of ${name(m.memberId)}`}
                  options={ROLE_OPTIONS}
                  value={m.role}
                  onChange={(e) => void setRole(m.memberId, e.target.value as ProjectRole)}
                />
              ) : (
                <span className="pm-project__muted">{roleText}</span>
              )}
              {maintainer && !self && !overview && (
                <Button
                  size="sm"
                  variant="ghost"
                  onClick={() =>
                    void setRole(m.memberId, m.role === "maintainer" ? "member" : "maintainer")
                  }
                >
                  {m.role === "maintainer" ? "Make member" : "Make maintainer"}
                </Button>
              )}
              {maintainer && !self && (
                <Button size="sm" variant="ghost" onClick={() => void remove(m.memberId)}>
                  Remove from project
                </Button>
              )}
            </li>
          );
        })}
      </ul>
      {maintainer &&
        (overview ? (
          addable.length === 0 ? (
            <p className="pm-project__muted">Everyone in the workspace is already in it.</p>
          ) : (
            <SearchSelect
              aria-label="Add someone"
              placeholder="Add someone"
              emptyLabel="Add someone"
              options={addable.map((p) => ({ value: p.id, label: ws.displayName(p.id) }))}
              value=""
              onChange={(e) => e.target.value && void add(e.target.value)}
            />
          )
        ) : (
          <PickAndAdd
            label="Add someone"
            placeholder="Add someone…"
            options={addable.map((p) => ({ value: p.id, label: ws.displayName(p.id) }))}
            button="Add"
            onAdd={add}
          />
        ))}
    </Section>
  );
}
