// Message text as notifications show it.
import type { Attachment, Message } from "./types";

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const CLOSING = /^ {0,3}(`{3,}|~{3,})[ \t]*$/;

/** The text without fenced code blocks; an unclosed fence runs to the end. */
function dropCodeBlocks(markdown: string): string {
  const kept: string[] = [];
  let fence: string | null = null;
  for (const line of markdown.split("\n")) {
    if (fence === null) {
      fence = FENCE.exec(line)?.[1] ?? null;
      if (fence === null) kept.push(line);
      continue;
    }
    const close = CLOSING.exec(line)?.[1];
    if (close && close[0] === fence[0] && close.length >= fence.length) {
      fence = null;
      kept.push("");
    }
  }
  return kept.join("\n");
}

/**
 * Markdown as one line of plain text: code blocks dropped, inline code and link text kept,
 * the marks removed and white space collapsed.
 */
export function plainText(markdown: string | null | undefined): string {
  if (!markdown) return "";
  return dropCodeBlocks(markdown)
    .replace(/`+([^`]+?)`+/g, "$1")
    .replace(/!\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/\[([^\]]+)\]\([^)]*\)/g, "$1")
    .replace(/<((?:https?|mailto):[^>\s]+)>/gi, "$1")
    .replace(/^[ \t]{0,3}#{1,6}[ \t]+/gm, "")
    .replace(/^[ \t]*>[ \t]?/gm, "")
    .replace(/^[ \t]*(?:[-*+]|\d+[.)])[ \t]+(?:\[[ xX]\][ \t]+)?/gm, "")
    .replace(/(\*\*|__)(?=\S)([\s\S]*?\S)\1/g, "$2")
    .replace(/(^|[^\p{L}\p{N}*])\*(?=\S)([^*\n]*?\S)\*(?![\p{L}\p{N}])/gu, "$1$2")
    .replace(/(^|[^\p{L}\p{N}_])_(?=\S)([^_\n]*?\S)_(?![\p{L}\p{N}])/gu, "$1$2")
    .replace(/~~(?=\S)([\s\S]*?\S)~~/g, "$1")
    .replace(/\s+/g, " ")
    .trim();
}

/** The first `max` characters, counted as the reader sees them (no half emoji). */
export function cut(text: string, max: number): string {
  const chars = Array.from(text);
  return chars.length <= max ? text : chars.slice(0, max).join("");
}

function duration(ms: number): string {
  const total = Math.max(0, Math.round(ms / 1000));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = String(total % 60).padStart(2, "0");
  return h > 0 ? `${h}:${String(m).padStart(2, "0")}:${s}` : `${m}:${s}`;
}

/** How lists and notifications name a recorded clip. */
export function clipSnippet(clip: { kind?: string; durationMs?: number }): string {
  const label = clip.kind === "video_clip" ? "🎬 Video message" : "🎙 Voice message";
  return `${label} ${duration(clip.durationMs ?? 0)}`;
}

function attachmentNames(files: readonly Attachment[]): string {
  const names = files.map((f) => f.name ?? "").filter(Boolean);
  if (names.length === 0) return "";
  if (names.length === 1) return names[0]!;
  const others = names.length - 1;
  return `${names[0]} and ${others === 1 ? "1 more file" : `${others} more files`}`;
}

export function isOpenPublishRequest(message: Message): boolean {
  const app = message.app;
  if (!app || app.status !== "open") return false;
  const card = app.card;
  const kind =
    typeof card === "string" ? card : (card as { kind?: unknown } | null | undefined)?.kind;
  return kind === "publish_request";
}

/** The body of a notification for a new message, before it is cut. */
export function messageSnippet(message: Message): string {
  if (isOpenPublishRequest(message)) {
    return `${message.app?.appName ?? "An app"} is ready to publish · Preview it, then publish or decline.`;
  }
  const files = message.attachments ?? [];
  const clip = files.find((f) => f.clip)?.clip;
  if (clip) return clipSnippet(clip);
  const text = plainText(message.body);
  return text || attachmentNames(files);
}
