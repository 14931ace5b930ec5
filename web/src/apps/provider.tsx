// The apps the user can open, for the directory, the sidebar, the conversations and the cards.
// It sits in the first paint's tree, so it holds no more than a handle: the client and the
// list's rules are fetched once the workspace says it has apps.
import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { hasFeature } from "../lib/api/features";
import type { Api } from "../lib/api/client";
import { useLive, useLiveEvents, useLiveWorkspace, type LiveEvent } from "../lib/live";
import type { AppsClient } from "./client";
import type { AppsList, AppsListState } from "./list";
import type { App } from "./types";

export interface AppsValue {
  api: AppsClient;
  /** Every app the user can open that is not archived. */
  apps: readonly App[];
  loaded: boolean;
  refresh: () => Promise<void>;
  app: (id: string | null | undefined) => App | undefined;
  /** The app shown in the main view, if any. */
  active: App | null;
  /** The app page says which app it shows (null when it closes). */
  setActive: (id: string | null) => void;
  /** Folds in an app an action answered with, before the next reload. */
  put: (app: App) => void;
}

const AppsContext = createContext<AppsValue | null>(null);

const NOT_YET: AppsListState = { apps: [], loaded: false };
const nothing = () => () => {};
const notYet = () => NOT_YET;

/**
 * The client, fetched on first use: every operation answers a promise, so a call made before
 * the chunk arrives waits for it.
 */
function lazyClient(call: Api["call"]): { api: AppsClient; load: () => Promise<AppsClient> } {
  let loading: Promise<AppsClient> | null = null;
  const load = () =>
    (loading ??= import("./client").then(
      (m) => m.createAppsClient(call),
      (error: unknown) => {
        loading = null;
        throw error;
      },
    ));
  // One function per operation, so each stays the same across renders.
  const made = new Map<string, (...args: unknown[]) => Promise<unknown>>();
  const api = new Proxy({} as AppsClient, {
    // Not a promise itself: only named operations answer.
    get: (_, name) => {
      if (typeof name !== "string" || name === "then") return undefined;
      let operation = made.get(name);
      if (!operation) {
        operation = async (...args) => {
          const client = (await load()) as unknown as Record<string, (...a: unknown[]) => unknown>;
          return client[name]!(...args);
        };
        made.set(name, operation);
      }
      return operation;
    },
  });
  return { api, load };
}

export function AppsProvider({ children }: { children: ReactNode }) {
  const live = useLiveWorkspace();
  const on = useLive((s) => hasFeature(s.workspace, "apps"));
  const ready = useLive((s) => s.ready);
  const client = useMemo(() => lazyClient(live.api.call), [live.api]);
  const [list, setList] = useState<AppsList | null>(null);
  // The list's rules arrive with the first workspace that has apps.
  useEffect(() => {
    if (!ready || !on || list) return;
    let current = true;
    void Promise.all([import("./list"), client.load()]).then(
      ([m, api]) => {
        if (current)
          setList(
            new m.AppsList(
              () => api.list(),
              (error) => console.error("Pellmora: the apps didn't load", error),
            ),
          );
      },
      (error: unknown) => console.error("Pellmora: the apps didn't load", error),
    );
    return () => {
      current = false;
    };
  }, [ready, on, list, client]);
  useEffect(() => () => list?.stop(), [list]);
  useEffect(() => {
    if (ready) list?.setEnabled(on);
  }, [list, on, ready]);
  const onEvent = (event: LiveEvent) => list?.onEvent(event);
  useLiveEvents("app", onEvent);
  useLiveEvents("workspace", onEvent);
  const fromList = useSyncExternalStore(
    list?.subscribe ?? nothing,
    list?.getSnapshot ?? notYet,
    list?.getSnapshot ?? notYet,
  );
  // Without the feature the list is empty and counts as loaded.
  const state = ready && !on ? { apps: fromList.apps, loaded: true } : fromList;
  const [activeId, setActive] = useState<string | null>(null);
  const value = useMemo<AppsValue>(() => {
    const byId = new Map(state.apps.map((a) => [a.id, a]));
    return {
      api: client.api,
      apps: state.apps,
      loaded: state.loaded,
      refresh: () => list?.refresh() ?? Promise.resolve(),
      app: (id) => (id ? byId.get(id) : undefined),
      active: (activeId && byId.get(activeId)) || null,
      setActive,
      put: (app) => list?.put(app),
    };
  }, [client, list, state.apps, state.loaded, activeId]);
  return <AppsContext.Provider value={value}>{children}</AppsContext.Provider>;
}

export function useApps(): AppsValue {
  const value = useContext(AppsContext);
  if (!value) throw new Error("useApps outside AppsProvider");
  return value;
}

/** The apps when a provider is above, else null: message cards render in both places. */
export function useAppsMaybe(): AppsValue | null {
  return useContext(AppsContext);
}

export { AppsContext };
