// The tokenizer every command parser reads its arguments with, and @mentions among tokens.
import type { CommandEnvironment, EnvMember, Token } from "./types";

const CLOSING: Partial<Record<string, string>> = { '"': '"', "\u201c": "\u201d" };

/** Quoted runs ("…" or “…”, the closing quote optional) and runs of non-white characters. */
export function tokenize(text: string): Token[] {
  const tokens: Token[] = [];
  let i = 0;
  while (i < text.length) {
    const ch = text.charAt(i);
    if (/\s/.test(ch)) {
      i++;
      continue;
    }
    const close = CLOSING[ch];
    if (close) {
      const end = text.indexOf(close, i + 1);
      const stop = end < 0 ? text.length : end;
      tokens.push({ text: text.slice(i + 1, stop).trim(), quoted: true });
      i = stop + 1;
      continue;
    }
    let j = i;
    while (j < text.length && !/\s/.test(text.charAt(j))) j++;
    tokens.push({ text: text.slice(i, j), quoted: false });
    i = j;
  }
  return tokens;
}

export function joinTokens(tokens: readonly Token[]): string {
  return tokens
    .map((t) => t.text)
    .join(" ")
    .trim();
}

const MENTION = /^@([\p{L}\p{N}_][\p{L}\p{N}_.-]*?)[.,;:!?]*$/u;

export type MentionRead = { ok: true; member: EnvMember } | { ok: false; error: string };

/** The member a token names, an error for a mention of nobody, or null when it isn't one. */
export function mentionOf(
  token: Token,
  env: Pick<CommandEnvironment, "members">,
): MentionRead | null {
  if (token.quoted) return null;
  const typed = MENTION.exec(token.text)?.[1];
  if (!typed) return null;
  const handle = typed.toLowerCase();
  const member = env.members.find((p) => p.handle.toLowerCase() === handle);
  return member ? { ok: true, member } : { ok: false, error: `No one here is called @${typed}.` };
}

export type TakenMention =
  { ok: true; member: EnvMember | null; rest: Token[] } | { ok: false; error: string };

/** Takes the first mention out of the tokens; member is null when there is none. */
export function takeMention(
  tokens: readonly Token[],
  env: Pick<CommandEnvironment, "members">,
): TakenMention {
  for (const [i, token] of tokens.entries()) {
    const read = mentionOf(token, env);
    if (!read) continue;
    if (!read.ok) return read;
    return { ok: true, member: read.member, rest: [...tokens.slice(0, i), ...tokens.slice(i + 1)] };
  }
  return { ok: true, member: null, rest: [...tokens] };
}

/**
 * The typed text after its first `count` words, line breaks and Markdown kept: a message
 * that follows a date at the start is cut from what was typed, not from joined tokens.
 */
export function afterWords(text: string, count: number): string {
  const m = new RegExp(`^\\s*(?:\\S+\\s+){${count}}`).exec(text.trimEnd() + " ");
  return m ? text.slice(Math.min(m[0].length, text.length)).trim() : "";
}

/** The typed text before its last `count` words, line breaks and Markdown kept. */
export function beforeWords(text: string, count: number): string {
  const m = new RegExp(`(?:\\s+\\S+){${count}}\\s*$`).exec(" " + text.trimStart());
  if (!m) return "";
  const kept = text.trimStart();
  return kept.slice(0, Math.max(0, m.index - 1)).trim();
}
