// The task pane's rules apart from its markup: when it reloads, who may do what, and the
// phrases its head and fields show.
import type { Todo } from "../../lib/api/types";
import { dayDiff } from "../../lib/dates";
import { plainExcerpt } from "../../lib/markdown";
import type { TodoRecord } from "../todos/parts/model";
import { agentOf, assigneesOf, isPendingSuggestion, ownerOf, runOf } from "../todos/rules";

/** A task as the pane reads it: the to-do with its project workflow fields. */
export type TaskRecord = TodoRecord & {
  ref?: string | null;
  projectId?: string | null;
  statusId?: string | null;
  acceptance?: string | null;
  startAt?: string | null;
  canEdit?: boolean;
  subtasks?: { total: number; done: number; blocked?: number } | null;
  blocked?: {
    needs?: string | null;
    onMemberId?: string | null;
    byMemberId?: string | null;
    at?: string | null;
  } | null;
  planning?: Planning | null;
  related?: unknown[];
};

export type PlanningState = "planning" | "proposed" | "escalated" | "approved";

export interface Planning {
  id?: string;
  state?: PlanningState | string;
  round?: number;
  roundsLimit?: number;
  turnAgentId?: string | null;
  agentIds?: string[];
  agreedBy?: string[];
  steps?: { title: string; done: boolean }[] | null;
  [field: string]: unknown;
}

const record = (value: unknown): Record<string, unknown> | null =>
  value && typeof value === "object" ? (value as Record<string, unknown>) : null;

export const planningOf = (task: Todo): Planning | null => record(task.planning) as Planning | null;

const count = (value: unknown): number =>
  Array.isArray(value) ? value.length : typeof value === "number" ? value : 0;

/** What, when it changes in the store's copy, makes the pane load the detail again. */
export function taskReloadKey(task: Todo | undefined): string {
  if (!task) return "";
  const run = runOf(task);
  const subs = record(task.subtasks);
  const planning = planningOf(task);
  const steps = Array.isArray(planning?.steps) ? planning.steps : [];
  return [
    task.updatedAt ?? "",
    task.stage ?? "",
    agentOf(task)?.state ?? "",
    run?.status ?? "",
    count(run?.permissions),
    subs?.total ?? 0,
    subs?.done ?? 0,
    planning?.state ?? "",
    planning?.round ?? "",
    planning?.turnAgentId ?? "",
    count(planning?.agreedBy),
    steps.filter((s) => record(s)?.done === true).length,
  ].join("|");
}

export interface Rights {
  edit: boolean;
  owner: boolean;
  assignee: boolean;
  /** May assign and unassign others. */
  people: boolean;
  /** Gets the More menu. */
  more: boolean;
}

export function rightsOf(task: Todo, me: string): Rights {
  const edit = task.canEdit !== false;
  const owner = !!me && ownerOf(task) === me;
  const assignee = !!me && assigneesOf(task).includes(me);
  return {
    edit,
    owner,
    assignee,
    people: owner || (edit && !assignee),
    more: owner || assignee,
  };
}

/** The needs-you badge's words. */
export function needsYouText(task: Todo): string {
  const planning = planningOf(task)?.state;
  const agent = agentOf(task)?.state;
  if (planning === "escalated") return "Decide: no agreement";
  if (planning === "proposed" || agent === "plan") return "Plan to approve";
  if (agent === "review") return "Review it";
  if (agent === "failed") return "It failed";
  if (task.stage === "blocked") return "Blocked: needs you";
  return "Needs you";
}

export const UNDER_WAY: readonly string[] = ["planning", "proposed", "escalated"];

export const planningUnderWay = (task: Todo): boolean =>
  UNDER_WAY.includes(String(planningOf(task)?.state ?? ""));

/** An open, editable task nobody works on yet may be handed over or planned first. */
export function offersHandOff(task: Todo): boolean {
  const state = planningOf(task)?.state;
  return (
    task.status === "open" &&
    task.canEdit !== false &&
    !agentOf(task) &&
    !(typeof state === "string" && (UNDER_WAY.includes(state) || state === "approved")) &&
    !isPendingSuggestion(task)
  );
}

/** What the wide sheet's side says while planning is under way. */
export function planningNote(state: string): string {
  const head =
    state === "proposed"
      ? "A plan is waiting for approval"
      : state === "escalated"
        ? "The planners couldn't agree, and it needs a decision"
        : "Agents are working out a plan";
  return `${head}. Whoever is chosen carries it out once it's approved.`;
}

/** Whole local days from start to due, both ends counted; null when it isn't longer than one. */
export function spanDays(start: Date | null, due: Date | null): number | null {
  if (!start || !due) return null;
  const days = dayDiff(start, due) + 1;
  return days > 1 ? days : null;
}

export const NOTES_CLAMP = 320;

export const longNotes = (notes: string): boolean => plainExcerpt(notes).length > NOTES_CLAMP;

/** "You", the first name, or the fallback. */
export function chipName(
  id: string | null | undefined,
  me: string,
  name: (id: string) => string | null | undefined,
  fallback: string,
): string {
  if (!id) return fallback;
  if (id === me) return "You";
  const full = name(id)?.trim();
  return full ? full.split(/\s+/)[0]! : fallback;
}

/** What "Who sees it" reads for someone who can't change it. */
export function visibilityText(
  task: Todo,
  me: string,
  projectName: string | null,
  firstName: (id: string) => string,
): { text: string; locked: boolean } {
  if (task.visibility !== "private")
    return { text: `Everyone in ${projectName ?? "the project"}`, locked: false };
  if (ownerOf(task) === me) {
    const others = assigneesOf(task).filter((id) => id !== me);
    const names = others.map(firstName).join(", ");
    return { text: others.length ? `Only you and ${names}` : "Only you", locked: true };
  }
  const owner = ownerOf(task);
  return {
    text: `Only ${owner ? firstName(owner) : "its owner"} and whoever does it`,
    locked: true,
  };
}
