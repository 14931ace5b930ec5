// Which project each room belongs to, kept so the room header can ask synchronously whether to
// offer its Tasks tab. Asked once per room; after a project change every answer is asked again
// when its room is next shown, the old one standing meanwhile.
import { useEffect, useSyncExternalStore } from "react";
import { isApiError } from "../lib/api/errors";
import { useLiveEvents, useWorkspace } from "../lib/live";

export interface RoomProject {
  id: string;
  name: string;
}

type Ask = (roomId: string) => Promise<unknown>;

const asRoomProject = (answer: unknown): RoomProject | null => {
  const p = answer as Partial<RoomProject> | null;
  return p && typeof p.id === "string" ? { id: p.id, name: String(p.name ?? "") } : null;
};

export class RoomProjects {
  private readonly answers = new Map<string, RoomProject | null>();
  private readonly asking = new Map<string, number>();
  private readonly stale = new Set<string>();
  private readonly listeners = new Set<() => void>();
  private seq = 0;
  private version = 0;

  /** The room's project, null when it has none, undefined until the first answer. */
  get(roomId: string): RoomProject | null | undefined {
    return this.answers.get(roomId);
  }

  /** Asks about the room unless its answer is fresh or being asked. */
  want(roomId: string, ask: Ask): void {
    if (this.asking.has(roomId)) return;
    if (this.answers.has(roomId) && !this.stale.has(roomId)) return;
    void this.load(roomId, ask);
  }

  /** A project gained or lost rooms: every answer is asked again before it is trusted anew. */
  invalidate(): void {
    for (const roomId of this.answers.keys()) this.stale.add(roomId);
    this.asking.clear();
  }

  async load(roomId: string, ask: Ask): Promise<void> {
    const seq = ++this.seq;
    this.asking.set(roomId, seq);
    this.stale.delete(roomId);
    let answer: RoomProject | null;
    try {
      answer = asRoomProject(await ask(roomId));
    } catch (error) {
      // Not linked is an answer; anything else keeps what was known.
      if (!isApiError(error) || error.status !== 404) {
        if (this.asking.get(roomId) === seq) this.asking.delete(roomId);
        return;
      }
      answer = null;
    }
    if (this.asking.get(roomId) !== seq) return;
    this.asking.delete(roomId);
    const before = this.answers.get(roomId);
    this.answers.set(roomId, answer);
    if (before?.id !== answer?.id || before?.name !== answer?.name || before === undefined) {
      this.version++;
      for (const listener of this.listeners) listener();
    }
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  snapshot = (): number => this.version;
}

export const roomProjects = new RoomProjects();

/** The room's project, asked for on first use and again when projects change. */
export function useRoomProject(roomId: string, wanted = true): RoomProject | null | undefined {
  const { api } = useWorkspace();
  useSyncExternalStore(roomProjects.subscribe, roomProjects.snapshot, roomProjects.snapshot);
  useEffect(() => {
    if (wanted) roomProjects.want(roomId, (id) => api.roomProject(id));
  }, [api, roomId, wanted]);
  useLiveEvents("accepted", (event) => {
    if (event.type !== "project.changed") return;
    roomProjects.invalidate();
    if (wanted) roomProjects.want(roomId, (id) => api.roomProject(id));
  });
  return roomProjects.get(roomId);
}
