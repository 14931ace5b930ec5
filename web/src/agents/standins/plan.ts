// When and where a stand-in steps in: the plan, its choices, summary and checks.
import { addDays, atTime, startOfDay } from "../../lib/dates";

export type PlanMode = "away" | "always" | "unanswered";
export type Place = "room_mentions" | "dms" | "group_dms" | "threads";

export interface Plan {
  mode: PlanMode;
  /** Used in the mode "unanswered". */
  waitMinutes: number;
  /** In the order they were ticked. */
  places: Place[];
  instructions: string;
  awayNote: string;
}

export const INSTRUCTIONS_MAX = 4000;
export const AWAY_NOTE_MAX = 600;

export const PLAN_MODES: readonly { id: PlanMode; label: string; detail: string }[] = [
  {
    id: "away",
    label: "While my status says I'm away",
    detail:
      "Away, Out of office, Do not disturb, on leave or sick. It stops as soon as you clear your status.",
  },
  {
    id: "always",
    label: "The whole time",
    detail: "Every mention or message from the start to the end, even if you're around.",
  },
  {
    id: "unanswered",
    label: "When I haven't answered",
    detail: "Only if you haven't replied, reacted or read it after the wait you pick.",
  },
];

export const PLACES: readonly { id: Place; label: string; detail: string }[] = [
  {
    id: "room_mentions",
    label: "Mentions in rooms",
    detail: "When someone @mentions you in a room or its threads.",
  },
  { id: "dms", label: "Direct messages to you", detail: "One-to-one messages people send you." },
  {
    id: "group_dms",
    label: "Group DMs",
    detail: "When someone mentions you in a group conversation.",
  },
  {
    id: "threads",
    label: "Threads you're in",
    detail: "Replies in threads you started or wrote in, even without a mention.",
  },
];

export interface WaitChoice {
  minutes: number;
  label: string;
}

export const WAITS: readonly WaitChoice[] = [
  { minutes: 10, label: "10 minutes" },
  { minutes: 30, label: "30 minutes" },
  { minutes: 60, label: "1 hour" },
  { minutes: 120, label: "2 hours" },
  { minutes: 240, label: "4 hours" },
];

/** A new stand-in's plan. */
export const NEW_PLAN: Plan = {
  mode: "away",
  waitMinutes: 30,
  places: PLACES.map((p) => p.id),
  instructions: "",
  awayNote: "",
};

export const NO_PLACE = "Pick at least one place it replies for you.";
export const END_BEFORE_START = "It has to end after it starts.";
export const END_PASSED = "Pick an end that hasn't passed yet.";

const MODE_IDS = PLAN_MODES.map((m) => m.id);
const PLACE_IDS = PLACES.map((p) => p.id);

/** A plan from whatever the server sent, the new plan's values filling the gaps. */
export function planOf(value: unknown): Plan {
  const v = value && typeof value === "object" ? (value as Record<string, unknown>) : {};
  const wait = v.waitMinutes;
  const places = Array.isArray(v.places)
    ? v.places.filter(
        (p, i, all): p is Place => PLACE_IDS.includes(p as Place) && all.indexOf(p) === i,
      )
    : NEW_PLAN.places;
  return {
    mode: MODE_IDS.includes(v.mode as PlanMode) ? (v.mode as PlanMode) : NEW_PLAN.mode,
    waitMinutes:
      typeof wait === "number" && Number.isFinite(wait) && wait > 0
        ? Math.round(wait)
        : NEW_PLAN.waitMinutes,
    places,
    instructions: typeof v.instructions === "string" ? v.instructions : "",
    awayNote: typeof v.awayNote === "string" ? v.awayNote : "",
  };
}

/** Only the plan's own fields, as the server takes them. */
export function planFields(plan: Plan): Plan {
  return {
    mode: plan.mode,
    waitMinutes: plan.waitMinutes,
    places: [...plan.places],
    instructions: plan.instructions,
    awayNote: plan.awayNote,
  };
}

export function samePlan(a: Plan, b: Plan): boolean {
  return (
    a.mode === b.mode &&
    a.waitMinutes === b.waitMinutes &&
    a.instructions === b.instructions &&
    a.awayNote === b.awayNote &&
    a.places.length === b.places.length &&
    a.places.every((p, i) => b.places[i] === p)
  );
}

/** "While you're away, direct messages to you, threads you're in". */
export function planSummary(plan: Plan): string {
  const mode =
    plan.mode === "always"
      ? "The whole time"
      : plan.mode === "unanswered"
        ? `If you haven't answered in ${plan.waitMinutes} min`
        : "While you're away";
  const chosen = PLACES.filter((p) => plan.places.includes(p.id));
  const where =
    chosen.length === PLACES.length
      ? "everywhere you're mentioned or messaged"
      : chosen.map((p) => p.label.toLowerCase()).join(", ");
  return where ? `${mode}, ${where}` : mode;
}

/** The waits to offer; a saved one outside the list joins it in its place. */
export function waitChoices(saved?: number): WaitChoice[] {
  const choices = [...WAITS];
  if (saved && saved > 0 && !choices.some((c) => c.minutes === saved)) {
    choices.push({ minutes: saved, label: `${saved} minutes` });
    choices.sort((a, b) => a.minutes - b.minutes);
  }
  return choices;
}

/** Adds or drops a place; a newly ticked one goes at the end. */
export function togglePlace(places: readonly Place[], place: Place, on: boolean): Place[] {
  const rest = places.filter((p) => p !== place);
  return on ? [...rest, place] : rest;
}

/** The plan's fault, or null. */
export function checkPlan(plan: Plan): string | null {
  return plan.places.length === 0 ? NO_PLACE : null;
}

/**
 * The fault of a time, or null. A new time must also end in the future: otherwise it would
 * be saved, announced, and never run.
 */
export function checkTime(
  start: Date | null,
  end: Date | null,
  now: Date,
  isNew: boolean,
): string | null {
  if (!start || !end || end.getTime() <= start.getTime()) return END_BEFORE_START;
  if (isNew && end.getTime() <= now.getTime()) return END_PASSED;
  return null;
}

/** Tomorrow at 09:00 local, by the calendar so a clock change can't shift it. */
export function defaultEnd(now: Date): Date {
  return atTime(addDays(startOfDay(now), 1), "09:00");
}
