// How a capability request reads: its head, what it asks to set, which decisions it offers and
// the lines under it. Pure, so the card and its tests share them.
import { shortStamp } from "../../../lib/dates";
import type { IconName } from "../../../ui";
import type { CapabilityRequest, Denial } from "../../clients/tools";
import { canAllowRule, looksLikeShellScript } from "../../permissionRules";

export const KINDS: Record<string, { head: string; icon: IconName }> = {
  install: { head: "needs a program installed", icon: "download" },
  permission: { head: "asks to be allowed something", icon: "shield-alert" },
  access: { head: "asks for permission", icon: "key-round" },
  denials: { head: "was refused during its run", icon: "circle-slash" },
  connection: { head: "asks for a workspace connection", icon: "plug-zap" },
};

export const COPIED = "Copied. Run it in a terminal on its computer.";
export const NOT_COPIED = "Couldn't copy it.";

/** The setting a permission request asks for. */
export function settingText(request: Pick<CapabilityRequest, "rule" | "group" | "tool">): string {
  if (request.rule) return request.rule;
  if (request.group) return `the ${request.group} command group`;
  if (request.tool) return `the ${request.tool} tool`;
  return "";
}

/**
 * Whether "Allow always" may be offered for a permission request. A rule or a whole tool goes
 * through the rule checker (a bare "Bash" is refused there); a command group is the server's own.
 */
export function permissionAllowable(request: Pick<CapabilityRequest, "rule" | "group" | "tool">) {
  if (request.rule) return canAllowRule(request.rule);
  if (request.group) return true;
  return canAllowRule(request.tool);
}

/** The rules of the refusals that may be allowed always, each once. */
export function allowableRules(denials: readonly Denial[] | null | undefined): string[] {
  const rules = (denials ?? []).map((d) => d.rule).filter((r): r is string => canAllowRule(r));
  return [...new Set(rules)];
}

/** A refused shell command that no rule could allow: a loop, a compound or a substitution. */
const isShellScript = (denial: Denial) =>
  denial.tool === "Bash" && looksLikeShellScript(denial.summary ?? "");

/** The hint under refusals of shell scripts; null when none of them is one. */
export function shellHint(
  denials: readonly Denial[] | null | undefined,
  agent: string,
  permissionMode: string | null | undefined,
): string | null {
  if (!(denials ?? []).some(isShellScript)) return null;
  const lead = "Shell loops and multi-step scripts can’t be allowed by a rule.";
  return permissionMode === "ask"
    ? `${lead} ${agent} asks you each time it needs one.`
    : `${lead} Switch to “Ask me” to approve them when they come up, or ${agent} can search with its Grep and Glob tools instead.`;
}

export interface AgentSettings {
  permissionMode?: string | null;
  accessLevel?: string | null;
}

/** "Switch to “Ask me”" is offered unless the agent asks already or has full access. */
export function offersAskMode(agent: AgentSettings | undefined): boolean {
  return agent?.permissionMode !== "ask" && agent?.accessLevel !== "full";
}

/** The tab of the agent's settings a request's "Open agent settings" opens. */
export function settingsTab(request: Pick<CapabilityRequest, "kind" | "tool">): string {
  if (request.kind === "denials") return "abilities";
  return request.tool ? "tools" : "abilities";
}

export const isOpen = (request: Pick<CapabilityRequest, "status">) => request.status === "open";

/** Allowed or granted: the agent may try again. */
export const canRetry = (request: Pick<CapabilityRequest, "status">) =>
  request.status === "allowed" || request.status === "granted";

/** "Waiting for a workspace owner", "Waiting for Mira" or "Waiting for its owner". */
export function waitingText(
  request: Pick<CapabilityRequest, "kind">,
  ownerFirstName: string | null | undefined,
): string {
  if (request.kind === "connection") return "Waiting for a workspace owner";
  return `Waiting for ${ownerFirstName || "its owner"}`;
}

/** The server's decision, " · {decider}" and ", {time}" when known. */
export function decisionText(
  request: Pick<CapabilityRequest, "decision" | "decidedAt">,
  deciderFirstName: string | null | undefined,
  now: Date = new Date(),
): string {
  let text = request.decision ?? "";
  if (deciderFirstName) text += ` · ${deciderFirstName}`;
  const time = request.decidedAt ? shortStamp(request.decidedAt, now) : "";
  if (time) text += `, ${time}`;
  return text;
}

export const GRANT_MAX = 500;

export const GRANT_DURATIONS = [
  { value: "0", label: "No end date" },
  { value: "1", label: "For a day" },
  { value: "7", label: "For a week" },
  { value: "30", label: "For 30 days" },
] as const;

/** The end of a granted permission: `days` from now, or null for none. */
export function grantEnd(days: number, now: Date): string | null {
  return days > 0 ? new Date(now.getTime() + days * 86_400_000).toISOString() : null;
}
