// What several built-ins share: readers for common shapes of arguments, the Undo toast, and
// the checks on a named agent.
import { mentionOf } from "../index";
import type {
  CommandEnvironment,
  CommandRecord,
  EnvMember,
  Outcome,
  ReadResult,
  RunnerDeps,
  Token,
} from "../types";

export const ok = <T>(value: T): ReadResult<T> => ({ ok: true, value });
export const fail = <T = never>(error: string): ReadResult<T> => ({ ok: false, error });
export const DONE: Outcome = { kind: "done" };

/** A record whose value type is checked against its own parser and run. */
export function command<T>(record: Omit<CommandRecord<T>, "source">): CommandRecord {
  return { ...record, source: "builtin" } as unknown as CommandRecord;
}

/** The reader of a command that takes nothing after its name. */
export function nothingAfter(name: string) {
  return (args: string): ReadResult<null> =>
    args.trim() ? fail(`/${name} doesn't take anything after it.`) : ok(null);
}

/** The first `count` characters, never splitting a character in two. */
export function first(text: string, count: number): string {
  return Array.from(text).slice(0, count).join("");
}

export const charCount = (text: string) => Array.from(text).length;

export function isFuture(at: Date, env: CommandEnvironment): boolean {
  return at.getTime() > env.now.getTime();
}

/** The user's own handle counts as nobody else. */
export function isMe(member: EnvMember | null, env: CommandEnvironment): boolean {
  return !!member && member.id === env.meId;
}

/** Unquoted words that are one of `words`, compared without case. */
export function isWord(token: Token | undefined, ...words: string[]): boolean {
  return !!token && !token.quoted && words.includes(token.text.toLowerCase());
}

/** Whether any token is a mention (of someone, or an error for nobody). */
export function mentionIn(tokens: readonly Token[], env: CommandEnvironment) {
  for (const token of tokens) {
    const read = mentionOf(token, env);
    if (read) return read;
  }
  return null;
}

/** Shows a confirmation; Undo repeats the same kind of operation with the earlier value. */
export function toastWithUndo(
  deps: RunnerDeps,
  text: string,
  undo: () => Promise<unknown>,
  /** Failures of some undos are told; the rest are let go. */
  tellFailure = false,
): void {
  deps.toast(text, {
    action: {
      label: "Undo",
      run: async () => {
        try {
          await undo();
        } catch (error) {
          if (tellFailure) deps.toast(errorText(error), { tone: "danger" });
        }
      },
    },
  });
}

export function errorText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : "That didn't work.";
}

/** Why an agent can't take work from this user here, or null when it can. */
export function agentRefusal(agent: EnvMember, deps: RunnerDeps): string | null {
  if (!deps.canUseAgent(agent.id)) return `${agent.name} isn't shared with you.`;
  const direct = deps.context.place === "dm" || deps.context.place === "group";
  if (direct && !(deps.conversation.memberIds ?? []).includes(agent.id)) {
    return `${agent.name} isn't in this conversation. Bring it in first, so it can read it.`;
  }
  return null;
}

export function errorOutcome(message: string): Outcome {
  return { kind: "error", message };
}

export const isRecord = (value: unknown): value is Record<string, unknown> =>
  !!value && typeof value === "object" && !Array.isArray(value);
