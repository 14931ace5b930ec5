// The stand-ins client: the viewer's one stand-in, its times and its try-it previews.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { seg } from "../../lib/api/request";
import { useWorkspace } from "../../lib/live";
import {
  alwaysOnOf,
  createdMember,
  CREATE_FAILED,
  type AlwaysOnOption,
} from "../premade/reporters/client";
import { planOf, type Plan, type Place } from "./plan";

export { CREATE_FAILED };

export type { Plan, Place, PlanMode } from "./plan";

/** One stand-in time. */
export interface StandInPeriod extends Plan {
  id: string;
  startsAt: string;
  endsAt: string;
  /** Set once it ended, early or not. */
  endedAt: string | null;
  /** It stands in now. */
  active: boolean;
  /** How many times it replied. */
  replies: number;
}

/** The "/away" command's name for a time. */
export type StandinPeriod = StandInPeriod;

/** None for a computer when the person has no always-on computer. */
export type StandInAlwaysOn = AlwaysOnOption;

export interface StandIn {
  agentId: string;
  enabled: boolean;
  /** The plan each new time starts from. */
  defaults: Plan;
  periods: StandInPeriod[];
  /** Its computer's gateway can run stand-ins. */
  gatewayReady: boolean;
  /** Replies waiting for one of the person's computers. */
  waiting: number;
  /** How many of the person's computers are on. */
  computersOnline: number;
  /** Absent when the option isn't offered. */
  alwaysOn: StandInAlwaysOn | null;
}

/** What a try would do. */
export interface Preview {
  /** Why it would not step in right now. */
  reasons: string[];
  error: string | null;
  /** Markdown. */
  reply: string | null;
  /** Markdown: the away note it would post instead. */
  awayNote: string | null;
  notes: string[];
  /** The answer check held the reply back. */
  heldBack: boolean;
  /** The computer it ran on. */
  ranOn: string | null;
}

/** A time as it is sent. */
export interface PeriodFields extends Plan {
  startsAt: string;
  endsAt: string;
}

export interface NewStandIn {
  gatewayId: string;
  defaults: Plan;
  /** Only when it starts at once. */
  period?: PeriodFields;
}

/** One group of fields per update. */
export type StandInUpdate = { enabled: boolean } | { useAlwaysOn: boolean } | { defaults: Plan };

export interface PreviewAsk {
  body: string;
  place: Place;
  roomId: string | null;
  /** A first name, or "A colleague". */
  asker: string;
  /** The stand-in's own; or, while setting one up, a computer and a plan. */
  agentId?: string;
  gatewayId?: string;
  plan?: Plan;
}

type Rec = Record<string, unknown>;
const rec = (v: unknown): Rec => (v && typeof v === "object" ? (v as Rec) : {});
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
const str = (v: unknown, fallback = "") => (typeof v === "string" ? v : fallback);
const text = (v: unknown) => (typeof v === "string" && v ? v : null);
const strs = (v: unknown) => list(v).filter((x): x is string => typeof x === "string");
const count = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v > 0 ? v : 0);

export function periodOf(v: unknown): StandInPeriod {
  const p = rec(v);
  return {
    ...planOf(p),
    id: str(p.id),
    startsAt: str(p.startsAt),
    endsAt: str(p.endsAt),
    endedAt: text(p.endedAt),
    active: p.active === true,
    replies: count(p.replies),
  };
}

/** A stand-in record with the defaults for whatever the server left out. */
export function standInOf(v: unknown): StandIn {
  const r = rec(v);
  return {
    agentId: str(r.agentId),
    enabled: r.enabled !== false,
    defaults: planOf(r.defaults),
    periods: list(r.periods).map(periodOf),
    gatewayReady: r.gatewayReady !== false,
    waiting: count(r.waiting),
    // Unknown counts as on: a missing field shouldn't raise the "none is on" notice.
    computersOnline: typeof r.computersOnline === "number" ? count(r.computersOnline) : 1,
    alwaysOn: alwaysOnOf(r.alwaysOn),
  };
}

export function previewOf(v: unknown): Preview {
  const p = rec(v);
  return {
    reasons: strs(p.reasons),
    error: text(p.error),
    reply: text(p.reply),
    awayNote: text(p.awayNote),
    notes: strs(p.notes),
    heldBack: p.heldBack === true,
    ranOn: text(p.ranOn),
  };
}

export function createStandinsClient(api: Pick<Api, "call">) {
  const one = (agentId: string) => `/api/stand-ins/${seg(agentId)}`;
  const period = (agentId: string, periodId: string) => `${one(agentId)}/periods/${seg(periodId)}`;
  return {
    /** Marks the user away; the answer's period is null when no stand-in covers it. */
    away: async (fields: { until: string; note: string }) => {
      const answer = rec(await api.call<unknown>("POST", "/api/away", fields)).period;
      const id = rec(answer).id;
      return {
        period: typeof id === "string" ? ({ ...periodOf(answer), id } as StandInPeriod) : null,
      };
    },
    /** The id of the user's own stand-in, or null when there is none. */
    mine: async () => {
      const agentId = rec(await api.call<unknown>("GET", "/api/stand-ins/mine")).agentId;
      return { agentId: typeof agentId === "string" && agentId ? agentId : null };
    },
    /** Answers the new agent member. */
    create: async (fields: NewStandIn) =>
      createdMember(await api.call<unknown>("POST", "/api/stand-ins", fields)),
    get: async (agentId: string) => standInOf(await api.call<unknown>("GET", one(agentId))),
    update: async (agentId: string, fields: StandInUpdate) =>
      standInOf(await api.call<unknown>("PUT", one(agentId), fields)),
    addPeriod: async (agentId: string, fields: PeriodFields) => {
      await api.call<unknown>("POST", `${one(agentId)}/periods`, fields);
    },
    updatePeriod: async (agentId: string, periodId: string, fields: PeriodFields) => {
      await api.call<unknown>("PATCH", period(agentId, periodId), fields);
    },
    /** `removed` when the time hadn't started, so it was deleted rather than ended. */
    endPeriod: async (agentId: string, periodId: string) => {
      const answer = rec(await api.call<unknown>("POST", `${period(agentId, periodId)}/end`));
      return { removed: answer.removed === true };
    },
    preview: async (ask: PreviewAsk) =>
      previewOf(await api.call<unknown>("POST", "/api/stand-ins/preview", ask)),
  };
}

export type StandinsClient = ReturnType<typeof createStandinsClient>;

/** The stand-ins client of the current account and workspace. */
export function useStandinsClient(): StandinsClient {
  const { api } = useWorkspace();
  return useMemo(() => createStandinsClient(api), [api]);
}
