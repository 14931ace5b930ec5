// What a poll shows: shares, its closing phrase, the foot line, and the checks of a new poll.
import { countOf, dayDiff, formatWith, nameList, timeOfDay } from "../../lib/dates";
import type { Poll, PollOption } from "../types";

export const MAX_OPTIONS = 20;
export const MAX_ANSWER = 100;
export const MAX_QUESTION = 300;
export const MIN_DIALOG_ANSWERS = 2;
export const MAX_DIALOG_ANSWERS = 10;

export function totalVotes(poll: Poll): number {
  return poll.options.reduce((sum, o) => sum + (o.votes || 0), 0);
}

/**
 * An option's share in whole percents: of the people who voted when several answers may be
 * picked (the votes add up to more than the voters), else of all votes.
 */
export function optionShare(poll: Poll, option: PollOption): number {
  const divisor = poll.multiple ? (poll.voters ?? 0) : totalVotes(poll);
  if (!(divisor > 0)) return 0;
  return Math.round(((option.votes || 0) / divisor) * 100);
}

export function isClosed(poll: Poll): boolean {
  return !!poll.closedAt;
}

/** "today 17:00", "tomorrow 09:30", "Fri 12:00" within the week, else "3 Mar 12:00". */
export function closesWhen(at: Date, now: Date): string {
  const days = dayDiff(now, at);
  const day =
    days === 0
      ? "today"
      : days === 1
        ? "tomorrow"
        : days >= 2 && days <= 6
          ? formatWith(at, "en-US", { weekday: "short" })
          : `${at.getDate()} ${formatWith(at, "en-US", { month: "short" })}`;
  return `${day} ${timeOfDay(at)}`;
}

/** The tag after "Multiple answers" and "Anonymous": "Closed", "Closes {when}", or none. */
export function closingTag(poll: Poll, now: Date): string | null {
  if (isClosed(poll)) return "Closed";
  if (!poll.closesAt) return null;
  const at = new Date(poll.closesAt);
  return Number.isNaN(at.getTime()) ? null : `Closes ${closesWhen(at, now)}`;
}

/** The line under the options: how many took part, then what the viewer can do or how it ended. */
export function footText(poll: Poll, voted: boolean, closerName: string | null): string {
  const count = poll.multiple
    ? `${countOf(poll.voters ?? 0, "person", "people")} voted`
    : countOf(totalVotes(poll), "vote");
  let state: string;
  if (isClosed(poll)) {
    state = closerName ? `closed by ${closerName}` : poll.closesAt ? "closed on time" : "closed";
  } else if (voted) {
    state = poll.multiple
      ? "click an answer to add or take it back"
      : "click your answer again to take your vote back";
  } else {
    state = poll.multiple ? "pick any" : "pick one";
  }
  return `${count} · ${state}`;
}

/** An option's title: who voted for it, else whether it can still be voted for. */
export function optionTitle(poll: Poll, option: PollOption, names: readonly string[]): string {
  if (names.length > 0) return nameList(names);
  if (!isClosed(poll)) return "Vote for this";
  // An anonymous poll names nobody, yet its votes were cast.
  return option.votes > 0 ? countOf(option.votes, "vote") : "No votes";
}

/** Whether the author may take out an option: open, unvoted, and more than two remain. */
export function canTakeOut(poll: Poll, option: PollOption): boolean {
  return !isClosed(poll) && (option.votes || 0) === 0 && poll.options.length > 2;
}

export function canAddAnswer(poll: Poll): boolean {
  return !isClosed(poll) && !!poll.allowAdding && poll.options.length < MAX_OPTIONS;
}

/** A signature of the vote counts: the viewer's own choices of an anonymous poll are read again when it changes. */
export function voteSignature(poll: Poll): string {
  return poll.options.map((o) => `${o.id}:${o.votes}`).join(",");
}

// ---- The dialog ----

export interface PollDraft {
  question: string;
  answers: string[];
  closing: boolean;
  closesAt: Date | null;
}

export const CLOSE_MIN_MS = 60_000;
export const CLOSE_MAX_DAYS = 365;
export const LATER_THAN_NOW = "Pick a closing time later than now.";
export const TOO_FAR = "That's too far ahead.";

/** Tomorrow at the next full hour. */
export function defaultClosing(now: Date): Date {
  const at = new Date(now.getTime());
  at.setMinutes(0, 0, 0);
  at.setHours(at.getHours() + 1);
  at.setDate(at.getDate() + 1);
  return at;
}

/** The earliest and latest closing times the picker offers. */
export function closingBounds(now: Date): { min: Date; max: Date } {
  const max = new Date(now.getTime());
  max.setDate(max.getDate() + CLOSE_MAX_DAYS);
  return { min: new Date(now.getTime() + CLOSE_MIN_MS), max };
}

/** The first check a draft fails, in the order the dialog shows them, or null when it may be posted. */
export function draftProblem(
  draft: PollDraft,
  now: Date,
  pickerError: string | null,
): string | null {
  if (!draft.question.trim()) return "Write the question.";
  const answers = draft.answers.map((a) => a.trim()).filter(Boolean);
  if (answers.length < MIN_DIALOG_ANSWERS) return "Add at least two answers.";
  const seen = new Set<string>();
  for (const answer of answers) {
    const key = answer.toLowerCase();
    if (seen.has(key)) return `“${answer}” is there twice.`;
    seen.add(key);
  }
  if (draft.closing) {
    if (pickerError) return pickerError;
    const { min, max } = closingBounds(now);
    if (!draft.closesAt || draft.closesAt.getTime() <= min.getTime()) return LATER_THAN_NOW;
    if (draft.closesAt.getTime() > max.getTime()) return TOO_FAR;
  }
  return null;
}

/** The hint under the answers once ten stand. */
export function tenAnswersHint(allowAdding: boolean): string {
  return `Ten answers to start with${allowAdding ? "; people can add up to 20" : ""}.`;
}
