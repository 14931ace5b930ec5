// The Work view's remembered scope, Done fold and views, per workspace, in one stored object.
import { readStored, WORK_KEY, writeStored } from "../../lib/storageKeys";

export type Scope = "you" | "team" | `project:${string}`;
export type ViewKind = "list" | "board" | "calendar";

export interface WorkState {
  scope: Scope;
  folded: boolean;
  views: { team: ViewKind; project: ViewKind };
}

export const DEFAULT_WORK_STATE: WorkState = {
  scope: "you",
  folded: false,
  views: { team: "list", project: "list" },
};

const VIEWS: readonly ViewKind[] = ["list", "board", "calendar"];
const view = (value: unknown): ViewKind =>
  VIEWS.includes(value as ViewKind) ? (value as ViewKind) : "list";

const record = (value: unknown): Record<string, unknown> | null =>
  value && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;

export function isScope(value: unknown): value is Scope {
  if (value === "you" || value === "team") return true;
  return typeof value === "string" && /^project:.+/.test(value);
}

/** The project id of a project scope, else null. */
export const scopeProject = (scope: Scope): string | null =>
  scope.startsWith("project:") ? scope.slice("project:".length) : null;

function readAll(): Record<string, unknown> {
  const text = readStored(WORK_KEY);
  if (!text) return {};
  try {
    return record(JSON.parse(text)) ?? {};
  } catch {
    return {};
  }
}

/** What is stored for the workspace; anything missing or unreadable takes its default. */
export function readWorkState(workspaceId: string): WorkState {
  const stored = record(readAll()[workspaceId]);
  if (!stored) return { ...DEFAULT_WORK_STATE, views: { ...DEFAULT_WORK_STATE.views } };
  const views = record(stored.views);
  return {
    scope: isScope(stored.scope) ? stored.scope : "you",
    folded: stored.folded === true,
    views: { team: view(views?.team), project: view(views?.project) },
  };
}

/** Rewrites the workspace's value and keeps the other workspaces' values as they were. */
export function writeWorkState(workspaceId: string, state: WorkState): void {
  writeStored(WORK_KEY, JSON.stringify({ ...readAll(), [workspaceId]: state }));
}

/** A project scope the viewer is no longer in falls back to "For you" once the list is known. */
export function scopeWithin(scope: Scope, projectIds: readonly string[] | null): Scope {
  const project = scopeProject(scope);
  if (!project || projectIds === null) return scope;
  return projectIds.includes(project) ? scope : "you";
}
