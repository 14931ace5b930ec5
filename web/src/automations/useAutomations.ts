// The automations client and lists for React: one set of lists per open workspace, so the page,
// the sidebar entry and a room's tab share their loads.
import { useMemo, useSyncExternalStore } from "react";
import { useApi } from "../lib/accounts/session";
import { useLiveWorkspace } from "../lib/live";
import type { LiveWorkspace } from "../lib/live/workspace";
import { automationsClient, listError, type AutomationsClient } from "./client";
import { AutomationLists, type ListSnapshot } from "./store";
import type { Automation } from "./types";

const registries = new WeakMap<LiveWorkspace, AutomationLists>();

/** The workspace's lists; its client is read at each load, so a new token is used at once. */
export function automationListsFor(live: LiveWorkspace): AutomationLists {
  let lists = registries.get(live);
  if (!lists) {
    lists = new AutomationLists({
      load: (roomId) => automationsClient(live.api).list(roomId),
      describeError: (error) => listError(error, live.store.currentWorkspace),
      page: live.page,
      onEvent: live.onWorkspaceEvent,
    });
    registries.set(live, lists);
  }
  return lists;
}

export function useAutomationsClient(): AutomationsClient {
  const api = useApi();
  return useMemo(() => automationsClient(api), [api]);
}

export interface AutomationsListValue extends ListSnapshot {
  reload(): void;
  /** A saved or changed automation, into every list of the workspace it belongs in. */
  put(automation: Automation): void;
  remove(id: string): void;
  /** An agent run started here (Run now, Try it once), watched until the list knows it. */
  noteRun(automationId: string, runId: string | null | undefined): void;
}

/** A room's automations, or those of every room the viewer is in for none. */
export function useAutomationsList(roomId: string | null = null): AutomationsListValue {
  const live = useLiveWorkspace();
  const lists = automationListsFor(live);
  const list = lists.of(roomId);
  const snapshot = useSyncExternalStore(list.subscribe, list.getSnapshot, list.getSnapshot);
  return useMemo(
    () => ({
      ...snapshot,
      reload: list.reload,
      put: (automation: Automation) => lists.put(automation),
      remove: (id: string) => lists.remove(id),
      noteRun: (automationId: string, runId: string | null | undefined) =>
        lists.noteRun(automationId, runId),
    }),
    [snapshot, list, lists],
  );
}
