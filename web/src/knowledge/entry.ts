// The sidebar entry's tooltip and marks: edits waiting for the viewer and their facts due.
import type { KnowledgeOverview } from "./client";

export interface KnowledgeEntry {
  title: string;
  /** Edits wait for the viewer. */
  unread: boolean;
  /** Both counts together; 0 shows nothing. */
  count: number;
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

export function knowledgeEntry(
  overview: Pick<KnowledgeOverview, "needsYou" | "dueForYou"> | null,
): KnowledgeEntry {
  const waiting = overview?.needsYou ?? 0;
  const due = overview?.dueForYou ?? 0;
  const parts: string[] = [];
  if (waiting > 0) parts.push(`${plural(waiting, "edit")} waiting for you`);
  if (due > 0) parts.push(`${plural(due, "fact")} due for review`);
  return {
    title: parts.length ? `Knowledge: ${parts.join(" \u00b7 ")}` : "Knowledge: what the team knows",
    unread: waiting > 0,
    count: waiting + due,
  };
}
