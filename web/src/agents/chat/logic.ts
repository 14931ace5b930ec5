// How an agent chat reads: what is known of its agent, the status pill, the subtitle, the note
// above the composer and its placeholder, the empty state's sentence, who may import history,
// and the rows of "About this agent". Pure, so the view and its tests share them.
import {
  firstName,
  plainText,
  type Approval,
  type Gateway,
  type Member,
  type Message,
} from "../../lib/live";
import { OFFLINE_PLACEHOLDER } from "../../conversation";
import { runtimeName } from "../../shell/agents";

/** What the chat view knows of its agent and the viewer, read once per render from the store. */
export interface ChatFacts {
  /** The agent's display name, "Removed agent" once it is gone. */
  name: string;
  handle: string | null;
  /** False once the workspace no longer has the agent. */
  exists: boolean;
  /** The viewer owns the agent. */
  owns: boolean;
  canUse: boolean;
  manages: boolean;
  /** The owner's display name, and its first word; null when the owner is unknown. */
  ownerName: string | null;
  ownerFirst: string | null;
  /** The agent's computer; null when it has none (or the store doesn't know it). */
  computer: { name: string; online: boolean } | null;
  /** A run of this chat waits for approval. */
  approval: boolean;
  /** The agent has a running run, here or anywhere. */
  running: boolean;
  purpose: string;
  runtime: "claude-code" | "codex" | "acp";
  /** "Claude Code", "Codex", or an ACP agent's own name. */
  runtimeName: string;
  accessLevel: "read_only" | "edit" | "full";
  workdir: string;
  model: string;
  permissionMode: string;
  /** Runs in a terminal window its owner can open. */
  visibleSessions: boolean;
  requireApproval: boolean;
  /** A job agent (status reporter, stand-in): no calls or imports. */
  job: boolean;
  /** The agent's own starter questions. */
  starters: string[];
}

export const REMOVED_AGENT = "Removed agent";

export interface FactsInput {
  agent: Member | undefined;
  viewerId: string | null | undefined;
  owner: Member | undefined;
  gateway: Gateway | undefined;
  approval: boolean;
  running: boolean;
  canUse: boolean;
  manages: boolean;
}

const text = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

function accessOf(value: unknown): ChatFacts["accessLevel"] {
  return value === "edit" || value === "full" ? value : "read_only";
}

function runtimeOf(value: unknown): ChatFacts["runtime"] {
  return value === "codex" || value === "acp" ? value : "claude-code";
}

export function chatFacts(input: FactsInput): ChatFacts {
  const { agent, owner, gateway } = input;
  const info = (agent?.agent ?? {}) as Record<string, unknown>;
  const ownerName = owner?.displayName?.trim() || null;
  const starters = Array.isArray(info.starters)
    ? info.starters.map(text).filter((s) => s !== "")
    : [];
  return {
    name: agent?.displayName || REMOVED_AGENT,
    handle: agent?.handle || null,
    exists: !!agent,
    owns: !!agent && !!input.viewerId && info.ownerMemberId === input.viewerId,
    canUse: !!agent && input.canUse,
    manages: !!agent && input.manages,
    ownerName,
    ownerFirst: ownerName ? firstName(ownerName) : null,
    computer: gateway ? { name: gateway.name, online: gateway.online === true } : null,
    approval: input.approval,
    running: input.running,
    purpose: text(info.purpose),
    runtime: runtimeOf(info.runtime),
    runtimeName: agent ? runtimeName(agent) : "Claude Code",
    accessLevel: accessOf(info.accessLevel),
    workdir: text(info.workdir),
    model: text(info.model),
    permissionMode: text(info.permissionMode),
    visibleSessions: info.sessionMode === "visible",
    requireApproval: info.requireApproval === true,
    job: !!info.job,
    starters,
  };
}

// ---- Status and header ----

export type ChatStatus = "removed" | "approval" | "working" | "ready" | "offline";

export const STATUS_TEXT: Record<ChatStatus, string> = {
  removed: "Removed",
  approval: "Needs approval",
  working: "Working",
  ready: "Ready",
  offline: "Offline",
};

export function chatStatus(f: Pick<ChatFacts, "exists" | "approval" | "running" | "computer">) {
  if (!f.exists) return "removed";
  if (f.approval) return "approval";
  if (f.running) return "working";
  return f.computer?.online ? "ready" : "offline";
}

/** Someone else's agent is named by its owner ("Mira's"); "its owner" when they're unknown. */
const ownerWord = (f: Pick<ChatFacts, "ownerFirst">) => f.ownerFirst ?? "its owner";

/** "Private chat · only you can see this · {purpose} · {runtime} · {owner}'s", or compact. */
export function chatSubtitle(f: ChatFacts, compact: boolean): string {
  if (compact) return ["Private chat", f.purpose].filter(Boolean).join(" · ");
  const parts = ["Private chat", "only you can see this", f.purpose];
  // Claude Code is the default and goes unsaid.
  if (f.exists && f.runtime !== "claude-code") parts.push(f.runtimeName);
  if (f.exists && !f.owns && f.ownerFirst) parts.push(`${f.ownerFirst}'s`);
  return parts.filter(Boolean).join(" · ");
}

/** The call button's name: pressed while this chat's call is open. */
export function callButtonLabel(agentName: string, onCall: boolean): string {
  return onCall ? `On a call with ${agentName}` : `Call ${agentName}`;
}

export function memoryButtonLabel(agentName: string, fresh: number): string {
  const label = `What ${agentName} remembers here`;
  return fresh > 0 ? `${label}: ${fresh} new from this chat` : label;
}

/** History import: the owner, who can use it, not a job agent, and a server that offers it. */
export function importAllowed(
  f: Pick<ChatFacts, "owns" | "canUse" | "job">,
  historyImport: boolean,
): boolean {
  return f.owns && f.canUse && !f.job && historyImport;
}

// ---- Where it runs ----

/** The computer's name after its last "'s ": "Mira's laptop" is "laptop". */
export function shortComputerName(name: string): string {
  const trimmed = name.trim();
  // Names are typed by people, so a typographic apostrophe counts too.
  const at = Math.max(trimmed.lastIndexOf("'s "), trimmed.lastIndexOf("’s "));
  const rest = at >= 0 ? trimmed.slice(at + 3).trim() : "";
  return rest || trimmed;
}

/** "your laptop" for the owner, else "Mira's laptop". */
export function whereItRuns(f: Pick<ChatFacts, "owns" | "ownerFirst">, computer: string): string {
  const short = shortComputerName(computer);
  return f.owns ? `your ${short}` : `${ownerWord(f)}'s ${short}`;
}

const ACCESS_WORD: Record<ChatFacts["accessLevel"], string> = {
  read_only: "read-only",
  edit: "edit",
  full: "full",
};

const ACCESS_LABEL: Record<ChatFacts["accessLevel"], string> = {
  read_only: "Read-only",
  edit: "Edit",
  full: "Full",
};

// ---- Empty state ----

export const DEFAULT_STARTERS = [
  "What can you help me with?",
  "Catch me up on what the team talked about this week",
  "What do you remember about how we work?",
];

export function startersOf(f: Pick<ChatFacts, "starters">): string[] {
  return f.starters.length > 0 ? f.starters : DEFAULT_STARTERS;
}

/** What the empty chat says under "Ask {agent} anything.". */
export function emptyChatText(f: ChatFacts): string {
  const lead =
    `Only you can see this chat. ${f.name} answers every message here — no @ needed — ` +
    "and can read the rooms you're in to find context. ";
  if (f.computer) {
    return (
      `${lead}It runs on ${whereItRuns(f, f.computer.name)} with ` +
      `${ACCESS_WORD[f.accessLevel]} access.`
    );
  }
  const until = f.owns ? "you pick one in its settings" : `${ownerWord(f)} sets one up`;
  return `${lead}It isn't set up on a computer yet, so it can't answer until ${until}.`;
}

// ---- Note and composer ----

export interface ChatNote {
  /** A lock for a chat nobody answers any more; a computer for one that waits. */
  kind: "locked" | "waiting";
  text: string;
}

export function chatNote(f: ChatFacts): ChatNote | null {
  if (!f.exists) {
    return {
      kind: "locked",
      text: "This agent was removed. You can still read this chat, but nobody will answer.",
    };
  }
  if (!f.canUse) {
    return {
      kind: "locked",
      text:
        `${f.name} isn't shared with you anymore. You can still read this chat; ` +
        `ask ${ownerWord(f)} to share it again.`,
    };
  }
  if (!f.computer) {
    const how = f.owns ? "Pick one in its settings" : `Ask ${ownerWord(f)} to set one up`;
    return {
      kind: "waiting",
      text: `${f.name} has no computer yet. ${how}; messages wait until then.`,
    };
  }
  if (!f.computer.online) {
    return {
      kind: "waiting",
      text: `${f.name} is offline — it'll start when ${whereItRuns(f, f.computer.name)} is back.`,
    };
  }
  return null;
}

export const READ_ONLY_PLACEHOLDER = "This chat is read-only.";
export const PAST_PLACEHOLDER = "Continue this conversation to reply in it.";

export interface ComposerState {
  disabled: boolean;
  placeholder: string;
}

/** Offline, not allowed to use the agent, or reading a past conversation: nothing is sent. */
export function chatComposer(
  f: Pick<ChatFacts, "name" | "canUse">,
  state: { offline: boolean; pastOpen: boolean },
): ComposerState {
  if (state.offline) return { disabled: true, placeholder: OFFLINE_PLACEHOLDER };
  if (!f.canUse) return { disabled: true, placeholder: READ_ONLY_PLACEHOLDER };
  if (state.pastOpen) return { disabled: true, placeholder: PAST_PLACEHOLDER };
  return { disabled: false, placeholder: `Ask ${f.name} anything…` };
}

// ---- Messages ----

/** The marker a reset leaves in the chat; the list doesn't show it. */
export function isChatReset(message: Pick<Message, "kind"> & { system?: unknown }): boolean {
  const system = message.system as { event?: unknown } | null | undefined;
  return message.kind === "system" && system?.event === "chat_reset";
}

export function withoutResets<T extends Pick<Message, "kind"> & { system?: unknown }>(
  messages: readonly T[],
): readonly T[] {
  return messages.some(isChatReset) ? messages.filter((m) => !isChatReset(m)) : messages;
}

// ---- Banners ----

const APPROVAL_TEXT_MAX = 140;

/** "{requester} asks {agent} in {where}: “{first 140 characters}”". */
export function approvalLine(approval: Approval, requester: string, agentName: string): string {
  const where = approval.where ? ` in ${approval.where}` : "";
  const words = Array.from(plainText(approval.text)).slice(0, APPROVAL_TEXT_MAX).join("");
  return `${requester} asks ${agentName}${where}${words ? `: “${words}”` : ""}`;
}

/** Waiting items of this agent from conversations the viewer's store doesn't have. */
export function elsewhere<T>(
  items: readonly T[],
  agentId: string,
  of: (item: T) => { agentId: string | undefined; roomId: string | undefined },
  inStore: (roomId: string) => boolean,
): T[] {
  return items.filter((item) => {
    const { agentId: id, roomId } = of(item);
    return id === agentId && !(roomId && inStore(roomId));
  });
}

// ---- About this agent ----

export interface AboutRow {
  label: string;
  text: string;
  /** The computer row's dot. */
  dot?: "online" | "offline";
}

export function aboutRows(f: ChatFacts): AboutRow[] {
  const owner = ownerWord(f);
  const rows: AboutRow[] = [
    { label: "Owner", text: f.owns ? "You" : (f.ownerName ?? "—") },
    f.computer
      ? {
          label: "Computer",
          text: `${f.computer.name} · ${f.computer.online ? "online" : "offline"}`,
          dot: f.computer.online ? "online" : "offline",
        }
      : { label: "Computer", text: "None yet" },
    {
      label: "Access",
      text: `${ACCESS_LABEL[f.accessLevel]}${f.workdir ? ` in ${f.workdir}` : ""}`,
    },
    { label: "Purpose", text: f.purpose || "—" },
    {
      label: "Runs with",
      text:
        (f.runtime === "acp" ? `${f.runtimeName} (ACP)` : f.runtimeName) +
        (f.model ? ` · ${f.model}` : ""),
    },
    {
      label: "Permission",
      text:
        f.permissionMode === "ask" && f.accessLevel !== "full"
          ? `Asks ${f.owns ? "you" : owner} in Pellmora for anything beyond its access`
          : "Anything beyond its access is denied",
    },
    {
      label: "Sessions",
      text: f.visibleSessions
        ? `Background Claude Code sessions ${f.owns ? "you" : owner} can open`
        : "One-off runs, out of sight",
    },
  ];
  if (!f.owns && f.requireApproval) {
    rows.push({ label: "Approval", text: `${owner} approves each request first` });
  }
  return rows;
}

// ---- Notify ----

export function notifyToast(level: "all" | "mentions" | "off", agentName: string): string {
  return level === "off"
    ? `Muted your chat with ${agentName}`
    : `You'll be notified when ${agentName} answers`;
}
