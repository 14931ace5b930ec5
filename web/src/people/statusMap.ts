// The handle → active status map that status badges read, kept current as statuses expire.
import { createContext, useContext, useEffect, useMemo, useState } from "react";
import type { Member } from "../lib/live";
import type { UserStatus } from "../lib/api/types";
import { activeStatus } from "./status";

export const STATUS_SLACK_MS = 100;
export const STATUS_WAIT_MAX_MS = 3_600_000;

export interface StatusMap {
  byHandle: ReadonlyMap<string, UserStatus>;
  /** The earliest expiry among the active statuses, in ms; null when none expires. */
  nextExpiry: number | null;
}

/** People's active statuses by lower-case handle, and when the first of them runs out. */
export function statusesByHandle(members: Iterable<Member>, now: number): StatusMap {
  const byHandle = new Map<string, UserStatus>();
  let nextExpiry: number | null = null;
  for (const m of members) {
    if (m.kind !== "human" || !m.handle) continue;
    const status = activeStatus(m.status, now);
    if (!status) continue;
    byHandle.set(m.handle.toLowerCase(), status);
    const ends = status.expiresAt ? Date.parse(status.expiresAt) : NaN;
    if (!Number.isNaN(ends) && (nextExpiry === null || ends < nextExpiry)) nextExpiry = ends;
  }
  return { byHandle, nextExpiry };
}

/** How long to wait before looking again: just past the first expiry, at most an hour. */
export function recomputeDelay(nextExpiry: number | null, now: number): number {
  if (nextExpiry === null) return STATUS_WAIT_MAX_MS;
  return Math.min(STATUS_WAIT_MAX_MS, Math.max(0, nextExpiry - now) + STATUS_SLACK_MS);
}

/** The map for these members, recomputed when the first status in it expires. */
export function useStatusMap(
  members: ReadonlyMap<string, Member>,
): ReadonlyMap<string, UserStatus> {
  const [checkedAt, setCheckedAt] = useState(() => Date.now());
  const map = useMemo(
    () => statusesByHandle(members.values(), Math.max(checkedAt, Date.now())),
    [members, checkedAt],
  );
  useEffect(() => {
    const timer = setTimeout(
      () => setCheckedAt(Date.now()),
      recomputeDelay(map.nextExpiry, Date.now()),
    );
    return () => clearTimeout(timer);
  }, [map]);
  return map.byHandle;
}

export const StatusContext = createContext<ReadonlyMap<string, UserStatus>>(new Map());

/** The active status of a person's handle, as status badges read it. */
export function useHandleStatus(handle: string | null | undefined): UserStatus | undefined {
  const map = useContext(StatusContext);
  return handle ? map.get(handle.toLowerCase()) : undefined;
}
