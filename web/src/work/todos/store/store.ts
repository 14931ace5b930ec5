// The workspace's to-dos: every known record by id, with the counts kept current per change so a
// burst of events costs little; views read a snapshot built once per change they render.
import type { Todo } from "../../../lib/api/types";
import type { NotificationItem } from "../../../lib/live";
import type { NewTodo, TodoChanges, TodosClient } from "../client";
import { concerns, isDueByToday, needsYou, sourceMessageOf, updatedAtOf } from "../rules";
import { flashes, noticeNotification, noticeOf } from "./notices";
import { readNotifyPrefs, writeNotifyPrefs } from "./prefs";
import type { TodoActions, TodoNotifyPrefs, TodosValue } from "./types";

export interface TodoStoreDeps {
  api: TodosClient;
  meId: string;
  now: () => Date;
  notify: (item: NotificationItem) => void;
  /** How a to-do opens before the layout has said. */
  openFallback?: (todoId: string) => void;
}

export interface TodoSnapshot {
  ready: boolean;
  todos: ReadonlyMap<string, Todo>;
  list: readonly Todo[];
  dueCount: number;
  needsYouCount: number;
  highlighted: ReadonlySet<string>;
  prefs: TodoNotifyPrefs;
}

/** The realtime events the store follows; anything else is ignored. */
export interface TodoEvent {
  type: string;
  [field: string]: unknown;
}

const isTodo = (value: unknown): value is Todo =>
  !!value && typeof value === "object" && typeof (value as { id?: unknown }).id === "string";

/** `current` came from the server after `other`: only when both say when. */
function newerThan(current: Todo, other: Todo): boolean {
  const a = updatedAtOf(current);
  const b = updatedAtOf(other);
  return Number.isFinite(a) && Number.isFinite(b) && a > b;
}

const SERVER_FIELDS = ["stage", "statusId", "blocked"] as const;

/** The patch as it shows before the server answers; workflow fields wait for the answer. */
export function applyPatch(todo: Todo, patch: TodoChanges, now: Date): Todo {
  const rest: TodoChanges = { ...patch };
  for (const field of SERVER_FIELDS) delete rest[field];
  const next: Todo = { ...todo, ...rest } as Todo;
  if ("assigneeId" in rest && !("assigneeIds" in rest)) {
    next.assigneeIds = rest.assigneeId ? [rest.assigneeId] : [];
  }
  if ("assigneeIds" in rest && !("assigneeId" in rest)) {
    next.assigneeId = rest.assigneeIds?.[0] ?? null;
  }
  if (rest.status === "done") next.completedAt = now.toISOString();
  return next;
}

type Listener = () => void;

export class TodoStore {
  private readonly byId = new Map<string, Todo>();
  private readonly inList = new Set<string>();
  private readonly due = new Set<string>();
  private readonly needs = new Set<string>();
  private readonly bySource = new Map<string, Set<string>>();
  private highlighted: ReadonlySet<string> = new Set();
  private prefs: TodoNotifyPrefs = readNotifyPrefs();
  private ready = false;
  private clock: Date;
  private opener: ((todoId: string) => void) | null = null;
  private fallingBack = false;
  private readonly listeners = new Set<Listener>();
  private version = 0;
  private snapshot: TodoSnapshot | null = null;
  private snapshotVersion = -1;
  private notifyQueued = false;
  private loads = 0;
  private needsVersion = 0;
  private needingCache: { version: number; list: Todo[] } | null = null;

  constructor(private readonly deps: TodoStoreDeps) {
    this.clock = deps.now();
  }

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  getSnapshot = (): TodoSnapshot => {
    if (this.snapshot && this.snapshotVersion === this.version) return this.snapshot;
    const todos = new Map(this.byId);
    const list: Todo[] = [];
    for (const id of this.inList) list.push(this.byId.get(id)!);
    this.snapshot = {
      ready: this.ready,
      todos,
      list,
      dueCount: this.due.size,
      needsYouCount: this.needs.size,
      highlighted: this.highlighted,
      prefs: this.prefs,
    };
    this.snapshotVersion = this.version;
    return this.snapshot;
  };

  /** The counts without building a snapshot. */
  counts(): { dueCount: number; needsYouCount: number } {
    return { dueCount: this.due.size, needsYouCount: this.needs.size };
  }

  /** Every known to-do that needs the user; the same list until one of them changes. */
  needing = (): readonly Todo[] => {
    if (this.needingCache?.version !== this.needsVersion) {
      const list = [...this.needs].map((id) => this.byId.get(id)!);
      this.needingCache = { version: this.needsVersion, list };
    }
    return this.needingCache.list;
  };

  forMessage = (messageId: string): Todo[] => {
    const ids = this.bySource.get(messageId);
    return ids ? [...ids].map((id) => this.byId.get(id)!) : [];
  };

  /** A server copy; an older one than the store holds is ignored. */
  upsert = (todo: Todo): void => {
    const known = this.byId.get(todo.id);
    if (known && newerThan(known, todo)) return;
    this.put(todo);
  };

  drop = (todoId: string): void => {
    if (!this.byId.has(todoId)) return;
    if (this.needs.has(todoId)) this.needsVersion++;
    this.unindex(todoId);
    this.byId.delete(todoId);
    this.clearHighlight(todoId);
    this.changed();
  };

  /** Loads the user's to-dos; a failed first load still leaves the store ready, empty. */
  reload = async (): Promise<void> => {
    const load = ++this.loads;
    let todos: Todo[];
    try {
      todos = await this.deps.api.list();
    } catch {
      if (!this.ready) {
        this.ready = true;
        this.changed();
      }
      return;
    }
    if (load !== this.loads) return;
    const known = new Map(this.byId);
    for (const id of [...this.byId.keys()]) this.unindex(id);
    this.byId.clear();
    for (const todo of todos) {
      const mine = known.get(todo.id);
      // An event newer than the list's copy arrived while it loaded.
      this.setIndexed(mine && newerThan(mine, todo) ? mine : todo);
    }
    this.ready = true;
    this.needsVersion++;
    this.changed();
  };

  /** Follows "todo.updated" and "todo.removed". */
  receive = (event: TodoEvent): void => {
    if (event.type === "todo.removed") {
      if (typeof event.todoId === "string") this.drop(event.todoId);
      return;
    }
    if (event.type !== "todo.updated" || !isTodo(event.todo)) return;
    this.upsert(event.todo);
    const notice = noticeOf(event.notice);
    if (!notice || notice.actorId === this.deps.meId) return;
    if (flashes(notice)) this.highlight(event.todo.id);
    const item = noticeNotification(notice, this.prefs);
    if (item) this.deps.notify(item);
  };

  create = async (fields: NewTodo): Promise<Todo> => {
    const todo = await this.deps.api.create(fields);
    this.upsert(todo);
    return todo;
  };

  update = async (todoId: string, patch: TodoChanges): Promise<Todo> => {
    const before = this.byId.get(todoId);
    if (before) this.put(applyPatch(before, patch, this.deps.now()));
    let answer: Todo;
    try {
      answer = await this.deps.api.update(todoId, patch);
    } catch (error) {
      const current = this.byId.get(todoId);
      // Put back what was there, unless the server has since sent a newer copy.
      if (before && current && !newerThan(current, before)) this.put(before);
      throw error;
    }
    const current = this.byId.get(todoId);
    // Removed meanwhile: a late answer doesn't bring it back.
    if (before && !current) return answer;
    if (!current || !newerThan(current, answer)) this.put(answer);
    return answer;
  };

  remove = async (todoId: string): Promise<void> => {
    await this.deps.api.remove(todoId);
    this.drop(todoId);
  };

  setPrefs = (prefs: TodoNotifyPrefs): void => {
    this.prefs = { ...prefs };
    writeNotifyPrefs(this.prefs);
    this.changed();
  };

  setOpener = (opener: ((todoId: string) => void) | null): void => {
    this.opener = opener;
  };

  open = (todoId: string): void => {
    this.clearHighlight(todoId);
    if (this.opener) return this.opener(todoId);
    // A listener of the fallback that opens through the store again would go round for ever.
    if (this.fallingBack) return;
    this.fallingBack = true;
    try {
      this.deps.openFallback?.(todoId);
    } finally {
      this.fallingBack = false;
    }
  };

  clearHighlight = (todoId: string): void => {
    if (!this.highlighted.has(todoId)) return;
    const next = new Set(this.highlighted);
    next.delete(todoId);
    this.highlighted = next;
    this.changed();
  };

  /** The clock moved on: what is due by today may have changed. */
  tick = (): void => {
    this.clock = this.deps.now();
    const before = this.due.size;
    this.due.clear();
    for (const id of this.inList) {
      if (isDueByToday(this.byId.get(id)!, this.clock)) this.due.add(id);
    }
    if (this.due.size !== before) this.changed();
  };

  private highlight(todoId: string): void {
    if (this.highlighted.has(todoId)) return;
    this.highlighted = new Set(this.highlighted).add(todoId);
    this.changed();
  }

  private put(todo: Todo): void {
    const needed = this.needs.has(todo.id);
    // A changed to-do keeps its place in the list, so equal neighbours don't swap.
    if (this.byId.has(todo.id)) this.unindex(todo.id, false);
    this.setIndexed(todo);
    if (needed || this.needs.has(todo.id)) this.needsVersion++;
    this.changed();
  }

  private setIndexed(todo: Todo): void {
    const { id } = todo;
    this.byId.set(id, todo);
    const me = this.deps.meId;
    if (!todo.parentId && concerns(todo, me)) {
      this.inList.add(id);
      if (isDueByToday(todo, this.clock)) this.due.add(id);
    } else {
      this.inList.delete(id);
    }
    if (needsYou(todo, me)) this.needs.add(id);
    const source = sourceMessageOf(todo);
    if (source) {
      let ids = this.bySource.get(source);
      if (!ids) this.bySource.set(source, (ids = new Set()));
      ids.add(id);
    }
  }

  private unindex(todoId: string, leaveList = true): void {
    if (leaveList) this.inList.delete(todoId);
    this.due.delete(todoId);
    this.needs.delete(todoId);
    const source = sourceMessageOf(this.byId.get(todoId)!);
    const ids = source ? this.bySource.get(source) : undefined;
    if (ids) {
      ids.delete(todoId);
      if (ids.size === 0) this.bySource.delete(source!);
    }
  }

  // Listeners hear once per burst: a snapshot is built when someone reads it, not per change.
  private changed(): void {
    this.version++;
    if (this.notifyQueued) return;
    this.notifyQueued = true;
    queueMicrotask(() => {
      this.notifyQueued = false;
      for (const listener of [...this.listeners]) listener();
    });
  }
}

/** What never changes for the store's life: rows use it so a change to another to-do skips them. */
export function todoActions(store: TodoStore, api: TodosClient): TodoActions {
  return {
    api,
    forMessage: store.forMessage,
    upsert: store.upsert,
    drop: store.drop,
    create: store.create,
    update: store.update,
    remove: store.remove,
    reload: store.reload,
    setPrefs: store.setPrefs,
    open: store.open,
    setOpener: store.setOpener,
    clearHighlight: store.clearHighlight,
    subscribe: store.subscribe,
    isHighlighted: (todoId) => store.getSnapshot().highlighted.has(todoId),
  };
}

/** What `useTodos` hands out for a store and its snapshot. */
export function todosValue(store: TodoStore, api: TodosClient, snapshot: TodoSnapshot): TodosValue {
  return { ...todoActions(store, api), ...snapshot };
}

/**
 * Puts a section's to-dos in this order (positions from 0) at once and tells the server; if it
 * refuses, the positions go back, except on copies the server has changed since.
 */
export async function reorderTodos(
  todos: Pick<TodosValue, "api" | "todos" | "upsert">,
  ids: readonly string[],
): Promise<void> {
  const before: Todo[] = [];
  ids.forEach((id, position) => {
    const todo = todos.todos.get(id);
    if (!todo) return;
    before.push(todo);
    todos.upsert({ ...todo, position });
  });
  try {
    await todos.api.reorder([...ids]);
  } catch (error) {
    // A copy the server sent meanwhile is newer, so upsert keeps it.
    for (const todo of before) todos.upsert(todo);
    throw error;
  }
}
