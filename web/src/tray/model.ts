// The tray panel state as the page reads it. The desktop app hands the page JSON it never
// checks (the main window's snapshot, the gateway's own status reply), so everything is read
// defensively here, once, and the view works on complete records.

export type AgentStatus = "working" | "ready" | "offline";

export interface TrayAgent {
  id: string;
  name: string;
  handle: string;
  status: AgentStatus;
  startedAt: string | null;
  toApprove: number;
}

export interface WaitingItem {
  kind: "permission" | "approval";
  id: string;
  agentName: string;
  title: string;
  where: string;
  from: string | null;
  conversationId: string | null;
}

export interface WorkspaceEntry {
  id: string;
  name: string;
  unread: number;
  mentions: number;
  current: boolean;
}

export interface ConversationEntry {
  id: string;
  title: string;
  unread: number;
  mentions: number;
}

export interface Todos {
  open: number;
  overdue: number;
  dueToday: number;
  review: number;
}

export interface LastRun {
  agentName: string;
  status: string;
  where: string;
  at: string | null;
  conversationId: string | null;
}

export interface RunsToday {
  count: number;
  done: number;
  failed: number;
  active: number;
  last: LastRun | null;
}

export interface GatewayUpdate {
  id: string;
  name: string;
  bundled: boolean;
}

export interface Snapshot {
  signedIn: boolean;
  connection: string;
  serverHost: string;
  workspaceName: string;
  workspaceLogo: string | null;
  workspaces: WorkspaceEntry[];
  agents: TrayAgent[];
  working: number;
  waiting: number;
  waitingItems: WaitingItem[];
  mentions: number;
  unread: number;
  conversations: ConversationEntry[];
  todos: Todos | null;
  todosAttention: number;
  runsToday: RunsToday | null;
  gatewayUpdates: GatewayUpdate[];
}

export interface Connection {
  connected: boolean;
  workspaceName: string;
  lastError: string | null;
}

/** This computer's gateway, from the gateway status record. */
export interface LocalGateway {
  available: boolean;
  managesService: boolean;
  installed: boolean;
  running: boolean;
  connections: Connection[];
  claudeCodeVersion: string | null;
  codexVersion: string | null;
}

export interface KeepAwakeView {
  active: boolean;
  heldBackByBattery: boolean;
  /** A one-off request is stored, so the card offers "Turn off". */
  onceStored: boolean;
  /** The whole record, for the keep-awake description. */
  raw: Record<string, unknown>;
}

export interface PanelState {
  keepAwake: KeepAwakeView | null;
  local: LocalGateway | null;
  snapshot: Snapshot | null;
}

type Json = Record<string, unknown>;

function obj(value: unknown): Json | null {
  return value && typeof value === "object" && !Array.isArray(value) ? (value as Json) : null;
}

function str(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return "";
}

function strOrNull(value: unknown): string | null {
  const s = str(value);
  return s === "" ? null : s;
}

function num(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

function list<T>(value: unknown, read: (item: Json) => T): T[] {
  if (!Array.isArray(value)) return [];
  const out: T[] = [];
  for (const item of value) {
    const o = obj(item);
    if (o) out.push(read(o));
  }
  return out;
}

function agentStatus(value: unknown): AgentStatus {
  return value === "working" || value === "ready" ? value : "offline";
}

function readSnapshot(s: Json): Snapshot {
  const todos = obj(s.todos);
  const runs = obj(s.runsToday);
  const last = runs ? obj(runs.last) : null;
  return {
    signedIn: s.signedIn === true,
    connection: str(s.connection),
    serverHost: str(s.serverHost),
    workspaceName: str(s.workspaceName),
    workspaceLogo: strOrNull(s.workspaceLogo),
    workspaces: list(s.workspaces, (w) => ({
      id: str(w.id),
      name: str(w.name),
      unread: num(w.unread),
      mentions: num(w.mentions),
      current: w.current === true,
    })),
    agents: list(s.agents, (a) => ({
      id: str(a.id),
      name: str(a.name),
      handle: str(a.handle),
      status: agentStatus(a.status),
      startedAt: strOrNull(a.startedAt),
      toApprove: num(a.toApprove),
    })),
    working: num(s.working),
    waiting: num(s.waiting),
    waitingItems: list(s.waitingItems, (w) => ({
      kind: w.kind === "permission" ? "permission" : "approval",
      id: str(w.id),
      agentName: str(w.agentName),
      title: str(w.title),
      where: str(w.where),
      from: strOrNull(w.from),
      conversationId: strOrNull(w.conversationId),
    })),
    mentions: num(s.mentions),
    unread: num(s.unread),
    conversations: list(s.conversations, (c) => ({
      id: str(c.id),
      title: str(c.title),
      unread: num(c.unread),
      mentions: num(c.mentions),
    })),
    todos: todos && {
      open: num(todos.open),
      overdue: num(todos.overdue),
      dueToday: num(todos.dueToday),
      review: num(todos.review),
    },
    todosAttention: num(s.todosAttention),
    runsToday: runs && {
      count: num(runs.count),
      done: num(runs.done),
      failed: num(runs.failed),
      active: num(runs.active),
      last: last && {
        agentName: str(last.agentName),
        status: str(last.status),
        where: str(last.where),
        at: strOrNull(last.at),
        conversationId: strOrNull(last.conversationId),
      },
    },
    gatewayUpdates: list(s.gatewayUpdates, (g) => ({
      id: str(g.id),
      name: str(g.name),
      bundled: g.bundled === true,
    })),
  };
}

function readLocal(l: Json): LocalGateway {
  const service = obj(l.service);
  const status = obj(l.status);
  return {
    available: l.available !== false,
    managesService: l.managesService !== false,
    installed: service?.installed === true,
    running: status?.running === true,
    connections: list(status?.connections, (c) => ({
      connected: c.connected === true,
      workspaceName: str(c.workspaceName),
      lastError: strOrNull(c.lastError),
    })),
    claudeCodeVersion: strOrNull(status?.claudeCodeVersion),
    codexVersion: strOrNull(status?.codexVersion),
  };
}

function readKeepAwake(k: Json): KeepAwakeView {
  const settings = obj(k.settings);
  return {
    active: k.active === true,
    heldBackByBattery: k.heldBackByBattery === true,
    onceStored: settings !== null && settings.once !== null && settings.once !== undefined,
    raw: k,
  };
}

/** The tray panel state {keepAwake, local, snapshot}, any of them possibly null. */
export function readPanelState(value: unknown): PanelState {
  const o = obj(value) ?? {};
  const keepAwake = obj(o.keepAwake);
  const local = obj(o.local);
  const snapshot = obj(o.snapshot);
  return {
    keepAwake: keepAwake && readKeepAwake(keepAwake),
    local: local && readLocal(local),
    snapshot: snapshot && readSnapshot(snapshot),
  };
}
