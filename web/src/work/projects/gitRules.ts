// The Git rules of a project: which events show, the usual moves, and the changes the sheet
// sends.
import type { GitAutomation, GitConfig, GitEvent, ProjectStatus, StatusKind } from "./types";

export interface GitEventInfo {
  event: GitEvent;
  label: string;
  usual: StatusKind | null;
  /** Shown only once a rule or an automation names it. */
  optional: boolean;
}

export const GIT_EVENTS: readonly GitEventInfo[] = [
  { event: "branch", label: "A branch or a commit names it", usual: "doing", optional: false },
  { event: "draft", label: "A pull request opens as a draft", usual: "doing", optional: false },
  { event: "ready", label: "A pull request is ready for review", usual: "review", optional: false },
  { event: "changes", label: "A reviewer asks for changes", usual: "doing", optional: false },
  { event: "merged", label: "It merges", usual: "done", optional: false },
  { event: "closed", label: "It closes without merging", usual: null, optional: false },
  { event: "approved", label: "A reviewer approves it", usual: null, optional: true },
  {
    event: "pushed",
    label: "New commits land on its pull request",
    usual: null,
    optional: true,
  },
];

export const NOT_IN_YOUR_ROOMS = "An automation in a room you're not in";

const named = (config: Pick<GitConfig, "rules" | "thenRun">, event: GitEvent) =>
  event in (config.rules ?? {}) || event in (config.thenRun ?? {});

/** The rows of the sheet: the six always, the optional ones once named. */
export function shownEvents(config: Pick<GitConfig, "rules" | "thenRun">): GitEventInfo[] {
  return GIT_EVENTS.filter((e) => !e.optional || named(config, e.event));
}

/** The optional events "Add a rule" still offers. */
export function addableEvents(config: Pick<GitConfig, "rules" | "thenRun">): GitEventInfo[] {
  return GIT_EVENTS.filter((e) => e.optional && !named(config, e.event));
}

/** Each event's usual move: the project's built-in status of its kind, or none. */
export function usualRules(
  statuses: readonly ProjectStatus[],
): Partial<Record<GitEvent, string | null>> {
  const rules: Partial<Record<GitEvent, string | null>> = {};
  for (const e of GIT_EVENTS) {
    if (e.optional) continue;
    rules[e.event] = e.usual
      ? (statuses.find((s) => s.builtIn && s.kind === e.usual)?.id ?? null)
      : null;
  }
  return rules;
}

/** The change "Back to the usual rules" sends. */
export function usualChange(statuses: readonly ProjectStatus[]): Partial<GitConfig> {
  return {
    rules: usualRules(statuses),
    thenRun: {},
    mergeInto: "default",
    brackets: true,
    closingWords: true,
  };
}

/** The change removing an optional rule: its event leaves both maps. */
export function removeRuleChange(
  config: Pick<GitConfig, "rules" | "thenRun">,
  event: GitEvent,
): Pick<GitConfig, "rules" | "thenRun"> {
  const rules = { ...config.rules };
  const thenRun = { ...config.thenRun };
  delete rules[event];
  delete thenRun[event];
  return { rules, thenRun };
}

/** Why an automation can't be picked, or null. */
export function automationProblem(a: GitAutomation): string | null {
  if (a.wontRun) return `can't run: ${a.wontRun}`;
  if (!a.canEdit)
    return "not yours to pick: only its owner, its room's creator or a workspace owner";
  return null;
}

export interface AutomationOption {
  value: string;
  label: string;
  hint?: string;
  disabled?: boolean;
}

/** "Then run" choices; a current pick outside the viewer's rooms shows but can't be re-chosen. */
export function automationOptions(
  automations: readonly GitAutomation[],
  current: string | null | undefined,
  agentName: (id: string) => string,
): AutomationOption[] {
  const options: AutomationOption[] = [{ value: "", label: "Nothing" }];
  for (const a of automations) {
    const problem = automationProblem(a);
    const hint = [`${agentName(a.agentId)}, in #${a.roomName}`, a.paused ? "paused" : null, problem]
      .filter(Boolean)
      .join(" · ");
    options.push({ value: a.id, label: a.name, hint, disabled: !!problem && a.id !== current });
  }
  if (current && !automations.some((a) => a.id === current))
    options.push({ value: current, label: NOT_IN_YOUR_ROOMS, disabled: true });
  return options;
}

/** "{n} move a task · {m} start an automation", or "Not moving tasks" when off. */
export function rulesSummary(config: GitConfig): string {
  if (!config.enabled) return "Not moving tasks";
  const shown = shownEvents(config).map((e) => e.event);
  const moves = shown.filter((e) => config.rules[e]).length;
  const runs = shown.filter((e) => config.thenRun[e]).length;
  return `${moves} move a task${runs > 0 ? ` · ${runs} start an automation` : ""}`;
}
