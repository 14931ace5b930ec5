// What `useTodos` hands every to-do view.
import type { Todo } from "../../../lib/api/types";
import type { NewTodo, TodoChanges, TodosClient } from "../client";

/** Which to-do notifications this device shows; every group is on unless turned off. */
export interface TodoNotifyPrefs {
  reminders: boolean;
  agents: boolean;
  assignments: boolean;
  comments: boolean;
}

/** The to-dos' actions, the same for the store's life. */
export interface TodoActions {
  api: TodosClient;
  forMessage(messageId: string): Todo[];
  upsert(todo: Todo): void;
  drop(todoId: string): void;
  create(fields: NewTodo): Promise<Todo>;
  /** Optimistic: the known copy changes at once and is put back if the server refuses. */
  update(todoId: string, patch: TodoChanges): Promise<Todo>;
  remove(todoId: string): Promise<void>;
  reload(): Promise<void>;
  setPrefs(prefs: TodoNotifyPrefs): void;
  open(todoId: string): void;
  /** The layout says how a to-do id is opened. */
  setOpener(opener: ((todoId: string) => void) | null): void;
  clearHighlight(todoId: string): void;
  subscribe(listener: () => void): () => void;
  /** Whether the to-do's row flashes until opened. */
  isHighlighted(todoId: string): boolean;
}

export interface TodosValue extends TodoActions {
  /** The first load ended, well or not. */
  ready: boolean;
  /** Every known to-do by id, sub-tasks included. */
  todos: ReadonlyMap<string, Todo>;
  /** The user's top-level to-dos. */
  list: readonly Todo[];
  /** Open to-dos of `list` due today or earlier; follows the clock by the minute. */
  dueCount: number;
  needsYouCount: number;
  prefs: TodoNotifyPrefs;
  /** To-dos whose row flashes until opened. */
  highlighted: ReadonlySet<string>;
}
