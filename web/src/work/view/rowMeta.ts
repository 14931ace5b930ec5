// What a task row says under its title, as plain parts the row draws in order.
import type { Todo } from "../../lib/api/types";
import type { IconName } from "../../ui";
import type { WorkItem } from "../todos/client";
import { agentOfTodo } from "../todos/client";
import { agentStateLabel, assigneesOf, isPendingSuggestion, ownerOf } from "../todos/rules";
import { dateText } from "./dates";
import type { SubtaskCount } from "./order";
import { subtaskText } from "./order";
import { isolated } from "../../lib/bidi";

export interface MetaPart {
  key: string;
  text: string;
  icon?: IconName;
  /** The project's tile, drawn in the project's colour. */
  tile?: string;
  tone?: "danger" | "agent" | "warning";
}

export interface MetaNames {
  meId: string;
  /** A member's first name. */
  first(id: string): string;
  /** A member's full name. */
  name(id: string): string;
  /** A room's name, or null when the viewer doesn't know the room. */
  room(id: string): string | null;
}

export const NEEDS_CUT = 44;
const NEEDS_ROOM = 46;

/** A blocked task's need, cut only when it is clearly longer than fits. */
export const needsText = (needs: string): string =>
  needs.length > NEEDS_ROOM ? `${needs.slice(0, NEEDS_CUT)}…` : needs;

const record = (value: unknown): Record<string, unknown> | null =>
  value && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
const text = (value: unknown): string | null => (typeof value === "string" && value ? value : null);

function peopleText(task: Todo, names: MetaNames): string | null {
  const me = names.meId;
  const owner = ownerOf(task);
  const doers = assigneesOf(task);
  const others = doers.filter((id) => id !== me);
  if (owner && owner !== me && doers.includes(me)) {
    const from = `from ${names.first(owner)}`;
    const withOthers = others.filter((id) => id !== owner);
    return withOthers.length > 0 ? `${from}, with ${withOthers.map(names.first).join(", ")}` : from;
  }
  if (others.length > 0) return others.map(names.first).join(", ");
  if (owner && owner !== me && doers.length === 0) return names.first(owner);
  return null;
}

function planningText(task: Todo, names: MetaNames): string | null {
  const planning = record(task.planning);
  const state = text(planning?.state);
  if (!planning || !state || !["planning", "proposed", "escalated"].includes(state)) return null;
  const ids = Array.isArray(planning.agentIds)
    ? planning.agentIds.filter((id): id is string => typeof id === "string")
    : [];
  const who =
    ids.length > 2 ? `${ids.length} agents` : ids.map((id) => names.name(id)).join(" and ");
  const what =
    state === "proposed"
      ? "plan to approve"
      : state === "escalated"
        ? "couldn't agree"
        : `planning, round ${Number(planning.round) || 1} of ${Number(planning.roundsLimit) || 1}`;
  return who ? `${who} ${what}` : what;
}

const REPEATS: Record<string, string> = {
  daily: "Every day",
  weekly: "Every week",
  monthly: "Every month",
};

export interface MetaOptions {
  names: MetaNames;
  now: Date;
  /** The view's own project: its tasks don't repeat its name. */
  projectId: string | null;
  children?: ReadonlyMap<string, SubtaskCount>;
}

export function metaParts(item: WorkItem, options: MetaOptions): MetaPart[] {
  const { names, now, projectId, children } = options;
  const task = item.task;
  const parts: MetaPart[] = [];
  const add = (part: MetaPart) => {
    if (part.text) parts.push(part);
  };
  const ref = text(task.ref);
  if (ref) add({ key: "ref", text: ref });
  const project = text(task.projectId);
  if (project && project !== projectId && item.projectName) {
    add({ key: "project", text: item.projectName, tile: item.projectName });
  }
  if (project && task.visibility === "private") {
    add({ key: "private", text: " Private", icon: "lock" });
  }
  const people = peopleText(task, names);
  if (people) add({ key: "people", text: people });
  const agent = agentOfTodo(task);
  if (agent && !isPendingSuggestion(task)) {
    const state = agentStateLabel(task);
    const label = state ? ` ${state.label.toLowerCase()}` : "";
    add({ key: "agent", text: `${names.name(agent)}${label}`, icon: "star", tone: "agent" });
  }
  const planning = planningText(task, names);
  if (planning) add({ key: "planning", text: planning, icon: "star", tone: "agent" });
  const blocked = record(task.blocked);
  const needs = text(blocked?.needs);
  if (needs) add({ key: "needs", text: `Needs: ${needsText(needs)}`, tone: "warning" });
  const waits = Array.isArray(task.dependsOn)
    ? task.dependsOn.filter((d) => record(d)?.status === "open").length
    : 0;
  if (waits > 0) add({ key: "waits", text: ` Waits on ${waits}` });
  const date = dateText(task, now);
  if (date) add({ key: "date", text: date.text, tone: date.overdue ? "danger" : undefined });
  const freq = text(record(task.recurrence)?.freq);
  if (freq && REPEATS[freq]) add({ key: "repeat", text: REPEATS[freq] });
  if (task.priority === "high") add({ key: "high", text: " High", tone: "danger" });
  const source = record(task.source);
  const sourceRoom = text(source?.roomId);
  if (sourceRoom) {
    const room = names.room(sourceRoom);
    add({ key: "source", text: room ? `#${room}` : "a message" });
  } else if (text(source?.messageId)) {
    add({ key: "source", text: "a message" });
  }
  const subtasks = subtaskText(task, children);
  if (subtasks) add({ key: "subtasks", text: subtasks });
  const labels = Array.isArray(task.labels) ? task.labels.filter((l) => typeof l === "string") : [];
  for (const label of labels) add({ key: `label:${label}`, text: label as string });
  const suggestedBy = text(task.suggestedBy) ?? agent;
  if (isPendingSuggestion(task)) {
    add({
      key: "suggested",
      text: `Suggested by ✦ ${suggestedBy ? names.name(suggestedBy) : "an agent"}`,
    });
  }
  return parts;
}

/** The row's title: an approval of a run reads as who asks which agent. */
export function rowTitle(item: WorkItem, names: MetaNames, requester: string | null): string {
  const task = item.task;
  if (item.needsYou !== "approve") return task.title;
  const agent = agentOfTodo(task);
  const who = requester ? names.name(requester) : "Someone";
  return isolated`${who} asks ${agent ? names.name(agent) : "your agent"}: ${task.title}`;
}
