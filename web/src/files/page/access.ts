// Who can open a file, as the page's "Shared in" column and the finder's pill say it.
import { useCallback } from "react";
import { useWorkspace } from "../../lib/live";
import type { FileRecord } from "../../messages";
import { useCanShareFile } from "../links";
import { fileAccess } from "../rules";
import { isSent } from "./model";

export interface ShortAccess {
  /** The short label: "#design", "Private", "You & Ana". */
  short: string;
  /** "#design, a private room", "DM with Ana", "your notes to self". */
  where: string;
  /** Everyone in the workspace can open it: no lock, no pill. */
  wide: boolean;
}

export function useShortAccess(): (file: FileRecord) => ShortAccess {
  const ws = useWorkspace();
  const { conversations, archived, members } = ws.state;
  const workspaceName = ws.state.workspace?.name ?? "";
  const viewerId = ws.me?.id ?? "";
  return useCallback(
    (file) => {
      const id = typeof file.roomId === "string" ? file.roomId : null;
      const access = fileAccess({
        conversation: id ? (conversations.get(id) ?? archived.get(id)) : null,
        sharedAt: typeof file.createdAt === "string" ? file.createdAt : null,
        workspaceName,
        viewerId,
        members,
      });
      return { short: access.short, where: access.where, wide: access.scope === "workspace" };
    },
    [conversations, archived, members, workspaceName, viewerId],
  );
}

/** Whether the viewer may send a file elsewhere: it is sent and sharing it is theirs to do. */
export function useCanShare(): (file: FileRecord) => boolean {
  const mayShare = useCanShareFile();
  return useCallback((file) => isSent(file) && mayShare(file), [mayShare]);
}
