// The sidebar's agent rows: what waits for the viewer, the trailing word and the tooltip; and
// opening a conversation that may have to be made first (an agent chat, notes to self).
import type { Approval, Conversation, Member, PermissionRequest } from "../lib/live";

/** "Claude Code", "Codex", or an ACP agent's own name. */
export function runtimeName(agent: Member): string {
  const info = agent.agent;
  if (info?.runtime === "codex") return "Codex";
  if (info?.runtime === "acp") {
    const acp = info.acp as { name?: unknown; command?: unknown } | undefined;
    if (typeof acp?.name === "string" && acp.name) return acp.name;
    const command = typeof acp?.command === "string" ? acp.command.trim() : "";
    return command.split(/[\\/]/).pop() || "ACP agent";
  }
  return "Claude Code";
}

/**
 * What waits for the viewer from this agent: for an agent the viewer owns, approvals of its runs
 * in conversations the viewer is not in; plus its permission requests.
 */
export function agentWaiting(
  agentId: string,
  viewerOwns: boolean,
  approvals: readonly Approval[],
  permissions: readonly PermissionRequest[],
  joined: ReadonlySet<string>,
): number {
  const asked = viewerOwns
    ? approvals.filter((a) => a.run.agentMemberId === agentId && !joined.has(a.run.roomId ?? ""))
        .length
    : 0;
  return asked + permissions.filter((p) => p.agentMemberId === agentId).length;
}

export interface AgentRowState {
  name: string;
  /** The owner's name when someone else owns the agent. */
  otherOwner: string | null;
  runtime: string;
  running: boolean;
  online: boolean;
  waiting: number;
  canUse: boolean;
}

/** "Waiting" or "{n} waiting", else "Working", else "Offline" when its computer is. */
export function agentTrailing(s: Pick<AgentRowState, "waiting" | "running" | "online">) {
  if (s.waiting > 0) return s.waiting === 1 ? "Waiting" : `${s.waiting} waiting`;
  if (s.running) return "Working";
  return s.online ? null : "Offline";
}

export function agentTooltip(s: AgentRowState): string {
  const owner = s.otherOwner ? ` · ${s.otherOwner.trim().split(/\s+/)[0]}'s` : "";
  const parts = [
    `${s.name}${owner}`,
    s.runtime,
    s.running ? "working" : s.online ? "ready" : "computer offline",
  ];
  if (s.waiting > 0) parts.push(`${s.waiting} waiting for your approval`);
  if (!s.canUse) parts.push("no longer shared with you");
  return parts.join(" · ");
}

/** The viewer's chats with agents the workspace no longer has. */
export function removedAgentChats(
  conversations: Iterable<Conversation>,
  exists: (agentId: string) => boolean,
): Conversation[] {
  return [...conversations].filter((c) => c.kind === "agent" && (!c.agentId || !exists(c.agentId)));
}

export interface OpenMadeDeps<T extends { id: string }> {
  /** The conversation when the store has it already. */
  existing: { id: string } | undefined;
  /** Makes it on the server. */
  create(): Promise<T>;
  upsert(c: T): void;
  open(id: string): void;
  fail(message: string): void;
}

/** Opens the conversation, making it first when it doesn't exist yet; a failure opens nothing. */
export async function openOrMake<T extends { id: string }>(deps: OpenMadeDeps<T>): Promise<void> {
  if (deps.existing) return deps.open(deps.existing.id);
  try {
    const made = await deps.create();
    deps.upsert(made);
    deps.open(made.id);
  } catch (error) {
    deps.fail(error instanceof Error ? error.message : String(error));
  }
}

export interface OpenAgentDeps<T extends { id: string }> extends Omit<OpenMadeDeps<T>, "existing"> {
  chat: { id: string } | undefined;
  canUse: boolean;
  openSettings(): void;
}

/**
 * The viewer's chat with the agent, made when there is none yet; an agent the viewer may not use
 * and has no chat with opens its settings instead.
 */
export async function openAgent<T extends { id: string }>(deps: OpenAgentDeps<T>): Promise<void> {
  if (!deps.chat && !deps.canUse) return deps.openSettings();
  return openOrMake({ ...deps, existing: deps.chat });
}
