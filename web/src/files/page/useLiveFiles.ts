// The page's list follows the workspace: removed files go, new ones come, changed ones refresh.
import { useEffect, useRef } from "react";
import { useWorkspace } from "../../lib/live";
import { PAGE_SIZE, RELOAD_QUIET_MS, hasAttachments } from "./model";
import type { PagedFiles } from "./paged";
import type { FilesClient } from "../client";

export interface LiveFilesOptions {
  list: PagedFiles;
  source: Pick<FilesClient, "info">;
  /** The conversation the page shows; null for all. */
  roomId: string | null;
  onRemoved: (fileId: string) => void;
}

const idOf = (value: unknown) => (typeof value === "string" && value ? value : null);

export function useLiveFiles({ list, source, roomId, onRemoved }: LiveFilesOptions): void {
  const { onWorkspaceEvent } = useWorkspace();
  const removed = useRef(onRemoved);
  useEffect(() => {
    removed.current = onRemoved;
  });
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    // A burst of events reloads once, after it has been quiet a while; a viewer deep in the
    // list keeps their place instead.
    const reloadSoon = () => {
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        if (list.getSnapshot().files.length <= PAGE_SIZE) void list.reload();
      }, RELOAD_QUIET_MS);
    };
    const refresh = (id: string) => {
      source.info(id).then(
        (file) => {
          if (file) list.replace(file);
          else {
            list.drop(id);
            removed.current(id);
          }
        },
        () => {},
      );
    };
    const stop = onWorkspaceEvent((event) => {
      switch (event.type) {
        case "file.removed": {
          const id = idOf(event.fileId);
          if (!id) return;
          list.drop(id);
          removed.current(id);
          reloadSoon();
          return;
        }
        case "message.created": {
          const message = event.message as { roomId?: unknown } | null;
          if (!hasAttachments(message)) return;
          if (roomId && message?.roomId !== roomId) return;
          reloadSoon();
          return;
        }
        case "file.changed":
        case "links.changed": {
          const id = idOf(event.fileId);
          if (id && list.getSnapshot().files.some((f) => f.id === id)) refresh(id);
          return;
        }
      }
    });
    return () => {
      stop();
      if (timer !== null) clearTimeout(timer);
    };
  }, [onWorkspaceEvent, list, source, roomId]);
}
