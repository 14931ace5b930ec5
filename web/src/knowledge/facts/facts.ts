// The words around a fact: its review state, its context chips, the section's count, and what
// the review form needs before it can be sent.
import { shortStamp } from "../../lib/dates";
import type { Fact, FactContext, ReviewAction } from "../client";
import { relativeDays } from "../days";

export const FACT_MAX = 2000;
export const EVIDENCE_MAX = 2000;

/** Evidence a fact carries when it was only added, never checked: not worth quoting. */
const ADDED_EVIDENCE = "Added";

export const DUE_TITLE = "Check it again: it may still be right";

export type FactState =
  | { kind: "due"; text: string; title: string }
  | { kind: "checked"; time: string; by: string; title: string }
  | { kind: "added"; time: string; by: string };

export const isEstablished = (context: FactContext | null | undefined): boolean =>
  !context || context.status === "established";

/**
 * Whether it is due, when and by whom it was last checked, or (not yet established) when it was
 * added. `name` turns a member id into a name.
 */
export function factState(fact: Fact, name: (id: string) => string, now: Date): FactState {
  if (fact.review === "due") {
    return { kind: "due", text: `Review due ${relativeDays(fact.dueAt, now)}`, title: DUE_TITLE };
  }
  if (!isEstablished(fact.context)) {
    return {
      kind: "added",
      time: shortStamp(fact.createdAt, now),
      by: fact.validatedBy ? name(fact.validatedBy) : "an agent",
    };
  }
  return {
    kind: "checked",
    time: shortStamp(fact.validatedAt ?? fact.createdAt, now),
    by: fact.validatedBy ? name(fact.validatedBy) : "someone",
    title: fact.dueAt ? `Next check ${relativeDays(fact.dueAt, now)}` : "",
  };
}

/** "You look after it", "Mira looks after it", or nothing with no keeper. */
export function keeperLine(
  ownerId: string | null,
  meId: string | undefined,
  name: (id: string) => string,
): string {
  if (!ownerId) return "";
  return ownerId === meId ? "You look after it" : `${name(ownerId)} looks after it`;
}

/** The last evidence, unless it only says the fact was added. */
export function quotedEvidence(evidence: string | null | undefined): string {
  const text = (evidence ?? "").trim();
  return text && text !== ADDED_EVIDENCE ? `“${text}”` : "";
}

export interface Chip {
  text: string;
  title?: string;
  tone?: "warning" | "info" | "neutral";
}

const KIND_LABELS: Record<FactContext["kind"], string> = {
  fact: "",
  decision: "Decision",
  convention: "Convention",
  rejected: "Rejected approach",
};

/** The chips of a fact's context, in the order they show. */
export function contextChips(context: FactContext | null | undefined): Chip[] {
  if (!context) return [];
  const chips: Chip[] = [];
  const kind = KIND_LABELS[context.kind] ?? "";
  if (kind) chips.push({ text: kind, tone: "info" });
  if (context.status === "proposed") {
    chips.push({
      text: `Unmerged proposal${context.branch ? ` · ${context.branch}` : ""}`,
      title: "From a branch or pull request that isn't merged: not the project's behaviour yet",
      tone: "warning",
    });
  } else if (context.status === "observed") {
    chips.push({
      text: "Observation, not checked",
      title: "An agent noticed this; nobody has checked it yet",
      tone: "warning",
    });
  }
  if (context.repository) {
    const commit = context.commit ? `@${context.commit.slice(0, 7)}` : "";
    chips.push({ text: `${context.repository}${commit}`, tone: "neutral" });
  }
  const paths = context.paths ?? [];
  if (paths.length > 0) {
    const rest = paths.length - 2;
    chips.push({
      text: `${paths.slice(0, 2).join(", ")}${rest > 0 ? ` +${rest}` : ""}`,
      title: paths.join("\n"),
      tone: "neutral",
    });
  }
  if (context.staleHead) {
    chips.push({
      text: `Older commit · now ${context.staleHead.slice(0, 7)}`,
      title: "Its repository has moved on since: check it still holds",
      tone: "warning",
    });
  }
  if (context.source) chips.push({ text: context.source, tone: "neutral" });
  return chips;
}

export const ESTABLISH_NOTE = "Checking it makes it established.";

/** "3 kept checked · 1 due for review", or "None yet". */
export function factsCount(facts: readonly Fact[]): string {
  if (facts.length === 0) return "None yet";
  const due = facts.filter((f) => f.review === "due").length;
  return `${facts.length} kept checked${due > 0 ? ` · ${due} due for review` : ""}`;
}

export interface ReviewChoice {
  action: ReviewAction;
  label: string;
  detail: string;
}

export const REVIEW_CHOICES: readonly ReviewChoice[] = [
  { action: "confirm", label: "Still right", detail: "It's checked again as of today." },
  { action: "update", label: "It changed", detail: "Say what it is now; that counts as checked." },
  {
    action: "remove",
    label: "No longer true",
    detail: "It comes off the page; its reviews are kept.",
  },
];

export const REVIEW_BUTTONS: Record<ReviewAction, string> = {
  confirm: "Mark checked",
  update: "Save and mark checked",
  remove: "Remove it",
};

export function evidencePlaceholder(action: ReviewAction): string {
  return action === "remove"
    ? "Why it's no longer true"
    : "What you checked: a document, a person, the system itself";
}

/** Why the review can't be sent yet, or null when it can. */
export function reviewProblem(
  action: ReviewAction,
  evidence: string,
  text: string,
  oldText: string,
): string | null {
  if (!evidence.trim()) return "Say what you checked.";
  if (evidence.length > EVIDENCE_MAX) return "Keep the evidence under 2,000 characters.";
  if (action !== "update") return null;
  if (!text.trim()) return "Say what it is now.";
  if (text.length > FACT_MAX) return "Keep the fact under 2,000 characters.";
  if (text.trim() === oldText.trim()) return "The new text is the same as the old.";
  return null;
}

export const REVIEW_ACTION_LABELS: Record<ReviewAction, string> = {
  confirm: "Confirmed",
  update: "Updated",
  remove: "Removed",
};

export const NO_REVIEWS = "Not reviewed yet: it was checked when it was added.";
export const EDIT_NOTE = "Editing doesn't count as checking it. Use Review for that.";
export const FACT_PLACEHOLDER =
  "Something people can rely on, e.g. “Prod deploys stop at 4pm on Fridays”";
