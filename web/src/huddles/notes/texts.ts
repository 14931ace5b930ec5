// What the notes views say, built from plain values so tests can call them directly.
import type { HuddleNotes, NoteLine, NoteSuggestion } from "../types";

export const TOGGLE_OFF = "Take notes: who says what, and what shared screens show";
export const TOGGLE_HIDE = "Hide the notes";
export const TOGGLE_PAUSED = "The notes, paused";
export const TOGGLE_ON = "The notes so far";
export const READING = "Reading the notes…";
export const BODY_COMING =
  "The notes are written from what's said every minute or so: the first ones are on their way.";
export const BODY_NOTHING =
  "Nothing heard yet. The notes are written from what's said, every minute or so.";
export const LINES_NOTHING =
  "Nothing heard yet. Each voice is heard on its own, so every line says who spoke.";
export const SCREEN_NOTICE =
  "Notes are on: a picture of your screen goes into the notes when it changes.";
export const SCREEN_KEPT_OUT = "Your screen stays out of the notes while you share it.";

export function linesPhrase(n: number): string {
  return `${n} ${n === 1 ? "line" : "lines"}`;
}

export function toggleLabel(status: HuddleNotes["status"], paneOpen: boolean): string {
  if (status === "off") return TOGGLE_OFF;
  if (paneOpen) return TOGGLE_HIDE;
  return status === "paused" ? TOGGLE_PAUSED : TOGGLE_ON;
}

/** Who takes the notes, for the status line and the pane. */
export type Taker = { kind: "you" } | { kind: "named"; first: string } | { kind: "unknown" };

export function takerApp(taker: Taker): string {
  if (taker.kind === "you") return "your app";
  return taker.kind === "named" ? `${taker.first}'s app` : "an app";
}

function takerPerson(taker: Taker): string {
  if (taker.kind === "you") return "you";
  return taker.kind === "named" ? taker.first : "an app";
}

export function statusText(status: HuddleNotes["status"], taker: Taker): string | null {
  if (status === "on") {
    return `Notes are on, taken by ${takerApp(taker)}: who says what, and what shared screens show.`;
  }
  if (status === "paused") return `Notes are paused: ${takerPerson(taker)} left the huddle.`;
  return null;
}

export function paneSubtitle(notes: HuddleNotes | null, taker: Taker): string {
  const count = linesPhrase(notes?.lines ?? 0);
  if (notes?.status === "on") return `Taken by ${takerApp(taker)} · ${count}`;
  return `${notes?.status === "paused" ? "Paused" : "Off"} · ${count}`;
}

/** Local 24-hour HH:MM of an ISO time; empty when it doesn't parse. */
export function clockTime(iso: string | null | undefined): string {
  const at = iso ? new Date(iso) : null;
  if (!at || Number.isNaN(at.getTime())) return "";
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${pad(at.getHours())}:${pad(at.getMinutes())}`;
}

export interface LineGroup {
  /** The first line's id. */
  key: number;
  screen: boolean;
  speakerName: string;
  startedAt: string;
  lines: NoteLine[];
}

/** A new group whenever the speaker or the kind changes from the line before. */
export function groupLines(lines: readonly NoteLine[]): LineGroup[] {
  const groups: LineGroup[] = [];
  let current: LineGroup | null = null;
  for (const line of lines) {
    const screen = line.kind === "screen";
    if (!current || current.speakerName !== line.speakerName || current.screen !== screen) {
      current = {
        key: line.id,
        screen,
        speakerName: line.speakerName,
        startedAt: line.startedAt,
        lines: [],
      };
      groups.push(current);
    }
    current.lines.push(line);
  }
  return groups;
}

/** Each line's accepted correction: the latest accepted one by creation time. */
export function acceptedByLine(
  suggestions: readonly NoteSuggestion[],
): Map<number, NoteSuggestion> {
  const byLine = new Map<number, NoteSuggestion>();
  for (const s of suggestions) {
    if (s.status !== "accepted" || s.lineId == null) continue;
    const held = byLine.get(s.lineId);
    if (!held || Date.parse(s.createdAt) >= Date.parse(held.createdAt)) byLine.set(s.lineId, s);
  }
  return byLine;
}

/** Open ones oldest first; decided ones newest decision first. */
export function sortSuggestions(suggestions: readonly NoteSuggestion[]): {
  open: NoteSuggestion[];
  decided: NoteSuggestion[];
} {
  const time = (iso: string | null) => (iso ? Date.parse(iso) || 0 : 0);
  const open = suggestions
    .filter((s) => s.status === "open")
    .sort((a, b) => time(a.createdAt) - time(b.createdAt));
  const decided = suggestions
    .filter((s) => s.status !== "open")
    .sort((a, b) => time(b.decidedAt) - time(a.decidedAt));
  return { open, decided };
}

export function correctionCredit(agentName: string, decider: string | null): string {
  return `${agentName}'s correction${decider ? `, accepted by ${decider}` : ""}`;
}

export function suggestionHead(status: NoteSuggestion["status"]): string {
  if (status === "accepted") return "corrected";
  return status === "dismissed" ? "suggested" : "suggests a correction";
}

export function decisionText(status: NoteSuggestion["status"], decider: string | null): string {
  if (status === "open") return "";
  const word = status === "accepted" ? "Accepted" : "Dismissed";
  return decider ? `${word} by ${decider}` : word;
}
