// The sidebar's Files count: how many files the viewer can open.
import { useEffect, useState } from "react";
import { useWorkspace } from "../../lib/live";
import { hasAttachments } from "./model";
import { useFilesClient } from "../client";

/** After a removal or a message with files, the count is asked for again this much later. */
export const COUNT_REFRESH_MS = 1000;

/** The total number of files the viewer can open; null while unknown or without storage. */
export function useFilesCount(): number | null {
  const { capabilities, onWorkspaceEvent } = useWorkspace();
  const source = useFilesClient();
  const storage = capabilities.files === true;
  const [count, setCount] = useState<number | null>(null);
  useEffect(() => {
    if (!storage) return;
    let seq = 0;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const load = () => {
      const mine = ++seq;
      source.list({ limit: 1 }).then(
        (answer) => {
          const all = answer.counts?.all;
          if (mine === seq && typeof all === "number") setCount(all);
        },
        () => {},
      );
    };
    load();
    const stop = onWorkspaceEvent((event) => {
      const changed =
        event.type === "file.removed" ||
        (event.type === "message.created" && hasAttachments(event.message));
      if (!changed) return;
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        load();
      }, COUNT_REFRESH_MS);
    });
    return () => {
      seq++;
      stop();
      if (timer !== null) clearTimeout(timer);
    };
  }, [storage, source, onWorkspaceEvent]);
  return storage ? count : null;
}
