// Pure pieces of the viewer: phrases, failure texts and the shaping of file text for display.
import type { FileRecord } from "../../messages";
import { baseType, extensionOf } from "../rules";

export const TEXT_VIEW_LIMIT = 2 * 1024 * 1024;
export const DETAIL_TEXT_LIMIT = 256 * 1024;
export const MAX_LINES = 20_000;
export const MAX_CSV_ROWS = 500;
export const NOTICE_MS = 2400;

export const NOT_TEXT = "This file isn't text, so it can't be shown here. Download it to open it.";
export const GONE_FOR_GOOD = "This file was removed, or you can't open it any more.";

/** "Shared by {who} · {when} · in {where}", with only the parts that exist. */
export function sharedLine(parts: { sharedBy?: string; when?: string; where?: string }): string {
  return [
    parts.sharedBy ? `Shared by ${parts.sharedBy}` : "",
    parts.when ?? "",
    parts.where ? `in ${parts.where}` : "",
  ]
    .filter(Boolean)
    .join(" · ");
}

/** What a failed load says for the answer's status (null: no answer, or unreadable). */
export function failureText(status: number | null): string {
  if (status === 403) return "This link has expired.";
  if (status === 404) return "This file was removed, or it's gone from storage.";
  return "Couldn't load this file.";
}

/** Whether a NUL is among the first `within` characters: such a file isn't text. */
export function hasNul(text: string, within: number): boolean {
  return text.slice(0, within).includes("\0");
}

export interface Lines {
  lines: string[];
  /** More lines followed the ones kept. */
  cut: boolean;
}

/** The text without its final line break, split into lines, at most `max` of them. */
export function splitLines(text: string, max = MAX_LINES): Lines {
  const body = text.replace(/\r?\n$/, "");
  const lines: string[] = [];
  let start = 0;
  while (lines.length < max) {
    const end = body.indexOf("\n", start);
    if (end < 0) {
      lines.push(stripCr(body.slice(start)));
      return { lines, cut: false };
    }
    lines.push(stripCr(body.slice(start, end)));
    start = end + 1;
  }
  return { lines, cut: start <= body.length };
}

function stripCr(line: string): string {
  return line.endsWith("\r") ? line.slice(0, -1) : line;
}

export function cutLinesNote(max = MAX_LINES): string {
  return `Showing the first ${max.toLocaleString("en-US")} lines. Download it for the rest.`;
}

export function cutRowsNote(max = MAX_CSV_ROWS): string {
  return `Showing the first ${max.toLocaleString("en-US")} rows. Download it for the rest.`;
}

export function isHtmlFile(file: FileRecord): boolean {
  const ext = extensionOf(file.name);
  return ext === "html" || ext === "htm";
}

export function isTsvFile(file: FileRecord): boolean {
  return extensionOf(file.name) === "tsv" || baseType(file) === "text/tab-separated-values";
}

/** How a text file can be shown besides its raw lines, with the switch's word for it. */
export type TextMode = "table" | "rendered" | "page";

export function richMode(file: FileRecord, kind: string): TextMode | null {
  if (kind === "csv") return "table";
  if (kind === "markdown") return "rendered";
  if (isHtmlFile(file)) return "page";
  return null;
}

export const MODE_LABELS: Record<TextMode, string> = {
  table: "Table",
  rendered: "Rendered",
  page: "Page",
};

/** "{look label} · {size} · {content type}", the parts that exist. */
export function metaLine(label: string, size: string, contentType: string | undefined): string {
  return [label, size, contentType ?? ""].filter(Boolean).join(" · ");
}
