// The line beside the send button: who answers here, or which agents the message will start,
// and the send button's label.
import { classify } from "../commands";
import { mentionsHandle } from "../lib/live";
import type { AnsweringAgent, MentionMember } from "./types";

export interface HintInput {
  /** The composer's Markdown: typed and picked mentions both read "@handle" there. */
  text: string;
  members: readonly MentionMember[];
  answeringAgent: AnsweringAgent | null | undefined;
  wakesName: string | null | undefined;
  editing: boolean;
}

export interface AgentHint {
  kind: "answers" | "starts";
  text: string;
  title: string;
}

export interface Hints {
  hint: AgentHint | null;
  sendLabel: string;
}

export const SEND_AND_START = "Send and start the agent";

// Every "@word" of the text, lower-cased: a quick first sieve, so a long text isn't searched
// once per member of a large workspace. The mention rule itself still decides.
const AT_WORD = /@([\p{L}\p{N}_-]+)/gu;

function atWords(text: string): Set<string> {
  const words = new Set<string>();
  for (const m of text.matchAll(AT_WORD)) words.add(m[1]!.toLowerCase());
  return words;
}

/** The members the text mentions, typed or picked, in member order. */
export function mentionedMembers(text: string, members: readonly MentionMember[]): MentionMember[] {
  if (!text.includes("@")) return [];
  const words = atWords(text);
  return members.filter((m) => words.has(m.handle.toLowerCase()) && mentionsHandle(text, m.handle));
}

export function composerHints({
  text,
  members,
  answeringAgent,
  wakesName,
  editing,
}: HintInput): Hints {
  const hasText = text.trim() !== "";
  const send = editing ? "Save" : "Send";
  // A command runs instead of being sent: nobody is woken by what it names.
  if (!editing && classify(text).kind === "command") return { hint: null, sendLabel: send };
  const mentioned = mentionedMembers(text, members);
  if (answeringAgent && !wakesName && mentioned.length === 0) {
    const { handle, note } = answeringAgent;
    const hint: AgentHint = note
      ? {
          kind: "answers",
          text: `@${handle} answers here · ${note}`,
          title: `@${handle} answers here, but ${note}: mention another agent`,
        }
      : {
          kind: "answers",
          text: `@${handle} answers here`,
          title: `@${handle} answers here. Mention someone to send it to them instead`,
        };
    const starts = !editing && hasText && !note;
    return { hint, sendLabel: starts ? SEND_AND_START : send };
  }
  const names = wakesName
    ? [wakesName]
    : mentioned.filter((m) => m.kind === "agent").map((m) => m.name);
  if (names.length === 0) return { hint: null, sendLabel: send };
  const words = `${names.join(" & ")} will start`;
  return {
    hint: { kind: "starts", text: words, title: words },
    sendLabel: editing ? send : SEND_AND_START,
  };
}
