// The Automations page's list: its filter tabs and counts, the room select, the rooms it is
// grouped by, the header and the sidebar entry's texts, and what a row says.
import { relativeTime } from "../lib/dates";
import { sortKey } from "../knowledge/list";
import { MANUAL_TEXT, scheduleOrManual } from "./schedule";
import { needsLook, zoneTime, type AgentCheck } from "./status";
import type { Automation } from "./types";

export type ListFilter = "all" | "attention" | "mine" | "paused";

export const LIST_FILTERS: readonly { id: ListFilter; label: string }[] = [
  { id: "all", label: "All" },
  { id: "attention", label: "Needs a look" },
  { id: "mine", label: "Mine" },
  { id: "paused", label: "Paused" },
];

/** A room as the list names it. */
export interface ListRoom {
  id: string;
  name: string;
  private: boolean;
}

export type RoomLookup = (roomId: string) => ListRoom | undefined;

export interface ListContext {
  viewerId: string | null;
  agentExists?: AgentCheck;
}

function keeps(filter: ListFilter, a: Automation, ctx: ListContext): boolean {
  switch (filter) {
    case "all":
      return true;
    case "attention":
      return needsLook(a, ctx.agentExists);
    case "mine":
      return !!ctx.viewerId && a.createdBy === ctx.viewerId;
    case "paused":
      return a.paused;
  }
}

/** How many automations each tab holds (a tab shows its count when non-zero). */
export function filterCounts(
  automations: readonly Automation[],
  ctx: ListContext,
): Record<ListFilter, number> {
  const counts = { all: automations.length, attention: 0, mine: 0, paused: 0 };
  for (const a of automations) {
    if (needsLook(a, ctx.agentExists)) counts.attention++;
    if (ctx.viewerId && a.createdBy === ctx.viewerId) counts.mine++;
    if (a.paused) counts.paused++;
  }
  return counts;
}

/** The automations a tab and the room select leave (null: every room), in list order. */
export function filterAutomations(
  automations: readonly Automation[],
  filter: ListFilter,
  roomId: string | null,
  ctx: ListContext,
): Automation[] {
  return automations.filter((a) => (!roomId || a.roomId === roomId) && keeps(filter, a, ctx));
}

export interface RoomGroup {
  roomId: string;
  /** The room's name, "" when it isn't known. */
  name: string;
  private: boolean;
  automations: Automation[];
}

/** Automations grouped by room, rooms sorted by name; within a room the list's order stays. */
export function groupByRoom(automations: readonly Automation[], room: RoomLookup): RoomGroup[] {
  const groups = new Map<string, RoomGroup>();
  for (const a of automations) {
    let group = groups.get(a.roomId);
    if (!group) {
      const r = room(a.roomId);
      group = { roomId: a.roomId, name: r?.name ?? "", private: !!r?.private, automations: [] };
      groups.set(a.roomId, group);
    }
    group.automations.push(a);
  }
  const keyed = [...groups.values()].map((g) => ({ g, key: sortKey(g.name) }));
  keyed.sort((x, y) => (x.key < y.key ? -1 : x.key > y.key ? 1 : x.g.roomId < y.g.roomId ? -1 : 1));
  return keyed.map((k) => k.g);
}

/** The room select: "Every room" (id null), then the rooms that have automations, by name. */
export function roomOptions(
  automations: readonly Automation[],
  room: RoomLookup,
): { id: string | null; label: string; private: boolean }[] {
  const rooms = groupByRoom(automations, room).map((g) => ({
    id: g.roomId as string | null,
    label: g.name,
    private: g.private,
  }));
  return [{ id: null, label: "Every room", private: false }, ...rooms];
}

/** "{n} needs a look" or "{n} need a look". */
export function needText(n: number): string {
  return `${n} ${n === 1 ? "needs" : "need"} a look`;
}

/** The page header: "{n} in the rooms you're in", then " · {m} need(s) a look" when some do. */
export function headerText(total: number, needing: number): string {
  const base = `${total} in the rooms you're in`;
  return needing > 0 ? `${base} · ${needText(needing)}` : base;
}

export interface SidebarMark {
  unread: boolean;
  title: string;
  /** The dot's label; null for no dot. */
  dot: string | null;
}

/** The sidebar entry, marked when automations need a look. */
export function sidebarMark(needing: number): SidebarMark {
  if (needing <= 0) return { unread: false, title: "Automations", dot: null };
  return {
    unread: true,
    title: `Automations: ${needText(needing)}`,
    dot: `${needing} need a look`,
  };
}

/** A row's "when": the server's schedule label, "On its webhook" or "When someone runs it". */
export function whenText(a: Automation): string {
  if (a.schedule) return a.scheduleLabel || scheduleOrManual(a.schedule);
  return a.webhook ? "On its webhook" : MANUAL_TEXT;
}

/** The row also shows "webhook" when it runs on a schedule and its webhook. */
export function showsWebhook(a: Automation): boolean {
  return !!a.schedule && a.webhook;
}

/** The side of a row: "Next {time in its zone}", "Last ran {time}" or "Not run yet". */
export function rowTime(a: Automation, now: Date = new Date()): string {
  if (a.nextRunAt) {
    const next = zoneTime(a.nextRunAt, a.timeZone);
    if (next) return `Next ${next}`;
  }
  if (a.lastRun?.createdAt) return `Last ran ${relativeTime(a.lastRun.createdAt, now)}`;
  return "Not run yet";
}
