// The workspace's commands as the Commands page reads them, and the / menu read again after
// each change so the change shows there at once.
import { useCallback, useEffect, useState } from "react";
import { reloadCatalogue } from "../commands/workspaceCatalogue";
import type { WorkspaceCommands } from "../lib/api/commands";
import { useCommands } from "../messages/polls/useCommands";

export function useWorkspaceCommands(on: boolean) {
  const client = useCommands();
  const [data, setData] = useState<WorkspaceCommands | null>(null);
  const [error, setError] = useState<unknown>(null);

  const load = useCallback(async () => {
    try {
      setData(await client.workspaceCommands());
      setError(null);
    } catch (e) {
      setError(e);
    }
  }, [client]);

  useEffect(() => {
    if (on) void load();
  }, [on, load]);

  /** After a change: the list and the / menu read again. */
  const changed = useCallback(async () => {
    void reloadCatalogue(client);
    await load();
  }, [client, load]);

  return { client, data, setData, error, changed };
}
