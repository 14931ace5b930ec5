// "app.records.changed" for this app and environment: once changes have been quiet for a
// moment, the records again (when the shown entity is among them) and the counts.
import { useEffect, useRef } from "react";
import type { LiveEvent, WorkspaceValue } from "../../lib/live";
import { RELOAD_QUIET_MS } from "./logic";
import type { Env } from "./model";

export function useRecordsChanged(
  workspace: Pick<WorkspaceValue, "onAppEvent">,
  appId: string,
  env: Env,
  entity: string | null,
  reloadRecords: () => void,
  reloadCounts: () => void,
): void {
  const quiet = useRef<ReturnType<typeof setTimeout> | null>(null);
  const records = useRef(false);
  useEffect(() => {
    const listener = (event: LiveEvent) => {
      if (event.type !== "app.records.changed" || event.appId !== appId || event.env !== env) {
        return;
      }
      if (!event.entity || event.entity === entity) records.current = true;
      if (quiet.current) clearTimeout(quiet.current);
      quiet.current = setTimeout(() => {
        quiet.current = null;
        if (records.current) reloadRecords();
        records.current = false;
        reloadCounts();
      }, RELOAD_QUIET_MS);
    };
    const stop = workspace.onAppEvent(listener);
    return () => {
      stop();
      if (quiet.current) clearTimeout(quiet.current);
      quiet.current = null;
    };
  }, [workspace, appId, env, entity, reloadRecords, reloadCounts]);
}
