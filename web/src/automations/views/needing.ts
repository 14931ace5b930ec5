// How many automations need a look, for the sidebar entry: it reads the shared list of every
// room only while the feature is on. The list and its rules are fetched after the first paint,
// which doesn't wait for the mark.
import { useCallback, useEffect, useState, useSyncExternalStore } from "react";
import { useLiveWorkspace, useWorkspace } from "../../lib/live";
import type { PageEntryExtra } from "../../shell/sidebarSlots";
import type { AgentCheck } from "../status";
import type { ListSnapshot } from "../store";

interface Parts {
  lists: typeof import("../useAutomations");
  status: typeof import("../status");
  marks: typeof import("../list");
}

let parts: Parts | null = null;
const loadParts = () =>
  Promise.all([import("../useAutomations"), import("../status"), import("../list")]).then(
    ([lists, status, marks]) => {
      parts = { lists, status, marks };
      return parts;
    },
  );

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

/** The entry's mark: unread, titled and with a labelled dot while some need a look. */
export function useNeedingMark(on: boolean): PageEntryExtra {
  const live = useLiveWorkspace();
  const [loaded, setLoaded] = useState(parts);
  useEffect(() => {
    if (!on || loaded) return;
    let mounted = true;
    // Without its chunk the entry goes unmarked; the page tells of the failure when opened.
    loadParts().then(
      (p) => mounted && setLoaded(p),
      () => {},
    );
    return () => {
      mounted = false;
    };
  }, [on, loaded]);
  const list = on && loaded ? loaded.lists.automationListsFor(live).of(null) : null;
  const snapshot = useSyncExternalStore(
    list?.subscribe ?? quiet,
    list?.getSnapshot ?? none,
    list?.getSnapshot ?? none,
  );
  const exists = useAgentExists();
  if (!loaded) return {};
  const needing = snapshot.automations.filter((a) => loaded.status.needsLook(a, exists)).length;
  const mark = loaded.marks.sidebarMark(needing);
  if (!mark.dot) return {};
  return { unread: mark.unread, title: mark.title, dot: true, dotLabel: mark.dot };
}
