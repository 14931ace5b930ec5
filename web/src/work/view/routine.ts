// The work items of a scope, kept fresh: the Work view, a room's Tasks tab and the board share
// it. Framework-free so timing and ordering are tested without React; `useWorkItems` wires it.
import { errorText } from "../../lib/api/errors";
import type { Todo } from "../../lib/api/types";
import type { TasksQuery, WorkItem } from "../todos/client";
import type { TodoEvent } from "../todos/store";
import { updatedAtOf } from "../todos/rules";

export const SEARCH_WAIT_MS = 180;
export const SOFT_RELOAD_MS = 250;

export interface WorkItemsInput {
  scope: string;
  q: string;
  agentId?: string | null;
  personId?: string | null;
  attention?: boolean;
  disabled?: boolean;
}

export interface WorkItemsSnapshot {
  /** Null until the first answer for this scope. */
  items: WorkItem[] | null;
  error: string | null;
}

export interface Timers {
  set(fn: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const realTimers: Timers = {
  set: (fn, ms) => setTimeout(fn, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface WorkItemsDeps {
  load(query: TasksQuery): Promise<WorkItem[]>;
  timers?: Timers;
}

/** The realtime events the routine follows, shaped as the store's; anything else is ignored. */
export type WorkEvent = TodoEvent;

const isTodo = (value: unknown): value is Todo =>
  !!value && typeof value === "object" && typeof (value as { id?: unknown }).id === "string";

function same(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (!a || !b || typeof a !== "object" || typeof b !== "object") return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const ka = Object.keys(a);
  if (ka.length !== Object.keys(b).length) return false;
  const ra = a as Record<string, unknown>;
  const rb = b as Record<string, unknown>;
  return ka.every((k) => Object.hasOwn(rb, k) && same(ra[k], rb[k]));
}

/**
 * The store's copy says something the listed task doesn't: a later update, or the same update
 * time with another value in a field both carry. The list and the store answers carry
 * different fields, so a field only one of them has is no difference.
 */
export function isNewerCopy(stored: Todo, listed: Todo): boolean {
  // Equal texts are the same time; parsing only differing ones keeps a fresh list cheap.
  if (stored.updatedAt !== listed.updatedAt) {
    const a = updatedAtOf(stored);
    const b = updatedAtOf(listed);
    if (a !== b) return a > b;
  }
  for (const key in stored) {
    if (Object.hasOwn(listed, key) && !same(stored[key], listed[key])) return true;
  }
  return false;
}

type Listener = () => void;

export class WorkItemsRoutine {
  private input: WorkItemsInput = { scope: "", q: "", disabled: true };
  private snapshot: WorkItemsSnapshot = { items: null, error: null };
  private readonly listeners = new Set<Listener>();
  private readonly timers: Timers;
  private seq = 0;
  private searchTimer: unknown = null;
  private softTimer: unknown = null;
  private approvals: number | null = null;
  private online: boolean | null = null;
  /**
   * Per task id, the listed task and store copy last compared, so a store change costs one look
   * per item. A Map by id: WeakMap inserts cost several times more over a fresh list.
   */
  private checked = new Map<string, { listed: Todo; stored: Todo }>();
  /** Store copies that already asked for a reload: one reload each, however the list answers. */
  private reloadedFor = new WeakSet<Todo>();

  constructor(private readonly deps: WorkItemsDeps) {
    this.timers = deps.timers ?? realTimers;
  }

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  getSnapshot = (): WorkItemsSnapshot => this.snapshot;

  /** Takes the scope, search, filters and disabled flag; loads as the change asks. */
  set(next: WorkItemsInput): void {
    const before = this.input;
    const normal: WorkItemsInput = {
      scope: next.scope,
      q: next.q.trim(),
      agentId: next.agentId ?? null,
      personId: next.personId ?? null,
      attention: !!next.attention,
      disabled: !!next.disabled,
    };
    this.input = normal;
    if (normal.scope !== before.scope) {
      this.checked.clear();
      this.put({ items: null, error: null });
    }
    const changed =
      normal.scope !== before.scope ||
      normal.q !== before.q ||
      normal.agentId !== before.agentId ||
      normal.personId !== before.personId ||
      normal.attention !== before.attention ||
      normal.disabled !== before.disabled;
    if (!changed) return;
    // An answer still on its way is for the old question.
    this.seq++;
    this.cancelTimers();
    if (normal.disabled) return;
    if (normal.q) this.searchTimer = this.timers.set(() => this.reload(), SEARCH_WAIT_MS);
    else this.reload();
  }

  reload = (): void => {
    this.cancelTimers();
    if (this.input.disabled) return;
    const seq = ++this.seq;
    const { scope, q, agentId, personId, attention } = this.input;
    const query: TasksQuery = { scope, q: q || undefined, agentId, personId, attention };
    this.deps.load(query).then(
      (items) => {
        if (seq === this.seq) this.put({ items, error: null });
      },
      (error: unknown) => {
        if (seq === this.seq) {
          this.put({ items: this.snapshot.items, error: errorText(error) });
        }
      },
    );
  };

  softReload = (): void => {
    if (this.input.disabled) return;
    if (this.softTimer !== null) this.timers.clear(this.softTimer);
    this.softTimer = this.timers.set(() => {
      this.softTimer = null;
      this.reload();
    }, SOFT_RELOAD_MS);
  };

  /**
   * Puts the task over the listed one with its id. Over, not instead: a store or event record
   * lacks the list's own fields (its ref, say), which would vanish until the next load.
   */
  patch = (task: Todo): void => {
    const items = this.snapshot.items;
    if (!items?.some((item) => item.task.id === task.id)) return;
    this.putItems(
      items.map((item) =>
        item.task.id === task.id ? { ...item, task: { ...item.task, ...task } as Todo } : item,
      ),
    );
  };

  drop = (taskId: string): void => {
    const items = this.snapshot.items;
    if (!items?.some((item) => item.task.id === taskId)) return;
    this.putItems(items.filter((item) => item.task.id !== taskId));
  };

  receive = (event: WorkEvent): void => {
    if (event.type === "todo.removed" && typeof event.todoId === "string") {
      this.drop(event.todoId);
      this.softReload();
    } else if (event.type === "todo.updated" && isTodo(event.todo)) {
      this.patch(event.todo);
      this.softReload();
    } else if (event.type === "project.changed") {
      this.softReload();
    }
  };

  /** The to-dos store changed: listed tasks it holds a newer copy of take it over. */
  storeChanged = (todos: ReadonlyMap<string, Todo>): void => {
    const items = this.snapshot.items;
    if (!items) return;
    let next: WorkItem[] | null = null;
    let reload = false;
    for (let i = 0; i < items.length; i++) {
      const item = items[i]!;
      const stored = todos.get(item.task.id);
      if (!stored || stored === item.task) continue;
      const last = this.checked.get(item.task.id);
      if (last?.listed === item.task && last.stored === stored) continue;
      if (!isNewerCopy(stored, item.task)) {
        this.checked.set(item.task.id, { listed: item.task, stored });
        continue;
      }
      // Over the listed task, so fields only the list carries (its ref, say) stay.
      const task = { ...item.task, ...stored } as Todo;
      this.checked.set(task.id, { listed: task, stored });
      next ??= items.slice();
      next[i] = { ...item, task };
      if (!this.reloadedFor.has(stored)) {
        this.reloadedFor.add(stored);
        reload = true;
      }
    }
    if (next) this.putItems(next);
    if (reload) this.softReload();
  };

  /** The number of approvals waiting in the workspace; the first value is only noted. */
  approvalsChanged = (count: number): void => {
    const before = this.approvals;
    this.approvals = count;
    if (before !== null && before !== count) this.softReload();
  };

  /** Coming back online reloads at once. */
  connectionChanged = (online: boolean): void => {
    const before = this.online;
    this.online = online;
    if (before === false && online) this.reload();
  };

  /**
   * Cancels what is pending and drops any answer on its way, until the next `set`, which then
   * loads afresh (React runs effects twice in development, so a stop is not an end).
   */
  stop(): void {
    this.seq++;
    this.cancelTimers();
    this.input = { ...this.input, scope: "", disabled: true };
  }

  private cancelTimers(): void {
    if (this.searchTimer !== null) this.timers.clear(this.searchTimer);
    if (this.softTimer !== null) this.timers.clear(this.softTimer);
    this.searchTimer = null;
    this.softTimer = null;
  }

  private putItems(items: WorkItem[]): void {
    this.put({ items, error: this.snapshot.error });
  }

  private put(snapshot: WorkItemsSnapshot): void {
    if (snapshot.items === this.snapshot.items && snapshot.error === this.snapshot.error) return;
    this.snapshot = snapshot;
    for (const listener of [...this.listeners]) listener();
  }
}
