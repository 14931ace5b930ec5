// Schedules and short texts for keeping this computer awake, beside the shared status
// description in lib/keepAwakeText.
import { defaultLocale, formatWith } from "../../lib/dates";
import { daysLabel, describeKeepAwake, keepAwakeMinutes } from "../../lib/keepAwakeText";

export interface Schedule {
  id?: string;
  name: string;
  days: number[];
  start: string;
  end: string;
  enabled: boolean;
}

export interface KeepAwakeSettings {
  once: unknown;
  schedules: Schedule[];
  whileAgents: boolean;
  onlyOnPower: boolean;
  keepDisplay: boolean;
}

export interface KeepAwakeState {
  settings: KeepAwakeSettings;
  active: boolean;
  reason:
    | { kind: "once"; until: number | null }
    | { kind: "schedule"; id: string; name: string; end: string }
    | { kind: "agents"; working: number }
    | null;
  heldBackByBattery: boolean;
  onBattery: boolean;
  workingHere: number;
  error: string | null;
  platform: string;
}

export const PRESETS: readonly Omit<Schedule, "id">[] = [
  { name: "Weeknights", days: [0, 1, 2, 3, 4], start: "22:00", end: "07:00", enabled: true },
  { name: "Weekends", days: [5, 6], start: "00:00", end: "00:00", enabled: true },
];

const SHORT_DAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"] as const;
export const DAY_INITIALS = ["M", "T", "W", "T", "F", "S", "S"] as const;
export const DAY_NAMES = [
  "Monday",
  "Tuesday",
  "Wednesday",
  "Thursday",
  "Friday",
  "Saturday",
  "Sunday",
] as const;

/** "s", the time in base 36, then four random base-36 characters. */
export function scheduleId(now = Date.now(), random: () => number = Math.random): string {
  let tail = "";
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36);
  return `s${now.toString(36)}${tail}`;
}

export const daysSummary = daysLabel;

function clockText(minutes: number, locale: string): string {
  const d = new Date(2000, 0, 1, Math.floor(minutes / 60), minutes % 60);
  return formatWith(d, locale, { hour: "numeric", minute: "2-digit" });
}

/** A clock time in the user's locale, or the text as typed when it doesn't read. */
export function timeText(text: string, locale = defaultLocale()): string {
  const minutes = keepAwakeMinutes(text);
  return minutes === null ? text : clockText(minutes, locale);
}

export function overnight(s: Pick<Schedule, "start" | "end">): boolean {
  const start = keepAwakeMinutes(s.start);
  const end = keepAwakeMinutes(s.end);
  return start !== null && end !== null && end < start;
}

/** "All day", or "{start} – {end}" with " next day" overnight. */
export function scheduleRange(s: Pick<Schedule, "start" | "end">, locale = defaultLocale()) {
  if (s.start === s.end) return "All day";
  const range = `${timeText(s.start, locale)} – ${timeText(s.end, locale)}`;
  return overnight(s) ? `${range} next day` : range;
}

function weekday(d: Date): number {
  return (d.getDay() + 6) % 7;
}

/** The earliest coming start of an enabled schedule, within the next seven days. */
export function nextStart(schedules: readonly Schedule[], now: Date) {
  let best: { schedule: Schedule; at: Date } | null = null;
  for (const s of schedules) {
    if (!s.enabled) continue;
    const start = keepAwakeMinutes(s.start);
    if (start === null || keepAwakeMinutes(s.end) === null) continue;
    for (let offset = 0; offset <= 7; offset++) {
      const at = new Date(
        now.getFullYear(),
        now.getMonth(),
        now.getDate() + offset,
        Math.floor(start / 60),
        start % 60,
      );
      if (at.getTime() <= now.getTime() || !s.days.includes(weekday(at))) continue;
      if (!best || at.getTime() < best.at.getTime()) best = { schedule: s, at };
      break;
    }
  }
  return best;
}

function dayOffset(now: Date, at: Date): number {
  const a = Date.UTC(now.getFullYear(), now.getMonth(), now.getDate());
  const b = Date.UTC(at.getFullYear(), at.getMonth(), at.getDate());
  return Math.round((b - a) / 86_400_000);
}

/** "9:00 AM", "tomorrow 9:00 AM" or "Fri 9:00 AM". */
export function nearDate(at: Date, now: Date, locale = defaultLocale()): string {
  const time = formatWith(at, locale, { hour: "numeric", minute: "2-digit" });
  const days = dayOffset(now, at);
  if (days === 0) return time;
  if (days === 1) return `tomorrow ${time}`;
  return `${SHORT_DAYS[weekday(at)]} ${time}`;
}

/** The keep-awake status title, detail and tone. */
export function keepAwakeStatus(
  state: KeepAwakeState,
  now: Date,
  word = "computer",
  locale = defaultLocale(),
) {
  return describeKeepAwake(state, now, word, locale);
}

/** The badge's text, or null when nothing keeps the computer awake. */
export function shortStatus(
  state: KeepAwakeState | null,
  now: Date,
  locale = defaultLocale(),
): string | null {
  const reason = state?.reason;
  if (!state?.active || !reason) return null;
  if (reason.kind === "once") {
    return reason.until === null
      ? "Awake"
      : `Awake until ${nearDate(new Date(reason.until), now, locale)}`;
  }
  if (reason.kind === "schedule") return `Awake until ${timeText(reason.end, locale)}`;
  return "Awake while agents work";
}

/** Gives a new schedule its id and, without a name, its days as the name; then stores it. */
export function saveSchedule(list: readonly Schedule[], edited: Schedule, id = scheduleId()) {
  const days = [...new Set(edited.days)].sort((a, b) => a - b);
  const saved: Schedule = {
    ...edited,
    days,
    id: edited.id ?? id,
    name: edited.name.trim() || daysSummary(days),
  };
  const at = list.findIndex((s) => s.id === saved.id);
  if (at < 0) return [...list, saved];
  return list.map((s, i) => (i === at ? saved : s));
}
