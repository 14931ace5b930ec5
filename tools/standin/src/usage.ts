// Agent usage: reports built from runs (seeded ones and the stepped runs that finished) by local
// day in the asker's time zone, budgets with what they used this period, prices for runs
// without a cost, notices, and the CSV export (a link that serves it, and export.csv).
import { randomBytes } from "node:crypto";
import type { Controls } from "./control.ts";
import { HttpError, Layered, RawReply, field, text, type Router } from "./http.ts";
import {
  DAY,
  addDays,
  agentInfo,
  agentNamed,
  dayStart,
  daysBetween,
  isRec,
  localDay,
  managesAgent,
  mayRead,
  nowIso,
  peopleIds,
  person,
  roomNamed,
  validZone,
  workspaceOf,
} from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import { runStore } from "./runs.ts";
import { newId, type MemberRec, type State } from "./state.ts";

type Rec = Record<string, unknown>;

/** One run as the reports count it. */
export interface UsageRun {
  id: string;
  workspaceId: string;
  agentMemberId: string;
  requestedBy: string | null;
  roomId: string | null;
  startedAt: string;
  seconds: number;
  costUsd: number | null;
  model: string;
  status: string;
  inputTokens: number;
  outputTokens: number;
  toolCalls: number;
}

interface Budget {
  id: string;
  workspaceId: string;
  scope: "workspace" | "agent";
  agentId: string | null;
  appliesTo: "all" | "each" | "member";
  memberId: string | null;
  metric: "usd" | "runs" | "minutes";
  period: "day" | "week" | "month";
  limit: number;
  onExceed: "warn" | "pause";
  timeZone: string;
  createdAt: string;
}

interface Price {
  model: string;
  input: number;
  output: number;
  cacheRead: number | null;
  cacheWrite: number | null;
}

interface Notice extends Rec {
  id: string;
}

interface UsageStore {
  runs: UsageRun[];
  budgets: Budget[];
  prices: Map<string, Price[]>;
  notices: { workspaceId: string; notice: Notice; to: string[]; dismissed: Set<string> }[];
  exports: Map<string, { workspaceId: string; viewerId: string; query: Query }>;
}

const stores = new WeakMap<State, UsageStore>();

function usageStore(state: State): UsageStore {
  let s = stores.get(state);
  if (!s) {
    s = { runs: [], budgets: [], prices: new Map(), notices: [], exports: new Map() };
    stores.set(state, s);
  }
  return s;
}

interface Query {
  scope: "workspace" | "agent" | "mine";
  agentId: string | null;
  from: string;
  to: string;
  tz: string;
}

const SCOPES = ["workspace", "agent", "mine"];
const METRICS = ["usd", "runs", "minutes"];
const PERIODS = ["day", "week", "month"];
const APPLIES = ["all", "each", "member"];
const MAX_DAYS = 731;

const num = (v: unknown, fallback = 0) => {
  const n = typeof v === "number" ? v : Number(v);
  return Number.isFinite(n) ? n : fallback;
};

export class UsageStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private get store(): UsageStore {
    return usageStore(this.state);
  }

  private member(id: string | null | undefined): MemberRec | undefined {
    return id ? this.state.members.find((m) => m.id === id) : undefined;
  }

  /** Seeded runs and the stepped runs that started and ended. */
  private runsOf(workspaceId: string): UsageRun[] {
    const stepped = runStore(this.state)
      .runs.filter(
        (r) =>
          r.workspaceId === workspaceId &&
          typeof r.startedAt === "string" &&
          ["succeeded", "failed", "cancelled"].includes(r.status),
      )
      .map((r): UsageRun => {
        const usage = isRec(r.usage) ? r.usage : {};
        const end = typeof r.finishedAt === "string" ? Date.parse(r.finishedAt) : Date.now();
        const runtime = String(r.runtime ?? "claude-code");
        const model = agentInfo(this.member(r.agentMemberId)).model;
        return {
          id: r.id,
          workspaceId,
          agentMemberId: r.agentMemberId,
          requestedBy: r.requestedBy,
          roomId: r.roomId,
          startedAt: String(r.startedAt),
          seconds: Math.max(0, Math.round((end - Date.parse(String(r.startedAt))) / 1000)),
          costUsd: typeof usage.costUsd === "number" ? usage.costUsd : null,
          model:
            typeof usage.model === "string"
              ? usage.model
              : typeof model === "string" && model
                ? model
                : runtime === "codex"
                  ? "gpt-5-codex"
                  : "claude-sonnet-4-5",
          status: r.status,
          inputTokens: num(usage.inputTokens),
          outputTokens: num(usage.outputTokens),
          toolCalls: num(usage.toolCalls, r.activity.filter((e) => e.kind === "tool").length),
        };
      });
    return [...this.store.runs.filter((r) => r.workspaceId === workspaceId), ...stepped];
  }

  /** A run's cost: what it reported, else the price of the longest model name it starts with. */
  private cost(run: UsageRun): { costUsd: number | null; source: "runtime" | "prices" | null } {
    if (run.costUsd !== null) return { costUsd: run.costUsd, source: "runtime" };
    const prices = this.store.prices.get(run.workspaceId) ?? [];
    const model = run.model.toLowerCase();
    let best: Price | undefined;
    for (const p of prices) {
      const name = p.model.toLowerCase();
      if (name === "*") {
        best ??= p;
        continue;
      }
      if (
        model.startsWith(name) &&
        (!best || best.model === "*" || name.length > best.model.length)
      ) {
        best = p;
      }
    }
    if (!best) return { costUsd: null, source: null };
    return {
      costUsd: (run.inputTokens * best.input + run.outputTokens * best.output) / 1_000_000,
      source: "prices",
    };
  }

  // ---- Queries ----

  private query(at: InWorkspace, source: (name: string) => unknown): Query {
    const scope = String(source("scope") ?? "");
    if (!SCOPES.includes(scope))
      throw new HttpError(400, "scope must be workspace, agent or mine.");
    const from = String(source("from") ?? "");
    const to = String(source("to") ?? "");
    if (!DAY.test(from) || !DAY.test(to))
      throw new HttpError(400, "from and to are days, YYYY-MM-DD.");
    if (from > to) throw new HttpError(400, "from must not be after to.");
    if (daysBetween(from, to) >= MAX_DAYS) throw new HttpError(400, "Pick at most two years.");
    const tz = String(source("tz") || "UTC");
    if (!validZone(tz)) throw new HttpError(400, `${tz} isn't a time zone.`);
    const agentId = source("agentId") ? String(source("agentId")) : null;
    if (scope === "workspace" && at.me.role !== "owner") {
      throw new HttpError(403, "Only workspace owners see the workspace's usage.");
    }
    if (scope === "agent") {
      const agent = this.member(agentId);
      if (!agent || agent.kind !== "agent" || agent.workspaceId !== at.ws.id) {
        throw new HttpError(404, "That agent isn't here.");
      }
      if (!managesAgent(agent, at.me) && at.me.role !== "owner") {
        throw new HttpError(403, `Only ${agent.displayName}'s managers see its usage.`);
      }
    }
    return { scope: scope as Query["scope"], agentId, from, to, tz };
  }

  private inScope(q: Query, me: MemberRec, run: UsageRun): boolean {
    if (q.scope === "agent") return run.agentMemberId === q.agentId;
    if (q.scope === "mine") return run.requestedBy === me.id;
    return true;
  }

  private selected(q: Query, me: MemberRec, from: string, to: string): UsageRun[] {
    return this.runsOf(me.workspaceId).filter((run) => {
      if (!this.inScope(q, me, run)) return false;
      const day = localDay(Date.parse(run.startedAt), q.tz);
      return day >= from && day <= to;
    });
  }

  /** Where a run was, as the viewer may know it: a private room only to its members. */
  private place(roomId: string | null, me: MemberRec): { id: string | null; label: string } {
    const room = this.state.conversations.find((c) => c.id === roomId);
    if (!room) return { id: null, label: "A removed conversation" };
    const visible = mayRead(room, me.id);
    if (room.kind === "room") {
      return visible
        ? { id: room.id, label: `#${room.name}` }
        : { id: null, label: "A private room" };
    }
    if (room.kind === "agent") return { id: visible ? room.id : null, label: "A private chat" };
    return { id: visible ? room.id : null, label: "A direct message" };
  }

  private totals(runs: UsageRun[]) {
    const t = {
      costUsd: 0,
      runs: runs.length,
      failed: 0,
      seconds: 0,
      toolCalls: 0,
      inputTokens: 0,
      outputTokens: 0,
      unpriced: 0,
    };
    for (const run of runs) {
      const { costUsd } = this.cost(run);
      if (costUsd === null) t.unpriced += 1;
      else t.costUsd += costUsd;
      if (run.status === "failed") t.failed += 1;
      t.seconds += run.seconds;
      t.toolCalls += run.toolCalls;
      t.inputTokens += run.inputTokens;
      t.outputTokens += run.outputTokens;
    }
    t.costUsd = round(t.costUsd);
    return t;
  }

  private breakdown(
    runs: UsageRun[],
    keyOf: (run: UsageRun) => { key: string; id: string | null; label: string; removed: boolean },
  ) {
    const lines = new Map<string, Rec & { costUsd: number; runs: number }>();
    for (const run of runs) {
      const k = keyOf(run);
      const line = lines.get(k.key) ?? {
        id: k.id,
        label: k.label,
        removed: k.removed,
        runs: 0,
        seconds: 0,
        inputTokens: 0,
        outputTokens: 0,
        costUsd: 0,
        unpriced: 0,
      };
      const { costUsd } = this.cost(run);
      line.runs += 1;
      line.seconds = num(line.seconds) + run.seconds;
      line.inputTokens = num(line.inputTokens) + run.inputTokens;
      line.outputTokens = num(line.outputTokens) + run.outputTokens;
      if (costUsd === null) line.unpriced = num(line.unpriced) + 1;
      else line.costUsd = round(line.costUsd + costUsd);
      lines.set(k.key, line);
    }
    return [...lines.values()].sort((a, b) => b.costUsd - a.costUsd || b.runs - a.runs);
  }

  report(at: InWorkspace, q: Query): Rec {
    const me = at.me;
    const runs = this.selected(q, me, q.from, q.to);
    const length = daysBetween(q.from, q.to) + 1;
    const previous = this.selected(q, me, addDays(q.from, -length), addDays(q.from, -1));
    const days: Rec[] = [];
    for (let day = q.from; day <= q.to; day = addDays(day, 1)) {
      const those = runs.filter((r) => localDay(Date.parse(r.startedAt), q.tz) === day);
      const t = this.totals(those);
      days.push({
        day,
        runs: t.runs,
        seconds: t.seconds,
        costUsd: t.costUsd,
        unpriced: t.unpriced,
      });
    }
    const agentLine = (run: UsageRun) => {
      const agent = this.member(run.agentMemberId);
      return {
        key: run.agentMemberId,
        id: agent ? agent.id : null,
        label: agent?.displayName ?? "Removed agent",
        removed: !agent || agent.removedAt !== null,
      };
    };
    const personLine = (run: UsageRun) => {
      const who = this.member(run.requestedBy);
      return {
        key: run.requestedBy ?? "",
        id: who && who.removedAt === null ? who.id : null,
        label: who?.displayName ?? "Someone who left",
        removed: !who || who.removedAt !== null,
      };
    };
    const placeLine = (run: UsageRun) => {
      const p = this.place(run.roomId, me);
      return { key: p.id ?? `${p.label}:${run.roomId}`, id: p.id, label: p.label, removed: false };
    };
    const modelLine = (run: UsageRun) => ({
      key: run.model,
      id: null,
      label: run.model || "Unknown model",
      removed: false,
    });
    const top = [...runs]
      .map((run) => ({ run, ...this.cost(run) }))
      .sort(
        (a, b) =>
          (b.costUsd ?? -1) - (a.costUsd ?? -1) ||
          b.run.inputTokens + b.run.outputTokens - (a.run.inputTokens + a.run.outputTokens),
      )
      .slice(0, 10)
      .map(({ run, costUsd, source }) => {
        const place = this.place(run.roomId, me);
        return {
          runId: run.id,
          agentLabel: this.member(run.agentMemberId)?.displayName ?? "Removed agent",
          place: place.label,
          roomId: place.id,
          requestedBy: run.requestedBy,
          startedAt: run.startedAt,
          seconds: run.seconds,
          model: run.model,
          status: run.status,
          costUsd: costUsd === null ? null : round(costUsd),
          inputTokens: run.inputTokens,
          outputTokens: run.outputTokens,
          costSource: source,
        };
      });
    return {
      totals: this.totals(runs),
      previous: this.totals(previous),
      days,
      agents: this.breakdown(runs, agentLine),
      people: this.breakdown(runs, personLine),
      places: this.breakdown(runs, placeLine),
      models: this.breakdown(runs, modelLine),
      top,
      budgets: this.budgetsFor(at, q).map((b) => this.budgetView(b, me, q.scope)),
      notices: this.noticesFor(me, q).map((n) => n.notice),
      timeZone: q.tz,
    };
  }

  // ---- Budgets ----

  private budgetsFor(at: InWorkspace, q: Query): Budget[] {
    const mine = this.store.budgets.filter((b) => b.workspaceId === at.ws.id);
    if (q.scope === "workspace") return mine.filter((b) => b.scope === "workspace");
    if (q.scope === "agent")
      return mine.filter((b) => b.scope === "agent" && b.agentId === q.agentId);
    return mine.filter((b) => b.appliesTo !== "member" || b.memberId === at.me.id);
  }

  /** When the budget's current period began and when the next one begins. */
  private period(b: Budget, now = Date.now()): { start: number; end: number } {
    const today = localDay(now, b.timeZone);
    let first = today;
    let next = addDays(today, 1);
    if (b.period === "week") {
      const weekday = (new Date(`${today}T00:00:00Z`).getUTCDay() + 6) % 7; // Monday is 0
      first = addDays(today, -weekday);
      next = addDays(first, 7);
    } else if (b.period === "month") {
      first = `${today.slice(0, 8)}01`;
      const [y, m] = today.split("-").map(Number) as [number, number];
      next = new Date(Date.UTC(y, m, 1)).toISOString().slice(0, 10);
    }
    return { start: dayStart(first, b.timeZone), end: dayStart(next, b.timeZone) };
  }

  private measure(b: Budget, runs: UsageRun[]): number {
    if (b.metric === "runs") return runs.length;
    if (b.metric === "minutes") return round(runs.reduce((s, r) => s + r.seconds, 0) / 60);
    return round(runs.reduce((s, r) => s + (this.cost(r).costUsd ?? 0), 0));
  }

  private stateOf(b: Budget, used: number): "ok" | "warning" | "reached" {
    if (used >= b.limit) return "reached";
    return used >= 0.8 * b.limit ? "warning" : "ok";
  }

  private budgetView(b: Budget, me: MemberRec, scope: Query["scope"]): Rec {
    const { start, end } = this.period(b);
    const covered = this.runsOf(b.workspaceId).filter((r) => {
      const t = Date.parse(r.startedAt);
      if (t < start || t >= end) return false;
      if (b.scope === "agent" && r.agentMemberId !== b.agentId) return false;
      return b.appliesTo !== "member" || r.requestedBy === b.memberId;
    });
    let used = this.measure(b, covered);
    let people: Rec[] = [];
    if (b.appliesTo === "each") {
      const byPerson = new Map<string, UsageRun[]>();
      for (const r of covered) {
        if (!r.requestedBy) continue;
        byPerson.set(r.requestedBy, [...(byPerson.get(r.requestedBy) ?? []), r]);
      }
      people = [...byPerson.entries()]
        .map(([memberId, runs]) => {
          const u = this.measure(b, runs);
          return { memberId, used: u, state: this.stateOf(b, u) };
        })
        .sort((x, y) => y.used - x.used);
      used =
        scope === "mine"
          ? num(people.find((p) => p.memberId === me.id)?.used)
          : num(people[0]?.used);
    }
    const agent = this.member(b.agentId);
    const { workspaceId: _w, createdAt: _c, ...rest } = b;
    return {
      ...rest,
      used,
      state: this.stateOf(b, used),
      resetsAt: new Date(end).toISOString(),
      people,
      held: runStore(this.state).runs.filter(
        (r) =>
          r.status === "queued" &&
          r.waitReason === "budget" &&
          isRec(r.budget) &&
          r.budget.budgetId === b.id,
      ).length,
      canManage: b.scope === "workspace" ? me.role === "owner" : managesAgent(agent, me),
    };
  }

  private budgetFields(
    at: InWorkspace,
    body: unknown,
    base: Partial<Budget>,
  ): Omit<Budget, "id" | "createdAt"> {
    const pick = <T extends string>(name: string, allowed: string[], fallback?: T): T => {
      const v = field(body, name) ?? base[name as keyof Budget] ?? fallback;
      if (typeof v !== "string" || !allowed.includes(v)) {
        throw new HttpError(400, `${name} must be one of ${allowed.join(", ")}.`);
      }
      return v as T;
    };
    const scope = pick<Budget["scope"]>("scope", ["workspace", "agent"]);
    const appliesTo = pick<Budget["appliesTo"]>("appliesTo", APPLIES, "all");
    const metric = pick<Budget["metric"]>("metric", METRICS, "usd");
    const period = pick<Budget["period"]>("period", PERIODS, "month");
    const onExceed = pick<Budget["onExceed"]>("onExceed", ["warn", "pause"], "warn");
    const limit = num(field(body, "limit") ?? base.limit, NaN);
    if (!Number.isFinite(limit) || limit <= 0) throw new HttpError(400, "More than nothing");
    if (metric === "runs" && !Number.isInteger(limit))
      throw new HttpError(400, "A whole number of runs");
    let agentId: string | null = null;
    if (scope === "agent") {
      const id = field(body, "agentId") ?? base.agentId;
      const agent = this.member(typeof id === "string" ? id : null);
      if (!agent || agent.kind !== "agent" || agent.workspaceId !== at.ws.id || agent.removedAt) {
        throw new HttpError(400, "Pick an agent of this workspace.");
      }
      if (!managesAgent(agent, at.me)) {
        throw new HttpError(403, `Only ${agent.displayName}'s managers can set its budgets.`);
      }
      agentId = agent.id;
    } else if (at.me.role !== "owner") {
      throw new HttpError(403, "Only workspace owners can set the workspace's cap.");
    }
    let memberId: string | null = null;
    if (appliesTo === "member") {
      const id = field(body, "memberId") !== undefined ? field(body, "memberId") : base.memberId;
      const who = this.member(typeof id === "string" ? id : null);
      if (!who || who.kind !== "human" || who.workspaceId !== at.ws.id || who.removedAt) {
        throw new HttpError(400, "Pick someone");
      }
      memberId = who.id;
    }
    const tz = text(body, "timeZone") || base.timeZone || "UTC";
    return {
      workspaceId: at.ws.id,
      scope,
      agentId,
      appliesTo,
      memberId,
      metric,
      period,
      limit,
      onExceed,
      timeZone: validZone(tz) ? tz : "UTC",
    };
  }

  private budgetFor(at: InWorkspace, id: string | undefined): Budget {
    const b = this.store.budgets.find((x) => x.id === id && x.workspaceId === at.ws.id);
    if (!b) throw new HttpError(404, "That budget isn't here.");
    const may =
      b.scope === "workspace"
        ? at.me.role === "owner"
        : managesAgent(this.member(b.agentId), at.me);
    if (!may) throw new HttpError(403, "Only its managers can change this budget.");
    return b;
  }

  private changed(workspaceId: string): void {
    this.realtime.broadcast(workspaceId, { type: "usage.changed" });
  }

  // ---- Notices ----

  private noticesFor(me: MemberRec, q: Query) {
    return this.store.notices.filter(
      (n) =>
        n.workspaceId === me.workspaceId &&
        n.to.includes(me.id) &&
        !n.dismissed.has(me.id) &&
        (q.scope === "mine" ||
          (q.scope === "workspace" ? !n.notice.agentId : n.notice.agentId === q.agentId)),
    );
  }

  // ---- CSV ----

  private csv(at: InWorkspace, q: Query): string {
    const rows = [
      [
        "run",
        "started",
        "day",
        "agent",
        "requested by",
        "place",
        "model",
        "status",
        "seconds",
        "input tokens",
        "output tokens",
        "tool calls",
        "cost usd",
        "cost source",
      ],
    ];
    const runs = this.selected(q, at.me, q.from, q.to).sort((a, b) =>
      a.startedAt.localeCompare(b.startedAt),
    );
    for (const run of runs) {
      const { costUsd, source } = this.cost(run);
      rows.push([
        run.id,
        run.startedAt,
        localDay(Date.parse(run.startedAt), q.tz),
        this.member(run.agentMemberId)?.displayName ?? "Removed agent",
        this.member(run.requestedBy)?.displayName ?? "Someone who left",
        this.place(run.roomId, at.me).label,
        run.model,
        run.status,
        String(run.seconds),
        String(run.inputTokens),
        String(run.outputTokens),
        String(run.toolCalls),
        costUsd === null ? "" : costUsd.toFixed(4),
        source ?? "",
      ]);
    }
    return rows.map((r) => r.map(csvCell).join(",")).join("\r\n") + "\r\n";
  }

  private csvReply(at: InWorkspace, q: Query): RawReply {
    const name = `pellmora-usage-${q.from}-to-${q.to}.csv`;
    return new RawReply("text/csv; charset=utf-8", Buffer.from(this.csv(at, q), "utf8"), {
      "Content-Disposition": `attachment; filename="${name}"`,
      "X-Content-Type-Options": "nosniff",
    });
  }

  // ---- Routes ----

  api(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    r.on("GET", "/api/usage/report", (ctx) => {
      const at = inWorkspace(st(), ctx);
      return this.report(
        at,
        this.query(at, (n) => ctx.query.get(n)),
      );
    });

    r.on("POST", "/api/usage/export", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const q = this.query(at, (n) => field(ctx.body, n));
      const token = randomBytes(18).toString("base64url");
      this.store.exports.set(token, { workspaceId: at.ws.id, viewerId: at.me.id, query: q });
      const host = ctx.req.headers.host ?? "127.0.0.1";
      return {
        url: `http://${host}/api/usage/export/${token}`,
        filename: `pellmora-usage-${q.from}-to-${q.to}.csv`,
        runs: this.selected(q, at.me, q.from, q.to).length,
      };
    });

    // The link handed out above: no token needed, the address is the key.
    r.on("GET", "/api/usage/export/:token", (ctx) => {
      const saved = this.store.exports.get(ctx.params.token ?? "");
      const me = saved && this.member(saved.viewerId);
      const ws = saved && st().workspaces.find((w) => w.id === saved.workspaceId);
      if (!saved || !me || !ws || me.removedAt)
        throw new HttpError(404, "That export link isn't here.");
      const user = st().users.find((u) => u.id === me.userId)!;
      return this.csvReply({ user, ws, me }, saved.query);
    });

    r.on("GET", "/api/usage/export.csv", (ctx) => {
      const at = inWorkspace(st(), ctx);
      return this.csvReply(
        at,
        this.query(at, (n) => ctx.query.get(n)),
      );
    });

    r.on("POST", "/api/usage/budgets", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const b: Budget = {
        id: newId(st(), "budget"),
        createdAt: nowIso(),
        ...this.budgetFields(at, ctx.body, {}),
      };
      this.store.budgets.push(b);
      this.changed(at.ws.id);
      return this.budgetView(b, at.me, b.scope === "workspace" ? "workspace" : "agent");
    });

    r.on("PATCH", "/api/usage/budgets/:id", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const b = this.budgetFor(at, ctx.params.id);
      Object.assign(b, this.budgetFields(at, ctx.body, b));
      this.changed(at.ws.id);
      return this.budgetView(b, at.me, b.scope === "workspace" ? "workspace" : "agent");
    });

    r.on("DELETE", "/api/usage/budgets/:id", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const b = this.budgetFor(at, ctx.params.id);
      this.store.budgets = this.store.budgets.filter((x) => x !== b);
      this.changed(at.ws.id);
      return {};
    });

    r.on("GET", "/api/usage/prices", (ctx) => {
      const at = inWorkspace(st(), ctx);
      return this.store.prices.get(at.ws.id) ?? [];
    });

    r.on("PUT", "/api/usage/prices", (ctx) => {
      const at = inWorkspace(st(), ctx);
      if (at.me.role !== "owner") throw new HttpError(403, "Only workspace owners can set prices.");
      const prices = checkPrices(field(ctx.body, "prices"));
      this.store.prices.set(at.ws.id, prices);
      this.changed(at.ws.id);
      return prices;
    });

    r.on("POST", "/api/usage/notices/:id/dismiss", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const n = this.store.notices.find(
        (x) =>
          x.notice.id === ctx.params.id && x.workspaceId === at.ws.id && x.to.includes(at.me.id),
      );
      if (!n) throw new HttpError(404, "That notice isn't here.");
      n.dismissed.add(at.me.id);
      return {};
    });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    // {runs: [{agent, requestedBy, room, startedAt, seconds, costUsd | null, model, status, inputTokens, outputTokens, toolCalls}]}
    r.on("POST", "/_control/usage/runs", ({ body }) => {
      const ws = workspaceOf(st(), body);
      const given = field(body, "runs");
      if (!Array.isArray(given)) throw new HttpError(400, "runs must be a list.");
      const made = given.map((g): UsageRun => {
        if (!isRec(g)) throw new HttpError(400, "Each run is an object.");
        const startedAt = typeof g.startedAt === "string" ? g.startedAt : nowIso();
        if (Number.isNaN(Date.parse(startedAt)))
          throw new HttpError(400, `${startedAt} isn't a time.`);
        const cost = g.costUsd;
        return {
          id: newId(st(), "urun"),
          workspaceId: ws.id,
          agentMemberId: agentNamed(st(), ws, g.agent ?? "scout").id,
          requestedBy: g.requestedBy === null ? null : person(st(), ws, g.requestedBy ?? "mira").id,
          roomId: g.room === null ? null : roomNamed(st(), ws, g.room ?? "general").id,
          startedAt: new Date(startedAt).toISOString(),
          seconds: num(g.seconds, 60),
          costUsd: cost === null || cost === undefined ? null : num(cost),
          model: typeof g.model === "string" ? g.model : "claude-sonnet-4-5",
          status: typeof g.status === "string" ? g.status : "succeeded",
          inputTokens: num(g.inputTokens),
          outputTokens: num(g.outputTokens),
          toolCalls: num(g.toolCalls),
        };
      });
      this.store.runs.push(...made);
      this.changed(ws.id);
      return { count: made.length, ids: made.map((m) => m.id) };
    });

    // {...notice, to?: [people]}: sent as "usage.notice" to the agent's managers (or the
    // workspace's owners for the cap) and the person whose share it is, unless `to` says.
    r.on("POST", "/_control/usage/notice", ({ body }) => {
      const ws = workspaceOf(st(), body);
      const given = isRec(body) ? { ...body } : {};
      const to = given.to;
      delete given.to;
      delete given.workspaceId;
      const agent = given.agentId ? agentNamed(st(), ws, given.agentId) : null;
      const who = given.memberId ? person(st(), ws, given.memberId) : null;
      const notice: Notice = {
        level: "warning",
        metric: "usd",
        period: "month",
        used: 8,
        limit: 10,
        onExceed: "warn",
        resetsAt: new Date(Date.now() + 7 * 86_400_000).toISOString(),
        ...given,
        id: typeof given.id === "string" ? given.id : newId(st(), "notice"),
        agentId: agent?.id ?? null,
        memberId: who?.id ?? null,
      };
      const people = st().members.filter((m) => m.workspaceId === ws.id && m.kind === "human");
      const recipients =
        to !== undefined
          ? peopleIds(st(), ws, to)
          : [
              ...people
                .filter((m) => (agent ? managesAgent(agent, m) : m.role === "owner"))
                .map((m) => m.id),
              ...(who ? [who.id] : []),
            ];
      this.store.notices.push({
        workspaceId: ws.id,
        notice,
        to: [...new Set(recipients)],
        dismissed: new Set(),
      });
      this.realtime.sendTo(ws.id, recipients, { type: "usage.notice", notice });
      return { notice, to: recipients };
    });

    r.on("GET", "/_control/usage", () => ({
      runs: this.store.runs,
      budgets: this.store.budgets,
      prices: Object.fromEntries(this.store.prices),
      notices: this.store.notices.map((n) => ({
        ...n.notice,
        to: n.to,
        dismissedBy: [...n.dismissed],
      })),
    }));

    return r;
  }
}

function round(n: number): number {
  return Math.round(n * 1e6) / 1e6;
}

function csvCell(value: string): string {
  return /[",\r\n]/.test(value) ? `"${value.replace(/"/g, '""')}"` : value;
}

/** Price rows as the editor may save them. */
export function checkPrices(value: unknown): Price[] {
  if (!Array.isArray(value)) throw new HttpError(400, "prices must be a list.");
  const seen = new Set<string>();
  return value.map((row, i) => {
    if (!isRec(row)) throw new HttpError(400, `Row ${i + 1} isn't a price.`);
    const model = typeof row.model === "string" ? row.model.trim() : "";
    if (!model) throw new HttpError(400, `Row ${i + 1} needs a model.`);
    if (model.includes("*") && model !== "*") {
      throw new HttpError(400, `"${model}": use * only on its own, for any other model.`);
    }
    const key = model.toLowerCase();
    if (seen.has(key)) throw new HttpError(400, `${model} is there twice.`);
    seen.add(key);
    const price = (name: string, optional: boolean): number | null => {
      const v = row[name];
      if (optional && (v === null || v === undefined || v === "")) return null;
      const n = typeof v === "number" ? v : typeof v === "string" && v.trim() ? Number(v) : NaN;
      if (!Number.isFinite(n) || n < 0) {
        throw new HttpError(400, `${model}: ${name} must be a number of 0 or more.`);
      }
      return n;
    };
    return {
      model,
      input: price("input", false)!,
      output: price("output", false)!,
      cacheRead: price("cacheRead", true),
      cacheWrite: price("cacheWrite", true),
    };
  });
}
