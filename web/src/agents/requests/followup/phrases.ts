// The texts of check-backs an agent scheduled.
import { dayDiff, defaultLocale, formatWith, localeTime, toDate } from "../../../lib/dates";

export interface Followup {
  id: string;
  agentId: string;
  status: "pending" | "running" | "done" | "cancelled" | "failed" | (string & {});
  dueAt: string;
  note: string;
  reason: string;
  askedBy: string;
  cancelledBy: string;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");

export function followupOf(value: unknown): Followup {
  const r = (value && typeof value === "object" ? value : {}) as Record<string, unknown>;
  return {
    id: str(r.id),
    agentId: str(r.agentId),
    status: str(r.status),
    dueAt: str(r.dueAt),
    note: str(r.note),
    reason: str(r.reason),
    askedBy: str(r.askedBy),
    cancelledBy: str(r.cancelledBy),
  };
}

/** "today at 9:00 AM", "tomorrow at …", "yesterday at …", else "Oct 21 at …" (year when not this one). */
export function dueWhen(value: string, now: Date = new Date(), locale = defaultLocale()): string {
  const at = toDate(value);
  if (!at) return "later";
  const time = localeTime(at, locale);
  const diff = dayDiff(now, at);
  if (diff === 0) return `today at ${time}`;
  if (diff === 1) return `tomorrow at ${time}`;
  if (diff === -1) return `yesterday at ${time}`;
  const options: Intl.DateTimeFormatOptions = { month: "short", day: "numeric" };
  if (at.getFullYear() !== now.getFullYear()) options.year = "numeric";
  return `${formatWith(at, locale, options)} at ${time}`;
}

export interface FollowupNames {
  /** The agent's name; undefined when hidden or unknown. */
  agent?: string;
  /** Who cancelled it: "you", a first name, or undefined when unknown. */
  cancelledBy?: string;
}

export function followupLine(
  f: Followup,
  names: FollowupNames,
  now: Date = new Date(),
  locale = defaultLocale(),
): string {
  const agent = names.agent ?? "An agent";
  const due = () => dueWhen(f.dueAt, now, locale);
  switch (f.status) {
    case "pending":
      return `${agent} will check back ${due()}`;
    case "running":
      return `${agent} is checking back now`;
    case "done":
      return `${agent} checked back ${due()}`;
    case "cancelled":
      return `Check-back ${due()} cancelled${names.cancelledBy ? ` by ${names.cancelledBy}` : ""}`;
    case "failed":
      return `${agent} couldn't check back`;
    default:
      return `${agent} will check back ${due()}`;
  }
}

/** What stands under the line: the failure reason, or the note. */
export function followupDetail(f: Followup): string {
  return f.status === "failed" && f.reason ? f.reason : f.note;
}

/** "Cancel" shows while pending for whoever asked for it and whoever manages the agent. */
export function canCancelFollowup(f: Followup, viewerId: string, managesAgent: boolean): boolean {
  return f.status === "pending" && ((!!f.askedBy && f.askedBy === viewerId) || managesAgent);
}
