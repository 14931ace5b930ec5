// A stand-in to-dos store for view tests and screenshot harnesses: the records live here, the
// client's calls are fakes the test sets, and `update` is optimistic like the real store's.
import { useSyncExternalStore, type ReactNode } from "react";
import { vi, type Mock } from "vitest";
import type { Todo } from "../../../lib/api/types";
import type { TodosClient } from "../client";
import type { TodoNotifyPrefs, TodosValue } from "../store";
import type { TodoRecord } from "./model";
import { TodosViewContext } from "./useStore";

export const DEFAULT_PREFS: TodoNotifyPrefs = {
  reminders: true,
  agents: true,
  assignments: true,
  comments: true,
};

export function fakeTodos(initial: TodoRecord[], me: string) {
  let todos = new Map<string, Todo>(initial.map((t) => [t.id, t]));
  let prefs = DEFAULT_PREFS;
  let ready = true;
  const highlighted = new Set<string>();
  const listeners = new Set<() => void>();
  let value: TodosValue;
  const changed = () => {
    value = build();
    for (const l of listeners) l();
  };
  const upsert = (t: Todo) => {
    todos = new Map(todos).set(t.id, t);
    changed();
  };
  type Fake = Mock<(...args: never[]) => Promise<unknown>>;
  const api: Record<string, Fake> & {
    reorder: Fake;
    decideSuggestion: Fake;
    update: Mock<(id: string, patch: Record<string, unknown>) => Promise<Todo>>;
    create: Mock<(fields: { title: string }) => Promise<Todo>>;
  } = {
    reorder: vi.fn(async (_ids: string[]) => undefined),
    decideSuggestion: vi.fn(async (_id: string, _keep: boolean) => undefined),
    update: vi.fn(async (id: string, patch: Record<string, unknown>) => ({ ...todos.get(id)!, ...patch }) as Todo),
    create: vi.fn(async (fields: { title: string }) => ({ id: `new-${fields.title}`, status: "open", ownerId: me, ...fields }) as Todo),
  };
  const opened: string[] = [];
  const build = (): TodosValue => {
    const all = [...todos.values()] as TodoRecord[];
    return {
      api: api as unknown as TodosClient,
      ready,
      todos,
      list: all.filter(
        (t) => !t.parentId && (t.ownerId === me || t.assigneeId === me || t.assigneeIds?.includes(me)),
      ),
      dueCount: 0,
      needsYouCount: 0,
      forMessage: () => [],
      upsert,
      drop: (id) => {
        todos = new Map(todos);
        todos.delete(id);
        changed();
      },
      create: async (fields) => {
        const t = await api.create(fields);
        upsert(t);
        return t;
      },
      update: async (id, patch) => {
        const old = todos.get(id)!;
        upsert({ ...old, ...patch } as Todo);
        try {
          const t = await api.update(id, patch);
          upsert(t);
          return t;
        } catch (e) {
          upsert(old);
          throw e;
        }
      },
      remove: vi.fn(async () => undefined),
      reload: vi.fn(async () => undefined),
      prefs,
      setPrefs: (p) => {
        prefs = p;
        changed();
      },
      highlighted,
      open: (id) => opened.push(id),
      setOpener: () => {},
      clearHighlight: (id) => {
        highlighted.delete(id);
      },
    };
  };
  value = build();
  const subscribe = (l: () => void) => {
    listeners.add(l);
    return () => listeners.delete(l);
  };
  function Provider({ children }: { children: ReactNode }) {
    const current = useSyncExternalStore(subscribe, () => value);
    return <TodosViewContext.Provider value={current}>{children}</TodosViewContext.Provider>;
  }
  return {
    Provider,
    api,
    opened,
    get value() {
      return value;
    },
    get: (id: string) => todos.get(id) as TodoRecord | undefined,
    setReady(on: boolean) {
      ready = on;
      changed();
    },
  };
}
