// The projects the Work view lists: the viewer's first, then those only listed to them.
import type { ProjectSummary } from "../projects/types";

/** The open task count the server gives with a project, when it gives one. */
export const openTasksOf = ({ openTasks }: ProjectSummary): number | null =>
  typeof openTasks === "number" && Number.isFinite(openTasks) && openTasks >= 0 ? openTasks : null;

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

/** "3 projects · 12 open tasks" */
export function projectsSummary(projects: readonly ProjectSummary[]): string {
  const open = projects.reduce((sum, p) => sum + (openTasksOf(p) ?? 0), 0);
  return `${plural(projects.length, "project")} · ${plural(open, "open task")}`;
}

export interface SplitProjects {
  mine: ProjectSummary[];
  listed: ProjectSummary[];
}

const byName = (a: ProjectSummary, b: ProjectSummary) =>
  a.name.localeCompare(b.name, undefined, { sensitivity: "base" });

export function splitProjects(projects: readonly ProjectSummary[] | null): SplitProjects {
  const all = [...(projects ?? [])].sort(byName);
  return { mine: all.filter((p) => p.myRole), listed: all.filter((p) => !p.myRole) };
}

/** The made project joins the list in name order, replacing an older copy of itself. */
export function withProject(
  projects: readonly ProjectSummary[] | null,
  made: ProjectSummary,
): ProjectSummary[] {
  return [...(projects ?? []).filter((p) => p.id !== made.id), made].sort(byName);
}

export const roleLabel = (p: ProjectSummary): string =>
  p.myRole === "maintainer" ? "Maintainer" : p.myRole === "member" ? "Member" : "Not in it";

export const visibilityLabel = (p: ProjectSummary): string =>
  p.visibility === "listed" ? "Listed" : "Private";
