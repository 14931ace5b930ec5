// How many teammates are online, for the sidebar header while the workspace is live.
import { useEffect, useState } from "react";
import type { ConnectionStatus } from "../lib/live";

const REFRESH_MS = 30_000;

/** People (not agents) in the snapshot's online set; null when the snapshot can't be read. */
export function onlineCount(snapshot: unknown, peopleIds: ReadonlySet<string>): number | null {
  const online = (snapshot as { onlineMemberIds?: unknown } | null)?.onlineMemberIds;
  if (!Array.isArray(online)) return null;
  return new Set(online.filter((id) => typeof id === "string" && peopleIds.has(id))).size;
}

/** Reads the presence snapshot while live and every 30 s; a failed read shows nothing. */
export function useOnlineCount(
  connection: ConnectionStatus,
  read: () => Promise<unknown>,
  peopleIds: ReadonlySet<string>,
): number | null {
  const [snapshot, setSnapshot] = useState<unknown>(null);
  useEffect(() => {
    if (connection !== "online") return;
    let live = true;
    const load = () =>
      read().then(
        (s) => live && setSnapshot(s),
        () => live && setSnapshot(null),
      );
    void load();
    const timer = setInterval(() => void load(), REFRESH_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [connection, read]);
  return connection === "online" ? onlineCount(snapshot, peopleIds) : null;
}
