// Message text outside the rendered body: the one-line excerpt and what makes a message special.
import { fencedRuns } from "./fences";

/**
 * Markdown as one line: fenced code blocks become a space, inline code and link labels keep
 * their text, the marks `*`, `_`, `#`, `>` and `|` go, and white space is collapsed.
 */
export function plainExcerpt(text: string): string {
  return fencedRuns(text)
    .map((run) => (run.code ? " " : run.text))
    .join("\n")
    .replace(/(`+)([\s\S]*?[^`])\1(?!`)/g, "$2")
    .replace(/!?\[((?:\\.|[^\\\]])*)\]\([^)\s]*(?:\s+"[^"]*")?\)/g, "$1")
    .replace(/[*_#>|]/g, "")
    .replace(/\s+/g, " ")
    .trim();
}

/** The fields that give a message its own view, note or behaviour instead of a plain body. */
const SPECIAL_FIELDS = [
  "poll",
  "voiceCall",
  "huddle",
  "scheduledHuddle",
  "voice",
  "app",
  "ask",
  "standIn",
  "automation",
  "imported",
  "postedFor",
  "command",
  "bot",
] as const;

export type SpecialFields = { [K in (typeof SPECIAL_FIELDS)[number]]?: unknown } & {
  blocks?: unknown;
};

function present(value: unknown): boolean {
  return value !== undefined && value !== null && value !== false;
}

/** Special messages can be neither edited nor deleted from their row. */
export function isSpecial(message: SpecialFields): boolean {
  if (SPECIAL_FIELDS.some((field) => present(message[field]))) return true;
  const blocks = message.blocks;
  return (
    Array.isArray(blocks) &&
    blocks.some(
      (b) => typeof b === "object" && b !== null && (b as { type?: unknown }).type === "task",
    )
  );
}
