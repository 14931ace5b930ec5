// Shared to-do rules these views need now. Private stand-ins: replace with the rules module
// (../rules) once it lands, and delete this file.
import { addDays, endOfDay, sameDay, shortWeekday, startOfDay, usTime, WEEKDAYS } from "../../../lib/dates";
import type { TodoRecord } from "./model";
import { assigneeOf, isPending } from "./model";

const time = (iso: string | null | undefined) => (iso ? new Date(iso).getTime() : NaN);

/** Open and due by the end of today (pending suggestions never count). */
export function isDueToday(todo: TodoRecord, now: Date): boolean {
  if (todo.status !== "open" || !todo.dueAt || isPending(todo)) return false;
  return time(todo.dueAt) <= endOfDay(now).getTime();
}

/** An all-day to-do is late only once its whole day has passed. */
export function isOverdue(todo: TodoRecord, now: Date): boolean {
  if (todo.status !== "open" || !todo.dueAt) return false;
  const due = new Date(todo.dueAt);
  const end = todo.allDay ? endOfDay(due) : due;
  return end.getTime() < now.getTime();
}

const concerns = (todo: TodoRecord, me: string) =>
  todo.ownerId === me || todo.assigneeId === me || !!todo.assigneeIds?.includes(me);

export function needsYou(todo: TodoRecord, me: string): boolean {
  if (todo.status !== "open") return false;
  if (todo.stage === "blocked" && todo.blocked?.onMemberId === me) return true;
  const planning = todo.planning?.state;
  if ((planning === "proposed" || planning === "escalated") && concerns(todo, me)) return true;
  const state = todo.agent?.state;
  const asks = state === "review" || state === "blocked" || state === "plan" || state === "failed";
  if ((asks && todo.agent) || todo.plan)
    return todo.agent?.handedBy === me || concerns(todo, me);
  return false;
}

/** "Today", "Tomorrow", "Friday", "Tue, 5 Jan", then the time unless all-day. */
export function datePhrase(iso: string, allDay: boolean, now: Date): string {
  const d = new Date(iso);
  const days = Math.round((startOfDay(d).getTime() - startOfDay(now).getTime()) / 86_400_000);
  let day: string;
  if (days === 0) day = "Today";
  else if (days === 1) day = "Tomorrow";
  else if (days === -1) day = "Yesterday";
  else if (days >= 2 && days <= 6) day = WEEKDAYS[d.getDay()]!;
  else day = `${shortWeekday(d)}, ${d.getDate()} ${d.toLocaleString("en", { month: "short" })}`;
  return allDay ? day : `${day} ${usTime(d)}`;
}

/** For toasts: "today 5:00 PM", "tomorrow 9:00 AM", else "on {phrase}". */
export function whenPhrase(iso: string, now: Date): string {
  const d = new Date(iso);
  if (sameDay(d, now)) return `today ${usTime(d)}`;
  if (sameDay(d, addDays(now, 1))) return `tomorrow ${usTime(d)}`;
  return `on ${datePhrase(iso, false, now)}`;
}

export function repetitionPhrase(rec: TodoRecord["recurrence"]): string {
  if (!rec) return "";
  if (rec.freq === "daily") return "Every day";
  if (rec.freq === "monthly") return "Every month";
  const days = [...new Set(rec.weekdays ?? [])].sort((a, b) => a - b);
  if (days.join() === "1,2,3,4,5") return "Every weekday";
  return `Every ${days.map((n) => WEEKDAYS[n]!.slice(0, 3)).join(", ")}`;
}

export type Tone = "warning" | "ok" | "danger" | "agent" | "neutral";
export interface StateLabel {
  label: string;
  tone: Tone;
  working: boolean;
}

const permissionCount = (p: number | unknown[] | undefined) =>
  Array.isArray(p) ? p.length : typeof p === "number" ? p : 0;

/** The agent's state as a label; null for none. `ownerName` names the agent's owner. */
export function agentStateLabel(todo: TodoRecord, ownerName: string | null): StateLabel | null {
  const agent = todo.agent;
  if (!agent) return null;
  switch (agent.state) {
    case "blocked":
      return { label: "Blocked", tone: "warning", working: false };
    case "review":
      return { label: "Ready for review", tone: "ok", working: false };
    case "plan":
      return { label: "Plan to approve", tone: "warning", working: false };
    case "failed":
      return { label: "Didn't finish", tone: "danger", working: false };
    case "subtasks": {
      const s = todo.subtasks;
      return {
        label: s ? `Sub-tasks · ${s.done} of ${s.total}` : "Sub-tasks",
        tone: s?.blocked ? "warning" : "agent",
        working: true,
      };
    }
    case "working": {
      const run = agent.run;
      if (run?.status === "approval" || run?.status === "awaiting_approval")
        return { label: `Waiting for ${ownerName ?? "its owner"} to approve`, tone: "warning", working: false };
      if (run?.status === "queued") {
        let label = "Queued";
        if (run.waitReason === "paused") label = "Paused";
        else if (run.waitReason === "computer_offline") label = "Queued · its computer is offline";
        else if ((run.position ?? 0) > 0) label = `Queued · ${run.position} ahead`;
        return { label, tone: "neutral", working: false };
      }
      if (run?.status === "running" && permissionCount(run.permissions) > 0)
        return { label: "Needs your OK", tone: "warning", working: true };
      return { label: "Working", tone: "agent", working: true };
    }
    default:
      return null;
  }
}

/** Preset due times: today 17:00, tomorrow 09:00, the coming Monday 09:00. */
export function duePreset(kind: "today" | "tomorrow" | "monday", now: Date): Date {
  const at = (d: Date, h: number) => new Date(d.getFullYear(), d.getMonth(), d.getDate(), h);
  if (kind === "today") return at(now, 17);
  if (kind === "tomorrow") return at(addDays(now, 1), 9);
  const ahead = (8 - now.getDay()) % 7 || 7;
  return at(addDays(now, ahead), 9);
}

/** Whether the to-do is the user's own concern (owner or doer). */
export function concernsUser(todo: TodoRecord, me: string): boolean {
  return concerns(todo, me) || assigneeOf(todo) === me;
}
