// Sending a message: the @room check, handing text and files to the host, and what a failure
// turns into (a 409 on files already in the workspace asks to share them wider).
import { isApiError, errorText } from "../lib/api/errors";
import { suppressPreview } from "../lib/markdown";
import type { ComposerProps, ExistingFilesOption, RoomMentionAllowance } from "./types";

export const ROOM_MENTION_LIMIT = 20;
export const COMMAND_TAKES_NO_FILES = "A command doesn't take files. Send the files on their own.";
export const SHARE_WIDER_TITLE = "Share with more people?";

const ROOM_WORD = ["room"];
const ROOM_WORDS_WITH_ALIASES = ["room", "channel", "all", "everyone", "here"];

// Built once from the fixed words above; nothing typed ever goes into a pattern.
const ROOM_PATTERNS = new Map(
  [ROOM_WORD, ROOM_WORDS_WITH_ALIASES].map((words) => [
    words,
    new RegExp(`(?<![\\p{L}\\p{N}_@/.+\\-])@(?:${words.join("|")})(?![\\p{L}\\p{N}_-])`, "iu"),
  ]),
);

/** The Markdown without fenced code blocks and inline code. */
export function withoutCode(markdown: string): string {
  const kept: string[] = [];
  let fence: { char: string; length: number } | null = null;
  for (const line of markdown.split("\n")) {
    const open = /^ {0,3}(`{3,}|~{3,})/.exec(line);
    if (fence) {
      const close = /^ {0,3}(`{3,}|~{3,})\s*$/.exec(line);
      if (close && close[1]![0] === fence.char && close[1]!.length >= fence.length) fence = null;
      continue;
    }
    if (open) {
      fence = { char: open[1]![0]!, length: open[1]!.length };
      continue;
    }
    kept.push(line);
  }
  return withoutInlineCode(kept.join("\n"));
}

function withoutInlineCode(text: string): string {
  let out = "";
  let i = 0;
  while (i < text.length) {
    const ch = text[i]!;
    if (ch === "\\" && i + 1 < text.length) {
      out += text.slice(i, i + 2);
      i += 2;
      continue;
    }
    if (ch !== "`") {
      out += ch;
      i += 1;
      continue;
    }
    let run = 1;
    while (text[i + run] === "`") run += 1;
    const fence = "`".repeat(run);
    // The closing run has exactly the same length.
    let close = -1;
    for (let j = i + run; j < text.length;) {
      const at = text.indexOf(fence, j);
      if (at < 0) break;
      let end = at + run;
      while (text[end] === "`") end += 1;
      if (end - at === run) {
        close = at;
        break;
      }
      j = end;
    }
    if (close < 0) {
      out += fence;
      i += run;
      continue;
    }
    out += " ";
    i = close + run;
  }
  return out;
}

/** Whether the text calls on everyone here, outside code. */
export function mentionsRoom(markdown: string, aliases: boolean): boolean {
  const pattern = ROOM_PATTERNS.get(aliases ? ROOM_WORDS_WITH_ALIASES : ROOM_WORD)!;
  return pattern.test(withoutCode(markdown));
}

/** How many people the text would notify, when it should ask first; else null. */
export function roomConfirmCount(
  markdown: string,
  allowance: RoomMentionAllowance | null | undefined,
): number | null {
  if (!allowance || allowance.people <= ROOM_MENTION_LIMIT) return null;
  return mentionsRoom(markdown, allowance.aliases) ? allowance.people : null;
}

export function roomConfirmText(people: number): string {
  return `This notifies ${people} ${people === 1 ? "person" : "people"}. Send?`;
}

export interface Outgoing {
  /** The Markdown, trimmed. */
  text: string;
  files: File[];
  existingIds: string[];
  removedPreviews: readonly string[];
}

export interface SendChoices {
  /** The @room question was answered with "Send". */
  roomConfirmed?: boolean;
  /** The wider-sharing question was answered with "Send". */
  confirmWider?: boolean;
  onProgress?: (fraction: number) => void;
}

export type SendOutcome =
  | { kind: "sent" }
  /** The host kept it (answered false): nothing is cleared. */
  | { kind: "kept" }
  | { kind: "nothing" }
  | { kind: "confirm-room"; people: number }
  | { kind: "confirm-wider"; message: string }
  | { kind: "error"; message: string };

type Hosts = Pick<ComposerProps, "onSend" | "onSendFiles" | "roomMention">;

/** One try at sending; the caller clears the box on "sent" and keeps everything otherwise. */
export async function sendOutgoing(
  out: Outgoing,
  hosts: Hosts,
  choices: SendChoices = {},
): Promise<SendOutcome> {
  const hasFiles = out.files.length > 0 || out.existingIds.length > 0;
  if (!out.text && !hasFiles) return { kind: "nothing" };
  if (!choices.roomConfirmed) {
    const people = roomConfirmCount(out.text, hosts.roomMention);
    if (people !== null) return { kind: "confirm-room", people };
  }
  const text = out.removedPreviews.length
    ? suppressPreview(out.text, out.removedPreviews)
    : out.text;
  try {
    let result;
    if (hasFiles) {
      if (!hosts.onSendFiles) return { kind: "error", message: "Files can't be sent here." };
      const existing: ExistingFilesOption | null = out.existingIds.length
        ? { fileIds: out.existingIds, confirmWider: !!choices.confirmWider }
        : null;
      result = await hosts.onSendFiles(out.files, text, choices.onProgress ?? (() => {}), existing);
    } else {
      if (!hosts.onSend) return { kind: "kept" };
      result = await hosts.onSend(text);
    }
    return result === false ? { kind: "kept" } : { kind: "sent" };
  } catch (error) {
    if (out.existingIds.length && isApiError(error) && error.status === 409) {
      return { kind: "confirm-wider", message: error.message };
    }
    return { kind: "error", message: errorText(error) };
  }
}
