// What calls say: to the voice service as system messages, and on the call's surfaces.
import type { CallAction, EndReason } from "./types";

export const MINUTE_LEFT =
  "About a minute is left on this call. Start wrapping up, and offer to continue in the chat.";
export const NO_AGENT_TO_ASK = "There's no agent to hand work to on this call.";
export const SAY_WHAT = "Say what to ask it.";
export const FORM_CLOSED = "The setup form was closed.";
export const LEFT_HUDDLE = "You left the huddle to start the call.";

const quoted = (request: string) => `"${request.slice(0, 200)}"`;

export function workNote(agent: string, approval: boolean): string {
  return approval
    ? `${agent}'s owner approves this first. Tell the caller it's waiting for approval.`
    : `${agent} is on it. Keep talking; its answer comes as a system message.`;
}

/** What the service is told when an action changes, or null when it needn't hear. */
export function actionMessage(
  action: CallAction,
  known: boolean,
  agent: string,
  caller: string,
): string | null {
  const request = quoted(action.request);
  switch (action.status) {
    case "done": {
      const answer = action.result ? action.result.slice(0, 1500) : "(nothing)";
      return (
        `${agent} finished ${request}. Its answer: ${answer}\n` +
        `Tell ${caller} the gist in a sentence or two of plain speech, and offer more detail. ` +
        "The full answer is in their chat."
      );
    }
    case "failed":
      return `${agent} couldn't finish ${request}: ${action.error || "it stopped"}. Tell ${caller} briefly.`;
    case "approval":
      return known
        ? `${request} is waiting for approval before ${agent} starts. Say so briefly.`
        : null;
    default:
      return null;
  }
}

export function permissionMessage(
  agent: string,
  caller: string,
  summary: string,
  callerDecides: boolean,
): string {
  return (
    `${agent} is asking permission to: ${summary}. ` +
    (callerDecides
      ? `${caller} can allow or deny it on their screen: ask them to.`
      : "Its owner decides; say it's waiting for them.")
  );
}

/** "42 s", "3 min", "3 min 5 s". */
export function durationText(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  if (s < 60) return `${s} s`;
  const m = Math.floor(s / 60);
  const rest = s % 60;
  return rest ? `${m} min ${rest} s` : `${m} min`;
}

const pad = (n: number) => String(n).padStart(2, "0");

/** "4:07", or "1:02:09" from an hour. */
export function clockText(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return h ? `${h}:${pad(m)}:${pad(s % 60)}` : `${m}:${pad(s % 60)}`;
}

/** How the call bar names why a call ended; nothing for a plain hang-up. */
export const BAR_REASONS: Record<EndReason, string> = {
  hung_up: "",
  time_limit: "it reached the call limit",
  daily_limit: "you're out of today's call minutes",
  lost: "the connection was lost",
  never_connected: "it didn't connect",
  failed: "the connection failed",
  voice_off: "calls were switched off",
};

export const CARD_REASONS: Record<EndReason, string> = {
  hung_up: "",
  time_limit: "Ran out of time",
  daily_limit: "Out of today's call minutes",
  lost: "The connection was lost",
  never_connected: "Didn't connect",
  failed: "The connection failed",
  voice_off: "Calls were switched off",
};

export function reasonText(table: Record<EndReason, string>, reason: unknown): string {
  return typeof reason === "string" && reason in table ? table[reason as EndReason] : "";
}
