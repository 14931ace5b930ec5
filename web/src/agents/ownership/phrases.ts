// Who may change an agent's ownership, and how its ownership, transfers and take-overs read.
import type { Gateway } from "../../lib/api/types";
import { sentenceDate } from "../../lib/dates";
import { TO_WORKSPACE, type AcceptAnswer, type Transfer } from "../clients/ownership";

/** What the act rule reads of an agent. */
export interface OwnershipFacts {
  ownerMemberId: string | null;
  ownership: string | null;
  needsOwnerSince: string | null;
  maintainers: readonly string[];
}

export const isWorkspaceOwned = (a: Pick<OwnershipFacts, "ownership">) =>
  a.ownership === "workspace";

/**
 * Its owner may act while it has one; a workspace agent, or one whose owner left, is
 * looked after by the workspace's owners and its maintainers.
 */
export function mayActOnOwnership(
  agent: OwnershipFacts,
  viewer: { id: string; role?: string } | null | undefined,
): boolean {
  if (!viewer) return false;
  const needsOwner = !!agent.needsOwnerSince;
  if (agent.ownerMemberId === viewer.id && !needsOwner) return true;
  if (!isWorkspaceOwned(agent) && !needsOwner) return false;
  return viewer.role === "owner" || agent.maintainers.includes(viewer.id);
}

/** The section's first line. */
export function ownershipText(p: {
  agent: string;
  workspaceOwned: boolean;
  funding: string | null;
  /** The owner's name; null when it's the viewer's. */
  ownerName: string | null;
}): string {
  if (p.workspaceOwned) {
    const funding = p.funding?.trim() || "the workspace";
    return `${p.agent} is the workspace's: it runs on a workspace computer, paid for by ${funding}, and nobody's personal setup or login.`;
  }
  if (p.ownerName === null) {
    return `${p.agent} is yours: it runs on your computer with your login.`;
  }
  return `${p.agent} is ${p.ownerName}'s: it runs on their computer with their login.`;
}

export function ownerLeftText(since: string, now: Date = new Date()): string {
  const when = sentenceDate(since, now) || "a while ago";
  return `Its owner left the workspace on ${when}. It's paused and off their computer, without their MCP servers or private memories, until someone takes it over.`;
}

/** "Waiting for … to accept" of a pending hand-over; `toName` null when unknown. */
export function pendingTransferText(transfer: Pick<Transfer, "toKind">, toName: string | null) {
  const who = transfer.toKind === "workspace" ? "a workspace owner" : (toName ?? "them");
  return `Waiting for ${who} to accept`;
}

export function pendingSinceText(transfer: Pick<Transfer, "createdAt">, now: Date = new Date()) {
  const when = sentenceDate(transfer.createdAt, now, { time: true });
  return when ? `Since ${when}` : "";
}

/** The line of a transfer handed to the viewer, in its parts. */
export function handedLine(
  transfer: Pick<Transfer, "toKind">,
  giver: string | null,
  agent: string | null,
): { giver: string; verb: string; agent: string; where: string } {
  const workspace = transfer.toKind === "workspace";
  return {
    giver: giver ?? "The workspace",
    verb: workspace ? "offers the workspace" : "wants to hand you",
    agent: agent ?? "an agent",
    where: workspace
      ? "It would run on a workspace computer."
      : "It would run on your computer, with your login.",
  };
}

export function takeOverLead(workspace: boolean): string {
  const where = workspace
    ? "a workspace computer, paid for as you say"
    : "your computer, with your login";
  return `It moves to ${where}. Its instructions, tools and sharing come along; the previous owner's MCP servers, private memories, grants and sessions don't.`;
}

/** What the dialog says once the agent is taken over. */
export function takeOverResult(
  workspace: boolean,
  answer: Pick<AcceptAnswer, "droppedServers" | "retiredMemories">,
): string {
  const parts = [`It's ${workspace ? "the workspace's" : "yours"} now.`];
  const servers = (answer.droppedServers ?? []).filter((s) => s.trim());
  if (servers.length > 0) {
    parts.push(
      `Add your own MCP servers for ${servers.join(", ")}: the previous owner's stayed with them.`,
    );
  }
  const n = answer.retiredMemories ?? 0;
  if (n > 0) {
    parts.push(
      n === 1
        ? "1 private memory of the previous owner's was retired."
        : `${n} private memories of the previous owner's were retired.`,
    );
  }
  return parts.join(" ");
}

/** Whether the dialog may take it over: a workspace agent needs a computer and a payer. */
export function canTakeOver(workspace: boolean, gatewayId: string | null, funding: string) {
  return !workspace || (!!gatewayId && funding.trim() !== "");
}

export interface PersonOption {
  id: string;
  name: string;
}

/**
 * "Hand it to…": the workspace (unless it's already the workspace's) and the people, leaving
 * out its owner unless the owner has left it.
 */
export function handToOptions(
  agent: OwnershipFacts,
  people: readonly PersonOption[],
  workspaceName: string,
): { value: string; label: string }[] {
  const options = isWorkspaceOwned(agent)
    ? []
    : [{ value: TO_WORKSPACE, label: `The workspace (${workspaceName})` }];
  for (const p of people) {
    if (p.id === agent.ownerMemberId && !agent.needsOwnerSince) continue;
    options.push({ value: p.id, label: p.name });
  }
  return options;
}

/** The section's mark: an agent whose owner left needs one; a workspace agent says so. */
export function ownershipMark(
  agent: Pick<OwnershipFacts, "ownership" | "needsOwnerSince">,
): { text: string; tone?: "warn" } | null {
  if (agent.needsOwnerSince) return { text: "Needs owner", tone: "warn" };
  if (isWorkspaceOwned(agent)) return { text: "Workspace" };
  return null;
}

/** A computer marked as the workspace's. */
export const isWorkspaceComputer = (g: Gateway) => g.workspace === true;
