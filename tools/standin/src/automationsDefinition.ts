// What an automation is told to do (its definition), read from a request, and the server's
// review of it: a summary, the problems that keep it from being saved, its next runs and what
// its agent is given each time.
import { HttpError, field, text } from "./http.ts";
import { agentInfo, canUseAgent, firstName, isRec, validZone } from "./named.ts";
import {
  nextRuns,
  readSchedule,
  scheduleLabel,
  type Period,
  type Schedule,
} from "./automationsSchedule.ts";
import type { ConversationRec, MemberRec } from "./state.ts";

export const TRIGGERS = ["manual", "schedule", "webhook", "event", "trial", "replay"] as const;
export type Trigger = (typeof TRIGGERS)[number];
export const RUN_STATUSES = ["pending", "completed", "skipped", "failed"] as const;
export type RunStatus = (typeof RUN_STATUSES)[number];
export const PAUSED_REASONS = [
  "manual",
  "failures",
  "budget",
  "room_archived",
  "app_moved",
] as const;
export type PausedReason = (typeof PAUSED_REASONS)[number];
export const DESTINATIONS = ["main", "thread", "authoring", "history"] as const;
export type Destination = (typeof DESTINATIONS)[number];
const FAILURE_LIMITS = [1, 2, 3, 4, 5, 10];
const PERIODS: Period[] = ["day", "week", "month"];
const NAME_MAX = 80;
const INSTRUCTIONS_MAX = 8000;
const LIMIT_MAX = 100_000;

export interface Budget {
  period: Period;
  runs: number | null;
  minutes: number | null;
  action: "warn" | "pause";
}

export interface Definition {
  name: string;
  agentId: string;
  instructions: string;
  destination: Destination;
  schedule: Schedule | null;
  timeZone: string;
  webhook: boolean;
  keepSession: boolean;
  failureLimit: number;
  budget: Budget | null;
}

const KEYS: (keyof Definition)[] = [
  "name",
  "agentId",
  "instructions",
  "destination",
  "schedule",
  "timeZone",
  "webhook",
  "keepSession",
  "failureLimit",
  "budget",
];

function limit(value: unknown): number | null {
  if (value === null || value === undefined || value === 0) return null;
  if (!Number.isInteger(value) || (value as number) < 0) {
    throw new HttpError(
      400,
      "A budget's runs and minutes are whole numbers, or null for no limit.",
    );
  }
  return Math.min(value as number, LIMIT_MAX);
}

function readBudget(value: unknown): Budget | null {
  if (value === null || value === undefined) return null;
  if (!isRec(value)) throw new HttpError(400, "A budget is null or an object.");
  if (!PERIODS.includes(value.period as Period)) {
    throw new HttpError(400, "A budget's period is day, week or month.");
  }
  if (value.action !== "warn" && value.action !== "pause") {
    throw new HttpError(400, "Over its budget it either warns or pauses.");
  }
  return {
    period: value.period as Period,
    runs: limit(value.runs),
    minutes: limit(value.minutes),
    action: value.action,
  };
}

function flag(body: unknown, name: string): boolean {
  const value = field(body, name);
  if (value === undefined || value === null) return false;
  if (typeof value !== "boolean") throw new HttpError(400, `${name} is true or false.`);
  return value;
}

/**
 * A definition from a request body; with `base`, fields the body leaves out keep its values.
 * 400 with a plain sentence for what can't be read at all; what can be read but not saved is
 * one of the review's problems.
 */
export function readDefinition(body: unknown, base?: Definition): Definition {
  const given = isRec(body) ? body : {};
  const merged: Record<string, unknown> = { ...base };
  for (const key of KEYS) if (key in given) merged[key] = given[key];
  const name = text(merged, "name").trim();
  if (!name) throw new HttpError(400, "Give it a name.");
  const agentId = text(merged, "agentId");
  if (!agentId) throw new HttpError(400, "Pick an agent.");
  const instructions = text(merged, "instructions").trim();
  if (!instructions) throw new HttpError(400, "Say what it should do.");
  const destination = merged.destination ?? "main";
  if (!DESTINATIONS.includes(destination as Destination)) {
    throw new HttpError(400, `Its answers go to one of: ${DESTINATIONS.join(", ")}.`);
  }
  const timeZone = merged.timeZone ?? "UTC";
  if (typeof timeZone !== "string" || !timeZone || !validZone(timeZone)) {
    throw new HttpError(400, "That isn't a time zone this server knows.");
  }
  const failureLimit = merged.failureLimit ?? 3;
  if (!FAILURE_LIMITS.includes(failureLimit as number)) {
    throw new HttpError(400, "It pauses after 1, 2, 3, 4, 5 or 10 failed runs in a row.");
  }
  return {
    name,
    agentId,
    instructions,
    destination: destination as Destination,
    schedule: readSchedule(merged.schedule),
    timeZone,
    webhook: flag(merged, "webhook"),
    keepSession: flag(merged, "keepSession"),
    failureLimit: failureLimit as number,
    budget: readBudget(merged.budget),
  };
}

/** Whether an agent may do automations at all: not a job agent, not hidden, not removed. */
export function agentProblem(
  agent: MemberRec | undefined,
  room: ConversationRec,
  runsFor: MemberRec,
  viewerId: string,
): string | null {
  if (!agent || agent.kind !== "agent" || agent.removedAt) {
    return "Its agent was removed: pick another.";
  }
  const name = agent.displayName;
  if (agent.hidden || agentInfo(agent).job) return `${name} can't run automations: pick another.`;
  if (!canUseAgent(agent, runsFor)) {
    return `${name} isn't shared with ${runsFor.id === viewerId ? "you" : firstName(runsFor)}.`;
  }
  if (room.private && !room.memberIds.includes(agent.id)) {
    return `${name} isn't in #${room.name ?? "this room"}: add it to the room first.`;
  }
  return null;
}

export interface ReviewContext {
  room: ConversationRec;
  agent: MemberRec | undefined;
  /** Whoever it acts for: its maker, or the viewer for a new one. */
  runsFor: MemberRec;
  viewerId: string;
  authoringThreadId: string | null;
  now: number;
}

export interface Review {
  summary: string;
  problems: string[];
  nextRuns: string[];
  prompt: string;
}

const DETAILS: Record<Destination, string> = {
  main: "Each answer is a new message everyone in the room sees.",
  thread: "One line in the room per run; its answer is in the run's thread.",
  authoring: "Every answer goes in the thread where it was proposed.",
  history: "Nothing is posted. Answers are kept in its run history.",
};

const lowerFirst = (s: string) => s.charAt(0).toLowerCase() + s.slice(1);

export function review(d: Definition, c: ReviewContext): Review {
  const room = `#${c.room.name ?? "room"}`;
  const upcoming = d.schedule ? nextRuns(d.schedule, d.timeZone, c.now, 5) : [];
  const problems = [
    c.room.archivedAt ? "Its room is archived: restore it first." : null,
    agentProblem(c.agent, c.room, c.runsFor, c.viewerId),
    d.name.length > NAME_MAX ? `Keep its name to ${NAME_MAX} characters.` : null,
    d.instructions.length > INSTRUCTIONS_MAX ? "Keep what it does to 8,000 characters." : null,
    d.destination === "authoring" && !c.authoringThreadId
      ? "Only automations made from a thread can answer in it: pick another place for its answers."
      : null,
    d.schedule?.kind === "once" && !upcoming.length
      ? "That time has passed: pick a later one."
      : null,
    d.budget && d.budget.runs === null && d.budget.minutes === null
      ? "Give its budget a limit on runs or minutes."
      : null,
  ].filter((p): p is string => p !== null);
  const agentName = c.agent?.displayName ?? "Its agent";
  const when = d.schedule
    ? `${lowerFirst(scheduleLabel(d.schedule))} (${d.timeZone} time)`
    : "when someone runs it";
  const summary = `${agentName} works in ${room} ${when}${d.webhook ? ", and when its webhook is called" : ""}. ${DETAILS[d.destination]}`;
  const where: Record<Destination, string> = {
    main: `Your answer is posted in ${room} as a new message.`,
    thread: `Your answer is posted in ${room}, in a new thread for this run.`,
    authoring: "Your answer is posted in the thread this automation was made in.",
    history: "Your answer is kept in its run history; nothing is posted.",
  };
  const prompt = [
    `You're running the automation "${d.name}" in ${room} for ${c.runsFor.displayName}. ${where[d.destination]}`,
    d.instructions,
    "What set it off follows: a schedule, a person running it, or what its webhook was sent.",
  ].join("\n\n");
  return {
    summary,
    problems,
    nextRuns: upcoming.map((t) => new Date(t).toISOString()),
    prompt,
  };
}
