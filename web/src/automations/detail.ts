// The detail panel's texts and its runs list: filters, pages, and when a shown run has moved on.
import { countOf } from "../lib/dates";
import type { RunsQuery } from "./client";
import { MANUAL_TEXT, scheduleText } from "./schedule";
import {
  TRIGGER_LABELS,
  type Automation,
  type Revision,
  type RunStatus,
  type Trigger,
} from "./types";

export const RUNS_PAGE_SIZE = 20;
export const HELD_SHOWN = 5;

export const OUTCOME_FILTERS: readonly { value: RunStatus | ""; label: string }[] = [
  { value: "", label: "Any outcome" },
  { value: "completed", label: "Done" },
  { value: "failed", label: "Failed" },
  { value: "skipped", label: "Skipped" },
  { value: "pending", label: "Going now" },
];

export const TRIGGER_FILTERS: readonly { value: Trigger | ""; label: string }[] = [
  { value: "", label: "Anything" },
  ...(Object.entries(TRIGGER_LABELS) as [Trigger, string][]).map(([value, label]) => ({
    value,
    label,
  })),
];

/** A page of runs, newest first; `before` (the last shown run's creation time) for older ones. */
export function runsQuery(
  automationId: string,
  outcome: RunStatus | "",
  trigger: Trigger | "",
  before?: string | null,
): RunsQuery {
  return {
    automationId,
    status: outcome,
    trigger,
    before: before ?? undefined,
    limit: RUNS_PAGE_SIZE,
  };
}

export function noRunsText(filtered: boolean): string {
  return filtered ? "No runs like that." : "It hasn't run yet.";
}

const GOING = new Set(["approval", "queued", "running"]);

/**
 * A `run.updated` for one of the agent runs of the shown pending runs, telling it left
 * approval, the queue and running: the runs and the automation reload shortly after.
 */
export function pendingRunMovedOn(
  event: { type: string; run?: unknown },
  agentRunIds: ReadonlySet<string>,
): boolean {
  if (event.type !== "run.updated" || !event.run || typeof event.run !== "object") return false;
  const run = event.run as { id?: unknown; status?: unknown };
  return typeof run.id === "string" && agentRunIds.has(run.id) && !GOING.has(String(run.status));
}

/** "When": the schedule label and its zone, or run by hand, and the webhook when it has one. */
export function whenDetail(a: Automation): string {
  const base = a.schedule
    ? `${a.scheduleLabel || scheduleText(a.schedule)} (${a.timeZone})`
    : MANUAL_TEXT;
  return a.webhook ? `${base}, and when its webhook is called` : base;
}

/** "Agent": its name, offline noted, or a removed one. */
export function agentDetail(name: string | null, offline: boolean): string {
  if (name === null) return "Removed: pick another";
  return offline ? `${name} (its computer is offline)` : name;
}

export function runsForText(creator: string): string {
  return `${creator}: their access to the agent applies`;
}

export function sessionText(keepSession: boolean): string {
  return keepSession ? "Continues the last run's" : "Fresh each run";
}

/** The note for viewers who may not change it. */
export function lockNote(creator: string | null): string {
  return `${creator || "Its owner"}, the room's creator and workspace owners in the room can change or run it.`;
}

/** For an editor when the server can't show the URL any more. */
export function webhookHintText(hint: string | null | undefined): string {
  return `Its URL ends in …${hint ?? ""}. This server can't show it again: rotate it for a new one.`;
}

/** The toast after rotating: the new URL copied (or not), and where a signing secret is. */
export function rotatedToast(
  signed: boolean,
  copied: boolean,
): { text: string; tone: "danger" | null } {
  if (!copied) {
    return {
      text: "New URL made, but couldn't copy it. Open the webhook to copy it.",
      tone: "danger",
    };
  }
  return {
    text: signed
      ? "New URL copied. Its new signing secret is in the run's editor once."
      : "New URL copied",
    tone: null,
  };
}

/** "3 calls held while paused". */
export function heldHeading(count: number): string {
  return `${countOf(count, "call")} held while paused`;
}

/** A revision's note, or "Made" for the first and "Changed" after. */
export function revisionNote(r: Pick<Revision, "revision" | "note">): string {
  return r.note || (r.revision === 1 ? "Made" : "Changed");
}
