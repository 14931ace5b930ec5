// One to-do's detail, loaded on opening and again whenever the store's copy changes in a way the
// caller names; a newer load answers for the view, an older one is dropped. Shared by both panes.
import { useCallback, useEffect, useRef, useState } from "react";
import type { Todo } from "../../../lib/api/types";
import type { TodoDetail as ClientDetail } from "../client";
import { useTodos } from "../store";
import type { TodoDetail, TodoRecord } from "./model";

export interface TodoDetailOptions<D extends TodoDetail> {
  todoId: string;
  /** What, when it changes in the store's copy, makes the detail load again. */
  reloadKey(todo: TodoRecord | undefined): string;
  /** Whether the viewer should tell the server they looked at it. */
  seenBy?(todo: Todo): boolean;
  /** Casts the client's answer to the caller's detail. */
  read?(detail: ClientDetail): D;
}

export interface TodoDetailValue<D extends TodoDetail> {
  /** The store's copy, else the detail's. */
  todo: TodoRecord | undefined;
  detail: D | null;
  /** The last load failed. */
  failed: boolean;
  load(): Promise<void>;
  /** Takes an action's answer: the view shows it, the store has the to-do and its sub-tasks. */
  apply(detail: ClientDetail): void;
  setDetail(detail: D): void;
}

const cast = <D>(d: ClientDetail) => d as unknown as D;

export function useTodoDetail<D extends TodoDetail = TodoDetail>({
  todoId,
  reloadKey,
  seenBy,
  read = cast,
}: TodoDetailOptions<D>): TodoDetailValue<D> {
  const store = useTodos();
  const [detail, setDetail] = useState<D | null>(null);
  const [failed, setFailed] = useState(false);
  const stored = store.todos.get(todoId) as TodoRecord | undefined;
  const shown = detail?.todo.id === todoId ? detail : null;
  const todo = stored ?? shown?.todo;
  const key = reloadKey(stored);
  const loads = useRef(0);
  const reader = useRef(read);
  reader.current = read;

  const lastFailed = useRef(false);
  const load = useCallback(async () => {
    const ticket = ++loads.current;
    try {
      const next = reader.current(await store.api.detail(todoId));
      // A newer load answers for the view; this one is too old.
      if (ticket !== loads.current) return;
      lastFailed.current = false;
      setDetail(next);
      setFailed(false);
    } catch {
      if (ticket !== loads.current) return;
      lastFailed.current = true;
      setFailed(true);
    }
  }, [store.api, todoId]);

  const loadedFor = useRef<{ id: string; key: string } | null>(null);
  useEffect(() => {
    const before = loadedFor.current;
    loadedFor.current = { id: todoId, key };
    // The list's first copy arriving is no change: the load made on opening already asks.
    if (before?.id === todoId && before.key === "" && !lastFailed.current) return;
    void load();
  }, [load, key, todoId]);

  useEffect(() => {
    setDetail(null);
    setFailed(false);
    store.clearHighlight(todoId);
    // Only when another to-do opens; the store's functions are stable for its life.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [todoId]);

  // Once per opening, as soon as the to-do is known well enough to say whether it's the viewer's.
  const seenFor = useRef<string | null>(null);
  const seenRule = useRef(seenBy);
  seenRule.current = seenBy;
  useEffect(() => {
    // Without a rule it goes out at once; with one it waits for the to-do.
    if (seenFor.current === todoId || (!todo && seenRule.current)) return;
    seenFor.current = todoId;
    if (todo && seenRule.current && !seenRule.current(todo)) return;
    store.api.seen(todoId).catch(() => {});
  }, [todo, todoId, store.api]);

  const apply = useCallback(
    (next: ClientDetail) => {
      setDetail(reader.current(next));
      store.upsert(next.todo);
      for (const sub of next.subtasks) store.upsert(sub);
    },
    [store],
  );

  return { todo, detail: shown, failed, load, apply, setDetail };
}
