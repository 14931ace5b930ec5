// The store of each open workspace, for readers outside React (Activity's rows), with a signal
// when what needs the user changes.
import type { TodoStore } from "./store";

const mounted = new Map<string, TodoStore>();
const changes = new Set<() => void>();

const tell = () => {
  for (const fn of [...changes]) fn();
};

export function mountTodoStore(workspaceId: string, store: TodoStore): () => void {
  mounted.set(workspaceId, store);
  let needing = store.needing();
  const stop = store.subscribe(() => {
    const next = store.needing();
    if (next === needing) return;
    needing = next;
    tell();
  });
  tell();
  return () => {
    stop();
    if (mounted.get(workspaceId) === store) mounted.delete(workspaceId);
    tell();
  };
}

export function mountedTodoStore(workspaceId: string | null | undefined): TodoStore | undefined {
  return workspaceId ? mounted.get(workspaceId) : undefined;
}

export function onTodoStoresChanged(fn: () => void): () => void {
  changes.add(fn);
  return () => {
    changes.delete(fn);
  };
}
