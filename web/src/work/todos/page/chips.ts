// The chips of a to-do row, in their order, as data: the row draws them, tests read them.
import type { IconName } from "../../../ui";
import type { TodoRecord } from "../parts/model";
import { assigneeOf, doerOf } from "../parts/model";
import { sameDay } from "../../../lib/dates";
import { datePhrase, isOverdue, repetitionPhrase } from "../rules";

export interface Chip {
  key: string;
  /** Empty for an icon-only chip. */
  text: string;
  title?: string;
  icon?: IconName;
  tone?: "high" | "today" | "late";
}

export interface ChipNames {
  me: string;
  /** A member's full name. */
  name(id: string | null | undefined): string;
  firstName(id: string | null | undefined): string;
}

export function rowChips(t: TodoRecord, names: ChipNames, now: Date): Chip[] {
  const chips: Chip[] = [];
  if (t.priority === "high") chips.push({ key: "prio", text: "High", icon: "flag", tone: "high" });
  else if (t.priority === "low") chips.push({ key: "prio", text: "Low" });
  if (t.dueAt) {
    const late = isOverdue(t, now);
    const today = sameDay(new Date(t.dueAt), now);
    chips.push({
      key: "due",
      text: datePhrase(new Date(t.dueAt), now, !!t.allDay),
      icon: "calendar",
      tone: late ? "late" : today ? "today" : undefined,
    });
  }
  if (t.recurrence)
    chips.push({ key: "repeat", text: "", icon: "repeat", title: repetitionPhrase(t.recurrence) });
  if (t.remindAt)
    chips.push({
      key: "remind",
      text: "",
      icon: "alarm-clock",
      title: `Reminder ${datePhrase(new Date(t.remindAt), now)}`,
    });
  for (const label of t.labels ?? [])
    chips.push({ key: `label:${label}`, text: label, icon: "tag" });
  const assignee = assigneeOf(t);
  if (assignee === names.me && t.ownerId && t.ownerId !== names.me)
    chips.push({ key: "who", text: `from ${names.name(t.ownerId)}` });
  else if (assignee && assignee !== names.me)
    chips.push({ key: "who", text: `→ ${names.name(assignee)}` });
  if (t.subtasks?.total)
    chips.push({
      key: "subs",
      text: `${t.subtasks.done}/${t.subtasks.total}`,
      icon: "list-checks",
    });
  const waits = (t.dependsOn ?? []).filter((d) => d.status === "open");
  if (waits.length)
    chips.push({
      key: "waits",
      text: `Waits on ${waits.length}`,
      title: waits.map((d) => d.title).join(", "),
    });
  if (t.status === "open" && doerOf(t) === names.me) {
    const others = (t.blocking ?? []).filter((b) => b.status === "open" && b.doerId !== names.me);
    if (others.length === 1)
      chips.push({ key: "waiting", text: `${names.firstName(others[0]!.doerId)} waits on this` });
    else if (others.length > 1)
      chips.push({ key: "waiting", text: `${others.length} wait on this` });
  }
  if (t.source?.messageId)
    chips.push({
      key: "source",
      text: "",
      icon: "message-square",
      title: t.source.deleted
        ? "From a message that was deleted"
        : `From a message: ${t.source.excerpt ?? ""}`,
    });
  if (t.suggestedBy)
    chips.push({ key: "suggested", text: `Suggested by ${names.name(t.suggestedBy)}` });
  return chips;
}
