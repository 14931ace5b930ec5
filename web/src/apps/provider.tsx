// The apps the user can open, for the directory, the sidebar, the conversations and the cards.
// It sits in the first paint's tree, so it holds only the list and the client: views load lazily.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { hasFeature } from "../lib/api/features";
import { useLive, useLiveEvents, useLiveWorkspace } from "../lib/live";
import { createAppsClient, type AppsClient } from "./client";
import { AppsList } from "./list";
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

export function AppsProvider({ children }: { children: ReactNode }) {
  const live = useLiveWorkspace();
  const on = useLive((s) => hasFeature(s.workspace, "apps"));
  const ready = useLive((s) => s.ready);
  const api = useMemo(() => createAppsClient(live.api.call), [live.api]);
  const list = useMemo(
    () =>
      new AppsList(
        () => api.list(),
        (error) => console.error("Pellmora: the apps didn't load", error),
      ),
    [api],
  );
  useEffect(() => () => list.stop(), [list]);
  // The workspace says which features it has once it has loaded.
  useEffect(() => {
    if (ready) list.setEnabled(on);
  }, [list, on, ready]);
  useLiveEvents("app", list.onEvent);
  useLiveEvents("workspace", list.onEvent);
  const state = useSyncExternalStore(list.subscribe, list.getSnapshot, list.getSnapshot);
  const [activeId, setActive] = useState<string | null>(null);
  const put = useCallback((app: App) => list.put(app), [list]);
  const value = useMemo<AppsValue>(() => {
    const byId = new Map(state.apps.map((a) => [a.id, a]));
    return {
      api,
      apps: state.apps,
      loaded: state.loaded,
      refresh: list.refresh,
      app: (id) => (id ? byId.get(id) : undefined),
      active: (activeId && byId.get(activeId)) || null,
      setActive,
      put,
    };
  }, [api, list, state, activeId, put]);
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
