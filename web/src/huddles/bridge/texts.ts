// What the agent is told in a huddle, and the bridge's own failure sentences.
import type { BridgeAction } from "../extensions";

export const NO_MIX = "This window can't mix the huddle's sound for an agent.";
export const MINUTE_LEFT =
  "About a minute is left before you have to leave this huddle (the call minutes of the person who added you). Say so in a sentence.";

export const noVoice = (agent: string) => `${agent}'s voice didn't arrive from the voice service.`;
export const voiceNotStarted = (agent: string) => `${agent}'s voice didn't start.`;
export const connectionLost = (agent: string) => `${agent} lost its connection to the huddle.`;

const quoted = (request: string) => `"${request.slice(0, 200)}"`;

export function workNote(agent: string, approval: boolean): string {
  return approval
    ? `${agent}'s owner approves this first. Say it's waiting for approval.`
    : `${agent} is on it; the request is in the huddle's thread. Say so in a few words, then stay quiet until spoken to. Its answer comes as a system message.`;
}

/** What the agent hears of an action's new status; null when it needn't hear. */
export function actionText(
  action: BridgeAction,
  toldBefore: boolean,
  agent: string,
): string | null {
  const request = quoted(action.request);
  switch (action.status) {
    case "done": {
      const answer = action.result ? action.result.slice(0, 1500) : "(nothing)";
      return (
        `${agent} finished ${request}. Its answer: ${answer}\n` +
        "Say the gist in a sentence or two of plain speech, to whoever asked. The full answer is in the huddle's thread."
      );
    }
    case "failed":
      return `${agent} couldn't finish ${request}: ${action.error || "it stopped"}. Say so briefly.`;
    case "approval":
      return toldBefore
        ? `${request} is waiting for approval before ${agent} starts. Say so briefly.`
        : null;
    default:
      return null;
  }
}

export function permissionText(agent: string, summary: string, decides: boolean): string {
  return (
    `${agent} is asking permission to: ${summary}. ` +
    (decides
      ? "The person who added you can allow or deny it on their screen: say so."
      : "Its owner decides; say it's waiting for them.")
  );
}

/** Who came and went, and who is in the huddle now. */
export function peopleText(joined: string[], left: string[], now: string[]): string {
  const parts: string[] = [];
  if (joined.length) parts.push(`${joined.join(", ")} joined the huddle.`);
  if (left.length) parts.push(`${left.join(", ")} left.`);
  parts.push(now.length ? `In it now: ${now.join(", ")}.` : "Nobody else is in it now.");
  return parts.join(" ");
}
