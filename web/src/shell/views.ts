// The main view's pages and the flags that gate them.
import type { IconName } from "../ui";

export type PageView =
  | "inbox"
  | "work"
  | "todos"
  | "projects"
  | "files"
  | "knowledge"
  | "automations"
  | "apps"
  | "huddles"
  | "newAgent";

export const PAGE_TITLES: Record<PageView, string> = {
  inbox: "Activity",
  work: "Work",
  todos: "To-dos",
  projects: "Projects",
  files: "Files",
  knowledge: "Knowledge",
  automations: "Automations",
  apps: "Apps",
  huddles: "Huddles",
  newAgent: "New agent",
};

export const PAGE_ICONS: Record<PageView, IconName> = {
  inbox: "inbox",
  work: "briefcase",
  todos: "list-todo",
  projects: "kanban",
  files: "folder",
  knowledge: "book-open",
  automations: "zap",
  apps: "layout-dashboard",
  huddles: "headphones",
  newAgent: "agent",
};

/** The flag a page needs from the server; views without one are always there. */
export const PAGE_FEATURES: Partial<Record<PageView, string>> = {
  inbox: "inbox",
  knowledge: "knowledge",
  automations: "automations",
  apps: "apps",
};

/** The Work entry's tooltip; `counts` (what is due and what needs the user) replaces it. */
export function workTitle(workOne: boolean, counts = ""): string {
  if (counts) return `Work: ${counts}`;
  return workOne
    ? "Work: your tasks, your team's and your projects"
    : "Work: tasks with agents, across your projects";
}

/** The Activity entry's tooltip: "Activity", "{n} new", "{m} waiting for you" and the shortcut. */
export function activityTitle(fresh: number, waiting: number): string {
  return [
    "Activity",
    fresh > 0 ? `${fresh} new` : null,
    waiting > 0 ? `${waiting} waiting for you` : null,
    "Ctrl+⇧A",
  ]
    .filter(Boolean)
    .join(" · ");
}
