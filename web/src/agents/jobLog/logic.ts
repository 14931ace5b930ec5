// The job log's rules: the outcome tags, how pages join the shown list, and the detail line.
import { JOB_LOG_PAGE, type JobLogEntry } from "./client";

export type OutcomeTone = "outline" | "ok" | "neutral" | "danger" | "warning";

const OUTCOMES: Record<string, { label: string; tone: OutcomeTone }> = {
  pending: { label: "Looking", tone: "outline" },
  answered: { label: "Answered", tone: "ok" },
  snapshot: { label: "From last look", tone: "neutral" },
  blocked: { label: "Held back", tone: "danger" },
  refused: { label: "Not allowed", tone: "warning" },
  off: { label: "Switched off", tone: "neutral" },
  failed: { label: "Couldn't answer", tone: "danger" },
  away_note: { label: "Away note", tone: "neutral" },
  skipped: { label: "Stayed out", tone: "outline" },
  preview: { label: "Preview", tone: "outline" },
};

/** The tag an outcome shows; one this version doesn't know shows its own words. */
export function outcomeTag(outcome: string): { label: string; tone: OutcomeTone } {
  return Object.hasOwn(OUTCOMES, outcome)
    ? OUTCOMES[outcome]!
    : { label: outcome.replaceAll("_", " "), tone: "neutral" };
}

/** The shown entries, and whether older ones may exist. */
export interface JobLogList {
  entries: readonly JobLogEntry[];
  more: boolean;
}

export const NO_ENTRIES: JobLogList = { entries: [], more: false };

// Times are compared as times: the same moment may be written "…05Z" or "…05.000+00:00".
const time = (e: JobLogEntry) => {
  const t = Date.parse(e.createdAt);
  return Number.isNaN(t) ? Number.NEGATIVE_INFINITY : t;
};

/**
 * The newest page again: it leads, and the entries loaded before that it doesn't hold and that
 * are older than its oldest follow, so older pages already loaded survive. An empty page
 * empties the list.
 */
export function withNewestPage(shown: JobLogList, page: readonly JobLogEntry[]): JobLogList {
  if (page.length === 0) return NO_ENTRIES;
  const ids = new Set(page.map((e) => e.id));
  const oldest = Math.min(...page.map(time));
  const kept = shown.entries.filter((e) => !ids.has(e.id) && time(e) < oldest);
  const full = page.length >= JOB_LOG_PAGE;
  // A full page over older entries already loaded says nothing new about what lies beyond them.
  const more = !full ? false : kept.length ? shown.more : true;
  return { entries: [...page, ...kept], more };
}

/** A page fetched before the oldest shown entry, appended. */
export function withOlderPage(shown: JobLogList, page: readonly JobLogEntry[]): JobLogList {
  const ids = new Set(shown.entries.map((e) => e.id));
  return {
    entries: [...shown.entries, ...page.filter((e) => !ids.has(e.id))],
    more: page.length >= JOB_LOG_PAGE,
  };
}

/** "Older" is offered while more may exist and at least a page is listed. */
export const offersOlder = (list: JobLogList) => list.more && list.entries.length >= JOB_LOG_PAGE;

/** Where a question came from, as the row's detail line says it. */
export type JobLogPlace =
  { kind: "room"; name: string } | { kind: "private-chat" } | { kind: "direct" } | null;

export function placeText(place: JobLogPlace): string | null {
  if (!place) return null;
  if (place.kind === "room") return `#${place.name}`;
  return place.kind === "private-chat" ? "private chat" : "direct message";
}

export const SOMEONE_WHO_LEFT = "Someone who left";

/** "Tomás Berg · #launch · Today, 9:05 AM". */
export function detailLine(asker: string | null | undefined, place: JobLogPlace, stamp: string) {
  return [asker || SOMEONE_WHO_LEFT, placeText(place), stamp].filter(Boolean).join(" · ");
}
