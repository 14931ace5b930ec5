// Typed reads of the loose to-do record: the server may leave any field out.
import type { Todo } from "../../../lib/api/types";

export type AgentState = "none" | "working" | "subtasks" | "review" | "blocked" | "plan" | "failed";

export interface TodoRun {
  status?: string;
  waitReason?: string | null;
  position?: number | null;
  permissions?: unknown;
}

export interface TodoAgent {
  memberId?: string;
  state?: AgentState | string;
  run?: TodoRun | null;
  handedBy?: string | null;
}

export interface Subtasks {
  total: number;
  done: number;
  blocked: number;
}

const record = (value: unknown): Record<string, unknown> | null =>
  value && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;

const text = (value: unknown): string | null => (typeof value === "string" && value ? value : null);
const count = (value: unknown): number =>
  typeof value === "number" && Number.isFinite(value) ? value : 0;

export const agentOf = (todo: Todo): TodoAgent | null => record(todo.agent) as TodoAgent | null;

export const agentState = (todo: Todo): string => text(agentOf(todo)?.state) ?? "none";

export const runOf = (todo: Todo): TodoRun | null => record(agentOf(todo)?.run) as TodoRun | null;

export function subtasksOf(todo: Todo): Subtasks | null {
  const s = record(todo.subtasks);
  return s ? { total: count(s.total), done: count(s.done), blocked: count(s.blocked) } : null;
}

/** The doers: `assigneeIds` when the record has them, else the older single `assigneeId`. */
export function assigneesOf(todo: Todo): string[] {
  if (Array.isArray(todo.assigneeIds)) {
    return todo.assigneeIds.filter((id): id is string => typeof id === "string" && !!id);
  }
  const one = text(todo.assigneeId);
  return one ? [one] : [];
}

export const ownerOf = (todo: Todo): string | null => text(todo.ownerId);

/** The user keeps it or is one of its doers. */
export const concerns = (todo: Todo, meId: string): boolean =>
  ownerOf(todo) === meId || todo.assigneeId === meId || assigneesOf(todo).includes(meId);

export const isPendingSuggestion = (todo: Todo): boolean => todo.suggestion === "pending";

export const sourceMessageOf = (todo: Todo): string | null => text(record(todo.source)?.messageId);

export const updatedAtOf = (todo: Todo): number => {
  const at = typeof todo.updatedAt === "string" ? Date.parse(todo.updatedAt) : NaN;
  return Number.isNaN(at) ? -Infinity : at;
};
