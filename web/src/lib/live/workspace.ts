// One open workspace, live: the store, the realtime channel, loading and reloading, reading,
// the listener sets and what events set off (refetches and notifications).
import type { Api } from "../api/client";
import { hasFeature } from "../api/features";
import type { Account } from "../accounts/store";
import type { Me, User } from "../api/types";
import { Alerts } from "./alerts";
import { RealtimeChannel, type SocketFactory } from "./channel";
import { applyEvent } from "./events";
import { ListenerSet, routeOf, type EventListener } from "./listeners";
import { Loader, list } from "./loading";
import { silentNotifier, type FollowState, type Notifier } from "./notify";
import { browserPage, type PageEnv } from "./page";
import { noteReading } from "./readMarkers";
import { LiveStore } from "./store";
import { WorkspaceSync } from "./sync";
import type {
  Capabilities,
  ConnectionStatus,
  Conversation,
  LiveEvent,
  Member,
  Message,
  Run,
  Viewer,
} from "./types";

export const DEFAULT_CAPABILITIES: Capabilities = {
  files: false,
  mail: false,
  maxUploadBytes: 0,
  transcription: "off",
};

export const SECOND_RELOAD_MS = 3_000;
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
  readonly alerts: Alerts;
  private readonly loader: Loader;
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
    this.loader = new Loader(this);
    this.alerts = new Alerts(this, options.followState);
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

  get isRunning(): boolean {
    return this.running;
  }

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
      else this.catchUp();
      this.wasOffline = false;
      this.sync.onOnline();
    }
  }

  /**
   * A channel newly subscribed (the first, or one reopened for a new token): what changed
   * before it was, in the workspace and in the rooms shown or held that changed.
   */
  private catchUp(): void {
    const active = this.store.activeConversationId;
    this.loader
      .catchUp()
      .then((changed) => {
        const rooms = new Set(changed);
        if (active) rooms.add(active);
        for (const id of rooms) {
          if (this.store.roomList(id)) this.loadConversation(id).catch(() => {});
        }
      })
      .catch((error: unknown) => {
        console.error("Pellmora: couldn't catch up with the workspace", error);
      });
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
  reload = (): Promise<void> => this.loader.reload();
  loadConversation = (roomId: string): Promise<void> => this.loader.loadConversation(roomId);
  loadOlder = (roomId: string): Promise<void> => this.loader.loadOlder(roomId);
  loadThread = (rootId: string): Promise<void> => this.loader.loadThread(rootId);
  loadPins = (roomId: string): Promise<void> => this.loader.loadPins(roomId);
  refreshApprovals = (notify = true): Promise<void> => this.loader.refreshApprovals(notify);
  refreshPermissions = (notify = true): Promise<void> => this.loader.refreshPermissions(notify);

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
    // Files already in the workspace go in the upload form too: a plain message can't carry them.
    const existing = Array.isArray(extra.fileIds) && extra.fileIds.length > 0;
    if (files.length === 0 && !existing) {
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
    if (id) this.loader.openedRoom(id);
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
    this.loader.readLog.note(event);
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
        void this.loader.refreshInterrupted();
        break;
      case "knowledge.held":
        void this.loader.refreshHeld();
        break;
      case "usage.notice":
        this.alerts.usage(event.notice);
        break;
      case "run.updated":
        if (isRun(event.run)) this.alerts.run(runBefore, event.run);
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
          for (const c of list<Conversation>(all)) this.store.upsertConversation(c);
          this.sync.roomsChanged();
          void this.alerts.message(m);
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
    void this.alerts.message(m);
  }

  // ---- Listener sets ----

  onWorkspaceEvent = (listener: EventListener): (() => void) => this.workspaceEvents.add(listener);
  onAcceptedEvent = (listener: EventListener): (() => void) => this.acceptedEvents.add(listener);
  onAppEvent = (listener: EventListener): (() => void) => this.appEvents.add(listener);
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
