// The presence word of the other person in a one-to-one conversation.
import { useEffect, useState } from "react";
import type { ConnectionStatus } from "../lib/live";

const EVERY_MS = 15_000;

export type PresenceWord = "Online" | "Away" | "Offline";

/** The word for one member from a presence snapshot; null when the snapshot can't be read. */
export function presenceWord(snapshot: unknown, memberId: string): PresenceWord | null {
  const s = snapshot as { onlineMemberIds?: unknown; awayMemberIds?: unknown } | null;
  if (!s || !Array.isArray(s.onlineMemberIds)) return null;
  if (Array.isArray(s.awayMemberIds) && s.awayMemberIds.includes(memberId)) return "Away";
  return s.onlineMemberIds.includes(memberId) ? "Online" : "Offline";
}

/** Read while online, at once and every 15 s, skipping hidden ticks; a failed read tells nothing. */
export function usePresenceWord(
  memberId: string | null,
  connection: ConnectionStatus,
  read: () => Promise<unknown>,
): PresenceWord | null {
  const [snapshot, setSnapshot] = useState<unknown>(null);
  const live = connection === "online" && !!memberId;
  useEffect(() => {
    if (!live) return;
    let on = true;
    let busy = false;
    const load = () => {
      if (busy || document.visibilityState === "hidden") return;
      busy = true;
      read()
        .then(
          (s) => on && setSnapshot(s),
          () => on && setSnapshot(null),
        )
        .finally(() => (busy = false));
    };
    load();
    const timer = setInterval(load, EVERY_MS);
    return () => {
      on = false;
      clearInterval(timer);
    };
  }, [live, read]);
  return live && memberId ? presenceWord(snapshot, memberId) : null;
}
