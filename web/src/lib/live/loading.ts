// Loading the workspace over REST: the whole of it (at mount and after reconnects), a room's
// messages and runs, older pages, threads, pins, and the lists of what waits for the viewer.
import { hasFeature } from "../api/features";
import { catchUp } from "./catchUp";
import { applyEvent } from "./events";
import { approvalNotification, permissionNotification } from "./notify";
import { ReadLog } from "./readLog";
import { RoomMemory } from "./roomMemory";
import { normalizeConversation, type ListName, type Loaded } from "./store";
import type { Approval, Conversation, Message, PermissionRequest, PinEntry, Run } from "./types";
import type { LiveWorkspace } from "./workspace";

export function list<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

/** The entries of a pin list; anything without a message id and a message is left out. */
export function pinEntries(value: unknown): PinEntry[] {
  return list<Partial<PinEntry> | null>(value).flatMap((p) =>
    p && typeof p.messageId === "string" && p.message && typeof p.message === "object"
      ? [
          {
            messageId: p.messageId,
            message: p.message,
            pinnedBy: typeof p.pinnedBy === "string" ? p.pinnedBy : null,
            pinnedAt: typeof p.pinnedAt === "string" ? p.pinnedAt : null,
          },
        ]
      : [],
  );
}

export class Loader {
  private reloadSeq = 0;
  private landedSeq = 0;
  /** The last read landed, what a catch-up is compared with. */
  private landed: Loaded | null = null;
  /** The last whole load asked for. */
  private reading: Promise<void> | null = null;
  /** Events from the channel while a workspace read is out. */
  readonly readLog = new ReadLog();
  private listSeq: Record<ListName, number> = {
    approvals: 0,
    interrupted: 0,
    held: 0,
    permissions: 0,
  };

  readonly memory: RoomMemory;

  constructor(private live: LiveWorkspace) {
    this.memory = new RoomMemory(live.store);
  }

  /**
   * A room opened: one held shows at once (the live events keep it current); one never opened
   * (or let go) is loaded by whoever shows it.
   */
  openedRoom(roomId: string): void {
    this.memory.openedRoom(roomId);
  }

  /** Loads the workspace, its members, conversations and computers, then the waiting lists. */
  reload(): Promise<void> {
    const reading = this.load((read) => this.live.store.loaded(read));
    this.reading = reading;
    return reading;
  }

  /**
   * Reads the workspace again once the channel is subscribed, and lays over the last read only
   * what changed since it; gives the rooms that changed. A first read still out is waited for;
   * with none landed it is a whole load.
   */
  async catchUp(): Promise<readonly string[]> {
    await this.reading?.catch(() => {});
    const before = this.landed;
    if (!before) {
      await this.reload();
      return [];
    }
    let rooms: string[] = [];
    await this.load((read) => {
      const { events, conversations } = catchUp(before, read);
      const { store, viewer } = this.live;
      for (const event of events) applyEvent(store, event, viewer);
      // As a read places them: the record is whole, so nothing of the held one is kept.
      for (const c of conversations) store.placeConversation(normalizeConversation(c));
      if (conversations.length) store.commit();
      rooms = conversations.map((c) => c.id);
    });
    return rooms;
  }

  /** One read of the workspace, landed by `land` unless a newer one landed first. */
  private async load(land: (read: Loaded) => void): Promise<void> {
    const { live } = this;
    const seq = ++this.reloadSeq;
    const api = live.api;
    const since = this.readLog.begin(seq);
    let read: Loaded;
    try {
      const [workspace, members, conversations, gateways] = await Promise.all([
        api.workspace(),
        api.members(),
        api.conversations(),
        api.gateways(),
      ]);
      const archived = hasFeature(workspace, "room-archive")
        ? await api.archivedConversations().catch(() => [])
        : [];
      read = {
        workspace,
        members: list(members),
        conversations: list<Conversation>(conversations),
        archived: list<Conversation>(archived),
        gateways: list(gateways),
      };
    } finally {
      this.readLog.end(seq);
    }
    // An answer older than the one landed, or the end of this workspace, makes it stale. An
    // older one landing first is kept: it shows the workspace sooner.
    if (seq < this.landedSeq || !live.isRunning) return;
    this.landedSeq = seq;
    this.landed = read;
    land(read);
    for (const event of since) applyEvent(live.store, event, live.viewer);
    live.sync.membersChanged();
    live.sync.roomsChanged();
    const refreshes = [this.refreshApprovals(false), this.refreshPermissions(false)];
    if (hasFeature(read.workspace, "run-leases")) refreshes.push(this.refreshInterrupted());
    if (hasFeature(read.workspace, "memory-review")) refreshes.push(this.refreshHeld());
    await Promise.all(refreshes);
  }

  async loadConversation(roomId: string): Promise<void> {
    const { api, store } = this.live;
    const [messages, runs] = await Promise.all([api.messages(roomId), api.runs(roomId)]);
    this.memory.landRoom(roomId, list<Message>(messages));
    store.mergeRuns(list<Run>(runs));
  }

  async loadOlder(roomId: string): Promise<void> {
    const { api, store } = this.live;
    const oldest = store.roomList(roomId)?.first();
    if (!oldest) return;
    store.prependMessages(roomId, list<Message>(await api.messages(roomId, oldest.createdAt)));
  }

  async loadThread(rootId: string): Promise<void> {
    this.memory.openedThread(rootId);
    const reply = await this.live.api.thread<{ root?: Message; replies?: Message[] }>(rootId);
    this.memory.landThread(rootId, list<Message>(reply.replies), reply.root ?? null);
  }

  async loadPins(roomId: string): Promise<void> {
    this.live.store.setPins(roomId, pinEntries(await this.live.api.pins(roomId)));
  }

  /** Fetches a list; a failure keeps the old one, and a reply older than the stored one is dropped. */
  private async refreshList<T>(
    name: ListName,
    fetch: () => Promise<unknown>,
  ): Promise<{ before: readonly T[]; after: readonly T[] } | null> {
    const seq = ++this.listSeq[name];
    let reply: unknown;
    try {
      reply = await fetch();
    } catch {
      return null;
    }
    if (seq !== this.listSeq[name] || !Array.isArray(reply)) return null;
    const before = this.live.store.list(name) as readonly T[];
    this.live.store.setList(name, reply as never);
    return { before, after: reply as T[] };
  }

  /** Refreshes the approvals; with `notify`, each one for a new run raises a notification. */
  async refreshApprovals(notify: boolean): Promise<void> {
    const { live } = this;
    const change = await this.refreshList<Approval>("approvals", () => live.api.approvals());
    if (!change || !notify) return;
    const known = new Set(change.before.map((a) => a.run?.id));
    for (const approval of change.after) {
      if (approval.run && !known.has(approval.run.id)) {
        live.alerts.deliver(approvalNotification(approval, live.nameOf));
      }
    }
  }

  async refreshPermissions(notify: boolean): Promise<void> {
    const { live } = this;
    const change = await this.refreshList<PermissionRequest>("permissions", () =>
      live.api.permissions(),
    );
    if (!change || !notify) return;
    const known = new Set(change.before.map((p) => p.id));
    for (const request of change.after) {
      if (!known.has(request.id)) {
        live.alerts.deliver(permissionNotification(request, live.nameOf));
      }
    }
  }

  async refreshInterrupted(): Promise<void> {
    await this.refreshList("interrupted", () => this.live.api.interruptedRuns());
  }

  async refreshHeld(): Promise<void> {
    await this.refreshList("held", () => this.live.api.heldKnowledge());
  }
}
