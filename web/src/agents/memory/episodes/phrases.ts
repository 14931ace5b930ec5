// What "Where it's been" and the episode drawer say about an episode.
import { countOf } from "../../../lib/dates";
import { episodeKind, episodeKindInfo, episodeName, episodeRoleLabel } from "../rules";
import type { Episode } from "../types";

/** "Thread “Release plan”": the kind and the quoted part of the name. */
export function episodeTitle(episode: Pick<Episode, "kind" | "name">): string {
  return `${episodeKindInfo(episode.kind).label} “${episodeName(episode.name)}”`;
}

export function messageCount(n: number | null | undefined): string {
  return countOf(n ?? 0, "message");
}

/** The summary, or why there is none yet. */
export function summaryText(episode: Pick<Episode, "kind" | "messages" | "summary">): string {
  const summary = episode.summary?.trim();
  if (summary) return summary;
  const messages = episode.messages ?? 0;
  if (episodeKind(episode.kind) !== "huddle" && messages < 4) {
    return `${messageCount(messages)}: too short to summarise, so a run reads the messages.`;
  }
  return "No summary yet. It's written once the conversation has been quiet a while.";
}

/** "2 decisions · 1 action". */
export function outcomeCounts(episode: Pick<Episode, "decisions" | "actions">): string {
  return `${countOf(episode.decisions ?? 0, "decision")} · ${countOf(episode.actions ?? 0, "action")}`;
}

export function learnedCount(n: number | null | undefined): string {
  return `${countOf(n ?? 0, "memory", "memories")} learned from it`;
}

/** What the agent did, as the drawer puts it after its name: "answered", "listened in". */
export function agentRole(roles: readonly string[] | null | undefined): string {
  return episodeRoleLabel(roles).replace(/^It /, "").toLowerCase();
}

/** "Open the huddle's thread", "Open the thread" or "Open the conversation". */
export function openLabel(kind: string | null | undefined): string {
  switch (episodeKind(kind)) {
    case "huddle":
      return "Open the huddle's thread";
    case "thread":
      return "Open the thread";
    default:
      return "Open the conversation";
  }
}

/** "Recalled 3 times" as the drawer's memory line puts it, after the kind. */
export function recallPhrase(count: number | null | undefined): string {
  const n = count ?? 0;
  return n > 0 ? `recalled ${countOf(n, "time")}` : "not recalled yet";
}
