// Automation records as the server sends them, and the fixed labels every view shares.

export type Weekday = 0 | 1 | 2 | 3 | 4 | 5 | 6;

export const INTERVAL_MINUTES = [
  10, 15, 20, 30, 45, 60, 90, 120, 180, 240, 360, 480, 720, 1440,
] as const;

export type Schedule =
  /** `days`: 0 = Sunday … 6, never empty; `time` "HH:MM". */
  | { kind: "weekly"; days: number[]; time: string }
  | { kind: "interval"; minutes: number }
  /** `day` 1 to 31: a day past the end of a month runs on its last day. */
  | { kind: "monthly"; day: number; time: string }
  /** `at`: local date and time, "2026-03-01T09:00". */
  | { kind: "once"; at: string };

export type ScheduleKind = Schedule["kind"];

export type Destination = "main" | "thread" | "authoring" | "history";

export type BudgetPeriod = "day" | "week" | "month";

export interface Budget {
  period: BudgetPeriod;
  /** Null: no limit. */
  runs: number | null;
  minutes: number | null;
  action: "warn" | "pause";
}

export const FAILURE_LIMITS = [1, 2, 3, 4, 5, 10] as const;
export type FailureLimit = (typeof FAILURE_LIMITS)[number];

/** What the editor sends. */
export interface AutomationDefinition {
  name: string;
  agentId: string;
  instructions: string;
  destination: Destination;
  /** Null: only when someone runs it. */
  schedule: Schedule | null;
  /** IANA zone name every schedule is read in. */
  timeZone: string;
  webhook: boolean;
  keepSession: boolean;
  failureLimit: FailureLimit;
  budget: Budget | null;
}

export type PausedReason = "manual" | "failures" | "budget" | "room_archived" | "app_moved";

export interface WebhookInfo {
  /** Present only right after it was made. */
  url?: string | null;
  /** The URL's last characters. */
  hint?: string | null;
  signed: boolean;
  /** Calls held while paused. */
  held: number;
}

export type RunStatus = "pending" | "completed" | "skipped" | "failed";

export interface LastRun {
  id: string;
  /** The agent run. */
  runId: string | null;
  status: RunStatus;
  createdAt: string;
}

export interface Automation extends Omit<AutomationDefinition, "agentId"> {
  id: string;
  /** Null once its agent was removed. */
  agentId: string | null;
  roomId: string;
  authoringThreadId: string | null;
  /** The server's wording of the schedule. */
  scheduleLabel: string | null;
  nextRunAt: string | null;
  hook: WebhookInfo | null;
  paused: boolean;
  pausedReason: PausedReason | null;
  pausedBy: string | null;
  pausedAt: string | null;
  consecutiveFailures: number;
  budgetUse: { state: string; runs: number; minutes: number } | null;
  lastRun: LastRun | null;
  revision: number;
  createdBy: string;
  canEdit: boolean;
}

/** Made only with a webhook URL or signing secret; held in memory only, never stored. */
export interface Secrets {
  url: string;
  signingSecret?: string | null;
}

export type Trigger = "manual" | "schedule" | "webhook" | "event" | "trial" | "replay";

export const TRIGGER_LABELS: Record<Trigger, string> = {
  manual: "Run now",
  schedule: "Schedule",
  webhook: "Webhook",
  event: "App record",
  trial: "Try it once",
  replay: "Replayed webhook",
};

/** A trigger's label; an unknown one reads as it came. */
export function triggerLabel(trigger: string): string {
  return TRIGGER_LABELS[trigger as Trigger] ?? trigger;
}

/** One run of an automation. */
export interface RunRecord {
  id: string;
  status: RunStatus;
  /** While pending. */
  runStatus?: "approval" | "queued" | "running" | null;
  trigger: Trigger;
  triggeredBy: string | null;
  createdAt: string;
  durationMs: number | null;
  costUsd: number | null;
  revision: number;
  /** The agent run. */
  runId: string | null;
  skipReason: string | null;
  error: string | null;
  /** Markdown. */
  output: string | null;
  /** What set it off: text or JSON. Shown as text, never rendered. */
  payload: unknown;
  replyMessageId: string | null;
  roomId: string | null;
  threadRootId: string | null;
}

/** The server's review of a definition. */
export interface Preview {
  summary: string;
  problems: string[];
  nextRuns: string[];
  prompt: string;
}

export interface Revision {
  revision: number;
  note: string | null;
  createdBy: string | null;
  createdAt: string;
  definition: { name: string; instructions: string };
}

export interface HeldCall {
  id: string;
  receivedAt: string;
  preview: string | null;
}

export interface Proposal {
  id: string;
  roomId: string;
  /** The thread it was proposed in. */
  authoringThreadId?: string | null;
  /** The agent that proposed it. */
  agentId?: string | null;
  definition: Partial<AutomationDefinition>;
  decidedBy: string | null;
  /** `open`, `saved`, or dismissed. */
  status?: string;
  automationId?: string | null;
}

export interface DestinationInfo {
  id: Destination;
  label: string;
  detail: string;
}

export const DESTINATIONS: readonly DestinationInfo[] = [
  {
    id: "main",
    label: "The room's main conversation",
    detail: "Each answer is a new message everyone in the room sees.",
  },
  {
    id: "thread",
    label: "A new thread for each run",
    detail: "One line in the room per run; its answer is in the run's thread.",
  },
  {
    id: "authoring",
    label: "The thread it was made in",
    detail: "Every answer goes in the thread where it was proposed.",
  },
  {
    id: "history",
    label: "Its run history only",
    detail: "Nothing is posted. Answers are kept here, for whoever checks.",
  },
];

/** A destination's label; an unknown one reads as it came. */
export function destinationLabel(id: string): string {
  return DESTINATIONS.find((d) => d.id === id)?.label ?? id;
}
