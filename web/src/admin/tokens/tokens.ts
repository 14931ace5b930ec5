// What a token row says, and the choices of "New API token": access levels, areas and expiry.
import { API_TOKEN_PREFIX } from "../../lib/computerToken";
import {
  addDays,
  elapsed,
  pickedDayEnd,
  relativeTime,
  shortMonth,
  startOfDay,
  toDate,
} from "../../lib/dates";
import type { ApiToken, TokenAccess } from "./client";

export const NAME_MAX = 60;

export const ACCESS_LEVELS: readonly { id: TokenAccess; label: string; detail: string }[] = [
  { id: "read", label: "Read only", detail: "Rooms, messages, files and to-dos you can see." },
  {
    id: "write",
    label: "Read and write",
    detail: "Also post, react, upload, join rooms and add to-dos.",
  },
  {
    id: "admin",
    label: "Admin",
    detail: "Also rename rooms, add and remove people, and delete files and to-dos, where you may.",
  },
];

export const AREAS: readonly { id: string; label: string }[] = [
  { id: "rooms", label: "Rooms" },
  { id: "messages", label: "Messages" },
  { id: "files", label: "Files" },
  { id: "todos", label: "To-dos" },
  { id: "polls", label: "Polls" },
  { id: "search", label: "Search" },
  { id: "members", label: "People" },
  { id: "agents", label: "Agents and runs" },
];

export const DEFAULT_AREAS = ["rooms", "messages"];

export function accessLabel(access: string): string {
  return ACCESS_LEVELS.find((a) => a.id === access)?.label ?? access;
}

/** "Rooms, Messages", in the list's order, or "All areas". */
export function areasLabel(areas: readonly string[]): string {
  if (areas.length === 0) return "All areas";
  return AREAS.filter((a) => areas.includes(a.id))
    .map((a) => a.label)
    .join(", ");
}

/** The secret as a row shows it: the prefix, an ellipsis and the hint. */
export function hintText(hint: string): string {
  return `${API_TOKEN_PREFIX}…${hint}`;
}

/** "just now" or "5 min ago". */
export function agoText(at: string | Date, now: Date): string {
  const text = elapsed(at, now);
  return text === "just now" ? text : `${text} ago`;
}

/** "Nov 18", with the year when it isn't this one. */
export function dateText(value: string | null | undefined, now: Date): string {
  const d = toDate(value);
  if (!d) return "";
  const year = d.getFullYear() === now.getFullYear() ? "" : `, ${d.getFullYear()}`;
  return `${shortMonth(d)} ${d.getDate()}${year}`;
}

export interface DetailInput {
  now: Date;
  viewerId: string | undefined;
  nameOf: (memberId: string) => string;
}

/** The line under a token's name: what it may do, where, when it was made or ended, its use. */
export function tokenDetail(t: ApiToken, { now, viewerId, nameOf }: DetailInput): string {
  const parts = [accessLabel(t.access), areasLabel(t.areas)];
  if (t.state === "revoked") {
    const by = t.revokedBy && t.revokedBy !== viewerId ? nameOf(t.revokedBy) : "";
    parts.push(`Revoked ${dateText(t.revokedAt, now)}${by ? ` by ${by}` : ""}`);
  } else if (t.state === "expired") {
    parts.push(`Expired ${dateText(t.expiresAt, now)}`);
  } else {
    parts.push(`Made ${dateText(t.createdAt, now)}`);
  }
  parts.push(t.lastUsedAt ? `Used ${agoText(t.lastUsedAt, now)}` : "Never used");
  if (t.state === "active") {
    parts.push(t.expiresAt ? `Expires ${dateText(t.expiresAt, now)}` : "No expiry");
  }
  return parts.join(" · ");
}

/** "read and write · rooms, messages", for the made token's line. */
export function madeSummary(t: Pick<ApiToken, "access" | "areas">): string {
  return `${accessLabel(t.access)} · ${areasLabel(t.areas)}`.toLowerCase();
}

export type ExpiryChoice = "7" | "30" | "90" | "365" | "until" | "never";

export const EXPIRY_CHOICES: readonly { id: ExpiryChoice; label: string }[] = [
  { id: "7", label: "7 days" },
  { id: "30", label: "30 days" },
  { id: "90", label: "90 days" },
  { id: "365", label: "1 year" },
  { id: "until", label: "Until…" },
  { id: "never", label: "No expiry" },
];

export const UNTIL_START_DAYS = 60;

/** The day "Until…" starts on: 60 days ahead. */
export function untilStart(now: Date): Date {
  return addDays(startOfDay(now), UNTIL_START_DAYS);
}

/** The first day "Until…" takes: tomorrow. */
export function untilMin(now: Date): Date {
  return addDays(startOfDay(now), 1);
}

export type ExpiryEnd = { ok: true; at: Date | null } | { ok: false };

/**
 * When a new token stops: now plus the days of a preset, 23:59 local on the day picked with
 * "Until…", or never. An "Until…" without a day from tomorrow on isn't an answer yet.
 */
export function expiryEnd(choice: ExpiryChoice, day: Date | null, now: Date): ExpiryEnd {
  if (choice === "never") return { ok: true, at: null };
  if (choice === "until") {
    const at = pickedDayEnd(day, now);
    return at ? { ok: true, at } : { ok: false };
  }
  const at = new Date(now.getTime());
  at.setDate(at.getDate() + Number(choice));
  return { ok: true, at };
}

const DAY = 86_400_000;

/** "Connected · used 5 min ago" within a day, else when it was last used. */
export function toolState(t: ApiToken, now: Date): string {
  if (!t.lastUsedAt) return "Not used yet";
  const ago = agoText(t.lastUsedAt, now);
  return now.getTime() - Date.parse(t.lastUsedAt) < DAY
    ? `Connected · used ${ago}`
    : `Last used ${ago}`;
}

/** "Ann Lee · used 3 h ago · ends in 84 days": a working token as the owners' list shows it. */
export function workingDetail(t: ApiToken, person: string, now: Date): string {
  const used = t.lastUsedAt ? `used ${agoText(t.lastUsedAt, now)}` : "never used";
  const ends = t.expiresAt ? `ends ${relativeTime(t.expiresAt, now)}` : "no expiry";
  return `${person} · ${used} · ${ends}`;
}
