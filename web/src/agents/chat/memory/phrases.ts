// What the chat memory panel says: a row's source line, the forget button's name and the
// recall check's sentences. Pure, so the wording is tested without the panel.
import { countOf } from "../../../lib/dates";
import { sourceClass } from "../../memory/rules";
import type { MemoryRecord, RecallAnswer, RecallGroup } from "../../memory/types";

/** Longest text `remember` takes. */
export const REMEMBER_MAX = 2000;
/** Matches the recall check lists before "and {n} more". */
export const RECALL_SHOWN = 4;
/** Rows of "Kept for you" shown in the panel. */
export const FOR_YOU_SHOWN = 3;

const memoriesOf = (n: number) => countOf(n, "memory", "memories");

export interface SourceNames {
  agentName: string;
  viewerId: string;
  /** A member's display name, when known. */
  nameOf(id: string): string | undefined;
}

/** "Learned", "You added it", "Added by {name}", "Kept" or "Saved by {agent}". */
export function rowSource(memory: MemoryRecord, names: SourceNames): string {
  switch (sourceClass(memory)) {
    case "learned":
      return "Learned";
    case "migration":
      return "Kept";
    case "saved":
      return `Saved by ${names.agentName}`;
    case "added": {
      if (memory.addedBy && memory.addedBy === names.viewerId) return "You added it";
      const name = memory.addedBy ? names.nameOf(memory.addedBy) : undefined;
      return name ? `Added by ${name}` : "Added by a person";
    }
  }
}

/** "Forget “{first 40 characters}”". */
export function forgetLabel(content: string): string {
  return `Forget “${Array.from(content).slice(0, 40).join("").trimEnd()}”`;
}

const groupCount = (g: RecallGroup | undefined) => (g?.items.length ?? 0) + (g?.unseen ?? 0);

/** The first sentence of an answer: everything is given, or core plus the best matches. */
export function recallHeadline(answer: RecallAnswer): string {
  if (answer.all) {
    return `A run here gets all ${memoriesOf(answer.total ?? 0)} it may use: few enough to give every one.`;
  }
  const core = groupCount(answer.core);
  const matched = groupCount(answer.matched);
  const verb = matched === 1 ? "matches" : "match";
  return `A run here gets ${core} core ${core === 1 ? "memory" : "memories"} and the ${memoriesOf(matched)} that ${verb} best.`;
}

/** What follows the headline before the list of matches, if any. */
export function recallMatchLead(answer: RecallAnswer): string {
  const shown = answer.matched.items.length;
  if (shown === 0) return "";
  return shown === 1 ? " This one matches your question:" : " These match your question:";
}

/** Said when nothing matched, unless every memory is given anyway. */
export function recallNothingMatches(answer: RecallAnswer): string | null {
  if (answer.all || groupCount(answer.matched) > 0) return null;
  return "Nothing matches it, so a run here would rely on its core memories and memory_search.";
}

/** "and {n} more" after the matches shown. */
export function recallMoreMatches(answer: RecallAnswer): string | null {
  const more = groupCount(answer.matched) - Math.min(RECALL_SHOWN, answer.matched.items.length);
  return more > 0 ? `and ${more} more` : null;
}

/** "{n} memory matches but isn't for a run here: {first reason}", or null. */
export function recallLeftOut(answer: RecallAnswer): string | null {
  const n = groupCount(answer.leftOut);
  if (n === 0) return null;
  const reason = answer.leftOut.items.find((i) => i.reason)?.reason ?? "Not for this run";
  return n === 1
    ? `1 memory matches but isn't for a run here: ${reason}`
    : `${n} memories match but aren't for a run here: ${reason}`;
}
