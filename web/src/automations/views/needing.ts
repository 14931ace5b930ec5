// How many automations need a look, for the sidebar entry: it reads the shared list of every
// room only while the feature is on. Kept apart from the page's list rules, which the first
// paint doesn't need.
import { useCallback, useSyncExternalStore } from "react";
import { useLiveWorkspace, useWorkspace } from "../../lib/live";
import type { PageEntryExtra } from "../../shell/sidebarSlots";
import { needsLook, type AgentCheck } from "../status";
import type { ListSnapshot } from "../store";
import { automationListsFor } from "../useAutomations";

const NONE: ListSnapshot = { automations: [], error: null, loaded: false };
const quiet = () => () => {};
const none = () => NONE;

/** Whether an agent is still in the workspace. */
export function useAgentExists(): AgentCheck {
  const ws = useWorkspace();
  return useCallback(
    (id: string) => {
      const m = ws.member(id);
      return !!m && !m.removedAt;
    },
    [ws],
  );
}

export function useNeedingCount(on: boolean): number {
  const live = useLiveWorkspace();
  const list = on ? automationListsFor(live).of(null) : null;
  const snapshot = useSyncExternalStore(
    list?.subscribe ?? quiet,
    list?.getSnapshot ?? none,
    list?.getSnapshot ?? none,
  );
  const exists = useAgentExists();
  return snapshot.automations.filter((a) => needsLook(a, exists)).length;
}

/** The entry's mark: unread, titled and with a labelled dot while some need a look. */
export function entryMark(needing: number): PageEntryExtra {
  if (needing <= 0) return {};
  const verb = needing === 1 ? "needs" : "need";
  return {
    unread: true,
    title: `Automations: ${needing} ${verb} a look`,
    dot: true,
    dotLabel: `${needing} need a look`,
  };
}
