// An agent's run statistics (GET /api/agents/:id/stats answers them next to its memory numbers;
// memory.ts serves the route). Worked out from the runs the run engine holds, over figures a
// test may set:
// - runsThisWeek: the set (or memory-seeded) base plus runs made in the last 7 days;
// - averageSeconds and successRate: the set ones, else from the runs of the last 7 days that
//   ended (null when none did); successRate from 0 to 1;
// - recent: the agent's runs, newest first, then the set ones, 10 at most: {runId, status,
//   text, requestedBy, roomId, createdAt, durationSeconds}.
// Control (agentAdminSeed.ts mounts it): PUT /_control/agents/:agentId/stats {runsThisWeek?,
// averageSeconds?, successRate?, recent?}: sets the figures (null clears one).
import { perAgentStore } from "./agentAdmin.ts";
import { HttpError } from "./http.ts";
import { isRec } from "./named.ts";
import { runStore } from "./runs.ts";
import type { MemberRec, State } from "./state.ts";

type Rec = Record<string, unknown>;

export interface SetStats {
  runsThisWeek?: number | null;
  averageSeconds?: number | null;
  successRate?: number | null;
  recent?: Rec[] | null;
}

export const statsStore = perAgentStore<SetStats>();

const DAY_MS = 86_400_000;
const RECENT = 10;
const ENDED = ["succeeded", "failed", "cancelled", "declined", "interrupted"];

const seconds = (from: unknown, to: unknown): number | null =>
  typeof from === "string" && typeof to === "string"
    ? Math.max(0, Math.round((Date.parse(to) - Date.parse(from)) / 1000))
    : null;

/** The statistics of an agent; `base` is this week's runs counted elsewhere (memory's seed). */
export function runStats(state: State, agent: MemberRec, base: number, now = Date.now()): Rec {
  const set = statsStore(state).get(agent.id) ?? {};
  const weekAgo = new Date(now - 7 * DAY_MS).toISOString();
  const runs = runStore(state)
    .runs.filter((r) => r.agentMemberId === agent.id)
    .sort((a, b) => String(b.createdAt).localeCompare(String(a.createdAt)));
  const thisWeek = runs.filter((r) => String(r.createdAt) >= weekAgo);
  const ended = thisWeek.filter((r) => ENDED.includes(r.status));
  const durations = ended
    .map((r) => seconds(r.startedAt ?? r.createdAt, r.finishedAt))
    .filter((d): d is number => d !== null);
  const text = (r: Rec) => state.messages.find((m) => m.id === r.triggerMessageId)?.body ?? null;
  const live = runs.map((r) => ({
    runId: r.id,
    status: r.status,
    text: text(r),
    requestedBy: r.requestedBy,
    roomId: r.roomId,
    createdAt: r.createdAt,
    durationSeconds: ENDED.includes(r.status)
      ? seconds(r.startedAt ?? r.createdAt, r.finishedAt)
      : null,
  }));
  return {
    runsThisWeek: (set.runsThisWeek ?? base) + thisWeek.length,
    averageSeconds:
      set.averageSeconds !== undefined && set.averageSeconds !== null
        ? set.averageSeconds
        : durations.length
          ? Math.round(durations.reduce((a, b) => a + b, 0) / durations.length)
          : null,
    successRate:
      set.successRate !== undefined && set.successRate !== null
        ? set.successRate
        : ended.length
          ? ended.filter((r) => r.status === "succeeded").length / ended.length
          : null,
    recent: [...live, ...(set.recent ?? [])].slice(0, RECENT),
  };
}

/** Sets figures from a control body. */
export function setStats(state: State, agentId: string, body: unknown): SetStats {
  const b = isRec(body) ? body : {};
  const current = { ...(statsStore(state).get(agentId) ?? {}) };
  const num = (name: keyof SetStats) => {
    const v = b[name];
    if (v === undefined) return;
    if (v !== null && (typeof v !== "number" || !Number.isFinite(v))) {
      throw new HttpError(400, `${name} is a number or null.`);
    }
    (current as Rec)[name] = v;
  };
  num("runsThisWeek");
  num("averageSeconds");
  num("successRate");
  if (b.recent !== undefined)
    current.recent = Array.isArray(b.recent) ? b.recent.filter(isRec) : null;
  statsStore(state).set(agentId, current);
  return current;
}
