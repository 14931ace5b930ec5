// The agent's "Always allowed" permission rules: which come from its groups and template, how
// the others read, and which typed rules may be sent at all.
import type { CommandGroup } from "../../lib/api/client";
import { checkRule } from "../permissionRules";
import { groupLabel } from "./logic";

export interface PermissionRule {
  id: string;
  rule: string;
  source: "group" | "template" | "manual" | "approval" | (string & {});
  createdBy?: string | null;
  createdAt?: string | null;
}

/** The group a rule comes from, "template", or null for one typed in or saved from a request. */
export function ruleOrigin(rule: PermissionRule): string | null {
  const part = rule.id.split(":")[1];
  if (rule.source === "template" || part === "template") return "template";
  if (rule.source === "group") return part || "";
  return null;
}

export interface FoldedRules {
  /** Rules from groups and the template, shown folded. */
  folded: PermissionRule[];
  /** What they come from: the groups' labels, "its template", or an unknown group's id. */
  names: string[];
  others: PermissionRule[];
}

export function foldRules(
  rules: readonly PermissionRule[],
  groups: readonly CommandGroup[] | undefined,
): FoldedRules {
  const folded: PermissionRule[] = [];
  const others: PermissionRule[] = [];
  const names: string[] = [];
  for (const rule of rules) {
    const origin = ruleOrigin(rule);
    if (origin === null) {
      others.push(rule);
      continue;
    }
    folded.push(rule);
    const name = origin === "template" ? "its template" : groupLabel(origin, groups);
    if (!names.includes(name)) names.push(name);
  }
  return { folded, names, others };
}

/** "3 rules from its command groups: Read git history, its template". */
export function foldedLine({ folded, names }: FoldedRules): string {
  const n = folded.length;
  return `${n} ${n === 1 ? "rule" : "rules"} from its command groups: ${names.join(", ")}`;
}

export function sourceLabel(rule: PermissionRule): string {
  if (rule.source === "approval") return "from a request";
  if (rule.source === "manual") return "added";
  return rule.source;
}

/** Why a typed rule can't be sent, or null when it may. */
export function ruleRefusal(typed: string): string | null {
  const verdict = checkRule(typed.trim());
  if (verdict.ok) return null;
  return `${verdict.reason} Allowing it always would be Full access in disguise.`;
}

/** The rules of a preset the agent doesn't have yet. */
export function missingRules(
  presetRules: readonly string[],
  rules: readonly PermissionRule[],
): string[] {
  const have = new Set(rules.map((r) => r.rule));
  return presetRules.filter((rule, i) => !have.has(rule) && presetRules.indexOf(rule) === i);
}
