// The setup call's two tools: filling the wizard's form from what the caller said, and asking
// whether it is ready to review. Their arguments come from a voice model, so they only ever
// fill fields, and every value is checked first.
import type { AgentTemplate } from "../../lib/api/client";
import type { Gateway } from "../../lib/api/types";
import { withComputer, withPurpose, withRuntime, withTemplate, type WizardForm } from "./form";

export const FILL_TOOL = "fill_agent_setup";
export const REVIEW_TOOL = "show_review";

export const NAME_MAX = 48;
export const PURPOSE_MAX = 40;
export const INSTRUCTIONS_MAX = 4000;
const SUMMARY_INSTRUCTIONS_MAX = 300;

export const PURPOSE_CUT = "The purpose was cut to 40 characters: keep it to a few words.";
export const NO_COMPUTERS = "They have no computers yet: the agent can get one later.";
export const RUNTIME_UNKNOWN = "Runtime is claude-code or codex.";

/** What the call reads of the form: one line the voice can check against what was said. */
export interface SetupView {
  name: string;
  purpose: string;
  template: string;
  /** The computer's name. */
  computer: string | null;
  runtime: string;
  /** A chosen folder; none for its own. */
  folder: string | null;
  instructions: string;
}

export interface FillAnswer {
  form: WizardForm;
  problems: string[];
}

export interface ReviewAnswer {
  form: string;
  ready: boolean;
  missing: string[];
}

const text = (v: unknown): string | undefined => (typeof v === "string" ? v : undefined);

/** At most `max` characters, never splitting one in two. */
function cut(value: string, max: number): string {
  const chars = Array.from(value);
  return chars.length > max ? chars.slice(0, max).join("") : value;
}

const FOLDER = /^(~|\/|[A-Za-z]:[\\/])/;

// Spoken names come lower-cased and with either apostrophe.
const plain = (s: string) => s.toLowerCase().replace(/’/g, "'").replace(/\s+/g, " ").trim();

/** The computer a spoken name means: exact, then a name containing it, then by its part after "'s ". */
export function matchComputer(spoken: string, computers: readonly Gateway[]): Gateway | undefined {
  const wanted = plain(spoken).replace(/^(the|my) /, "");
  // An empty name would be contained in every one.
  if (!wanted) return undefined;
  const names = computers.map((c) => ({ computer: c, name: plain(c.name) }));
  const afterOwner = (name: string) => {
    const at = name.indexOf("'s ");
    return at < 0 ? "" : name.slice(at + 3).trim();
  };
  return (
    names.find((n) => n.name === wanted) ??
    names.find((n) => n.name.includes(wanted)) ??
    names.find((n) => {
      const part = afterOwner(n.name);
      return !!part && wanted.includes(part);
    })
  )?.computer;
}

/** Puts the accepted values of a `fill_agent_setup` call into the form. */
export function fill(
  args: unknown,
  form: WizardForm,
  computers: readonly Gateway[],
  templates: readonly AgentTemplate[],
): FillAnswer {
  const a: Record<string, unknown> = args && typeof args === "object" ? { ...args } : {};
  const problems: string[] = [];
  let next = form;

  const name = text(a.name)?.trim();
  if (name) next = { ...next, name: cut(name, NAME_MAX) };

  const purpose = text(a.purpose);
  if (purpose !== undefined) {
    const trimmed = purpose.trim();
    if (Array.from(trimmed).length > PURPOSE_MAX) problems.push(PURPOSE_CUT);
    next = withPurpose(next, cut(trimmed, PURPOSE_MAX), templates);
  }

  const instructions = text(a.instructions);
  if (instructions !== undefined) {
    next = {
      ...next,
      instructions: cut(instructions.trim(), INSTRUCTIONS_MAX),
      instructionsFromCall: true,
    };
  }

  const template = text(a.template)?.trim();
  if (template) {
    if (templates.some((t) => t.id === template)) {
      next = withTemplate(next, template, templates);
    } else {
      const ids = templates.map((t) => t.id).join(", ");
      problems.push(`There's no template called ${template}. Use one of: ${ids}.`);
    }
  }

  const spoken = text(a.computer)?.trim();
  let computer = computers.find((c) => c.id === next.gatewayId);
  if (spoken) {
    const found = matchComputer(spoken, computers);
    if (found) {
      next = withComputer(next, found);
      computer = found;
    } else if (computers.length) {
      const theirs = computers.map((c) => c.name).join(", ");
      problems.push(`They have no computer called ${spoken}. Theirs: ${theirs}.`);
    } else {
      problems.push(NO_COMPUTERS);
    }
  }

  const runtime = text(a.runtime)?.trim();
  if (runtime) {
    if (runtime === "claude-code" || runtime === "codex") {
      next = withRuntime(next, runtime, computer);
    } else {
      problems.push(RUNTIME_UNKNOWN);
    }
  }

  const folder = text(a.folder);
  if (folder !== undefined) {
    const path = folder.trim();
    if (!path) next = { ...next, folder: "own" };
    else if (FOLDER.test(path)) next = { ...next, folder: "chosen", workdir: path };
    else problems.push(`A folder is a path like ~/code/api; "${path}" isn't one.`);
  }

  return { form: next, problems };
}

/** The form as the call reads it. */
export function setupView(form: WizardForm, computers: readonly Gateway[]): SetupView {
  const folder = form.folder === "chosen" ? form.workdir.trim() : "";
  return {
    name: form.name.trim(),
    purpose: form.purpose.trim(),
    template: form.template,
    computer: computers.find((c) => c.id === form.gatewayId)?.name ?? null,
    runtime: form.runtime,
    folder: folder || null,
    instructions: form.instructions.trim(),
  };
}

/** One line of seven parts for the voice to read back. */
export function formSummary(view: SetupView): string {
  const instructions = Array.from(view.instructions);
  const shortened =
    instructions.length > SUMMARY_INSTRUCTIONS_MAX
      ? `${instructions.slice(0, SUMMARY_INSTRUCTIONS_MAX).join("")}…`
      : view.instructions;
  return [
    `name: ${view.name || "(empty)"}`,
    `purpose: ${view.purpose || "(empty)"}`,
    `template: ${view.template}`,
    `computer: ${view.computer ?? "(none yet)"}`,
    `runtime: ${view.runtime}`,
    `folder: ${view.folder ?? "its own folder"}`,
    `instructions: ${shortened || "(empty)"}`,
  ].join("; ");
}

/** Whether the form can be reviewed: a name, and a computer when they have one. */
export function review(view: SetupView, hasComputers: boolean): ReviewAnswer {
  const missing: string[] = [];
  if (!view.name) missing.push("name");
  if (hasComputers && !view.computer) missing.push("computer");
  return { form: formSummary(view), ready: missing.length === 0, missing };
}
