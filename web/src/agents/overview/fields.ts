// The Overview form's small rules: the suggested-question fields and how a handle is typed.
import { MAX_STARTERS } from "../draft";

export const STARTER_PLACEHOLDERS = [
  "What changed in the API this week?",
  "Where is the health check defined?",
  "Draft a migration note for v0.2",
  "Summarise the open pull requests",
];

export const PURPOSE_MAX = 40;
export const STARTER_MAX = 120;

/** The fields shown: the questions and one empty field more, up to four. */
export function starterFields(starters: readonly string[]): string[] {
  return starters.length < MAX_STARTERS ? [...starters, ""] : starters.slice(0, MAX_STARTERS);
}

/** The questions after field `index` was typed into; trailing empty fields drop away. */
export function typeStarter(starters: readonly string[], index: number, text: string): string[] {
  const next = starterFields(starters);
  next[index] = text;
  while (next.length && next[next.length - 1] === "") next.pop();
  return next;
}

/** A handle as typed: lower-case, no leading "@". */
export const typedHandle = (text: string) => text.toLowerCase().replace(/^@+/, "");
