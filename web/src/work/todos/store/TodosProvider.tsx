// Keeps the workspace's to-dos for every view: loaded on mount and again after a reconnect,
// fed by the realtime events, with the due count following the clock by the minute.
import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { deliverNotification } from "../../../desktop";
import { useConnection, useLive, useLiveWorkspace } from "../../../lib/live";
import type { NotificationItem } from "../../../lib/live";
import { sendBus } from "../../../shell/bus";
import { createTodosClient, type TodosClient } from "../client";
import { mountTodoStore } from "./mounted";
import { TodoStore, todoActions } from "./store";
import type { TodoActions, TodosValue } from "./types";

const TICK_MS = 60_000;

const TodosContext = createContext<TodosValue | null>(null);
// Apart from the snapshot so that readers of actions alone skip every change.
const ActionsContext = createContext<TodoActions | null>(null);

export function useTodos(): TodosValue {
  const value = useContext(TodosContext);
  if (!value) throw new Error("useTodos needs a TodosProvider.");
  return value;
}

/** The to-dos' actions, which never change: a row reading only these renders for its own props. */
export function useTodoActions(): TodoActions {
  const value = useContext(ActionsContext);
  if (!value) throw new Error("useTodoActions needs a TodosProvider.");
  return value;
}

/** Whether the to-do's row flashes; re-renders only when that answer changes. */
export function useTodoFlash(todoId: string): boolean {
  const { subscribe, isHighlighted } = useTodoActions();
  const read = () => isHighlighted(todoId);
  return useSyncExternalStore(subscribe, read, read);
}

/** The to-dos, or null where no provider is mounted (message rows, blocks, search). */
export function useTodosMaybe(): TodosValue | null {
  return useContext(TodosContext);
}

export interface TodosProviderProps {
  /** The clock; tests pass their own. */
  now?: () => Date;
  /** Where notices go; the desktop pipeline unless a test says. */
  notify?: (item: NotificationItem) => void;
  /** The client; one is made for the workspace unless given. */
  api?: TodosClient;
  children?: ReactNode;
}

const systemNow = () => new Date();

export function TodosProvider({
  now = systemNow,
  notify = deliverNotification,
  api: givenApi,
  children,
}: TodosProviderProps) {
  const live = useLiveWorkspace();
  const meId = live.viewer.memberId;
  const connection = useConnection().connection;
  const api = useMemo(() => givenApi ?? createTodosClient(live.api), [givenApi, live.api]);
  const latest = useRef({ now, notify });
  latest.current = { now, notify };

  const store = useMemo(
    () =>
      new TodoStore({
        api,
        meId,
        now: () => latest.current.now(),
        notify: (item) => latest.current.notify(item),
        openFallback: (id) => sendBus("pellmora:open-todos", { id }),
      }),
    [api, meId],
  );

  useEffect(() => {
    void store.reload();
  }, [store]);

  const workspaceId = useLive((s) => s.workspace?.id ?? null);
  useEffect(
    () => (workspaceId ? mountTodoStore(workspaceId, store) : undefined),
    [workspaceId, store],
  );

  // Back online after being elsewhere: what changed meanwhile comes with a fresh list.
  const wasOnline = useRef(connection === "online");
  useEffect(() => {
    const online = connection === "online";
    if (online && !wasOnline.current) void store.reload();
    wasOnline.current = online;
  }, [connection, store]);

  useEffect(
    () =>
      live.onWorkspaceEvent((event) =>
        store.receive(event as unknown as { type: string; [field: string]: unknown }),
      ),
    [live, store],
  );

  useEffect(() => {
    const timer = setInterval(store.tick, TICK_MS);
    return () => clearInterval(timer);
  }, [store]);

  const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
  const actions = useMemo(() => todoActions(store, api), [api, store]);
  const value = useMemo(() => ({ ...actions, ...snapshot }), [actions, snapshot]);
  return (
    <ActionsContext.Provider value={actions}>
      <TodosContext.Provider value={value}>{children}</TodosContext.Provider>
    </ActionsContext.Provider>
  );
}
