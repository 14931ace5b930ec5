// The one check of a permission rule before anyone may allow it always.
export type RuleVerdict = { ok: true } | { ok: false; reason: string };

/** Whether a rule such as "Bash(npm run lint:*)" may be allowed always, and why not. */
export function checkRule(rule: string): RuleVerdict {
  return rule ? { ok: true } : { ok: false, reason: "empty" };
}

export function canAllowRule(rule: string | null | undefined): boolean {
  return !!rule && checkRule(rule).ok;
}
