// One open workspace, live: the store, the realtime channel, loading and reloading, reading,
// the listener sets and what events set off (refetches and notifications).
import type { Api } from "../api/client";
import { hasFeature } from "../api/features";
import type { Account } from "../accounts/store";
import { request, seg } from "../api/request";
import type { Me, User } from "../api/types";
import { RealtimeChannel, type SocketFactory } from "./channel";
import { applyEvent } from "./events";
import { ListenerSet, routeOf, type EventListener } from "./listeners";
import { browserPage, type PageEnv } from "./page";
import { noteReading } from "./readMarkers";
import { LiveStore, type ListName } from "./store";
import {
  approvalNotification,
  messageNotification,
  mayNotify,
  permissionNotification,
  runNotification,
  silentNotifier,
  usageNotification,
  type FollowState,
  type NotificationItem,
  type Notifier,
} from "./notify";
import type {
  Approval,
  Capabilities,
  ConnectionStatus,
  Conversation,
  LiveEvent,
  Member,
  Message,
  PermissionRequest,
  Run,
  UsageNotice,
  Viewer,
} from "./types";
import { WorkspaceSync } from "./sync";

export const DEFAULT_CAPABILITIES: Capabilities = {
  files: false,
  mail: false,
  maxUploadBytes: 0,
  transcription: "off",
};

export const SECOND_RELOAD_MS = 3_000;
const FOLLOW_CACHE_MS = 30_000;
const MAX_BODY = 4_000;
const RELOAD_EVENTS = new Set(["chat_reset", "chat_switch"]);

/** The trimmed text when it can be sent (1 to 4,000 characters), else null. */
export function validMessageBody(body: string): string | null {
  const text = body.trim();
  return text.length >= 1 && text.length <= MAX_BODY ? text : null;
}

export const BODY_REFUSED = "A message is 1 to 4,000 characters.";

export interface LiveOptions {
  api: Api;
  account: Account;
  me: Me;
  notifier?: Notifier;
  /** The viewer's follow state of a thread; the activity client's by default. */
  followState?: (rootId: string) => Promise<FollowState>;
  socket?: SocketFactory;
  page?: PageEnv;
}

export interface ConnectionState {
  connection: ConnectionStatus;
  retryIn: number | null;
}

export class LiveWorkspace {
  readonly store: LiveStore;
  readonly workspaceEvents = new ListenerSet();
  readonly acceptedEvents = new ListenerSet();
  readonly appEvents = new ListenerSet();
  /** Run ids the viewer wants to hear about when they start. */
  readonly notifyWhenStarts = new Set<string>();
  readonly sync: WorkspaceSync;
  api: Api;
  account: Account;
  me: Me;
  notifier: Notifier;
  readonly page: PageEnv;

  private channel: RealtimeChannel | null = null;
  private connectionState: ConnectionState = { connection: "connecting", retryIn: null };
  private connectionListeners = new Set<() => void>();
  private wasOffline = false;
  private atEnd = new Map<string, boolean>();
  private follow = new Map<string, { at: number; state: Promise<FollowState | null> }>();
  private reloadSeq = 0;
  private listSeq: Record<ListName, number> = {
    approvals: 0,
    interrupted: 0,
    held: 0,
    permissions: 0,
  };
  private timers = new Set<unknown>();
  private stops: (() => void)[] = [];
  private running = false;

  constructor(private options: LiveOptions) {
    this.api = options.api;
    this.account = options.account;
    this.me = options.me;
    this.notifier = options.notifier ?? silentNotifier;
    this.page = options.page ?? browserPage;
    this.store = new LiveStore(options.me.workspace, options.me.member);
    this.sync = new WorkspaceSync(this);
  }

  // ---- Life ----

  /** Opens the channel and loads; safe to call again after `stop`. */
  start(): void {
    if (this.running) return;
    this.running = true;
    this.openChannel();
    this.reload().catch((error: unknown) => {
      console.error("Pellmora: couldn't load the workspace", error);
    });
    this.stops.push(this.page.listen("focus", () => this.onFocus()));
    this.stops.push(this.sync.start());
  }

  /** Closes the channel for good (no reconnect) and cancels timers. */
  stop(): void {
    if (!this.running) return;
    this.running = false;
    this.channel?.stop();
    this.channel = null;
    for (const timer of this.timers) this.page.clearTimeout(timer);
    this.timers.clear();
    for (const stop of this.stops.splice(0)) stop();
  }

  /** New props from the session: a new token reopens the channel. */
  update(api: Api, account: Account, me: Me): void {
    const tokenChanged = account.token !== this.account.token;
    this.api = api;
    this.account = account;
    this.me = me;
    if (tokenChanged && this.running) {
      this.channel?.stop();
      this.openChannel();
    }
  }

  private openChannel(): void {
    const workspaceId = this.workspaceId;
    if (!workspaceId) return;
    this.channel = new RealtimeChannel({
      server: this.account.server,
      token: this.account.token,
      workspaceId,
      onEvent: (event) => this.receive(event),
      onStatus: (status, retryIn) => this.setConnection(status, retryIn),
      socket: this.options.socket,
      page: this.page,
    });
  }

  private later(fn: () => void, ms: number): void {
    const timer = this.page.setTimeout(() => {
      this.timers.delete(timer);
      fn();
    }, ms);
    this.timers.add(timer);
  }

  // ---- Who and what ----

  get workspaceId(): string | null {
    return this.store.currentWorkspace?.id ?? this.me.workspace?.id ?? this.api.workspaceId;
  }

  get user(): User | undefined {
    return this.me.user;
  }

  /** The viewer's member record, live from the store. */
  get viewerMember(): Member | undefined {
    const id = this.me.member?.id;
    return id ? (this.store.members.get(id) ?? this.me.member ?? undefined) : undefined;
  }

  get viewer(): Viewer {
    const member = this.viewerMember;
    return { memberId: member?.id ?? "", handle: member?.handle ?? "" };
  }

  get capabilities(): Capabilities {
    return this.store.currentWorkspace?.capabilities ?? DEFAULT_CAPABILITIES;
  }

  hasFeature(name: string): boolean {
    const ws = this.store.currentWorkspace;
    return !!ws && hasFeature(ws, name);
  }

  /** A known member's display name, for notification texts. */
  nameOf = (id: string | null | undefined): string | undefined =>
    (id && this.store.members.get(id)?.displayName) || undefined;

  // ---- Connection ----

  get connection(): ConnectionState {
    return this.connectionState;
  }

  subscribeConnection = (listener: () => void): (() => void) => {
    this.connectionListeners.add(listener);
    return () => {
      this.connectionListeners.delete(listener);
    };
  };

  getConnection = (): ConnectionState => this.connectionState;

  retryNow = (): void => this.channel?.retryNow();

  setTyping = (roomId: string, parentId: string | null, typing: boolean): void =>
    this.channel?.setTyping(roomId, parentId, typing);

  private setConnection(connection: ConnectionStatus, retryIn: number | null): void {
    this.connectionState = { connection, retryIn };
    for (const listener of [...this.connectionListeners]) listener();
    if (connection === "offline") this.wasOffline = true;
    if (connection === "online") {
      if (this.wasOffline) this.reloadAfterReconnect();
      this.wasOffline = false;
      this.sync.onOnline();
    }
  }

  private reloadAfterReconnect(): void {
    this.reload().catch((error: unknown) => {
      console.error("Pellmora: couldn't reload the workspace", error);
    });
    const active = this.store.activeConversationId;
    if (active) this.loadConversation(active).catch(() => {});
    this.later(() => {
      this.reload().catch(() => {});
    }, SECOND_RELOAD_MS);
  }

  // ---- Loading ----

  /** Loads the workspace, its members, conversations and computers, then the waiting lists. */
  reload = async (): Promise<void> => {
    const seq = ++this.reloadSeq;
    const api = this.api;
    const [workspace, members, conversations, gateways] = await Promise.all([
      api.workspace(),
      api.members(),
      api.conversations(),
      api.gateways(),
    ]);
    const archived = hasFeature(workspace, "room-archive")
      ? await api.archivedConversations().catch(() => [])
      : [];
    // A newer reload, or the end of this workspace, makes this answer stale.
    if (seq !== this.reloadSeq || !this.running) return;
    this.store.loaded({
      workspace,
      members: list(members),
      conversations: list(conversations) as Conversation[],
      archived: list(archived) as Conversation[],
      gateways: list(gateways),
    });
    this.sync.membersChanged();
    this.sync.roomsChanged();
    const refreshes: Promise<void>[] = [
      this.refreshApprovals(false),
      this.refreshPermissions(false),
    ];
    if (hasFeature(workspace, "run-leases")) refreshes.push(this.refreshInterrupted());
    if (hasFeature(workspace, "memory-review")) refreshes.push(this.refreshHeld());
    await Promise.all(refreshes);
  };

  loadConversation = async (roomId: string): Promise<void> => {
    const [messages, runs] = await Promise.all([this.api.messages(roomId), this.api.runs(roomId)]);
    this.store.setMessages(roomId, list(messages) as Message[]);
    this.store.mergeRuns(list(runs) as Run[]);
  };

  loadOlder = async (roomId: string): Promise<void> => {
    const oldest = this.store.roomList(roomId)?.first();
    if (!oldest) return;
    const older = await this.api.messages(roomId, oldest.createdAt);
    this.store.prependMessages(roomId, list(older) as Message[]);
  };

  loadThread = async (rootId: string): Promise<void> => {
    const reply = await this.api.thread<{ root?: Message; replies?: Message[] }>(rootId);
    this.store.setThread(rootId, list(reply.replies), reply.root ?? null);
  };

  loadPins = async (roomId: string): Promise<void> => {
    this.store.setPins(roomId, list(await this.api.pins<Message[]>(roomId)));
  };

  /** Fetches a list; a failure keeps the old one, and a reply older than the stored one is dropped. */
  private async refreshList<K extends ListName>(
    name: K,
    fetch: () => Promise<unknown>,
  ): Promise<{ before: readonly unknown[]; after: readonly unknown[] } | null> {
    const seq = ++this.listSeq[name];
    let reply: unknown;
    try {
      reply = await fetch();
    } catch {
      return null;
    }
    if (seq !== this.listSeq[name] || !Array.isArray(reply)) return null;
    const before = this.store.list(name);
    this.store.setList(name, reply as never);
    return { before, after: reply };
  }

  refreshApprovals = async (notify = true): Promise<void> => {
    const change = await this.refreshList("approvals", () => this.api.approvals());
    if (!change || !notify) return;
    const known = new Set((change.before as Approval[]).map((a) => a.run?.id));
    for (const approval of change.after as Approval[]) {
      if (approval.run && !known.has(approval.run.id)) {
        this.deliver(approvalNotification(approval, this.nameOf));
      }
    }
  };

  refreshPermissions = async (notify = true): Promise<void> => {
    const change = await this.refreshList("permissions", () => this.api.permissions());
    if (!change || !notify) return;
    const known = new Set((change.before as PermissionRequest[]).map((p) => p.id));
    for (const request of change.after as PermissionRequest[]) {
      if (!known.has(request.id)) this.deliver(permissionNotification(request, this.nameOf));
    }
  };

  refreshInterrupted = async (): Promise<void> => {
    await this.refreshList("interrupted", () => this.api.interruptedRuns());
  };

  refreshHeld = async (): Promise<void> => {
    await this.refreshList("held", () => this.api.heldKnowledge());
  };

  // ---- Sending ----

  send = async (roomId: string, body: string, parentId: string | null = null): Promise<void> => {
    const text = validMessageBody(body);
    if (text === null) throw new Error(BODY_REFUSED);
    await this.api.postMessage(roomId, { body: text, parentId });
  };

  sendFiles = async (
    roomId: string,
    files: Blob[],
    body: string,
    parentId: string | null = null,
    onProgress?: (fraction: number) => void,
    extra: Record<string, unknown> = {},
  ): Promise<void> => {
    if (files.length === 0) {
      const text = validMessageBody(body);
      if (text === null) throw new Error(BODY_REFUSED);
      await this.api.postMessage(roomId, { body: text, parentId, ...extra });
      return;
    }
    await this.api.uploadFiles(roomId, files, { body, parentId, ...extra }, onProgress);
  };

  upsertConversation = (c: Partial<Conversation> & { id: string }): void => {
    this.store.upsertConversation(c);
    this.sync.roomsChanged();
  };

  upsertMember = (member: Member): void => {
    this.store.upsertMember(member);
    this.sync.membersChanged();
  };

  // ---- Reading ----

  setActiveConversation = (id: string | null): void => {
    this.store.setActive(id);
    if (id && this.atEnd.get(id) && this.page.focused()) this.markRead(id);
  };

  noteAtEnd = (roomId: string, atEnd: boolean): void => {
    const was = this.atEnd.get(roomId) ?? false;
    this.atEnd.set(roomId, atEnd);
    if (atEnd && !was && this.store.activeConversationId === roomId && this.page.focused()) {
      this.markRead(roomId);
    }
  };

  markRead = (roomId: string): void => {
    const c = this.store.conversation(roomId);
    noteReading(roomId, c?.lastReadAt ?? null, c?.unread ?? 0, c?.mentions ?? 0);
    this.store.markReadLocally(roomId, new Date(this.page.now()).toISOString());
    this.api.markRead(roomId).catch(() => {});
  };

  private onFocus(): void {
    const active = this.store.activeConversationId;
    const c = active ? this.store.conversation(active) : undefined;
    if (active && c && this.atEnd.get(active) && (c.unread || c.mentions)) this.markRead(active);
  }

  // ---- Events ----

  /** A frame from the channel, routed to the app listeners, the accepted ones or the store. */
  receive(event: LiveEvent): void {
    switch (routeOf(event.type)) {
      case "app":
        this.appEvents.emit(event);
        return;
      case "accepted":
        this.acceptedEvents.emit(event);
        return;
      case "store":
        if (event.type === "block.answer") {
          this.page.signal("pellmora:block-answer", event);
          return;
        }
        this.handle(event);
    }
  }

  private handle(event: LiveEvent): void {
    const store = this.store;
    const message = event.type === "message.created" ? asMessage(event.message) : null;
    // What the side effects need from before the event.
    const knownRoom = message ? !!store.conversation(message.roomId) : false;
    const isNew = message ? !this.holds(message) : false;
    const runBefore =
      event.type === "run.updated" && isRun(event.run) ? store.runs.get(event.run.id) : undefined;
    const reading =
      !!message &&
      this.page.visible() &&
      this.page.focused() &&
      this.atEnd.get(message.roomId) === true;

    applyEvent(store, event, this.viewer, reading);
    this.workspaceEvents.emit(event);

    switch (event.type) {
      case "message.created":
        if (message && isNew) this.afterMessage(message, knownRoom);
        break;
      case "conversation.updated":
      case "conversation.removed":
        this.sync.roomsChanged();
        break;
      case "member.updated":
      case "member.removed":
      case "gateway.removed":
        this.sync.membersChanged();
        break;
      case "approvals.changed":
        void this.refreshApprovals(true);
        break;
      case "permissions.changed":
        void this.refreshPermissions(true);
        break;
      case "interrupted.changed":
        void this.refreshInterrupted();
        break;
      case "knowledge.held":
        void this.refreshHeld();
        break;
      case "usage.notice":
        if (event.notice && typeof event.notice === "object") {
          this.deliver(usageNotification(event.notice as UsageNotice, this.nameOf));
        }
        break;
      case "run.updated":
        if (isRun(event.run)) this.afterRun(runBefore, event.run);
        break;
    }
  }

  private holds(m: Message): boolean {
    return m.parentId
      ? (this.store.threadList(m.parentId)?.has(m.id) ?? false)
      : (this.store.roomList(m.roomId)?.has(m.id) ?? false);
  }

  private afterMessage(m: Message, knownRoom: boolean): void {
    if (!knownRoom) {
      this.api
        .conversations()
        .then((all) => {
          for (const c of list(all)) this.store.upsertConversation(c as Conversation);
          this.sync.roomsChanged();
          void this.notifyMessage(m);
        })
        .catch(() => {});
      return;
    }
    if (
      m.kind === "system" &&
      RELOAD_EVENTS.has(String(m.system?.event)) &&
      this.store.roomList(m.roomId)
    ) {
      this.loadConversation(m.roomId).catch(() => {});
    }
    if (this.page.focused() && this.store.activeConversationId === m.roomId) {
      if (this.atEnd.get(m.roomId) && m.authorMemberId !== this.viewer.memberId) {
        this.api.markRead(m.roomId).catch(() => {});
      }
      return;
    }
    void this.notifyMessage(m);
  }

  private async notifyMessage(m: Message): Promise<void> {
    const viewer = this.viewer;
    if (!mayNotify(m, this.store.conversation(m.roomId), viewer.memberId)) return;
    const follow = m.parentId && this.hasFeature("inbox") ? await this.followOf(m.parentId) : null;
    const item = messageNotification({
      message: m,
      conversation: this.store.conversation(m.roomId),
      viewerId: viewer.memberId,
      viewerHandle: viewer.handle,
      author: m.authorMemberId ? this.store.members.get(m.authorMemberId) : undefined,
      root: m.parentId ? this.store.findMessage(m.parentId) : undefined,
      follow,
      activeConversationId: this.store.activeConversationId,
    });
    if (item) this.deliver(item);
  }

  /** Asked once per thread root per 30 s; asks in flight are shared. */
  private followOf(rootId: string): Promise<FollowState | null> {
    const now = this.page.now();
    const cached = this.follow.get(rootId);
    if (cached && now - cached.at < FOLLOW_CACHE_MS) return cached.state;
    const ask = this.options.followState ?? ((id: string) => this.activityFollowState(id));
    const state = ask(rootId).catch(() => {
      if (this.follow.get(rootId)?.state === state) this.follow.delete(rootId);
      return null;
    });
    this.follow.set(rootId, { at: now, state });
    return state;
  }

  private async activityFollowState(rootId: string): Promise<FollowState> {
    const reply = await request<Partial<FollowState>>(
      this.account.server,
      this.account.token,
      this.workspaceId,
      "GET",
      `/api/inbox/threads/${seg(rootId)}`,
    );
    return { following: reply.following === true, muted: reply.muted === true };
  }

  private afterRun(before: Run | undefined, after: Run): void {
    const item = runNotification(
      {
        before,
        after,
        viewerId: this.viewer.memberId,
        notifyWhenStarts: this.notifyWhenStarts,
        activeConversationId: this.store.activeConversationId,
      },
      this.nameOf,
    );
    if (item) this.deliver(item);
  }

  private deliver(item: NotificationItem): void {
    try {
      this.notifier.deliver(item);
    } catch (error) {
      console.error("Pellmora: couldn't deliver a notification", error);
    }
  }

  // ---- Listener sets ----

  onWorkspaceEvent = (listener: EventListener): (() => void) => this.workspaceEvents.add(listener);
  onAcceptedEvent = (listener: EventListener): (() => void) => this.acceptedEvents.add(listener);
  onAppEvent = (listener: EventListener): (() => void) => this.appEvents.add(listener);
}

function list<T>(value: T[] | undefined | null | unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

function asMessage(value: unknown): Message | null {
  const m = value as Message | null;
  return m && typeof m === "object" && typeof m.id === "string" && typeof m.roomId === "string"
    ? m
    : null;
}

function isRun(value: unknown): value is Run {
  return !!value && typeof value === "object" && typeof (value as Run).id === "string";
}
