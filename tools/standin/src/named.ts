// How the controls name things: people by first name or id, agents by handle or id, rooms by
// name or id; and the small rules the agent areas share (who owns or manages an agent, where a
// conversation is, local days in a time zone).
import { HttpError, field, text } from "./http.ts";
import type { ConversationRec, MemberRec, State, WorkspaceRec } from "./state.ts";

type Rec = Record<string, unknown>;

export const isRec = (v: unknown): v is Rec => !!v && typeof v === "object" && !Array.isArray(v);

/** A member's first name in the server's own texts; "Someone" for one who's gone. */
export const firstName = (m: MemberRec | undefined) => m?.displayName.split(/\s+/)[0] || "Someone";

/** Lower case, accents taken off: "Tomás" is "tomas". */
const plain = (s: string) => s.toLowerCase().normalize("NFKD").replace(/\p{M}/gu, "").trim();

export function workspaceOf(state: State, body: unknown): WorkspaceRec {
  const id = text(body, "workspaceId") || "w-atlas";
  const ws = state.workspaces.find((w) => w.id === id);
  if (!ws) throw new HttpError(404, `No workspace ${id}.`);
  return ws;
}

/** A person (or any member) by member id, first name, handle or email. */
export function findPerson(state: State, ws: WorkspaceRec, name: unknown): MemberRec | undefined {
  if (typeof name !== "string" || !name) return undefined;
  const key = plain(name);
  const members = state.members.filter((m) => m.workspaceId === ws.id);
  return (
    members.find((m) => m.id === name) ??
    members.find((m) => m.kind === "human" && plain(m.displayName.split(/\s+/)[0] ?? "") === key) ??
    members.find((m) => m.handle === key || plain(m.email) === key)
  );
}

export function person(state: State, ws: WorkspaceRec, name: unknown, what = "person"): MemberRec {
  const m = findPerson(state, ws, name);
  if (!m) throw new HttpError(404, `No ${what} "${String(name)}" in ${ws.name}.`);
  return m;
}

export function agentNamed(state: State, ws: WorkspaceRec, name: unknown): MemberRec {
  const key = typeof name === "string" ? plain(name).replace(/^@/, "") : "";
  const agent = state.members.find(
    (m) =>
      m.workspaceId === ws.id &&
      m.kind === "agent" &&
      (m.id === name || m.handle === key || plain(m.displayName) === key),
  );
  if (!agent) throw new HttpError(404, `No agent "${String(name)}" in ${ws.name}.`);
  return agent;
}

export function roomNamed(state: State, ws: WorkspaceRec, name: unknown): ConversationRec {
  const key = typeof name === "string" ? name.replace(/^#/, "") : "";
  const room = state.conversations.find(
    (c) => c.workspaceId === ws.id && (c.id === key || (c.name !== undefined && c.name === key)),
  );
  if (!room) throw new HttpError(404, `No conversation "${String(name)}" in ${ws.name}.`);
  return room;
}

/** Member ids from a list of names (or one name). */
export function peopleIds(state: State, ws: WorkspaceRec, value: unknown): string[] {
  const names = Array.isArray(value) ? value : value === undefined ? [] : [value];
  return names.map((n) => person(state, ws, n).id);
}

export function agentInfo(agent: MemberRec | undefined): Rec {
  return (agent?.agent as Rec | undefined) ?? {};
}

export function ownerOf(agent: MemberRec | undefined): string | null {
  const id = agentInfo(agent).ownerMemberId;
  return typeof id === "string" ? id : null;
}

/** A workspace agent, or one that has lost its owner. */
export function isWorkspaceAgent(agent: MemberRec | undefined): boolean {
  const info = agentInfo(agent);
  return info.ownership === "workspace" || !!info.needsOwnerSince;
}

/**
 * Its owner, its maintainers, workspace owners for workspace agents, and people it is shared
 * with to manage.
 */
export function managesAgent(agent: MemberRec | undefined, viewer: MemberRec): boolean {
  if (!agent) return false;
  const info = agentInfo(agent);
  if (info.ownerMemberId === viewer.id) return true;
  if (Array.isArray(info.maintainers) && info.maintainers.includes(viewer.id)) return true;
  if (viewer.role === "owner" && isWorkspaceAgent(agent)) return true;
  return (
    info.shareMode === "people" &&
    Array.isArray(info.shares) &&
    info.shares.some((s) => isRec(s) && s.memberId === viewer.id && s.permission === "manage")
  );
}

export function canUseAgent(agent: MemberRec | undefined, viewer: MemberRec): boolean {
  if (!agent || agent.hidden || agent.removedAt) return false;
  const info = agentInfo(agent);
  if (info.ownerMemberId === viewer.id || info.shareMode === "everyone") return true;
  return (
    Array.isArray(info.shares) &&
    info.shares.some((s) => isRec(s) && (s.memberId === viewer.id || s.id === viewer.id))
  );
}

/** 403 unless the viewer manages the agent or may use it. */
export function requireSeesAgent(agent: MemberRec, viewer: MemberRec): void {
  if (managesAgent(agent, viewer) || canUseAgent(agent, viewer)) return;
  throw new HttpError(403, `${agent.displayName} isn't shared with you.`);
}

/** A conversation as a phrase: "#general", "a direct message", "your private chat". */
export function whereOf(room: ConversationRec | undefined): string {
  if (!room) return "another conversation";
  if (room.kind === "room") return `#${room.name ?? "room"}`;
  if (room.kind === "agent") return "your private chat";
  return "a direct message";
}

export function mayRead(room: ConversationRec, memberId: string): boolean {
  return (
    (room.kind === "room" && !room.private) ||
    room.memberIds.includes(memberId) ||
    room.observerIds.includes(memberId)
  );
}

export const nowIso = () => new Date().toISOString();

/** A time given as ISO or as milliseconds from now ({inMs}); `fallback` otherwise. */
export function timeField(body: unknown, name: string, fallback: string | null): string | null {
  const value = field(body, name);
  if (value === null) return null;
  if (typeof value === "string" && !Number.isNaN(Date.parse(value))) {
    return new Date(value).toISOString();
  }
  if (typeof value === "number" && Number.isFinite(value)) return new Date(value).toISOString();
  return fallback;
}

// ---- Days in a time zone ----

export function validZone(tz: string): boolean {
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: tz });
    return true;
  } catch {
    return false;
  }
}

const formatters = new Map<string, Intl.DateTimeFormat>();

function parts(instant: number, tz: string) {
  let f = formatters.get(tz);
  if (!f) {
    f = new Intl.DateTimeFormat("en-US", {
      timeZone: tz,
      hourCycle: "h23",
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
      second: "2-digit",
    });
    formatters.set(tz, f);
  }
  const out: Record<string, number> = {};
  for (const p of f.formatToParts(new Date(instant))) {
    if (p.type !== "literal") out[p.type] = Number(p.value);
  }
  return out as {
    year: number;
    month: number;
    day: number;
    hour: number;
    minute: number;
    second: number;
  };
}

/** "YYYY-MM-DD" of an instant where the zone is. */
export function localDay(instant: number, tz: string): string {
  const p = parts(instant, tz);
  return `${p.year}-${String(p.month).padStart(2, "0")}-${String(p.day).padStart(2, "0")}`;
}

/** How far the zone's clock is ahead of UTC at an instant, in ms. */
function offsetAt(instant: number, tz: string): number {
  const p = parts(instant, tz);
  const wall = Date.UTC(p.year, p.month - 1, p.day, p.hour, p.minute, p.second);
  return wall - Math.floor(instant / 1000) * 1000;
}

/** The instant a local day starts in a zone. */
export function dayStart(day: string, tz: string): number {
  const [y, m, d] = day.split("-").map(Number) as [number, number, number];
  const guess = Date.UTC(y, m - 1, d);
  let at = guess - offsetAt(guess, tz);
  // Once more, for a day on which the offset changes.
  at = guess - offsetAt(at, tz);
  return at;
}

export function addDays(day: string, n: number): string {
  const [y, m, d] = day.split("-").map(Number) as [number, number, number];
  return new Date(Date.UTC(y, m - 1, d + n)).toISOString().slice(0, 10);
}

export function daysBetween(from: string, to: string): number {
  return Math.round((Date.parse(`${to}T00:00:00Z`) - Date.parse(`${from}T00:00:00Z`)) / 86_400_000);
}

export const DAY = /^\d{4}-\d{2}-\d{2}$/;
