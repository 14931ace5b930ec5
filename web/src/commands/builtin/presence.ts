// /status, /away and /dnd: the user's own status, and stand-in time while away.
import { ApiError } from "../../lib/api/errors";
import type { UserStatus } from "../../lib/api/types";
import {
  dateAtEnd,
  dateAtStart,
  joinTokens,
  momentPhrase,
  parseMoment,
  tokenize,
  withDefaultHour,
} from "../index";
import type { CommandEnvironment, ParsedTime, RunnerDeps, Token } from "../types";
import { charCount, command, DONE, fail, isFuture, isWord, ok, toastWithUndo } from "./shared";

const dateOptions = (env: CommandEnvironment) => ({ now: env.now, dayFirst: env.dayFirst });
const UNTIL = ["until", "till", "til"];

const EMOJI_START = /^[\p{Extended_Pictographic}\p{Regional_Indicator}]/u;
const EMOJI_CODE = /^:[a-z0-9_+-]+:$/i;

const previousStatus = (deps: RunnerDeps): UserStatus | null => deps.me?.status ?? null;
const setStatus = (deps: RunnerDeps, status: UserStatus | null) => deps.api.updateMe({ status });

/** Only the day, when a moment falls at midnight. */
const atMidnight = (at: Date) => at.getHours() === 0 && at.getMinutes() === 0;

type StatusValue =
  { clear: true } | { clear: false; emoji: string | null; text: string; until: ParsedTime | null };

export function readStatus(args: string, env: CommandEnvironment) {
  let tokens = tokenize(args);
  if (tokens.length === 0) {
    return fail<StatusValue>("Say what: /status 🌴 On leave until Fri, or /status clear");
  }
  if (tokens.length === 1 && isWord(tokens[0], "clear", "off", "none", "reset")) {
    return ok<StatusValue>({ clear: true });
  }
  let emoji: string | null = null;
  const lead = tokens[0];
  if (lead && !lead.quoted && (EMOJI_START.test(lead.text) || EMOJI_CODE.test(lead.text))) {
    emoji = lead.text;
    tokens = tokens.slice(1);
  }
  let until: ParsedTime | null = null;
  let words: readonly Token[] = tokens;
  const untilAt = tokens.findIndex((t) => isWord(t, ...UNTIL));
  if (untilAt >= 0) {
    const rest = joinTokens(tokens.slice(untilAt + 1));
    until = parseMoment(rest, dateOptions(env));
    if (!until) {
      return fail<StatusValue>(
        `I couldn't read “${rest}” as a time. Try until 5pm, until Fri or for 2h.`,
      );
    }
    words = tokens.slice(0, untilAt);
  } else {
    for (let i = 0; i < tokens.length - 1; i++) {
      const next = tokens[i + 1];
      if (!next || !isWord(tokens[i], "for") || next.quoted || !/^\d/.test(next.text)) continue;
      const span = parseMoment(`in ${joinTokens(tokens.slice(i + 1))}`, dateOptions(env));
      if (!span) continue;
      until = span;
      words = tokens.slice(0, i);
      break;
    }
  }
  const text = joinTokens(words);
  if (!text && !emoji) {
    return fail<StatusValue>("Add an emoji or some words: /status 🗓️ In a meeting until 3pm");
  }
  if (charCount(text) > 100) return fail<StatusValue>("A status is up to 100 characters.");
  if (until && !isFuture(until.at, env)) return fail<StatusValue>("That time has passed.");
  return ok<StatusValue>({ clear: false, emoji, text, until });
}

const status = command<StatusValue>({
  name: "status",
  aliases: [],
  group: "you",
  description: "Set or clear your status",
  args: [
    { name: "emoji", optional: true },
    { name: "text", optional: false },
    { name: "until", optional: true },
  ],
  examples: ["/status 🗓️ In a meeting until 3pm", "/status 🤒 Out sick for 2d", "/status clear"],
  icon: "smile",
  read: readStatus,
  run: async (value, deps) => {
    const previous = previousStatus(deps);
    const undo = () => setStatus(deps, previous);
    if (value.clear) {
      await setStatus(deps, null);
      toastWithUndo(deps, "Status cleared.", undo);
      return DONE;
    }
    const { emoji, text, until } = value;
    await setStatus(deps, { emoji, text, expiresAt: until ? until.at.toISOString() : null });
    const phrase = until ? momentPhrase(until.at, deps.env.now, !until.hasTime) : null;
    toastWithUndo(deps, phrase ? `Status set until ${phrase}.` : "Status set.", undo);
    return DONE;
  },
});

interface AwayValue {
  at: Date;
  note: string;
}

export function readAway(args: string, env: CommandEnvironment) {
  const tokens = tokenize(args);
  const options = dateOptions(env);
  let at: Date;
  let noteTokens: Token[];
  const untilAt = tokens.findIndex((t) => isWord(t, ...UNTIL));
  if (untilAt >= 0) {
    const found = dateAtStart(tokens.slice(untilAt + 1), options);
    if (!found) {
      return fail<AwayValue>("Until when? Try /away until Mon, /away until Fri 5pm or /away 2d.");
    }
    at = found.time.at;
    noteTokens = [...tokens.slice(0, untilAt), ...found.rest];
  } else {
    const found = dateAtStart(tokens, options) ?? dateAtEnd(tokens, options, ["for"]);
    if (!found) return fail<AwayValue>('Until when? /away until Mon "Back Tuesday"');
    at = found.time.at;
    noteTokens = found.rest;
  }
  if (!isFuture(at, env)) return fail<AwayValue>("That's already passed. Pick a time ahead.");
  const note = joinTokens(noteTokens);
  if (charCount(note) > 100) return fail<AwayValue>("Keep the note under 100 characters.");
  return ok<AwayValue>({ at, note });
}

const away = command<AwayValue>({
  name: "away",
  aliases: [],
  group: "you",
  description: "Set an away status until a time",
  args: [
    { name: "until when", optional: false },
    { name: '"note"', optional: true },
  ],
  examples: ['/away until Mon "Back Tuesday"', "/away 2h", "/away until Fri 5pm"],
  icon: "plane",
  read: readAway,
  run: async ({ at, note }, deps) => {
    const until = at.toISOString();
    const phrase = momentPhrase(at, deps.env.now, atMidnight(at));
    const previous = previousStatus(deps);
    const standins = deps.standins;
    let periodId: string | null = null;
    let served = false;
    if (standins) {
      try {
        periodId = (await standins.away({ until, note }))?.period?.id ?? null;
        served = true;
      } catch (error) {
        if (!(error instanceof ApiError && error.status === 404)) throw error;
      }
    }
    // A server without away times still gets the status.
    if (!served) {
      await setStatus(deps, {
        emoji: "🌴",
        text: note || `Away until ${phrase}`,
        expiresAt: until,
      });
    }
    let agentId: string | null = null;
    try {
      agentId = standins ? (await standins.mine()).agentId : null;
    } catch {
      // The away time is set; only what to say about the stand-in is unknown.
      deps.toast(`Away until ${phrase}.`);
      return DONE;
    }
    const head = `Away until ${phrase}.`;
    if (periodId) {
      toastWithUndo(deps, `${head} Your stand-in covers for you.`, async () => {
        await setStatus(deps, previous);
        if (standins && agentId && periodId) await standins.endPeriod(agentId, periodId);
      });
    } else if (agentId) {
      const id = agentId;
      deps.toast(`${head} Your stand-in is switched off, so nobody covers for you.`, {
        action: { label: "Turn it on", run: () => deps.openSettings("agents", { agentId: id }) },
      });
    } else {
      deps.toast(`${head} A stand-in can reply for you while you're away.`, {
        action: { label: "Set one up", run: () => deps.openSettings("agents", { new: true }) },
      });
    }
    return DONE;
  },
});

type DndValue = { off: true } | { off: false; at: Date };

const SPAN = /^(?:\d+\s*(?:minutes?|mins?|m|hours?|hrs?|h|days?|d|weeks?|wks?|w)\s*)+$/i;

export function readDnd(args: string, env: CommandEnvironment) {
  const text = args.trim();
  if (/^(?:off|stop|end|clear)$/i.test(text)) return ok<DndValue>({ off: true });
  let when = (text || "1h").replace(/^(?:for|until|till|til)\s+/i, "");
  if (SPAN.test(when)) when = `in ${when}`;
  const time = parseMoment(when, dateOptions(env));
  if (!time) {
    return fail<DndValue>(
      "For how long? /dnd 1h, /dnd until 5pm, /dnd until tomorrow 9am, or /dnd off",
    );
  }
  const at = withDefaultHour(time);
  if (!isFuture(at, env)) return fail<DndValue>("That time has passed. Pick a time ahead.");
  return ok<DndValue>({ off: false, at });
}

const DND_EMOJI = "🔕";

const dnd = command<DndValue>({
  name: "dnd",
  aliases: [],
  group: "you",
  description: "Pause notifications everywhere, for a while",
  args: [{ name: "how long|off", optional: true }],
  examples: ["/dnd 1h", "/dnd until 5pm", "/dnd off"],
  icon: "circle-slash",
  read: readDnd,
  run: async (value, deps) => {
    const previous = previousStatus(deps);
    const undo = () => setStatus(deps, previous);
    if (value.off) {
      if (previous?.emoji !== DND_EMOJI) {
        deps.toast("Do not disturb isn't on.");
        return DONE;
      }
      await setStatus(deps, null);
      toastWithUndo(deps, "Do not disturb is off. Notifications are back.", undo);
      return DONE;
    }
    const expiresAt = value.at.toISOString();
    await setStatus(deps, { emoji: DND_EMOJI, text: "Do not disturb", expiresAt });
    const phrase = momentPhrase(value.at, deps.env.now);
    toastWithUndo(
      deps,
      `Do not disturb until ${phrase}: no notifications on any device, phone included.`,
      undo,
    );
    return DONE;
  },
});

export const STATUS_COMMAND = status;
export const AWAY_COMMAND = away;
export const DND_COMMAND = dnd;
