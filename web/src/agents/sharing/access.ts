// The owner-access settings: their choices, the reach line under them, and how access given
// through owner asks reads.
import { schedulePhrase, toDate } from "../../lib/dates";
import type { AccessGrant, AccessWhen } from "../clients/ownerAsks";
import type { AccessLevel, AgentRuntime } from "../admin/types";

export const REACH_CHOICES = [
  {
    id: "folder",
    label: "Only its folder, and what you allow",
    detail: "Their requests read and run in its folder. Anything else waits for your OK.",
  },
  {
    id: "computer",
    label: "As far as its access reaches",
    detail: "Their requests can read files anywhere on your computer, like yours can.",
  },
];

/** The line under the reach choice: full access decides it, else the runtime says how it holds. */
export function reachNote(accessLevel: AccessLevel, runtime: AgentRuntime): string {
  if (accessLevel === "full") {
    return "It has full access, so it reaches whatever your computer can for anyone you share it with.";
  }
  if (runtime === "claude-code") {
    return "When someone else needs more, it asks you, and you decide on a card.";
  }
  return "Kept to its folder on Claude Code agents. Other runtimes read as far as their own sandbox allows.";
}

export interface WhenChoice {
  id: AccessWhen;
  label: string;
  detail: string;
}

export const MESSAGE_TEAMMATES: readonly WhenChoice[] = [
  {
    id: "confirm",
    label: "Ask me first",
    detail: "You see the exact question and send it yourself.",
  },
  { id: "on", label: "Send it", detail: "It asks as soon as you tell it to." },
  { id: "off", label: "Never", detail: "It tells you to ask them yourself." },
];

export const POST_ELSEWHERE: readonly WhenChoice[] = [
  {
    id: "confirm",
    label: "Ask me first",
    detail:
      "When it would reach people who weren't there, they see a card and post it with one click.",
  },
  {
    id: "on",
    label: "Post it",
    detail:
      "It posts at once, and leaves a line where they asked. Bringing it into a private room still asks.",
  },
  { id: "off", label: "Never", detail: "It tells them to post it themselves." },
];

/** "Until you take it back · given today at 9:00 AM". */
export function grantDuration(grant: AccessGrant, now: Date = new Date()): string {
  const end = toDate(grant.expiresAt);
  let duration: string;
  if (grant.scope === "always") duration = "Until you take it back";
  else if (grant.scope === "conversation") {
    duration = end
      ? `In one conversation, until ${schedulePhrase(end, now)}`
      : "In one conversation";
  } else duration = "For one request";
  const given = toDate(grant.createdAt);
  return given ? `${duration} · given ${schedulePhrase(given, now)}` : duration;
}
