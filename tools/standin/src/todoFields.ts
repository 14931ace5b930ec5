// Checking what a request says of a to-do: its fields, its place in a project's statuses, what
// a blocked one needs; and when a repeating one comes round next.
import { HttpError, text } from "./http.ts";
import { isRec } from "./named.ts";
import { projectIn } from "./projects.ts";
import type { InWorkspace } from "./rest.ts";
import type { State } from "./state.ts";
import { STAGES, type TodoRec } from "./todoStore.ts";
import { seenBy } from "./views.ts";

type Rec = Record<string, unknown>;

const TITLE_MAX = 500;
const NOTES_MAX = 20_000;
export const ACCEPTANCE_MAX = 4000;
const LABEL_MAX = 32;
const FREQS = ["daily", "weekly", "monthly"];
const PRIORITIES = ["high", "normal", "low"];
const DAY = 86_400_000;

export function timeOf(value: unknown, what: string): string | null {
  if (value === undefined || value === null || value === "") return null;
  const time = typeof value === "string" ? Date.parse(value) : NaN;
  if (!Number.isFinite(time)) throw new HttpError(400, `${what} must be a time.`);
  return new Date(time).toISOString();
}

/** A recurrence from a body: null to stop; 400 for one that doesn't read. */
function checkedRecurrence(value: unknown): TodoRec["recurrence"] {
  if (value === null || value === undefined) return null;
  if (!isRec(value) || typeof value.freq !== "string" || !FREQS.includes(value.freq)) {
    throw new HttpError(400, "recurrence is {freq: daily, weekly or monthly, weekdays}.");
  }
  if (value.freq !== "weekly") return { freq: value.freq, weekdays: [] };
  const days = value.weekdays;
  if (
    !Array.isArray(days) ||
    !days.length ||
    days.some((d) => typeof d !== "number" || !Number.isInteger(d) || d < 0 || d > 6)
  ) {
    throw new HttpError(400, "A weekly to-do needs its weekdays, 0 (Sunday) to 6 (Saturday).");
  }
  return { freq: "weekly", weekdays: [...new Set(days as number[])].sort((a, b) => a - b) };
}

/** Labels trimmed, at most 32 characters, once each whatever their case. */
function checkedLabels(value: unknown): string[] {
  if (!Array.isArray(value) || value.some((l) => typeof l !== "string")) {
    throw new HttpError(400, "labels is a list of words.");
  }
  const out: string[] = [];
  for (const raw of value as string[]) {
    const label = raw.trim();
    if (!label) continue;
    if ([...label].length > LABEL_MAX) throw new HttpError(400, "Keep labels to 32 characters.");
    if (!out.some((l) => l.toLowerCase() === label.toLowerCase())) out.push(label);
  }
  return out;
}

/** The next time a repeating to-do comes round after `from`. */
export function nextOccurrence(dueAt: string, r: NonNullable<TodoRec["recurrence"]>): string {
  const due = new Date(dueAt);
  if (r.freq === "daily") return new Date(due.getTime() + DAY).toISOString();
  if (r.freq === "monthly") {
    const next = new Date(due);
    next.setUTCMonth(next.getUTCMonth() + 1);
    // 31 January comes round on the last day of February, not in March.
    if (next.getUTCDate() !== due.getUTCDate()) next.setUTCDate(0);
    return next.toISOString();
  }
  for (let n = 1; n <= 7; n++) {
    const next = new Date(due.getTime() + n * DAY);
    if (r.weekdays.includes(next.getUTCDay())) return next.toISOString();
  }
  return new Date(due.getTime() + 7 * DAY).toISOString();
}

/** A person of the viewer's workspace who may be given a to-do. */
export function assignable(state: State, at: InWorkspace, id: string): string {
  const who = state.members.find((m) => m.id === id && m.workspaceId === at.ws.id);
  if (!who || who.removedAt || who.kind !== "human" || !seenBy(who, at.me.id)) {
    throw new HttpError(404, "That person isn't in this workspace.");
  }
  return who.id;
}

/** The fields a body gives, checked; those it leaves out aren't there. */
export function todoFields(state: State, at: InWorkspace, body: unknown): Partial<TodoRec> {
  const b = isRec(body) ? body : {};
  const out: Rec = {};
  if ("title" in b) {
    const title = text(b, "title").trim();
    if (!title) throw new HttpError(400, "Give the to-do a title.");
    if ([...title].length > TITLE_MAX) {
      throw new HttpError(400, "That's long for a to-do: keep it under 500 characters.");
    }
    out.title = title;
  }
  for (const [name, max] of [
    ["notes", NOTES_MAX],
    ["acceptance", ACCEPTANCE_MAX],
  ] as const) {
    if (!(name in b)) continue;
    const value = b[name] === null ? "" : text(b, name);
    if ([...value].length > max) throw new HttpError(400, `Keep the ${name} shorter.`);
    out[name] = name === "acceptance" ? value.trim() : value;
  }
  if ("assigneeIds" in b) {
    const ids = b.assigneeIds;
    if (!Array.isArray(ids) || ids.some((x) => typeof x !== "string")) {
      throw new HttpError(400, "assigneeIds is a list of people.");
    }
    const list = [...new Set(ids as string[])].map((id) => assignable(state, at, id));
    out.assigneeIds = list;
    out.assigneeId = list[0] ?? null;
  } else if ("assigneeId" in b) {
    const id = text(b, "assigneeId") || null;
    out.assigneeId = id ? assignable(state, at, id) : null;
    out.assigneeIds = id ? [id] : [];
  }
  for (const name of ["dueAt", "remindAt", "startAt"]) {
    if (name in b) out[name] = timeOf(b[name], name);
  }
  if ("allDay" in b) out.allDay = b.allDay === true;
  if ("recurrence" in b) out.recurrence = checkedRecurrence(b.recurrence);
  if ("autoStart" in b) out.autoStart = b.autoStart === true;
  if ("priority" in b) {
    const priority = text(b, "priority");
    if (!PRIORITIES.includes(priority))
      throw new HttpError(400, "priority is high, normal or low.");
    out.priority = priority;
  }
  if ("labels" in b) out.labels = checkedLabels(b.labels);
  if ("position" in b) {
    const p = b.position;
    if (p !== null && (typeof p !== "number" || !Number.isFinite(p))) {
      throw new HttpError(400, "position is a number.");
    }
    out.position = p;
  }
  if ("visibility" in b) {
    const visibility = text(b, "visibility") || "private";
    if (!["private", "project"].includes(visibility)) {
      throw new HttpError(400, "visibility is private or project.");
    }
    out.visibility = visibility;
  }
  return out as Partial<TodoRec>;
}

/** A status of the task's project ({statusId}) or a kind ({stage}); null when neither is given. */
export function wantedPlace(
  state: State,
  t: TodoRec,
  body: unknown,
): { kind: string; id?: string } | null {
  const statusId = text(body, "statusId");
  const stage = text(body, "stage");
  if (statusId) {
    const project = t.projectId ? projectIn(state, t.workspaceId, t.projectId) : null;
    const status = project?.statuses.find((s) => s.id === statusId);
    if (!status) throw new HttpError(400, "That status isn't one of its project's.");
    return { kind: status.kind, id: status.id };
  }
  if (stage) {
    if (!STAGES.includes(stage))
      throw new HttpError(400, "stage is todo, doing, blocked, review or done.");
    return { kind: stage };
  }
  return null;
}

export function checkedBlock(state: State, at: InWorkspace, value: unknown): Rec {
  if (!isRec(value)) throw new HttpError(400, "blocked is {needs, onMemberId}.");
  const needs = text(value, "needs").trim();
  if (!needs) {
    throw new HttpError(
      400,
      "Say what it needs first. A blocked task always says what would unblock it.",
    );
  }
  if ([...needs].length > ACCEPTANCE_MAX) throw new HttpError(400, "Keep what it needs shorter.");
  const on = text(value, "onMemberId") || null;
  return {
    needs,
    onMemberId: on ? assignable(state, at, on) : null,
    byMemberId: at.me.id,
    at: new Date().toISOString(),
  };
}
