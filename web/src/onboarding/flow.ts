// The onboarding flow's steps, where it starts, which steps open, and the first-agent templates.
import type { IconName } from "../ui";

export type StepId = "you" | "space" | "team" | "computer" | "agent" | "try";

export interface StepInfo {
  id: StepId;
  label: string;
  hint: string;
}

export const STEPS: readonly StepInfo[] = [
  { id: "you", label: "You", hint: "Name and role" },
  { id: "space", label: "Workspace", hint: "Join or create" },
  { id: "team", label: "Teammates", hint: "Invite people" },
  { id: "computer", label: "Computer", hint: "Where agents run" },
  { id: "agent", label: "First agent", hint: "Pick a starting point" },
  { id: "try", label: "Try it", hint: "Mention it once" },
];

export const LAST_STEP = STEPS.length - 1;

/** Below this width the step list and preview give way to "Step {n} of 6". */
export const NARROW_WIDTH = 900;

export interface StepPosition {
  step: number;
  done: boolean[];
}

/** The workspace menu, or a user who already has workspaces, skips the "You" step. */
export function startPosition(from: string | null, hasWorkspaces: boolean): StepPosition {
  const done = STEPS.map(() => false);
  if (from === "workspace" || hasWorkspaces) {
    done[0] = true;
    return { step: 1, done };
  }
  return { step: 0, done };
}

/**
 * Next from step `from`: it is done and the flow moves on, never past the last step. An answer
 * that arrives after the user opened another step marks its own step done and leaves them there.
 */
export function advance(position: StepPosition, from: number = position.step): StepPosition {
  const done = [...position.done];
  done[from] = true;
  if (from !== position.step) return { step: position.step, done };
  return { step: Math.min(from + 1, LAST_STEP), done };
}

/** Whether a step in the list can be opened. */
export function canOpenStep(index: number, position: StepPosition, joined: boolean): boolean {
  if (position.done[index] || index === position.step) return true;
  return index > 0 && !!position.done[index - 1] && (index <= 1 || joined);
}

export type LeftButton = "cancel" | "back" | "sign-out";

/**
 * Cancel goes back to the workspace the user came from, so it is offered only when there is
 * one to go back to.
 */
export function leftButton(input: {
  from: string | null;
  step: number;
  joined: boolean;
  hasWorkspaces: boolean;
}): LeftButton {
  if (input.from === "workspace" && input.hasWorkspaces && input.step <= 1 && !input.joined) {
    return "cancel";
  }
  return input.step > 0 ? "back" : "sign-out";
}

export type AccessLevel = "read_only" | "edit" | "full";

export const ACCESS_LABELS: Record<AccessLevel, string> = {
  read_only: "Read only",
  edit: "Can edit files",
  full: "Full access",
};

export interface AgentTemplate {
  id: "research" | "code" | "review" | "blank";
  name: string;
  purpose: string;
  icon: IconName;
  access: AccessLevel;
  model: string | null;
  blurb: string;
  instructions: string;
  folder: string;
}

export const TEMPLATES: readonly AgentTemplate[] = [
  {
    id: "research",
    name: "Scout",
    purpose: "Research",
    icon: "telescope",
    access: "read_only",
    model: "haiku",
    blurb: "Answers questions with sources. Reads, never changes anything.",
    instructions:
      "Research questions for the team. Cite sources with links. Prefer short tables over long prose.",
    folder: "~/research",
  },
  {
    id: "code",
    name: "Builder",
    purpose: "Code",
    icon: "code-xml",
    access: "edit",
    model: "sonnet",
    blurb: "Makes small, reviewable changes in one repository.",
    instructions:
      "Make small, reviewable changes. Explain what you changed and why. Never touch migrations.",
    folder: "~/code/your-repo",
  },
  {
    id: "review",
    name: "Reviewer",
    purpose: "Review",
    icon: "scan-search",
    access: "read_only",
    model: "sonnet",
    blurb: "Reads diffs and docs, flags risks and missing tests.",
    instructions:
      "Review changes for bugs, risky patterns and missing tests. Be specific and brief.",
    folder: "~/code/your-repo",
  },
  {
    id: "blank",
    name: "",
    purpose: "",
    icon: "sparkle",
    access: "read_only",
    model: null,
    blurb: "Start from scratch with your own instructions.",
    instructions: "",
    folder: "~/work",
  },
];

export const templateTitle = (t: AgentTemplate) => t.name || "Blank";
export const templatePurpose = (t: AgentTemplate) => t.purpose || "Custom";

/** A model name shown with its first letter capitalised. */
export function modelLabel(model: string | null | undefined): string {
  return model ? model[0]!.toUpperCase() + model.slice(1) : "";
}

export function accessLabel(access: string | null | undefined): string {
  return ACCESS_LABELS[access as AccessLevel] ?? "";
}
