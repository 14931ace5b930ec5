// The tray snapshot: the one record the tray icon, menu and panel show, built from the live
// workspace and the lists the tray sync fetches.
import { versionRelation } from "../lib/api";
import type { Me, Todo } from "../lib/api";
import {
  conversationTitle,
  displayName,
  type ConnectionStatus,
  type Gateway,
  type Member,
  type Run,
  type WorkspaceState,
} from "../lib/live";
import { canUseAgent } from "../lib/live/lookups";

export const WAITING_SHOWN = 6;
export const CONVERSATIONS_SHOWN = 4;
const FINAL = new Set(["succeeded", "failed", "cancelled", "declined"]);

export interface TrayInputs {
  state: WorkspaceState;
  connection: ConnectionStatus;
  server: string;
  me: Me;
  viewerId: string;
  runsToday: readonly Run[] | null;
  todos: readonly Todo[] | null;
  now: number;
  hostName: string | null;
  /** Sorting of names in the user's language. */
  locale?: string;
}

export const LEAVING_SNAPSHOT = { signedIn: false, connection: "connecting" } as const;

type AgentStatus = "working" | "ready" | "offline";
const STATUS_ORDER: Record<AgentStatus, number> = { working: 0, ready: 1, offline: 2 };

function str(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

function info(gateway: Gateway | undefined): Record<string, unknown> {
  const raw = gateway?.info;
  return raw && typeof raw === "object" ? (raw as Record<string, unknown>) : {};
}

/** Lower case, without a trailing ".local". */
export function hostKey(name: string): string {
  return name.toLowerCase().replace(/\.local$/, "");
}

function isThisComputer(gateway: Gateway | undefined, hostName: string | null): boolean {
  const host = str(info(gateway).hostname);
  return !!hostName && !!host && hostKey(host) === hostKey(hostName);
}

function startOfDay(ms: number): Date {
  const d = new Date(ms);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate());
}

function sameDay(a: Date, b: Date): boolean {
  return (
    a.getFullYear() === b.getFullYear() &&
    a.getMonth() === b.getMonth() &&
    a.getDate() === b.getDate()
  );
}

export function todoCounts(todos: readonly Todo[], now: number) {
  const today = new Date(now);
  let open = 0;
  let overdue = 0;
  let dueToday = 0;
  let review = 0;
  for (const t of todos) {
    if (t.status !== "open" || t.suggestion === "pending" || t.parentId) continue;
    open += 1;
    const agentState = (t.agent as { state?: unknown } | null | undefined)?.state;
    if (agentState === "review" || agentState === "plan") review += 1;
    const dueText = str(t.dueAt);
    const due = dueText ? Date.parse(dueText) : NaN;
    if (Number.isNaN(due)) continue;
    const dueDate = new Date(due);
    const isToday = sameDay(dueDate, today);
    const past = due < now;
    if (t.allDay === true) {
      if (!isToday && past) overdue += 1;
      if (isToday) dueToday += 1;
    } else {
      if (past) overdue += 1;
      else if (isToday) dueToday += 1;
    }
  }
  return { open, overdue, dueToday, review };
}

export function buildTraySnapshot(input: TrayInputs) {
  const { state, me, viewerId, hostName } = input;
  const members = state.members;
  const nameOf = (id: string | null | undefined) => displayName(members, id);
  const collator = new Intl.Collator(input.locale);
  const workspace = state.workspace ?? me.workspace;
  const workspaceId = workspace?.id ?? "";
  const listed = me.workspaces.find((w) => w.id === workspaceId);
  const runs = [...state.runs.values()];

  const approvalsByAgent = new Map<string, number>();
  for (const a of state.approvals) {
    const id = a.run.agentMemberId;
    approvalsByAgent.set(id, (approvalsByAgent.get(id) ?? 0) + 1);
  }

  const agentRows = [...members.values()]
    .filter((m): m is Member => m.kind === "agent" && canUseAgent(m, viewerId))
    .map((m) => {
      const running = runs.find((r) => r.agentMemberId === m.id && r.status === "running");
      const gatewayId = m.agent?.gatewayId;
      const gateway = gatewayId ? state.gateways.get(gatewayId) : undefined;
      const status: AgentStatus = running ? "working" : gateway?.online ? "ready" : "offline";
      return {
        entry: {
          id: m.id,
          name: m.displayName,
          handle: m.handle ?? "",
          status,
          runtime: m.agent?.runtime || "claude-code",
          startedAt: running ? (running.startedAt ?? running.createdAt ?? null) : null,
          toApprove: approvalsByAgent.get(m.id) ?? 0,
          mine: m.agent?.ownerMemberId === viewerId,
        },
        here: status === "working" && isThisComputer(gateway, hostName),
      };
    })
    .sort(
      (a, b) =>
        STATUS_ORDER[a.entry.status] - STATUS_ORDER[b.entry.status] ||
        Number(b.entry.mine) - Number(a.entry.mine) ||
        collator.compare(a.entry.name, b.entry.name),
    );
  const agents = agentRows.map((r) => r.entry);

  const waitingAll = [
    ...state.permissions
      .filter((p) => (p.status ?? "pending") === "pending")
      .map((p) => ({
        at: p.createdAt ?? "",
        item: {
          kind: "permission" as const,
          id: p.id,
          agentName: nameOf(p.agentMemberId),
          title: p.summary || p.tool || "",
          where: p.where ?? "",
          from: null as string | null,
          conversationId: p.roomId ?? null,
        },
      })),
    ...state.approvals.map((a) => ({
      at: a.run.createdAt ?? "",
      item: {
        kind: "approval" as const,
        id: a.run.id,
        agentName: nameOf(a.run.agentMemberId),
        title: a.text ?? "",
        where: a.where ?? "",
        from: a.run.requestedBy ? nameOf(a.run.requestedBy) : null,
        conversationId: a.run.roomId && state.conversations.has(a.run.roomId) ? a.run.roomId : null,
      },
    })),
  ].sort((a, b) => (a.at < b.at ? 1 : a.at > b.at ? -1 : 0));

  const unreadList = [...state.conversations.values()]
    .filter((c) => (c.unread ?? 0) > 0 || (c.mentions ?? 0) > 0)
    .sort((a, b) => (b.mentions ?? 0) - (a.mentions ?? 0) || (b.unread ?? 0) - (a.unread ?? 0));

  const todos = input.todos ? todoCounts(input.todos, input.now) : null;

  let runsToday = null;
  if (input.runsToday) {
    const list = input.runsToday;
    let last: Run | null = null;
    for (const r of list) {
      if (!FINAL.has(r.status) || !r.finishedAt) continue;
      if (!last || r.finishedAt > (last.finishedAt ?? "")) last = r;
    }
    const lastRoom = last?.roomId ? state.conversations.get(last.roomId) : undefined;
    runsToday = {
      count: list.length,
      done: list.filter((r) => r.status === "succeeded").length,
      failed: list.filter((r) => r.status === "failed").length,
      active: list.filter((r) => r.status === "running" || r.status === "queued").length,
      last: last
        ? {
            agentName: nameOf(last.agentMemberId),
            status: last.status,
            where: lastRoom ? conversationTitle(lastRoom, members, viewerId) : "a conversation",
            at: last.finishedAt ?? null,
            conversationId: last.roomId ?? null,
          }
        : null,
    };
  }

  const serverVersion = workspace?.serverVersion;
  const gatewayUpdates = [...state.gateways.values()]
    .filter((g) => {
      const version = str(info(g).version);
      return (
        g.ownerMemberId === viewerId &&
        g.online === true &&
        !!version &&
        !!serverVersion &&
        versionRelation(version, serverVersion).kind === "app-older"
      );
    })
    .map((g) => ({ id: g.id, name: g.name, bundled: info(g).install === "bundled" }));

  const working = agents.filter((a) => a.status === "working").length;
  return {
    signedIn: true,
    connection: input.connection,
    server: input.server,
    serverHost: input.server.replace(/^https?:\/\//, ""),
    workspaceId,
    workspaceName: workspace?.name ?? "",
    workspaceLogo: workspace?.logoUrl || listed?.logoUrl || null,
    workspaces: me.workspaces.map((w) => ({
      id: w.id,
      name: w.name,
      unread: w.unread ?? 0,
      mentions: w.mentions ?? 0,
      current: w.id === workspaceId,
    })),
    // Until the members have loaded, the session's own record names the user.
    me: {
      id: viewerId,
      name:
        members.get(viewerId)?.displayName ||
        (me.member?.id === viewerId ? me.member.displayName : "") ||
        nameOf(viewerId),
    },
    agents,
    working,
    workingHere: agentRows.filter((r) => r.here).length,
    waiting: waitingAll.length,
    waitingItems: waitingAll.slice(0, WAITING_SHOWN).map((w) => w.item),
    mentions: unreadList.reduce((n, c) => n + (c.mentions ?? 0), 0),
    unread: unreadList.reduce((n, c) => n + (c.unread ?? 0), 0),
    conversations: unreadList.slice(0, CONVERSATIONS_SHOWN).map((c) => ({
      id: c.id,
      title: conversationTitle(c, members, viewerId),
      unread: c.unread ?? 0,
      mentions: c.mentions ?? 0,
    })),
    todos,
    todosAttention: todos ? todos.overdue + todos.review : 0,
    runsToday,
    gatewayUpdates,
  };
}

export type TraySnapshot = ReturnType<typeof buildTraySnapshot>;

/** Local midnight of the day `now` falls in, as an ISO time. */
export function startOfToday(now: number): string {
  return startOfDay(now).toISOString();
}
