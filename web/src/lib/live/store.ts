// The live workspace store: the state of one open workspace, changed by loads, by the
// provider's own actions and by realtime events (events.ts), and read through snapshots.
import { Keyed, MessageList } from "./collections";
import type {
  Approval,
  Conversation,
  Gateway,
  Held,
  InterruptedItem,
  Member,
  Message,
  PermissionRequest,
  PinEntry,
  Run,
  Workspace,
  WorkspaceState,
} from "./types";

export const PAGE_SIZE = 60;

export type ListName = "approvals" | "interrupted" | "held" | "permissions";
type Lists = {
  approvals: readonly Approval[];
  interrupted: readonly InterruptedItem[];
  held: readonly Held[];
  permissions: readonly PermissionRequest[];
};

/** `canPost` defaults to true and `observerIds` to an empty list. */
export function normalizeConversation(c: Partial<Conversation> & { id: string }): Conversation {
  return {
    ...c,
    canPost: c.canPost ?? true,
    observerIds: Array.isArray(c.observerIds) ? c.observerIds : [],
  } as Conversation;
}

export interface Loaded {
  workspace: Workspace;
  members: readonly Member[];
  conversations: readonly Conversation[];
  archived: readonly Conversation[];
  gateways: readonly Gateway[];
}

type Listener = () => void;

export class LiveStore {
  readonly members = new Keyed<Member>();
  readonly conversations = new Keyed<Conversation>();
  readonly archived = new Keyed<Conversation>();
  readonly gateways = new Keyed<Gateway>();
  readonly runs = new Keyed<Run>();
  readonly complete = new Keyed<boolean>();
  readonly pins = new Keyed<readonly PinEntry[]>();
  private rooms = new Map<string, MessageList<Message>>();
  private threads = new Map<string, MessageList<Message>>();
  private ready = false;
  private workspace: Workspace | null;
  private lists: Lists = { approvals: [], interrupted: [], held: [], permissions: [] };
  private active: string | null = null;

  private version = 0;
  private builtVersion = -1;
  private state!: WorkspaceState;
  private roomsChanged = true;
  private threadsChanged = true;
  private roomsSnap: ReadonlyMap<string, readonly Message[]> = new Map();
  private threadsSnap: ReadonlyMap<string, readonly Message[]> = new Map();
  private listeners = new Set<Listener>();
  private roomWatchers = new Map<string, Set<Listener>>();
  private threadWatchers = new Map<string, Set<Listener>>();
  private touchedRooms = new Set<string>();
  private touchedThreads = new Set<string>();

  constructor(workspace: Workspace | null = null, viewer: Member | null = null) {
    this.workspace = workspace;
    if (viewer) this.members.set(viewer.id, viewer);
  }

  // ---- Reading ----

  getState = (): WorkspaceState => {
    if (this.builtVersion !== this.version) {
      if (this.roomsChanged) {
        this.roomsSnap = snapshotLists(this.rooms);
        this.roomsChanged = false;
      }
      if (this.threadsChanged) {
        this.threadsSnap = snapshotLists(this.threads);
        this.threadsChanged = false;
      }
      this.state = {
        ready: this.ready,
        workspace: this.workspace,
        members: this.members.snapshot(),
        conversations: this.conversations.snapshot(),
        archived: this.archived.snapshot(),
        gateways: this.gateways.snapshot(),
        messages: this.roomsSnap,
        complete: this.complete.snapshot(),
        replies: this.threadsSnap,
        runs: this.runs.snapshot(),
        pins: this.pins.snapshot(),
        approvals: this.lists.approvals,
        interrupted: this.lists.interrupted,
        held: this.lists.held,
        permissions: this.lists.permissions,
        activeConversationId: this.active,
      };
      this.builtVersion = this.version;
    }
    return this.state;
  };

  get isReady(): boolean {
    return this.ready;
  }

  get currentWorkspace(): Workspace | null {
    return this.workspace;
  }

  get activeConversationId(): string | null {
    return this.active;
  }

  list<K extends ListName>(name: K): Lists[K] {
    return this.lists[name];
  }

  /** A conversation, archived or not. */
  conversation(id: string): Conversation | undefined {
    return this.conversations.get(id) ?? this.archived.get(id);
  }

  roomList(roomId: string): MessageList<Message> | undefined {
    return this.rooms.get(roomId);
  }

  threadList(rootId: string): MessageList<Message> | undefined {
    return this.threads.get(rootId);
  }

  roomIds(): IterableIterator<string> {
    return this.rooms.keys();
  }

  threadEntries(): IterableIterator<[string, MessageList<Message>]> {
    return this.threads.entries();
  }

  /** The room's loaded messages, or undefined while none are loaded. */
  roomMessages(roomId: string): readonly Message[] | undefined {
    return this.rooms.get(roomId)?.snapshot();
  }

  threadReplies(rootId: string): readonly Message[] | undefined {
    return this.threads.get(rootId)?.snapshot();
  }

  /** Searched in every loaded room, then in every loaded thread. */
  findMessage(id: string): Message | undefined {
    for (const list of this.rooms.values()) {
      const found = list.get(id);
      if (found) return found;
    }
    for (const list of this.threads.values()) {
      const found = list.get(id);
      if (found) return found;
    }
    return undefined;
  }

  // ---- Subscriptions ----

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  /** Called only when that room's loaded messages change. */
  subscribeRoom(roomId: string, listener: Listener): () => void {
    return watch(this.roomWatchers, roomId, listener);
  }

  subscribeThread(rootId: string, listener: Listener): () => void {
    return watch(this.threadWatchers, rootId, listener);
  }

  // ---- Writing (each public change ends with commit) ----

  /** Marks a room's list as changed; watchers hear of it at the next commit. */
  touchRoom(roomId: string): void {
    this.roomsChanged = true;
    this.touchedRooms.add(roomId);
  }

  touchThread(rootId: string): void {
    this.threadsChanged = true;
    this.touchedThreads.add(rootId);
  }

  /** Publishes the changes made since the last commit. */
  commit(): void {
    this.version++;
    const rooms = [...this.touchedRooms];
    const threads = [...this.touchedThreads];
    this.touchedRooms.clear();
    this.touchedThreads.clear();
    for (const id of rooms) notifyAll(this.roomWatchers.get(id));
    for (const id of threads) notifyAll(this.threadWatchers.get(id));
    notifyAll(this.listeners);
  }

  /** Puts a conversation where its `archivedAt` says, taking it out of the other map. */
  placeConversation(c: Conversation): void {
    if (c.archivedAt) {
      this.conversations.delete(c.id);
      this.archived.set(c.id, c);
    } else {
      this.archived.delete(c.id);
      this.conversations.set(c.id, c);
    }
  }

  removeConversationRecord(id: string): void {
    this.conversations.delete(id);
    this.archived.delete(id);
  }

  dropRoom(roomId: string): void {
    if (this.rooms.delete(roomId)) this.touchRoom(roomId);
  }

  dropThread(rootId: string): void {
    if (this.threads.delete(rootId)) this.touchThread(rootId);
  }

  setWorkspaceRecord(workspace: Workspace | null): void {
    this.workspace = workspace;
  }

  setActiveRecord(id: string | null): void {
    this.active = id;
  }

  // ---- Actions of the provider ----

  loaded(data: Loaded): void {
    this.ready = true;
    this.workspace = data.workspace;
    this.members.replace(data.members.map((m) => [m.id, m] as const));
    this.conversations.replace([]);
    this.archived.replace([]);
    for (const c of [...data.conversations, ...data.archived]) {
      this.placeConversation(normalizeConversation(c));
    }
    this.gateways.replace(data.gateways.map((g) => [g.id, g] as const));
    this.commit();
  }

  setMessages(roomId: string, messages: readonly Message[]): void {
    const list = this.rooms.get(roomId);
    if (list) list.replace(messages);
    else this.rooms.set(roomId, new MessageList(messages));
    this.complete.set(roomId, messages.length < PAGE_SIZE);
    this.touchRoom(roomId);
    this.commit();
  }

  /** Older messages in front; nothing happens while the room has none loaded. */
  prependMessages(roomId: string, older: readonly Message[]): void {
    const list = this.rooms.get(roomId);
    if (!list) return;
    list.prepend(older);
    this.complete.set(roomId, older.length < PAGE_SIZE);
    this.touchRoom(roomId);
    this.commit();
  }

  setThread(rootId: string, replies: readonly Message[], root?: Message | null): void {
    const list = this.threads.get(rootId);
    if (list) list.replace(replies);
    else this.threads.set(rootId, new MessageList(replies));
    this.touchThread(rootId);
    const roomList = root ? this.rooms.get(root.roomId) : undefined;
    if (root && roomList) {
      roomList.upsert(root);
      this.touchRoom(root.roomId);
    }
    this.commit();
  }

  mergeRuns(runs: readonly Run[]): void {
    for (const run of runs) this.runs.set(run.id, run);
    this.commit();
  }

  setPins(roomId: string, pins: readonly PinEntry[]): void {
    this.pins.set(roomId, pins);
    this.commit();
  }

  setList<K extends ListName>(name: K, list: Lists[K]): void {
    this.lists = { ...this.lists, [name]: list };
    this.commit();
  }

  /** "read": counts to 0 and `lastReadAt` to now; nothing when both counts are already 0. */
  markReadLocally(roomId: string, now: string): void {
    const c = this.conversation(roomId);
    if (!c || (!c.unread && !c.mentions)) return;
    this.placeConversation({ ...c, unread: 0, mentions: 0, lastReadAt: now });
    this.commit();
  }

  setActive(id: string | null): void {
    if (this.active === id) return;
    this.active = id;
    this.commit();
  }

  upsertConversation(c: Partial<Conversation> & { id: string }): void {
    const existing = this.conversation(c.id);
    this.placeConversation(normalizeConversation({ ...existing, ...c }));
    this.commit();
  }

  upsertMember(member: Member): void {
    const existing = this.members.get(member.id);
    this.members.set(member.id, existing ? { ...existing, ...member } : member);
    this.commit();
  }
}

function snapshotLists(
  lists: Map<string, MessageList<Message>>,
): ReadonlyMap<string, readonly Message[]> {
  const out = new Map<string, readonly Message[]>();
  for (const [id, list] of lists) out.set(id, list.snapshot());
  return out;
}

function watch(map: Map<string, Set<Listener>>, id: string, listener: Listener): () => void {
  let set = map.get(id);
  if (!set) map.set(id, (set = new Set()));
  set.add(listener);
  return () => {
    set.delete(listener);
    if (set.size === 0 && map.get(id) === set) map.delete(id);
  };
}

function notifyAll(listeners: Set<Listener> | undefined): void {
  if (!listeners) return;
  for (const listener of [...listeners]) listener();
}
