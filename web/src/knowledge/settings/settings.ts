// The choices of the Knowledge settings: review periods and the agents that may be trusted.
import type { Member } from "../../lib/api/types";

export const REVIEW_PERIODS = [30, 60, 90, 180, 365] as const;
export const DEFAULT_PERIOD = 90;

export interface PeriodChoice {
  days: number;
  label: string;
  detail?: string;
}

/** The periods offered, with the current one when it is none of them, shortest first. */
export function periodChoices(current: number): PeriodChoice[] {
  const days = REVIEW_PERIODS.includes(current as (typeof REVIEW_PERIODS)[number])
    ? [...REVIEW_PERIODS]
    : [...REVIEW_PERIODS, current].sort((a, b) => a - b);
  return days.map((n) => ({
    days: n,
    label: n === 365 ? "After a year" : `After ${n} days`,
    ...(n === DEFAULT_PERIOD ? { detail: "The default" } : {}),
  }));
}

/** Agents that may be trusted: neither a job agent nor hidden, nor gone. */
export function trustableAgents(agents: readonly Member[]): Member[] {
  return agents.filter((a) => !a.hidden && !a.removedAt && !a.agent?.job);
}

/** "@scout · Mira's", or just "@scout" for an agent nobody owns. */
export function agentDetail(agent: Member, name: (id: string) => string): string {
  const handle = agent.handle ? `@${agent.handle}` : "";
  const ownerId = agent.agent?.ownerMemberId;
  const owner = ownerId ? `${name(ownerId)}'s` : "";
  return [handle, owner].filter(Boolean).join(" · ");
}

/** The trusted list with one agent turned on or off, each id once. */
export function withTrust(ids: readonly string[], agentId: string, on: boolean): string[] {
  const rest = ids.filter((id) => id !== agentId);
  return on ? [...rest, agentId] : rest;
}
