// How keep-awake reads to a person: a title, a detail line and a tone, from the keep-awake
// state the desktop app publishes. Shared by the tray panel and the desktop settings.
import { defaultLocale, formatWith } from "./dates";

export type KeepAwakeTone = "on" | "held" | "off";

export interface KeepAwakeText {
  title: string;
  detail: string;
  tone: KeepAwakeTone;
}

/** The word for this computer: "Mac", "PC", or "computer" everywhere else. */
export function deviceWord(
  userAgent: string = typeof navigator === "undefined" ? "" : navigator.userAgent,
): string {
  if (/Mac OS X|Macintosh/i.test(userAgent)) return "Mac";
  if (/Windows/i.test(userAgent)) return "PC";
  return "computer";
}

const DAY_NAMES = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"] as const;

/**
 * Minute of the day of a time written "H:MM" the way the desktop app reads it: white space
 * around it allowed, one optional "+" per part, hours 0-23 and minutes 0-59.
 */
export function keepAwakeMinutes(text: unknown): number | null {
  if (typeof text !== "string") return null;
  const trimmed = text.trim();
  const colon = trimmed.indexOf(":");
  if (colon < 0) return null;
  const part = (s: string) => (/^\+?[0-9]+$/.test(s) ? Number(s.replace("+", "")) : NaN);
  const hour = part(trimmed.slice(0, colon));
  const minute = part(trimmed.slice(colon + 1));
  if (!(hour <= 23 && minute <= 59)) return null;
  return hour * 60 + minute;
}

/** Day number of a date, 0 = Monday to 6 = Sunday. */
function weekday(d: Date): number {
  return (d.getDay() + 6) % 7;
}

function dayOffset(from: Date, to: Date): number {
  const a = Date.UTC(from.getFullYear(), from.getMonth(), from.getDate());
  const b = Date.UTC(to.getFullYear(), to.getMonth(), to.getDate());
  return Math.round((b - a) / 86_400_000);
}

function clock(d: Date, locale: string): string {
  return formatWith(d, locale, { hour: "numeric", minute: "2-digit" });
}

function record(value: unknown): Record<string, unknown> {
  return value && typeof value === "object" ? (value as Record<string, unknown>) : {};
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/** "9:00 AM", "tomorrow 9:00 AM" or "Fri 9:00 AM". */
function untilPhrase(at: Date, now: Date, locale: string): string {
  const days = dayOffset(now, at);
  if (days === 0) return clock(at, locale);
  if (days === 1) return `tomorrow ${clock(at, locale)}`;
  return `${DAY_NAMES[weekday(at)]} ${clock(at, locale)}`;
}

/** "Every day", "Weekdays", "Weekends", "No days" or "Mon, Wed". */
export function daysLabel(days: readonly number[]): string {
  const set = [...new Set(days.filter((d) => Number.isInteger(d) && d >= 0 && d <= 6))].sort();
  const key = set.join(",");
  if (set.length === 7) return "Every day";
  if (key === "0,1,2,3,4") return "Weekdays";
  if (key === "5,6") return "Weekends";
  if (set.length === 0) return "No days";
  return set.map((d) => DAY_NAMES[d]).join(", ");
}

function dayList(value: unknown): number[] {
  return Array.isArray(value) ? value.filter((d): d is number => typeof d === "number") : [];
}

/** "Next: {schedule} {when} at {time}." for the earliest upcoming schedule start, if any. */
function nextScheduleLine(schedules: unknown, now: Date, locale: string): string | null {
  if (!Array.isArray(schedules)) return null;
  let best: { at: Date; offset: number; label: string } | null = null;
  for (const raw of schedules) {
    const s = record(raw);
    if (s.enabled === false) continue;
    const start = keepAwakeMinutes(s.start);
    if (start === null || keepAwakeMinutes(s.end) === null) continue;
    const days = dayList(s.days);
    for (let offset = 0; offset <= 7; offset++) {
      const at = new Date(
        now.getFullYear(),
        now.getMonth(),
        now.getDate() + offset,
        Math.floor(start / 60),
        start % 60,
      );
      if (!days.includes(weekday(at)) || at.getTime() <= now.getTime()) continue;
      if (!best || at.getTime() < best.at.getTime()) {
        const name = text(s.name).trim();
        best = { at, offset, label: name || daysLabel(days) };
      }
      break;
    }
  }
  if (!best) return null;
  const { at, offset, label } = best;
  let when: string;
  if (offset === 0) when = at.getHours() >= 17 ? "tonight" : "today";
  else if (offset === 1) when = "tomorrow";
  else when = DAY_NAMES[weekday(at)]!;
  return `Next: ${label} ${when} at ${clock(at, locale)}.`;
}

/**
 * Title, detail and tone of a keep-awake state ({active, heldBackByBattery, reason,
 * settings, ...}); anything missing or malformed reads as not keeping awake.
 */
export function describeKeepAwake(
  state: unknown,
  now: Date,
  device: string = "computer",
  locale: string = defaultLocale(),
): KeepAwakeText {
  const s = record(state);
  const reason = record(s.reason);
  if (s.heldBackByBattery === true) {
    return {
      title: "Waiting for power",
      detail: `On battery, this ${device} sleeps as usual. Plug it in to keep it awake.`,
      tone: "held",
    };
  }
  if (s.active === true) {
    if (reason.kind === "once") {
      if (typeof reason.until !== "number") {
        return {
          title: "Awake until you turn it off",
          detail: `This ${device} won't sleep on its own.`,
          tone: "on",
        };
      }
      return {
        title: `Awake until ${untilPhrase(new Date(reason.until), now, locale)}`,
        detail: "Then it sleeps as usual again.",
        tone: "on",
      };
    }
    if (reason.kind === "schedule") {
      const end = text(reason.end);
      const minutes = keepAwakeMinutes(end);
      const endText =
        minutes === null
          ? end
          : clock(new Date(2000, 0, 1, Math.floor(minutes / 60), minutes % 60), locale);
      return {
        title: `Awake · ${text(reason.name) || "schedule"}`,
        detail: `Until ${endText}, as scheduled.`,
        tone: "on",
      };
    }
    if (reason.kind === "agents") {
      const working = typeof reason.working === "number" ? reason.working : 0;
      const who = working === 1 ? "an agent is" : `${working} agents are`;
      return {
        title: "Awake while agents work",
        detail: `Because ${who} working on this ${device}.`,
        tone: "on",
      };
    }
  }
  const next = nextScheduleLine(record(s.settings).schedules, now, locale);
  return {
    title: "Sleeps as usual",
    detail: next ?? `Nothing is keeping this ${device} awake.`,
    tone: "off",
  };
}
