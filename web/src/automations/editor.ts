// The automation editor's rules: where it starts, the budget numbers, what Review checks, what
// is sent to review and save, and what the webhook step shows. Webhook URLs and signing secrets
// only ever pass through here in memory: nothing is stored, logged or put in an address.
import type { AutomationsClient, CreateRequest, PreviewRequest, UpdateRequest } from "./client";
import { errorText } from "../lib/api/errors";
import { localZone } from "../lib/dates";
import { PRESETS } from "./schedule";
import type {
  Automation,
  AutomationDefinition,
  Budget,
  Destination,
  FailureLimit,
  Preview,
  Proposal,
  RunRecord,
  Schedule,
  Secrets,
} from "./types";

export const NAME_MAX = 80;
export const INSTRUCTIONS_MAX = 8000;
export const BUDGET_MAX = 100_000;
export const DEFAULT_FAILURE_LIMIT: FailureLimit = 3;

/** The budget when first turned on: per week, 50 runs, no minute limit, warn. */
export const DEFAULT_BUDGET: Budget = { period: "week", runs: 50, minutes: null, action: "warn" };

export type RunsWhen = "manual" | "schedule";

/** The editor's fields as the user sets them. */
export interface AutomationDraft {
  roomId: string | null;
  authoringThreadId: string | null;
  name: string;
  agentId: string | null;
  instructions: string;
  destination: Destination;
  /** "When it runs". */
  when: RunsWhen;
  /** Kept while "When someone runs it" is chosen, so switching back loses nothing. */
  schedule: Schedule;
  timeZone: string;
  webhook: boolean;
  /** "Require signed calls". */
  signed: boolean;
  keepSession: boolean;
  failureLimit: FailureLimit;
  budgetOn: boolean;
  /** Kept while the budget is off. */
  budget: Budget;
}

export interface StartFrom {
  automation?: Automation | null;
  proposal?: Pick<Proposal, "roomId" | "definition" | "authoringThreadId"> | null;
  /** The room it's made for, when one is fixed. */
  roomId?: string | null;
  /** The thread it's made from. */
  authoringThreadId?: string | null;
  /** The first agent the viewer may pick. */
  firstAgentId?: string | null;
  /** This computer's zone. */
  here?: string;
}

/** The editor's starting values: the automation's, the proposal's, else the defaults. */
export function startingDraft(from: StartFrom): AutomationDraft {
  const { automation, proposal } = from;
  const def: Partial<Omit<AutomationDefinition, "agentId">> & { agentId?: string | null } =
    automation ?? proposal?.definition ?? {};
  const authoringThreadId =
    automation?.authoringThreadId ?? proposal?.authoringThreadId ?? from.authoringThreadId ?? null;
  return {
    roomId: automation?.roomId ?? proposal?.roomId ?? from.roomId ?? null,
    authoringThreadId,
    name: def.name ?? "",
    agentId: def.agentId ?? from.firstAgentId ?? null,
    instructions: def.instructions ?? "",
    destination: def.destination ?? (proposal && authoringThreadId ? "authoring" : "main"),
    when: def.schedule ? "schedule" : "manual",
    schedule: def.schedule ?? PRESETS[0]!.schedule,
    timeZone: def.timeZone || from.here || localZone(),
    webhook: !!def.webhook,
    signed: !!automation?.hook?.signed,
    keepSession: !!def.keepSession,
    failureLimit: def.failureLimit ?? DEFAULT_FAILURE_LIMIT,
    budgetOn: !!def.budget,
    budget: def.budget ?? DEFAULT_BUDGET,
  };
}

/** "Sessions, failures and budget" starts open when any of them is set. */
export function startsWithSessionsOpen(draft: AutomationDraft): boolean {
  return draft.budgetOn || draft.keepSession || draft.failureLimit !== DEFAULT_FAILURE_LIMIT;
}

/** The "Room" field shows only for a new automation without a fixed room. */
export function showsRoomField(editing: boolean, fixedRoomId: string | null | undefined): boolean {
  return !editing && !fixedRoomId;
}

/** A budget number as typed: digits only; empty or zero is no limit; at most 100,000. */
export function budgetNumber(text: string): number | null {
  const digits = text.replace(/\D/g, "");
  if (!digits) return null;
  const n = Number(digits);
  if (!n) return null;
  return Math.min(n, BUDGET_MAX);
}

/** The budget is on without any limit. */
export function budgetWithoutLimit(draft: Pick<AutomationDraft, "budgetOn" | "budget">): boolean {
  return draft.budgetOn && !draft.budget.runs && !draft.budget.minutes;
}

/** "Review" is off while busy and while the budget is on without a limit. */
export function reviewDisabled(draft: AutomationDraft, busy: boolean): boolean {
  return busy || budgetWithoutLimit(draft);
}

/** The first check that fails, as the error line shows it; null when it may be reviewed. */
export function reviewProblem(draft: AutomationDraft): string | null {
  if (!draft.roomId) return "Pick its room.";
  if (!draft.name.trim()) return "Give it a name.";
  if (!draft.agentId) return "Pick an agent.";
  if (!draft.instructions.trim()) return "Say what it should do.";
  return null;
}

/** The definition sent: trimmed, no schedule unless "On a schedule", no budget unless on. */
export function definitionOf(draft: AutomationDraft): AutomationDefinition {
  return {
    name: draft.name.trim(),
    agentId: draft.agentId ?? "",
    instructions: draft.instructions.trim(),
    destination: draft.destination,
    schedule: draft.when === "schedule" ? draft.schedule : null,
    timeZone: draft.timeZone,
    webhook: draft.webhook,
    keepSession: draft.keepSession,
    failureLimit: draft.failureLimit,
    budget: draft.budgetOn ? { ...draft.budget } : null,
  };
}

export function previewRequest(draft: AutomationDraft, automationId?: string): PreviewRequest {
  const body: PreviewRequest = {
    ...definitionOf(draft),
    roomId: draft.roomId ?? "",
    authoringThreadId: draft.authoringThreadId,
  };
  if (automationId) body.automationId = automationId;
  return body;
}

/** `signed` only when the webhook is on and signing required. */
export function createRequest(
  draft: AutomationDraft,
  tryOnce: boolean,
  proposalId?: string | null,
): CreateRequest {
  const body: CreateRequest = {
    ...definitionOf(draft),
    roomId: draft.roomId ?? "",
    authoringThreadId: draft.authoringThreadId,
    signed: draft.webhook && draft.signed,
    tryOnce,
  };
  if (proposalId) body.proposalId = proposalId;
  return body;
}

export function updateRequest(draft: AutomationDraft): UpdateRequest {
  const body: UpdateRequest = definitionOf(draft);
  if (draft.webhook) body.signed = draft.signed;
  return body;
}

/** Both save buttons wait while the review finds problems. */
export function saveBlocked(preview: Preview | null): boolean {
  return !preview || preview.problems.length > 0;
}

export interface Saved {
  automation: Automation;
  /** Shown once in the webhook step, then dropped. */
  secrets: Secrets | null;
  trial: RunRecord | null;
  toast: string;
  /** It saved, but trying it once failed. */
  trialError: string | null;
}

/** "Saved {name}" with " (revision {n})" when the revision changed, or "{name} is set up". */
export function savedToast(saved: Automation, before?: Automation | null): string {
  if (!before) return `${saved.name} is set up`;
  const changed = saved.revision !== before.revision ? ` (revision ${saved.revision})` : "";
  return `Saved ${saved.name}${changed}`;
}

/**
 * Saves the draft: an edit is updated (then run once for a trial), a new one created with the
 * proposal it came from. A failed save throws; a failed trial after a good save is returned.
 */
export async function saveDraft(
  client: Pick<AutomationsClient, "create" | "update" | "run">,
  draft: AutomationDraft,
  options: { editing?: Automation | null; proposalId?: string | null; tryOnce: boolean },
): Promise<Saved> {
  const { editing, proposalId, tryOnce } = options;
  if (!editing) {
    const answer = await client.create(createRequest(draft, tryOnce, proposalId));
    return { ...answer, toast: savedToast(answer.automation), trialError: null };
  }
  const answer = await client.update(editing.id, updateRequest(draft));
  let trial: RunRecord | null = null;
  let trialError: string | null = null;
  if (tryOnce) {
    try {
      trial = await client.run(answer.automation.id, true);
    } catch (error) {
      trialError = errorText(error);
    }
  }
  return {
    automation: answer.automation,
    secrets: answer.secrets,
    trial,
    toast: savedToast(answer.automation, editing),
    trialError,
  };
}

export const TRIAL_SAVED_TOAST = "Trying it once: its answer will be in its runs";

export interface SecretsStep {
  title: string;
  intro: string;
  url: string;
  /** Only for signed webhooks. */
  signingSecret: string | null;
  /** The server can't show them again: the saved automation no longer carries its URL. */
  onlyNow: boolean;
}

export const SIGNATURE_HEADER = "X-Pellmora-Signature: sha256=…";
export const SIGNATURE_BEFORE = "Each call must carry ";
export const SIGNATURE_AFTER =
  ", the HMAC-SHA256 of its body with this secret (GitHub's X-Hub-Signature-256 works as is). Unsigned calls are refused.";
export const ONLY_NOW_TEXT =
  "Copy them now: this server can't show them again. Rotating gives new ones.";

/** The webhook step after a save or rotation that made secrets. */
export function secretsStep(automation: Automation, secrets: Secrets): SecretsStep {
  return {
    title: "Its webhook",
    intro: `Calls to this URL run ${automation.name}, with what they send. Keep it secret: anyone with it can set it off.`,
    url: secrets.url,
    signingSecret: secrets.signingSecret || null,
    onlyNow: !automation.hook?.url,
  };
}

export type EditorStep = "edit" | "review" | "secrets";

/** The editor's header: its title, and the room line with " · Review" on the review. */
export function editorHeading(input: {
  step: EditorStep;
  automation?: Pick<Automation, "name"> | null;
  fromProposal?: boolean;
  roomName?: string | null;
}): { title: string; room: string } {
  const { step, automation, fromProposal, roomName } = input;
  const title =
    step === "secrets"
      ? "Its webhook"
      : automation
        ? `Edit ${automation.name}`
        : fromProposal
          ? "Save the proposed automation"
          : "New automation";
  const room = `${roomName ? `#${roomName}` : "A room"}${step === "review" ? " · Review" : ""}`;
  return { title, room };
}

/** An agent as the "Agent" field weighs it. */
export interface AgentCandidate {
  id: string;
  name: string;
  /** The viewer may use it. */
  usable: boolean;
  job?: boolean;
  hidden?: boolean;
  online?: boolean;
}

/**
 * The agents offered: usable, neither job agents nor hidden, and in a private room only its
 * members; the current one stays listed even when no longer eligible.
 */
export function agentChoices(
  agents: readonly AgentCandidate[],
  room: { private: boolean; memberIds: readonly string[] } | null,
  currentId: string | null,
): { id: string; label: string }[] {
  const inRoom = room?.private ? new Set(room.memberIds) : null;
  return agents
    .filter(
      (a) =>
        a.id === currentId || (a.usable && !a.job && !a.hidden && (!inRoom || inRoom.has(a.id))),
    )
    .map((a) => ({ id: a.id, label: a.online === false ? `${a.name} · offline` : a.name }));
}

/** What the "Agent" field says when there is none to pick. */
export function noAgentText(privateRoom: boolean): string {
  return privateRoom ? "Add an agent to this room first." : "No agent is shared with you.";
}
