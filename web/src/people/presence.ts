// The one presence snapshot of the workspace: who is online and who is away, read from the
// server while the realtime connection is up. Every dot, count and card line reads it.
import { createContext, useContext, useSyncExternalStore } from "react";
import { useLive } from "../lib/live";
import { agentGateway } from "../lib/live/lookups";
import { browserPage, type PageEnv } from "../lib/live/page";

export type Presence = "online" | "away" | "offline" | "unknown";

export const PRESENCE_EVERY_MS = 15_000;

export interface PresenceSets {
  online: ReadonlySet<string>;
  away: ReadonlySet<string>;
  /** Everyone in any huddle. */
  huddle: ReadonlySet<string>;
}

/** The sets of a presence answer; null when it isn't one. */
export function readSets(answer: unknown): PresenceSets | null {
  const a = answer as {
    onlineMemberIds?: unknown;
    awayMemberIds?: unknown;
    huddleMemberIds?: unknown;
  } | null;
  if (!a || !Array.isArray(a.onlineMemberIds)) return null;
  const ids = (list: unknown) =>
    new Set(Array.isArray(list) ? list.filter((id): id is string => typeof id === "string") : []);
  return {
    online: ids(a.onlineMemberIds),
    away: ids(a.awayMemberIds),
    huddle: ids(a.huddleMemberIds),
  };
}

/** A person's presence in a snapshot; "unknown" without one. */
export function presenceIn(sets: PresenceSets | null, memberId: string): Presence {
  if (!sets) return "unknown";
  if (sets.online.has(memberId)) return "online";
  if (sets.away.has(memberId)) return "away";
  return "offline";
}

/**
 * Reads at once and every 15 s while live, skipping a tick while the page is hidden, and
 * again when the page shows or the window gains focus; one read at a time. A failed read, or
 * a connection that isn't online, leaves no snapshot.
 */
export class PresenceSnapshot {
  private sets: PresenceSets | null = null;
  private listeners = new Set<() => void>();
  private stops: (() => void)[] = [];
  private busy = false;
  // Bumped whenever reading stops, so an answer from before is dropped.
  private epoch = 0;

  constructor(
    private read: () => Promise<unknown>,
    private page: PageEnv = browserPage,
  ) {}

  subscribe = (fn: () => void) => {
    this.listeners.add(fn);
    return () => void this.listeners.delete(fn);
  };

  getSnapshot = () => this.sets;

  /** Follows the realtime connection: reads only while it is "online". */
  setLive(live: boolean): void {
    if (live === this.stops.length > 0) return;
    if (!live) {
      this.stop();
      return;
    }
    const load = () => this.load();
    const loadVisible = () => {
      if (this.page.visible()) this.load();
    };
    const timer = this.page.setInterval(loadVisible, PRESENCE_EVERY_MS);
    this.stops.push(
      () => this.page.clearInterval(timer),
      this.page.listen("visibilitychange", loadVisible),
      this.page.listen("focus", load),
    );
    this.load();
  }

  stop(): void {
    for (const stop of this.stops.splice(0)) stop();
    this.epoch++;
    this.busy = false;
    this.set(null);
  }

  private load(): void {
    if (this.busy) return;
    this.busy = true;
    const epoch = this.epoch;
    const done = (sets: PresenceSets | null) => {
      if (epoch !== this.epoch) return;
      this.busy = false;
      this.set(sets);
    };
    let reading: Promise<unknown>;
    try {
      reading = this.read();
    } catch (error) {
      reading = Promise.reject(error);
    }
    reading.then(
      (answer) => done(readSets(answer)),
      () => done(null),
    );
  }

  private set(sets: PresenceSets | null): void {
    if (sets === this.sets) return;
    this.sets = sets;
    for (const fn of [...this.listeners]) fn();
  }
}

export const PresenceContext = createContext<PresenceSnapshot | null>(null);

const noSnapshot = () => null;
const noSubscribe = () => () => {};

export function usePresenceSets(): PresenceSets | null {
  const snapshot = useContext(PresenceContext);
  return useSyncExternalStore(
    snapshot?.subscribe ?? noSubscribe,
    snapshot?.getSnapshot ?? noSnapshot,
    snapshot?.getSnapshot ?? noSnapshot,
  );
}

/**
 * A member's presence: a person's from the snapshot, an agent's from its computer ("online"
 * or "offline"). "unknown" for nobody, or while the snapshot can't be read.
 */
export function usePresenceOf(memberId: string | null | undefined): Presence {
  const sets = usePresenceSets();
  const agent = useLive((s) => {
    const m = memberId ? s.members.get(memberId) : undefined;
    if (m?.kind !== "agent") return null;
    return agentGateway(s.members, s.gateways, m.id)?.online === true ? "online" : "offline";
  });
  if (!memberId) return "unknown";
  return agent ?? presenceIn(sets, memberId);
}

/** How many people (not agents) are online; null while the snapshot can't be read. */
export function useOnlineCount(): number | null {
  const sets = usePresenceSets();
  const people = useLive(
    (s) => {
      const ids: string[] = [];
      for (const m of s.members.values()) if (m.kind === "human" && !m.removedAt) ids.push(m.id);
      return ids;
    },
    (a, b) => a.length === b.length && a.every((id, i) => id === b[i]),
  );
  if (!sets) return null;
  return people.filter((id) => sets.online.has(id)).length;
}
