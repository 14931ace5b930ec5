// Turning an agent's raw activity lines into short phrases, its trail, thought and phase.
export type ActivityKind = "status" | "tool" | "text" | "attention";

export interface ActivityEntry {
  kind: ActivityKind | string;
  text: string;
  at?: string;
}

export type PhraseSort =
  | "writing"
  | "attention"
  | "thinking"
  | "planning"
  | "note"
  | "web"
  | "reading"
  | "editing"
  | "command"
  | "searching"
  | "tool";

export interface Phrase {
  sort: PhraseSort;
  text: string;
  doing: string;
  file?: { name: string; folder?: string };
}

export interface TrailItem {
  text: string;
  at?: string;
  sort: PhraseSort;
  reads?: { name: string; folder?: string }[];
}

export type RunPhaseName = "starting" | "thinking" | "writing" | "working";

export interface RunPhase {
  phase: RunPhaseName;
  thought: string | null;
  doing: string;
  /** Working phase only: the last items, oldest first; `now` marks the present-tense one. */
  visible: { text: string; now: boolean }[];
  /** What assistive technology hears: the phase only. */
  announce: string;
}

export function toolPhrase(entry: ActivityEntry): Phrase {
  return { sort: "tool", text: entry.text, doing: "is working" };
}

export function commandPhrase(command: string): string {
  return command ? "Running a command" : "Running a command";
}

export function pastTense(phrase: string): string {
  return phrase;
}

export function runTrail(activity: readonly ActivityEntry[]): TrailItem[] {
  return activity.map((e) => ({ text: e.text, at: e.at, sort: "tool" as const }));
}

export function thoughtLine(status: string): string | null {
  return status ? null : null;
}

export function runPhase(activity: readonly ActivityEntry[]): RunPhase {
  return {
    phase: activity.length ? "working" : "starting",
    thought: null,
    doing: "is getting started",
    visible: [],
    announce: "is getting started",
  };
}
