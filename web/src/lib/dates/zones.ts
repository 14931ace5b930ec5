// Time zones: offsets, labels, the zone list, and a zone's wall clock.
// A zone the platform refuses gives nothing here, never an exception.

export interface ZoneEntry {
  /** The IANA zone name; "" for "Not set". */
  zone: string;
  label: string;
}

export function localZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
}

// Building a formatter is the slow part; the zone list asks for hundreds.
const offsetFormats = new Map<string, Intl.DateTimeFormat | null>();

function offsetFormat(zone: string): Intl.DateTimeFormat | null {
  let format = offsetFormats.get(zone);
  if (format === undefined) {
    try {
      // "h23": with hour12 off some engines write midnight as "24", a day off once a day.
      format = new Intl.DateTimeFormat("en-US", {
        timeZone: zone,
        hourCycle: "h23",
        year: "numeric",
        month: "numeric",
        day: "numeric",
        hour: "numeric",
        minute: "numeric",
      });
    } catch {
      format = null;
    }
    offsetFormats.set(zone, format);
  }
  return format;
}

/** Minutes the zone is ahead of UTC at `now`; null for a zone the platform rejects. */
export function zoneOffset(zone: string, now: Date = new Date()): number | null {
  if (!zone) return null;
  const format = offsetFormat(zone);
  if (!format || Number.isNaN(now.getTime())) return null;
  const part: Record<string, number> = {};
  for (const p of format.formatToParts(now)) {
    if (p.type !== "literal") part[p.type] = Number(p.value);
  }
  const wall = Date.UTC(part.year!, part.month! - 1, part.day!, part.hour! % 24, part.minute!);
  const utcMinute = Math.floor(now.getTime() / 60_000) * 60_000;
  return Math.round((wall - utcMinute) / 60_000);
}

function hoursText(minutes: number): string {
  const hours = Math.abs(minutes) / 60;
  if (hours === 1) return "1 hour";
  const text = Number.isInteger(hours) ? String(hours) : hours.toFixed(1);
  return `${text} hours`;
}

/**
 * "9:30 PM local · 5.5 hours ahead of you", or "… local · same time as you"; null without a
 * zone or for one the platform rejects.
 */
export function timeLine(
  zone: string,
  now: Date = new Date(),
  locale?: string,
  here: string = localZone(),
): string | null {
  const theirs = zoneOffset(zone, now);
  if (theirs === null) return null;
  let time: string;
  try {
    time = now.toLocaleTimeString(locale, { hour: "numeric", minute: "2-digit", timeZone: zone });
  } catch {
    return null;
  }
  const ours = zoneOffset(here, now) ?? -now.getTimezoneOffset();
  const diff = theirs - ours;
  if (diff === 0) return `${time} local · same time as you`;
  return `${time} local · ${hoursText(diff)} ${diff > 0 ? "ahead of" : "behind"} you`;
}

const cityOf = (zone: string) => (zone.split("/").pop() ?? zone).replace(/_/g, " ");

const nameFormats = new Map<string, Intl.DateTimeFormat | null>();

function zonePart(zone: string, style: "short" | "shortOffset", now: Date, locale?: string) {
  if (Number.isNaN(now.getTime())) return null;
  const key = `${style}|${locale ?? ""}|${zone}`;
  let format = nameFormats.get(key);
  if (format === undefined) {
    try {
      format = new Intl.DateTimeFormat(locale, { timeZone: zone, timeZoneName: style });
    } catch {
      format = null;
    }
    nameFormats.set(key, format);
  }
  return format?.formatToParts(now).find((p) => p.type === "timeZoneName")?.value ?? null;
}

/** "New York · EST": the city, then the zone's short name when that says something else. */
export function zoneLabel(zone: string, now: Date = new Date(), locale?: string): string {
  const city = cityOf(zone);
  const short = zonePart(zone, "short", now, locale);
  return short && short !== city ? `${city} · ${short}` : city;
}

/** "UTC+5:30", "UTC−5", "UTC±0"; null for a zone the platform rejects. */
export function offsetLabel(zone: string, now: Date = new Date()): string | null {
  const short = zonePart(zone, "shortOffset", now, "en-US");
  if (!short) return null;
  const text = short.replace(/^GMT/, "UTC").replace("-", "−");
  // Engines write zero as "GMT" or "GMT+0".
  return /^UTC([+−]0)?$/.test(text) ? "UTC±0" : text;
}

/** Every zone the platform knows; empty where it can't list them. */
export function supportedZones(): string[] {
  const intl = Intl as { supportedValuesOf?: (key: string) => string[] };
  try {
    return intl.supportedValuesOf?.("timeZone") ?? [];
  } catch {
    return [];
  }
}

/**
 * The profile page's choices: "Not set", then the current value, this computer's zone, every
 * zone the platform knows and UTC, sorted, each with its offset. Rejected zones are left out.
 */
export function zoneList(
  current: string,
  now: Date = new Date(),
  here: string = localZone(),
  known: readonly string[] = supportedZones(),
): ZoneEntry[] {
  const zones = new Set([...known, here, "UTC"]);
  if (current) zones.add(current);
  const entries: ZoneEntry[] = [{ zone: "", label: "Not set" }];
  for (const zone of [...zones].sort()) {
    const offset = offsetLabel(zone, now);
    if (!offset) continue;
    const mine = zone === here ? " · this computer" : "";
    entries.push({ zone, label: `${zone.replace(/_/g, " ")} (${offset})${mine}` });
  }
  return entries;
}

/** A clock reading: month from 0, weekday 0 = Sunday. */
export interface WallTime {
  year: number;
  month: number;
  day: number;
  weekday: number;
  hour: number;
  minute: number;
}

const WEEKDAY_INDEX: Record<string, number> = {
  Sun: 0,
  Mon: 1,
  Tue: 2,
  Wed: 3,
  Thu: 4,
  Fri: 5,
  Sat: 6,
};

const wallFormats = new Map<string, Intl.DateTimeFormat | null>();

function wallFormat(zone: string | undefined): Intl.DateTimeFormat | null {
  const key = zone ?? "";
  let format = wallFormats.get(key);
  if (format === undefined) {
    try {
      format = new Intl.DateTimeFormat("en-US", {
        timeZone: zone,
        hourCycle: "h23",
        year: "numeric",
        month: "numeric",
        day: "numeric",
        weekday: "short",
        hour: "numeric",
        minute: "numeric",
      });
    } catch {
      format = null;
    }
    wallFormats.set(key, format);
  }
  return format;
}

/** The wall clock in a zone (this computer's when none is given); null for a rejected zone. */
export function zoneWallTime(at: Date, zone?: string): WallTime | null {
  const format = wallFormat(zone || undefined);
  if (!format || Number.isNaN(at.getTime())) return null;
  const parts: Record<string, string> = {};
  for (const p of format.formatToParts(at)) parts[p.type] = p.value;
  return {
    year: Number(parts.year),
    month: Number(parts.month) - 1,
    day: Number(parts.day),
    weekday: WEEKDAY_INDEX[parts.weekday ?? ""] ?? 0,
    hour: Number(parts.hour) % 24,
    minute: Number(parts.minute),
  };
}

const asUtc = (w: Omit<WallTime, "weekday">) => Date.UTC(w.year, w.month, w.day, w.hour, w.minute);

/**
 * The instant a calendar day (its local date) and "HH:MM" mean as wall time in the zone: the wall
 * time taken as UTC, then moved up to three times by how far the zone's clock is off. A time a
 * daylight-saving change skips lands wherever the third move leaves it. Null for a rejected zone
 * or an unreadable time.
 */
export function wallToInstant(day: Date, time: string, zone: string): Date | null {
  const m = /^(\d{1,2}):(\d{2})$/.exec(time);
  if (!m || Number.isNaN(day.getTime())) return null;
  const hour = Number(m[1]);
  const minute = Number(m[2]);
  if (hour > 23 || minute > 59) return null;
  const wanted = asUtc({
    year: day.getFullYear(),
    month: day.getMonth(),
    day: day.getDate(),
    hour,
    minute,
  });
  let at = wanted;
  for (let step = 0; step < 3; step++) {
    const wall = zoneWallTime(new Date(at), zone);
    if (!wall) return null;
    const diff = wanted - asUtc(wall);
    if (diff === 0) break;
    at += diff;
  }
  return new Date(at);
}

/** "YYYY-MM-DD" of the day an instant falls on in the zone. */
export function zoneDateKey(at: Date, zone: string): string | null {
  const w = zoneWallTime(at, zone);
  if (!w) return null;
  return `${w.year}-${String(w.month + 1).padStart(2, "0")}-${String(w.day).padStart(2, "0")}`;
}
