import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { AgentDirectoryProvider } from "../../ui/avatar/AgentPortrait";
import type { Api } from "../api/client";
import type { Account } from "../accounts/store";
import type { Me } from "../api/types";
import { buildWorkspaceValue, type WorkspaceValue } from "./value";
import type { EventListener } from "./listeners";
import type { Message, WorkspaceState } from "./types";
import { LiveWorkspace, type LiveOptions } from "./workspace";

const LiveContext = createContext<LiveWorkspace | null>(null);

export interface WorkspaceProviderProps {
  api: Api;
  account: Account;
  me: Me;
  children?: ReactNode;
  /** Where notifications go (the desktop notification pipeline); none by default. */
  notifier?: LiveOptions["notifier"];
  /** For tests: the socket, the page, the follow-state look-up. */
  options?: Pick<LiveOptions, "socket" | "page" | "followState">;
}

/**
 * Holds one open workspace live. Mount it keyed by server and workspace, so another
 * workspace builds a new store.
 */
export function WorkspaceProvider({
  api,
  account,
  me,
  notifier,
  options,
  children,
}: WorkspaceProviderProps) {
  const [live] = useState(() => new LiveWorkspace({ api, account, me, notifier, ...options }));
  useEffect(() => {
    live.start();
    return () => live.stop();
  }, [live]);
  useEffect(() => live.update(api, account, me), [live, api, account, me]);
  useEffect(() => {
    if (notifier) live.notifier = notifier;
  }, [live, notifier]);
  const meta = useSyncExternalStore(live.sync.subscribeMeta, live.sync.getMeta, live.sync.getMeta);
  return (
    <LiveContext.Provider value={live}>
      <AgentDirectoryProvider value={meta.agentDirectory}>{children}</AgentDirectoryProvider>
    </LiveContext.Provider>
  );
}

/** The open workspace without subscribing to its state: actions and listener sets. */
export function useLiveWorkspace(): LiveWorkspace {
  const live = useContext(LiveContext);
  if (!live) throw new Error("useWorkspace outside WorkspaceProvider");
  return live;
}

/**
 * Everything about the open workspace. It re-renders on every change of the store; lists and
 * rows should read through `useLive`, `useRoomMessages` and `useThreadReplies` instead.
 */
export function useWorkspace(): WorkspaceValue {
  const live = useLiveWorkspace();
  const state = useSyncExternalStore(
    live.store.subscribe,
    live.store.getState,
    live.store.getState,
  );
  const connection = useSyncExternalStore(
    live.subscribeConnection,
    live.getConnection,
    live.getConnection,
  );
  const meta = useSyncExternalStore(live.sync.subscribeMeta, live.sync.getMeta, live.sync.getMeta);
  return useMemo(
    () => buildWorkspaceValue(live, state, connection, meta.rooms),
    [live, state, connection, meta.rooms],
  );
}

/**
 * A value selected from the workspace state; the component re-renders only when it changes
 * (compared with `Object.is`, or `isEqual` when given). A selector that also reads something
 * outside the state passes that as `key`, so a change of it selects again.
 */
export function useLive<T>(
  select: (state: WorkspaceState) => T,
  isEqual: (a: T, b: T) => boolean = Object.is,
  key?: unknown,
): T {
  const live = useLiveWorkspace();
  const held = useRef<{ state: WorkspaceState; key: unknown; value: T } | null>(null);
  const read = () => {
    const state = live.store.getState();
    const last = held.current;
    if (last && last.state === state && Object.is(last.key, key)) return last.value;
    const value = select(state);
    if (last && isEqual(last.value, value)) {
      held.current = { state, key, value: last.value };
      return last.value;
    }
    held.current = { state, key, value };
    return value;
  };
  return useSyncExternalStore(live.store.subscribe, read, read);
}

/** A loaded list of one room or thread, re-rendering only when that list changes. */
function useLoadedList(
  id: string | null,
  subscribeTo: (live: LiveWorkspace, id: string, fn: () => void) => () => void,
  readFrom: (live: LiveWorkspace, id: string) => readonly Message[] | undefined,
): readonly Message[] | undefined {
  const live = useLiveWorkspace();
  const subscribe = useMemo(
    () => (fn: () => void) => (id ? subscribeTo(live, id, fn) : () => {}),
    [live, id, subscribeTo],
  );
  const read = () => (id ? readFrom(live, id) : undefined);
  return useSyncExternalStore(subscribe, read, read);
}

const subscribeRoom = (live: LiveWorkspace, id: string, fn: () => void) =>
  live.store.subscribeRoom(id, fn);
const readRoom = (live: LiveWorkspace, id: string) => live.store.roomMessages(id);
const subscribeThread = (live: LiveWorkspace, id: string, fn: () => void) =>
  live.store.subscribeThread(id, fn);
const readThread = (live: LiveWorkspace, id: string) => live.store.threadReplies(id);

/** A room's loaded messages (undefined until loaded); re-renders only for that room. */
export function useRoomMessages(roomId: string | null): readonly Message[] | undefined {
  return useLoadedList(roomId, subscribeRoom, readRoom);
}

/** A thread's loaded replies (undefined until loaded); re-renders only for that thread. */
export function useThreadReplies(rootId: string | null): readonly Message[] | undefined {
  return useLoadedList(rootId, subscribeThread, readThread);
}

export function useConnection() {
  const live = useLiveWorkspace();
  return useSyncExternalStore(live.subscribeConnection, live.getConnection, live.getConnection);
}

type ListenerKind = "workspace" | "accepted" | "app";

/** Subscribes to a listener set for as long as the component is mounted. */
export function useLiveEvents(kind: ListenerKind, listener: EventListener): void {
  const live = useLiveWorkspace();
  const latest = useRef(listener);
  useEffect(() => {
    latest.current = listener;
  });
  useEffect(() => {
    const call: EventListener = (event) => latest.current(event);
    if (kind === "workspace") return live.onWorkspaceEvent(call);
    if (kind === "accepted") return live.onAcceptedEvent(call);
    return live.onAppEvent(call);
  }, [live, kind]);
}
