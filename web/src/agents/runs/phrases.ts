// Turning an agent's raw activity lines into short phrases, its trail, thought and phase. Pure
// functions of the activity list: a live card recomputes them every second.
export type ActivityKind = "status" | "tool" | "text" | "attention";

export interface ActivityEntry {
  kind: ActivityKind | string;
  text: string;
  at?: string;
}

export type PhraseSort =
  | "writing"
  | "attention"
  | "thinking"
  | "planning"
  | "note"
  | "web"
  | "reading"
  | "editing"
  | "command"
  | "searching"
  | "tool";

export interface Phrase {
  sort: PhraseSort;
  text: string;
  doing: string;
  file?: { name: string; folder?: string };
}

export interface TrailItem {
  text: string;
  at?: string;
  sort: PhraseSort;
  reads?: { name: string; folder?: string }[];
}

export type RunPhaseName = "starting" | "thinking" | "writing" | "working";

export interface RunPhase {
  phase: RunPhaseName;
  thought: string | null;
  doing: string;
  /** Working phase only: the last items, oldest first; `now` marks the present-tense one. */
  visible: { text: string; now: boolean }[];
  /** What assistive technology hears: the phase only. */
  announce: string;
}

// White space other than a blank.
const OTHER_SPACE = /[^\S ]/;

/** Whether folding white space inside the text would change it (the ends aside). */
function loose(text: string): boolean {
  return text.includes("  ") || OTHER_SPACE.test(text);
}

/** The code-unit index after the first `count` characters (a surrogate pair is one). */
function charIndex(text: string, count: number): number {
  let i = 0;
  for (let n = 0; n < count && i < text.length; n += 1) {
    const code = text.charCodeAt(i);
    i += code >= 0xd800 && code <= 0xdbff && i + 1 < text.length ? 2 : 1;
  }
  return i;
}

/** White space folded and trimmed; longer than `max` cut to `max - 1` characters and "…". */
export function tidy(text: string, max = 200): string {
  // Blanks only at the ends are common in tool lines and need no pass over the whole text.
  const folded = loose(text) ? text.replace(/\s+/g, " ").trim() : text.trim();
  if (folded.length <= max || charIndex(folded, max) >= folded.length) return folded;
  return `${folded.slice(0, charIndex(folded, max - 1)).trimEnd()}…`;
}

function lowerFirst(text: string): string {
  return text ? text.charAt(0).toLowerCase() + text.slice(1) : text;
}

/** The last non-empty segment of a path and the one before it. */
function pathFile(path: string): { name: string; folder?: string } {
  const segments = path.split(/[\\/]/).filter(Boolean);
  const name = segments[segments.length - 1] ?? path;
  const folder = segments[segments.length - 2];
  return folder ? { name, folder } : { name };
}

/** The tools the workspace server gives every agent. */
export const WORKSPACE_TOOLS: Readonly<Record<string, string>> = {
  app_create: "Starting a new app",
  app_get: "Looking at the app",
  app_list: "Looking at the workspace's apps",
  app_read_file: "Reading the app's code",
  app_write_files: "Writing the app's code",
  app_set_schema: "Setting up the app's data",
  app_query: "Looking at the app's data",
  app_records_upsert: "Saving records in the app",
  app_records_delete: "Removing records from the app",
  app_preview: "Previewing the app",
  app_publish: "Asking to publish the app",
  app_archive: "Archiving the app",
  app_move: "Moving the app",
  room_history: "Reading the conversation",
  search_messages: "Searching messages",
  send_message: "Posting an update",
  list_rooms: "Looking at rooms",
  recall_episode: "Recalling a conversation",
  huddle_notes: "Reading the huddle's notes",
  suggest_notes_correction: "Suggesting a correction to the notes",
  memory_search: "Searching its memory",
};

/** What a command does, from its words; the first rule that matches wins. */
export const COMMAND_PHRASES: readonly (readonly [RegExp, string])[] = [
  [/\b(test|tests|jest|vitest|pytest|mocha|playwright|cypress)\b|smoke/, "Running the tests"],
  [/\b(lint|eslint|prettier|biome|ruff|clippy)\b/, "Checking the code style"],
  [/\b(tsc|typecheck|mypy)\b/, "Checking the types"],
  [
    /^(?=.*\b(install|add)\b)(?=.*\b(npm|pnpm|yarn|bun|pip|poetry|cargo|brew|gem)\b)/,
    "Installing packages",
  ],
  [/\b(build|compile|bundle)\b/, "Building the project"],
  [/^git\s+(commit|push)\b/, "Saving changes with git"],
  [/^git\s+(log|diff|status|show|blame)\b/, "Looking at the history in git"],
  [/^git\b/, "Working with git"],
  [/^(ls|find|tree|cat|head|tail|sed|grep|rg|wc)\b/, "Looking through files"],
  [/\b(dev|serve|start)\b/, "Starting the app"],
  [/\b(curl|wget|http)\b/, "Calling a web address"],
];

/** "Running the tests", "Saving changes with git", … or "Running a command". */
export function commandPhrase(command: string): string {
  const lower = command.toLowerCase();
  for (const [pattern, phrase] of COMMAND_PHRASES) if (pattern.test(lower)) return phrase;
  return "Running a command";
}

const PAST: Readonly<Record<string, string>> = {
  reading: "Read",
  recalling: "Recalled",
  editing: "Edited",
  writing: "Wrote",
  running: "Ran",
  searching: "Searched",
  looking: "Looked",
  setting: "Set",
  checking: "Checked",
  planning: "Planned",
  posting: "Posted",
  saving: "Saved",
  opening: "Opened",
  uploading: "Uploaded",
  messaging: "Messaged",
  asking: "Asked",
  using: "Used",
  finding: "Found",
  building: "Built",
  installing: "Installed",
  deleting: "Deleted",
  moving: "Moved",
  calling: "Called",
  viewing: "Viewed",
  listening: "Listened",
  defining: "Defined",
  commenting: "Commented",
  noting: "Noted",
  scheduling: "Scheduled",
  proposing: "Proposed",
  suggesting: "Suggested",
  bringing: "Brought",
  starting: "Started",
  finishing: "Finished",
  getting: "Got",
  making: "Made",
  previewing: "Previewed",
  removing: "Removed",
  archiving: "Archived",
  sharing: "Shared",
};

/** "Reading app.ts" → "Read app.ts"; a phrase whose first word has no past form stays. */
export function pastTense(phrase: string): string {
  const m = /^(\S+)([\s\S]*)$/.exec(phrase);
  const past = m ? PAST[m[1]!.toLowerCase()] : undefined;
  return past ? past + m![2] : phrase;
}

const doingOf = (phrase: string) => `is ${lowerFirst(phrase)}`;

/** "Using mcp__github__createIssue" → "create issue". */
function readableTool(tool: string): string {
  const name = tool
    .replace(/^mcp__.*?__/i, "")
    .replace(/[_-]+/g, " ")
    .replace(/([a-z])([A-Z])/g, "$1 $2")
    .toLowerCase()
    .trim();
  return name || tool;
}

function toolUse(tool: string, server: string | undefined): Phrase {
  const known = TOOLS.get(tool.toLowerCase());
  if (known) return known;
  const where = server && server.toLowerCase() !== "pellmora" ? ` in ${server}` : "";
  const name = readableTool(tool);
  return { sort: "tool", text: `Using ${name}${where}`, doing: `is using ${name}${where}` };
}

const HAS_PATH_MARK = /[./\\]/;

// Phrases that never vary are made once: a long run repeats them thousands of times, and a
// live card phrases its entries again every second.
const fixed = (sort: PhraseSort, text: string, doing = doingOf(text)): Phrase =>
  Object.freeze({ sort, text, doing });
const WRITING = fixed("writing", "Writing back");
const THINKING = fixed("thinking", "Thinking");
const PLANNING_STEPS = fixed("planning", "Planning its steps");
const FINDING_FILES = fixed("searching", "Looking for files");
const SEARCHING_WEB = fixed("web", "Searching the web");
const COMMANDS = new Map(
  [...COMMAND_PHRASES.map(([, phrase]) => phrase), "Running a command"].map((phrase) => [
    phrase,
    fixed("command", phrase),
  ]),
);
const TOOLS = new Map(
  Object.entries(WORKSPACE_TOOLS).map(([tool, phrase]) => [tool, fixed("tool", phrase)]),
);

/** The short human phrase of one activity entry. */
export function toolPhrase(entry: ActivityEntry): Phrase {
  if (entry.kind === "text") return WRITING;
  const raw = entry.text ?? "";
  if (entry.kind === "status" && /^\s*thinking\b/i.test(raw)) return THINKING;
  const text = tidy(raw);
  if (entry.kind === "attention") return { sort: "attention", text, doing: "needs your approval" };
  if (entry.kind === "status") return statusPhrase(text);

  return otherPhrase(text);
}

// The rules run in order; each is gated by a cheap look at how the text begins, since an
// unfolded card phrases every entry of a long run.
function otherPhrase(text: string): Phrase {
  if (!RULE_INITIALS.has(text.charAt(0))) return plainPhrase(text);
  const head = text.slice(0, 24).toLowerCase();
  let m: RegExpExecArray | null;
  if (head.startsWith("reading ")) {
    const rest = text.slice(8);
    if ((m = /^https?:\/\/\S+/i.exec(rest))) {
      return { sort: "web", text: `Reading ${hostOf(m[0])}`, doing: "is reading the web" };
    }
    if (HAS_PATH_MARK.test(rest) && !rest.includes(" ")) {
      const file = pathFile(rest);
      return {
        sort: "reading",
        text: `Reading ${file.name}`,
        doing: "is reading through the code",
        file,
      };
    }
  }
  if ((m = /^(?:editing|writing|creating|deleting) /.exec(head))) {
    const rest = text.slice(m[0].length);
    if (HAS_PATH_MARK.test(rest)) {
      const verb = head.startsWith("deleting") ? "Deleting" : "Editing";
      return {
        sort: "editing",
        text: `${verb} ${pathFile(rest).name}`,
        doing: "is making changes",
      };
    }
  }
  if (head.startsWith("running ") && text.length > 8 && !/^running in\b/.test(head)) {
    return COMMANDS.get(commandPhrase(text.slice(8)))!;
  }
  if (head.startsWith("searching")) {
    if ((m = /^searching code for "(.*)"/i.exec(text))) {
      const term = tidy(m[1]!, 40);
      return {
        sort: "searching",
        text: `Searching the code for “${term}”`,
        doing: "is searching the code",
      };
    }
    if ((m = /^searching the web for "(.*)"/i.exec(text))) {
      const term = tidy(m[1]!, 40);
      return {
        sort: "web",
        text: `Searching the web for “${term}”`,
        doing: "is searching the web",
      };
    }
    if (/^searching the web\b/i.test(text)) return SEARCHING_WEB;
    if ((m = /^searching\b:?\s*(.*)$/i.exec(text))) {
      const term = tidy(m[1]!, 40);
      return {
        sort: "searching",
        text: term ? `Searching for ${term}` : "Searching",
        doing: "is searching",
      };
    }
  }
  if (/^finding files\b/.test(head)) return FINDING_FILES;
  if (/^planning\b/.test(head)) return PLANNING_STEPS;
  if (head.startsWith("using ") && (m = /^using ([A-Za-z0-9_.-]+)(?: \(([^)]*)\))?$/i.exec(text))) {
    return toolUse(m[1]!, m[2]);
  }
  return plainPhrase(text);
}

// First letters of the words the rules above begin with.
const RULE_INITIALS = new Set("rRwWeEcCdDsSfFpPuU");

/** A line no rule knows: as it is, "is …" when its first word ends in "ing". */
function plainPhrase(text: string): Phrase {
  const space = text.indexOf(" ");
  const end = space < 0 ? text.length : space;
  const ing = end >= 3 && text.slice(end - 3, end).toLowerCase() === "ing";
  return { sort: "tool", text, doing: ing ? doingOf(text) : "is working" };
}

function statusPhrase(text: string): Phrase {
  if (/^thinking\b/i.test(text)) return THINKING;
  const plan = /^planning(?: \([^)]*\))?(?::(.*))?$/i.exec(text);
  if (plan) {
    const title = (plan[1] ?? "").trim();
    return {
      sort: "planning",
      text: title ? `Planning: ${title}` : "Planning",
      doing: "is planning its steps",
    };
  }
  return { sort: "note", text, doing: "is working" };
}

/** The host of an address without a leading "www.", or the whole address. */
function hostOf(address: string): string {
  const host = /^https?:\/\/(?:[^/?#@\s]*@)?([^/?#:@\s[\]]+)(?::\d*)?(?:[/?#]|$)/i.exec(
    address,
  )?.[1];
  return host ? host.replace(/^www\./i, "") : address;
}

/** "Thinking about the failing build…" from "Thinking: about the failing build.", or null. */
export function thoughtLine(status: string): string | null {
  const m = /^\s*thinking\s*(?:\([^)]*\))?\s*[:·-]([\s\S]*)$/i.exec(status);
  if (!m) return null;
  const thought = tidy(m[1]!.trim().replace(/^(about|of)\s+/i, ""), 110)
    .replace(/[.…:]+$/, "")
    .trim();
  return thought ? `Thinking about ${lowerFirst(thought)}…` : null;
}

const QUIET: ReadonlySet<PhraseSort> = new Set(["note", "thinking", "writing", "attention"]);

interface Step extends TrailItem {
  names?: Set<string>;
}

function trailOf(activity: readonly ActivityEntry[], phrases: readonly Phrase[]): TrailItem[] {
  const steps: Step[] = [];
  for (let i = 0; i < activity.length; i += 1) {
    const phrase = phrases[i]!;
    if (QUIET.has(phrase.sort)) continue;
    const at = activity[i]!.at;
    const last = steps[steps.length - 1];
    if (phrase.sort === "reading" && phrase.file && last?.names) {
      if (!last.names.has(phrase.file.name)) {
        last.names.add(phrase.file.name);
        last.reads!.push(phrase.file);
      }
      last.at = at;
    } else if (last && last.text === phrase.text) {
      last.at = at;
    } else if (phrase.sort === "reading" && phrase.file) {
      steps.push({
        text: phrase.text,
        at,
        sort: phrase.sort,
        reads: [phrase.file],
        names: new Set([phrase.file.name]),
      });
    } else {
      steps.push({ text: phrase.text, at, sort: phrase.sort });
    }
  }
  return steps.map(({ text, at, sort, reads }) => {
    if (!reads) return { text, at, sort };
    if (reads.length < 2) return { text, at, sort, reads };
    const folder = reads[0]!.folder;
    const shared = folder && reads.every((file) => file.folder === folder);
    return {
      text: `Looking at ${reads.length} files${shared ? ` in ${folder}` : ""}`,
      at,
      sort,
      reads,
    };
  });
}

/**
 * The steps a run took, condensed: reads in a row grouped, repeats folded. A caller that has
 * phrased the entries already passes those phrases.
 */
export function runTrail(
  activity: readonly ActivityEntry[],
  phrases: readonly Phrase[] = activity.map(toolPhrase),
): TrailItem[] {
  return trailOf(activity, phrases.length === activity.length ? phrases : activity.map(toolPhrase));
}

const ANNOUNCE: Record<RunPhaseName, string> = {
  starting: "is getting started",
  thinking: "is thinking",
  writing: "is writing back",
  working: "is working",
};

/**
 * Where the trail's last `count` items begin: a step that starts an item of its own whatever
 * came before (not a read, after a step that isn't one and says something else), found
 * walking back. 0 when the whole run is needed.
 */
function tailStart(
  activity: readonly ActivityEntry[],
  phraseAt: (i: number) => Phrase,
  count: number,
) {
  let found = 0;
  let later = -1;
  for (let i = activity.length - 1; i >= 0; i -= 1) {
    const phrase = phraseAt(i);
    if (QUIET.has(phrase.sort)) continue;
    if (later >= 0) {
      const next = phraseAt(later);
      if (next.sort !== "reading" && phrase.sort !== "reading" && phrase.text !== next.text) {
        found += 1;
        if (found === count) return later;
      }
    }
    later = i;
  }
  return 0;
}

/** What a running run is doing now, the thought behind it and its last few steps. */
export function runPhase(activity: readonly ActivityEntry[]): RunPhase {
  // Each second a live card asks again: phrase only the entries the answer depends on.
  const phrases: Phrase[] = [];
  const phraseAt = (i: number) => (phrases[i] ??= toolPhrase(activity[i]!));
  let last = activity.length - 1;
  while (last >= 0 && (phraseAt(last).sort === "note" || phraseAt(last).sort === "attention")) {
    last -= 1;
  }
  const current = last >= 0 ? phraseAt(last) : null;
  const phase: RunPhaseName = !current
    ? "starting"
    : current.sort === "thinking"
      ? "thinking"
      : current.sort === "writing"
        ? "writing"
        : "working";
  const doing = current
    ? phase === "working"
      ? current.doing
      : ANNOUNCE[phase]
    : ANNOUNCE.starting;
  // Only the thought of a thinking phase still going is shown; any later step clears it.
  const thought = phase === "thinking" ? thoughtLine(activity[last]!.text ?? "") : null;
  const visible: RunPhase["visible"] = [];
  if (phase === "working") {
    const from = tailStart(activity, phraseAt, 3);
    const tail = activity.slice(from);
    const trail = trailOf(
      tail,
      tail.map((_, i) => phraseAt(from + i)),
    );
    const lastItem = trail[trail.length - 1];
    // The doing line already says the last step: show the ones before it.
    const sayingLast = !!lastItem && doing === doingOf(lastItem.text);
    const shown = sayingLast ? trail.slice(-3, -1) : trail.slice(-3);
    shown.forEach((item, i) => {
      const now = !sayingLast && i === shown.length - 1;
      visible.push({ text: now ? item.text : pastTense(item.text), now });
    });
  }
  return { phase, thought, doing, visible, announce: ANNOUNCE[phase] };
}
