import { useMemo } from "react";
import { createCommands, type Commands } from "../../lib/api/commands";
import { useLiveWorkspace } from "../../lib/live";

/** The commands client of the open workspace: the same server, token and workspace as the main client. */
export function useCommands(): Commands {
  const live = useLiveWorkspace();
  const { server, workspaceId } = live.api;
  const token = live.account.token;
  return useMemo(() => createCommands(server, token, workspaceId), [server, token, workspaceId]);
}
