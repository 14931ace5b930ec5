// The new-agent wizard's form: its values, the changes that ripple through it, each step's
// check and the body that creates the agent.
import type { AgentDefaults, AgentRuntime, AgentSettings } from "../admin/types";
import { NEW_AGENT_SETTINGS, gatewayInfo } from "../admin/types";
import type { AgentTemplate } from "../../lib/api/client";
import type { Gateway, Json, Member } from "../../lib/api/types";
import { applyTemplate } from "../abilities";
import { suggestedHandle } from "../admin/handle";
import { computerOptions, foundAcpAgents, runtimeChange } from "../runsOn";
import { NAME_MISSING } from "../admin/errors";
import type { DraftErrors } from "../draft";
import { suggestedTemplate } from "./suggest";

export type WizardStep = "intro" | "purpose" | "where" | "review";

export const STEPS: readonly { id: Exclude<WizardStep, "intro">; title: string }[] = [
  { id: "purpose", title: "What it's for" },
  { id: "where", title: "Where it runs" },
  { id: "review", title: "Review" },
];

export interface WizardForm extends AgentSettings {
  name: string;
  /** The handle as typed, without "@"; it counts only once `handleTyped`. */
  handle: string;
  /** Once typed, the handle no longer follows the name. */
  handleTyped: boolean;
  templateByHand: boolean;
  /** "Its own folder", or `workdir` ("A folder you choose"). */
  folder: "own" | "chosen";
  /** The computer whose defaults for new agents the abilities came from. */
  defaultsFrom: string | null;
  /** The instructions were written on a setup call. */
  instructionsFromCall: boolean;
}

export const PICK_COMPUTER = "Pick the computer it runs on.";
export const ACP_COMMAND_MISSING =
  "Give the command that starts its ACP agent, or pick one its computer found.";

/** The viewer's computers, online first, then by name. */
export function ownComputers(gateways: Iterable<Gateway>, memberId: string | undefined): Gateway[] {
  const byId = new Map([...gateways].map((g) => [g.id, g]));
  return computerOptions(byId.values(), memberId ?? null).flatMap((o) => byId.get(o.value) ?? []);
}

const reports = (gateway: Gateway | undefined, runtime: string) =>
  gatewayInfo(gateway).runtimes.some((r) => r.runtime === runtime && !!r.version);

/** Claude Code, or Codex when the computer has Codex and not Claude Code. */
export function computerRuntime(gateway: Gateway | undefined): AgentRuntime {
  return reports(gateway, "codex") && !reports(gateway, "claude-code") ? "codex" : "claude-code";
}

/** A fresh form on the given computer (when it is one of theirs), else on their first. */
export function newWizardForm(computers: readonly Gateway[], gatewayId?: string): WizardForm {
  const form: WizardForm = {
    ...NEW_AGENT_SETTINGS,
    name: "",
    handle: "",
    handleTyped: false,
    templateByHand: false,
    folder: "own",
    defaultsFrom: null,
    instructionsFromCall: false,
  };
  const computer = computers.find((c) => c.id === gatewayId) ?? computers[0];
  return computer ? withComputer(form, computer) : form;
}

/** Another runtime, with what it changes on the computer's report. */
export function withRuntime(
  form: WizardForm,
  runtime: AgentRuntime,
  computer: Gateway | undefined,
): WizardForm {
  const found = foundAcpAgents(computer ? gatewayInfo(computer) : null);
  return { ...form, ...runtimeChange(form, runtime, found) };
}

/** Another computer, with the runtime it has. */
export function withComputer(form: WizardForm, computer: Gateway): WizardForm {
  if (computer.id === form.gatewayId) return form;
  const next = { ...form, gatewayId: computer.id, defaultsFrom: null };
  return withRuntime(next, computerRuntime(computer), computer);
}

/** The computer's defaults for new agents, unless the template was chosen by hand. */
export function withDefaults(
  form: WizardForm,
  gatewayId: string,
  defaults: AgentDefaults | null,
): WizardForm {
  if (!defaults || form.templateByHand || form.gatewayId !== gatewayId) return form;
  return {
    ...form,
    template: defaults.template,
    accessLevel: defaults.accessLevel,
    commandGroups: [...defaults.commandGroups],
    web: defaults.web,
    inherit: defaults.inherit,
    defaultsFrom: gatewayId,
  };
}

export function withTemplate(
  form: WizardForm,
  id: string,
  templates: readonly AgentTemplate[],
): WizardForm {
  return { ...applyTemplate(id, form, templates), templateByHand: true };
}

/** A new purpose, and the template it suggests while nothing else decided the template. */
export function withPurpose(
  form: WizardForm,
  purpose: string,
  templates: readonly AgentTemplate[],
): WizardForm {
  const next = { ...form, purpose };
  const suggested = suggestedTemplate(purpose);
  if (!suggested || form.templateByHand || form.defaultsFrom) return next;
  if (!templates.some((t) => t.id === suggested)) return next;
  return applyTemplate(suggested, next, templates);
}

/** Lower case, without a leading "@". */
export const typedHandle = (text: string) => text.trim().replace(/^@+/, "").toLowerCase();

/** The handle people will mention it by: the typed one, else one suggested from the name. */
export function wizardHandle(form: WizardForm, taken: Iterable<string>): string {
  if (form.handleTyped) return typedHandle(form.handle);
  return form.name.trim() ? suggestedHandle(form.name, taken) : "";
}

/** Every handle in use in the workspace. */
export function takenHandles(members: Iterable<Member>): string[] {
  const handles: string[] = [];
  for (const m of members) if (m.handle) handles.push(m.handle);
  return handles;
}

/** What keeps a step from moving on. */
export function stepErrors(step: WizardStep, form: WizardForm, hasComputers: boolean): DraftErrors {
  if (step === "purpose" && !form.name.trim()) return { name: NAME_MISSING };
  if (step === "where") {
    if (hasComputers && !form.gatewayId) return { computer: PICK_COMPUTER };
    if (form.runtime === "acp" && !form.acp?.command.trim())
      return { general: ACP_COMMAND_MISSING };
  }
  return {};
}

/** The step an error belongs to: name and handle on the first, the computer on the second. */
export function stepOfErrors(errors: DraftErrors): WizardStep | null {
  if (errors.name || errors.handle) return "purpose";
  if (errors.computer) return "where";
  return null;
}

/** The body of the agent's creation. */
export function createBody(form: WizardForm): Json {
  const handle = form.handleTyped ? typedHandle(form.handle) : "";
  const runtime = form.runtime;
  return {
    name: form.name.trim(),
    ...(handle ? { handle } : {}),
    purpose: form.purpose.trim(),
    instructions: form.instructions,
    gatewayId: form.gatewayId,
    ...(form.folder === "chosen" && form.workdir.trim() ? { workdir: form.workdir.trim() } : {}),
    accessLevel: form.accessLevel,
    model: form.model,
    sessionMode: runtime === "acp" ? "headless" : form.sessionMode,
    sessionAccess: false,
    starters: [],
    runtime,
    acp: runtime === "acp" && form.acp ? { ...form.acp, command: form.acp.command.trim() } : null,
    permissionMode: form.permissionMode,
    template: form.template,
    commandGroups: [...form.commandGroups],
    web: form.web,
    inherit: { ...form.inherit },
  };
}
