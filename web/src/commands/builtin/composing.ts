// Commands the composer carries out: /attach, /clip, /search and /poll.
import { joinTokens, tokenize } from "../index";
import type { CommandContext, PollDraft } from "../types";
import { charCount, command, DONE, fail, nothingAfter, ok } from "./shared";

const canAttach = (context: CommandContext) => context.canAttach;

const attach = command<null>({
  name: "attach",
  aliases: ["file"],
  group: "messages",
  description: "Attach a file, from Pellmora or your computer",
  args: [],
  examples: [],
  icon: "paperclip",
  available: canAttach,
  read: nothingAfter("attach"),
  run: (_, deps) => {
    deps.composer.attach();
    return DONE;
  },
});

type ClipMode = "voice" | "video";

export function readClip(args: string) {
  const word = args.trim().toLowerCase();
  if (["", "voice", "audio"].includes(word)) return ok<ClipMode>("voice");
  if (["video", "camera"].includes(word)) return ok<ClipMode>("video");
  return fail<ClipMode>("/clip records a voice clip, /clip video a video one.");
}

const clip = command<ClipMode>({
  name: "clip",
  aliases: [],
  group: "messages",
  description: "Record a voice clip, or a video one",
  args: [{ name: "video", optional: true }],
  examples: ["/clip", "/clip video"],
  icon: "mic",
  available: canAttach,
  read: readClip,
  run: (mode, deps) => {
    deps.composer.clip(mode);
    return DONE;
  },
});

const search = command<string>({
  name: "search",
  aliases: [],
  group: "messages",
  description: "Search messages, people and agents",
  args: [{ name: "words", optional: true }],
  examples: ["/search backups", "/search from:@nelka invoice"],
  icon: "search",
  read: (args) => ok(args.trim().replace(/\s+/g, " ")),
  run: (words, deps) => {
    // Without words the search starts out limited to this conversation.
    deps.openSearch(words, words ? null : deps.context.roomId);
    return DONE;
  },
});

const splitAnswers = (text: string, atSpaces: boolean) =>
  text
    .split(/[|,]/.test(text) || !atSpaces ? /[|,]/ : /\s+/)
    .map((a) => a.trim())
    .filter(Boolean);

export function readPoll(args: string) {
  const tokens = tokenize(args);
  const quoted = tokens.filter((t) => t.quoted);
  let question: string;
  let answers: string[];
  const lead = quoted[0];
  if (lead && quoted.length === 1) {
    question = lead.text;
    answers = splitAnswers(joinTokens(tokens.filter((t) => !t.quoted)), true);
  } else if (lead) {
    question = lead.text;
    answers = tokens
      .filter((t) => t !== lead)
      .map((t) => t.text)
      .filter(Boolean);
  } else {
    const text = joinTokens(tokens);
    const mark = text.indexOf("?");
    question = mark >= 0 ? text.slice(0, mark + 1).trim() : text;
    answers = mark >= 0 ? splitAnswers(text.slice(mark + 1), false) : [];
  }
  if (charCount(question) > 300) return fail<PollDraft>("Keep the question under 300 characters.");
  const seen = new Set<string>();
  const options = answers.filter((a) => {
    const key = a.toLowerCase();
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
  if (options.length > 10) return fail<PollDraft>("A poll starts with up to 10 answers.");
  if (options.some((a) => charCount(a) > 100)) {
    return fail<PollDraft>("Keep each answer under 100 characters.");
  }
  return ok<PollDraft>({ question, options });
}

const poll = command<PollDraft>({
  name: "poll",
  aliases: [],
  group: "messages",
  description: "Ask a question with answers people vote on",
  args: [
    { name: '"question"', optional: true },
    { name: '"answer" "answer"…', optional: true },
  ],
  examples: [
    "/poll",
    '/poll "Where for lunch?" "Pizza" "Sushi" "Tacos"',
    "/poll Ship Friday? Yes, No",
  ],
  icon: "list-checks",
  places: ["room", "dm", "group"],
  read: readPoll,
  run: (draft, deps) => {
    deps.composer.poll(draft);
    return DONE;
  },
});

export const COMPOSING_COMMANDS = { attach, clip, search, poll };
