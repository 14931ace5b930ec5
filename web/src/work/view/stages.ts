// Stages, status columns and where a task sits among them: shared by the list, board and pane.
import type { Todo } from "../../lib/api/types";
import { kindLabel, STATUS_KINDS } from "../projects/logic";
import type { ProjectStatus, StatusKind } from "../projects/types";
import type { MoveTo } from "../todos/client";
import { agentState } from "../todos/rules";

export type Stage = StatusKind;

export const STAGES: readonly Stage[] = STATUS_KINDS.map((k) => k.kind);

export const stageLabel = (stage: Stage): string => kindLabel(stage);

export const isStage = (value: unknown): value is Stage =>
  typeof value === "string" && (STAGES as readonly string[]).includes(value);

const AGENT_STAGES: Record<string, Stage> = {
  review: "review",
  blocked: "blocked",
  working: "doing",
  plan: "doing",
  subtasks: "doing",
  failed: "doing",
};

/** The task's own stage, else done by its status, else what its agent is doing. */
export function stageOf(task: Todo): Stage {
  if (isStage(task.stage)) return task.stage;
  if (task.status === "done") return "done";
  return AGENT_STAGES[agentState(task)] ?? "todo";
}

export interface Column {
  key: string;
  name: string;
  kind: Stage;
  statusId: string | null;
  builtIn: boolean;
}

const DEFAULT_COLUMNS: readonly Column[] = STAGES.map((kind) => ({
  key: kind,
  name: stageLabel(kind),
  kind,
  statusId: null,
  builtIn: true,
}));

/** A project's statuses by position; the five stages when it has none. */
export function columnsOf(statuses: readonly ProjectStatus[] | null | undefined): Column[] {
  const usable = (statuses ?? []).filter((s) => typeof s?.id === "string" && isStage(s.kind));
  if (usable.length === 0) return [...DEFAULT_COLUMNS];
  return [...usable]
    .sort((a, b) => (a.position ?? 0) - (b.position ?? 0))
    .map((s) => ({ key: s.id, name: s.name, kind: s.kind, statusId: s.id, builtIn: !!s.builtIn }));
}

/**
 * The task's column: by status id, else the built-in column of its stage, else the first of
 * that kind. A project missing that kind altogether shows it in the first column, never nowhere.
 */
export function columnOf(task: Todo, columns: readonly Column[]): Column | null {
  if (typeof task.statusId === "string") {
    const exact = columns.find((c) => c.statusId === task.statusId);
    if (exact) return exact;
  }
  const stage = stageOf(task);
  return (
    columns.find((c) => c.kind === stage && c.builtIn) ??
    columns.find((c) => c.kind === stage) ??
    columns[0] ??
    null
  );
}

/** What a move to the column sends: its status id, or the stage of a column without one. */
export const moveBody = (column: Column): MoveTo =>
  column.statusId ? { statusId: column.statusId } : { stage: column.kind };
