// The real to-dos store over a client whose answers the test sets, for view tests and
// screenshot harnesses. Mount `Provider` inside a live workspace.
import { useEffect, type ReactNode } from "react";
import { vi, type Mock } from "vitest";
import type { Todo } from "../../../lib/api/types";
import type { TodosClient } from "../client";
import { TodosProvider, useTodos, type TodosValue } from "../store";
import type { TodoRecord } from "./model";

type Fake = Mock<(...args: never[]) => Promise<unknown>>;

export function fakeTodos(initial: TodoRecord[], me: string) {
  let latest: TodosValue | null = null;
  const current = (id: string) => latest?.todos.get(id) ?? initial.find((t) => t.id === id);
  const api: Record<string, Fake> & {
    reorder: Fake;
    decideSuggestion: Fake;
    update: Mock<(id: string, patch: Record<string, unknown>) => Promise<Todo>>;
    create: Mock<(fields: { title: string }) => Promise<Todo>>;
  } = {
    list: vi.fn(async () => initial),
    create: vi.fn(
      async (fields: { title: string }) =>
        ({ id: `new-${fields.title}`, status: "open", ownerId: me, ...fields }) as Todo,
    ),
    update: vi.fn(
      async (id: string, patch: Record<string, unknown>) => ({ ...current(id)!, ...patch }) as Todo,
    ),
    remove: vi.fn(async () => undefined),
    reorder: vi.fn(async () => undefined),
    decideSuggestion: vi.fn(async () => undefined),
    seen: vi.fn(async () => undefined),
  };
  const opened: string[] = [];

  function Spy() {
    const value = useTodos();
    latest = value;
    const { setOpener } = value;
    useEffect(() => {
      setOpener((id) => opened.push(id));
      return () => setOpener(null);
    }, [setOpener]);
    return null;
  }

  function Provider({ children }: { children: ReactNode }) {
    return (
      <TodosProvider api={api as unknown as TodosClient} notify={() => {}}>
        <Spy />
        {children}
      </TodosProvider>
    );
  }

  return {
    Provider,
    api,
    opened,
    get value(): TodosValue {
      if (!latest) throw new Error("The to-dos aren't mounted.");
      return latest;
    },
    get: (id: string) => latest?.todos.get(id) as TodoRecord | undefined,
  };
}
