// What the Work view hands its board and calendar: the items, the columns, the one open adder,
// and the moves and additions it carries out for them.
import type { Blocked } from "../todos/parts/BlockForm";
import type { NewTodo, WorkItem } from "../todos/client";
import type { ProjectChoice } from "./Adder";
import type { Column } from "./stages";

/** Given only to a project's maintainers in the project's own scope. */
export interface ManageColumns {
  projectId: string;
  /** Reloads the project after a change to its columns. */
  changed(): void;
}

export interface TeamViewProps {
  items: readonly WorkItem[];
  columns: readonly Column[];
  openTaskId: string | null;
  /** The scope's project: its own tasks don't repeat its name. */
  projectId: string | null;
  /** Whether the columns are a project's own statuses rather than the five stages. */
  ownColumns: boolean;
  /** Adding is allowed (not while searching). */
  canAdd: boolean;
  /** The one open adder of the view ("col:{key}", "day:{YYYY-MM-DD}"), or null. */
  adderId: string | null;
  setAdderId(id: string | null): void;
  /** The adder's "Add to project" pick, when no project is targeted otherwise. */
  addProject?: ProjectChoice | null;
  manage: ManageColumns | null;
  open(taskId: string): void;
  /** Resolves true when moved; failures have shown their toast. */
  move(item: WorkItem, column: Column, blocked?: Blocked): Promise<boolean>;
  /** Resolves with the new task's id, or null when adding failed (its toast shown). */
  add(title: string, fields: Partial<NewTodo>): Promise<string | null>;
}
