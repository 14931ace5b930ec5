// The discussion's rules: who wrote a comment, what Enter does, and @mention suggestions.
import { findQuery, rankMembers } from "../../composer/suggestions";
import type { MentionMember } from "../../composer";

export const COMMENT_MAX = 8_000;
export const MENTION_LIMIT = 6;
/** Leaving the field closes the suggestions after this long, so a click on one still lands. */
export const MENTION_BLUR_MS = 120;

interface Author {
  displayName: string;
  removedAt?: string | null;
}

/** "You", the author's name, or "Someone who left". */
export function commentAuthor(
  authorId: string | null | undefined,
  viewerId: string | undefined,
  author: Author | undefined,
): string {
  if (authorId && authorId === viewerId) return "You";
  if (!author || author.removedAt) return "Someone who left";
  return author.displayName;
}

export interface KeyLike {
  key: string;
  shiftKey?: boolean;
  isComposing?: boolean;
  keyCode?: number;
}

/** Enter sends, Shift+Enter breaks the line; neither while an input method is composing. */
export function enterAction(event: KeyLike): "send" | "newline" | null {
  if (event.key !== "Enter") return null;
  if (event.isComposing || event.keyCode === 229) return null;
  return event.shiftKey ? "newline" : "send";
}

export interface MentionAt {
  /** Where the "@" stands. */
  start: number;
  query: string;
}

/** The mention being typed before the caret: "@" at the start or after white space. */
export function mentionAt(text: string, caret: number): MentionAt | null {
  const before = text.slice(0, caret);
  const found = findQuery(before);
  if (!found || found.kind !== "mention") return null;
  const prev = found.index === 0 ? "" : before[found.index - 1]!;
  if (prev && !/\s/.test(prev)) return null;
  return { start: found.index, query: found.query };
}

export interface MentionPerson {
  id: string;
  kind: string;
  displayName: string;
  handle?: string;
  hidden?: boolean;
  removedAt?: string | null;
}

/** People of the file's conversation (not agents, hidden members or the viewer) for a query. */
export function mentionChoices(
  people: readonly MentionPerson[],
  viewerId: string | undefined,
  query: string,
): MentionMember[] {
  const pool: MentionMember[] = [];
  for (const p of people) {
    if (p.kind !== "human" || p.hidden || p.removedAt || p.id === viewerId || !p.handle) continue;
    pool.push({ id: p.id, name: p.displayName, handle: p.handle, kind: "human" });
  }
  return rankMembers(pool, query, MENTION_LIMIT);
}

/** The text with "@handle " put in place of the typed mention, and where the caret goes. */
export function insertMention(
  text: string,
  at: MentionAt,
  caret: number,
  handle: string,
): { text: string; caret: number } {
  const inserted = `@${handle} `;
  return {
    text: text.slice(0, at.start) + inserted + text.slice(caret),
    caret: at.start + inserted.length,
  };
}

/** Replaces the comment with the same id, or adds it at the end. */
export function mergeComment<T extends { id: string }>(list: readonly T[], comment: T): T[] {
  const at = list.findIndex((c) => c.id === comment.id);
  if (at < 0) return [...list, comment];
  const next = list.slice();
  next[at] = comment;
  return next;
}
