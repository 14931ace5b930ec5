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
