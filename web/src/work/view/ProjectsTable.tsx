// The Projects tab: every project the viewer can see, theirs first, as a table.
import { Badge, Button } from "../../ui";
import type { ProjectSummary } from "../projects/types";
import { ProjectTile } from "./ProjectTile";
import {
  openTasksOf,
  projectsSummary,
  roleLabel,
  splitProjects,
  visibilityLabel,
} from "./projectsTable";

export const NO_PROJECTS =
  "No projects yet. A project gathers its tasks, rooms and agents in one place.";

export interface ProjectsTableProps {
  projects: readonly ProjectSummary[] | null;
  onChoose(project: ProjectSummary): void;
  onNew(): void;
}

export function ProjectsTable({ projects, onChoose, onNew }: ProjectsTableProps) {
  const { mine, listed } = splitProjects(projects);
  const rows = [...mine, ...listed];
  return (
    <section className="wk-projects" aria-label="Projects">
      <div className="wk-projects__top">
        <h2 className="wk-projects__title">Projects</h2>
        <span className="wk-projects__summary">{projectsSummary(rows)}</span>
        <Button size="sm" variant="secondary" icon="plus" onClick={onNew}>
          New project
        </Button>
      </div>
      {projects === null ? (
        <p className="wk-body__empty">Loading…</p>
      ) : rows.length === 0 ? (
        <p className="wk-body__empty">{NO_PROJECTS}</p>
      ) : (
        <table className="wk-table">
          <thead>
            <tr>
              <th>Project</th>
              <th>Open</th>
              <th>Key</th>
              <th>Your role</th>
              <th>Visibility</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((p) => (
              <tr key={p.id}>
                <td>
                  <button type="button" className="wk-table__project" onClick={() => onChoose(p)}>
                    <ProjectTile name={p.name} />
                    <span className="wk-table__name">{p.name}</span>
                    {p.state === "archived" && <Badge tone="neutral">Archived</Badge>}
                    {p.description && <span className="wk-table__muted">{p.description}</span>}
                  </button>
                </td>
                <td>{openTasksOf(p) ?? "—"}</td>
                <td>{p.key ?? ""}</td>
                <td>{roleLabel(p)}</td>
                <td>{visibilityLabel(p)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}
