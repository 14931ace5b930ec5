// @vitest-environment node
// Times are in New York, the tests' zone (EST, UTC-5; EDT, UTC-4 from 8 March to 1 November 2026).
import { describe, expect, it } from "vitest";
import type { Todo } from "../../../lib/api/types";
import { dayKey, timeOfDay } from "../../../lib/dates";
import type { Recurrence } from "../client";
import {
  agentStateLabel,
  attemptRunWord,
  datePhrase,
  dateOnlyDue,
  duePresets,
  isDueByToday,
  isDueTodayNotOverdue,
  isOverdue,
  needsYou,
  repetitionPhrase,
  runStateLabel,
  tomorrowAtNine,
  whenPhrase,
  workCounts,
} from ".";

const ME = "m-me";
const todo = (over: Record<string, unknown> = {}): Todo =>
  ({ id: "t-1", title: "x", status: "open", ownerId: "m-ana", ...over }) as Todo;

describe("needs you", () => {
  it.each([
    ["blocked on the user", { stage: "blocked", blocked: { onMemberId: ME } }, true],
    ["blocked on someone else", { stage: "blocked", blocked: { onMemberId: "m-bo" } }, false],
    [
      "a proposed plan, user assigned",
      { planning: { state: "proposed" }, assigneeIds: [ME] },
      true,
    ],
    ["an escalated plan, user owns", { ownerId: ME, planning: { state: "escalated" } }, true],
    ["planning under way", { ownerId: ME, planning: { state: "planning" } }, false],
    ["a proposed plan of others", { planning: { state: "proposed" } }, false],
    ["in review, handed by the user", { agent: { state: "review", handedBy: ME } }, true],
    [
      "failed, user is the old-style assignee",
      { assigneeId: ME, agent: { state: "failed" } },
      true,
    ],
    ["an agent plan, user owns", { ownerId: ME, agent: { state: "plan" } }, true],
    [
      "carries a plan, user owns",
      { ownerId: ME, agent: { state: "working" }, plan: { items: [] } },
      true,
    ],
    ["blocked agent of others", { agent: { state: "blocked", handedBy: "m-bo" } }, false],
    ["working agent", { ownerId: ME, agent: { state: "working" } }, false],
    ["done, was in review", { ownerId: ME, status: "done", agent: { state: "review" } }, false],
  ])("%s: %s", (_, over, expected) => {
    expect(needsYou(todo(over), ME)).toBe(expected);
  });
});

describe("due, overdue and Today", () => {
  // [case, now, dueAt, allDay, due by today, overdue, in Today]
  it.each([
    [
      "timed, later today",
      "2026-12-16T15:00:00Z",
      "2026-12-16T22:00:00Z",
      false,
      true,
      false,
      true,
    ],
    [
      "timed, just passed",
      "2026-12-16T15:00:01Z",
      "2026-12-16T15:00:00Z",
      false,
      true,
      true,
      false,
    ],
    ["timed, yesterday", "2026-12-16T15:00:00Z", "2026-12-15T15:00:00Z", false, true, true, false],
    [
      "timed, tomorrow 00:00",
      "2026-12-17T04:59:00Z",
      "2026-12-17T05:00:00Z",
      false,
      false,
      false,
      false,
    ],
    [
      "all-day today, at 23:59",
      "2026-12-17T04:59:30Z",
      "2026-12-16T15:00:00Z",
      true,
      true,
      false,
      true,
    ],
    [
      "all-day yesterday, at 00:00",
      "2026-12-17T05:00:00Z",
      "2026-12-16T15:00:00Z",
      true,
      true,
      true,
      false,
    ],
    // Spring forward: the day is 23 hours long.
    [
      "all-day on the short day, its last minute",
      "2026-03-09T03:59:00Z",
      "2026-03-08T10:00:00Z",
      true,
      true,
      false,
      true,
    ],
    [
      "all-day on the short day, the next midnight",
      "2026-03-09T04:00:00Z",
      "2026-03-08T10:00:00Z",
      true,
      true,
      true,
      false,
    ],
    // Fall back: the day is 25 hours; 23:30 is still today.
    [
      "at 23:30 on the long day, seen at 00:30",
      "2026-11-01T04:30:00Z",
      "2026-11-02T04:30:00Z",
      false,
      true,
      false,
      true,
    ],
    [
      "at 00:00 after the long day",
      "2026-11-01T04:30:00Z",
      "2026-11-02T05:00:00Z",
      false,
      false,
      false,
      false,
    ],
  ])("%s", (_, now, dueAt, allDay, dueByToday, overdue, today) => {
    const t = todo({ dueAt, allDay });
    const at = new Date(now);
    expect([isDueByToday(t, at), isOverdue(t, at), isDueTodayNotOverdue(t, at)]).toEqual([
      dueByToday,
      overdue,
      today,
    ]);
  });

  it.each([
    ["done", { status: "done" }],
    ["a pending suggestion", { suggestion: "pending" }],
    ["undated", { dueAt: null }],
  ])("a %s to-do is never due", (_, over) => {
    const t = todo({ dueAt: "2026-12-15T15:00:00Z", ...over });
    expect(isDueByToday(t, new Date("2026-12-16T15:00:00Z"))).toBe(false);
  });
});

describe("agent-state labels", () => {
  const working = (run: Record<string, unknown>) => todo({ agent: { state: "working", run } });
  it.each([
    ["blocked", todo({ agent: { state: "blocked" } }), "Blocked", "warning", false],
    ["review", todo({ agent: { state: "review" } }), "Ready for review", "ok", false],
    ["plan", todo({ agent: { state: "plan" } }), "Plan to approve", "warning", false],
    ["failed", todo({ agent: { state: "failed" } }), "Didn't finish", "danger", false],
    [
      "sub-tasks",
      todo({ agent: { state: "subtasks" }, subtasks: { total: 3, done: 1, blocked: 0 } }),
      "Sub-tasks · 1 of 3",
      "agent",
      true,
    ],
    [
      "sub-tasks, one blocked",
      todo({ agent: { state: "subtasks" }, subtasks: { total: 2, done: 0, blocked: 1 } }),
      "Sub-tasks · 0 of 2",
      "warning",
      true,
    ],
    ["sub-tasks, no counts", todo({ agent: { state: "subtasks" } }), "Sub-tasks", "agent", true],
    [
      "awaiting approval",
      working({ status: "approval" }),
      "Waiting for Ana to approve",
      "warning",
      false,
    ],
    ["paused", working({ status: "queued", waitReason: "paused" }), "Paused", "neutral", false],
    [
      "computer offline",
      working({ status: "queued", waitReason: "computer_offline", position: 3 }),
      "Queued · its computer is offline",
      "neutral",
      false,
    ],
    [
      "queued behind two",
      working({ status: "queued", position: 2 }),
      "Queued · 2 ahead",
      "neutral",
      false,
    ],
    ["queued first", working({ status: "queued", position: 0 }), "Queued", "neutral", false],
    [
      "asking leave",
      working({ status: "running", permissions: [{ id: "p" }] }),
      "Needs your OK",
      "warning",
      true,
    ],
    ["running", working({ status: "running", permissions: [] }), "Working", "agent", true],
    ["working, no run", todo({ agent: { state: "working" } }), "Working", "agent", true],
  ])("%s", (_, t, label, tone, moving) => {
    expect(agentStateLabel(t, "Ana")).toEqual({ label, tone, working: moving });
  });

  it("names the owner generically when it isn't known, and gives no label without an agent", () => {
    const waiting = todo({ agent: { state: "working", run: { status: "approval" } } });
    expect(agentStateLabel(waiting)?.label).toBe("Waiting for its owner to approve");
    expect(agentStateLabel(todo({ agent: { state: "none" } }))).toBeNull();
    expect(agentStateLabel(todo({ agent: null }))).toBeNull();
  });

  it.each([
    ["completed", "Done", "ok"],
    ["failed", "Failed", "danger"],
    ["awaiting_approval", "Waiting for approval", "warning"],
    ["ready_for_review", "Ready for review", "warning"],
    ["queued", "Queued", "agent"],
    ["cancelled", "Stopped", "neutral"],
    ["something new", "Open", "neutral"],
  ])("run state %s", (state, label, tone) => {
    expect(runStateLabel(state)).toEqual({ label, tone });
  });

  it.each([
    ["approval", "waiting for approval"],
    ["running", "working"],
    ["succeeded", "finished"],
    ["cancelled", "stopped"],
  ])("attempt status %s reads %s", (status, word) => {
    expect(attemptRunWord(status)).toBe(word);
  });
});

describe("phrases", () => {
  // Wednesday 16 December 2026, 10:00.
  const now = new Date("2026-12-16T15:00:00Z");
  const at = (iso: string) => new Date(iso);

  it.each([
    ["2026-12-16T14:00:00Z", false, "Today 9:00 AM"],
    ["2026-12-17T22:30:00Z", false, "Tomorrow 5:30 PM"],
    ["2026-12-15T14:05:00Z", false, "Yesterday 9:05 AM"],
    ["2026-12-18T14:00:00Z", true, "Friday"],
    ["2026-12-22T14:00:00Z", false, "Tuesday 9:00 AM"],
    ["2026-12-23T14:00:00Z", true, "Wed 23 Dec"],
    ["2026-12-01T14:00:00Z", false, "Tue 1 Dec 9:00 AM"],
  ])("%s (all day %s) reads %s", (iso, allDay, phrase) => {
    expect(datePhrase(at(iso), now, allDay, "en-US")).toBe(phrase);
  });

  it.each([
    ["2026-12-16T22:00:00Z", "today 5:00 PM"],
    ["2026-12-17T14:00:00Z", "tomorrow 9:00 AM"],
    ["2026-12-19T14:00:00Z", "on Saturday 9:00 AM"],
  ])("a toast says %s as %s", (iso, phrase) => {
    expect(whenPhrase(at(iso), now, "en-US")).toBe(phrase);
  });

  it.each([
    [{ freq: "daily" }, "Every day"],
    [{ freq: "monthly" }, "Every month"],
    [{ freq: "weekly", weekdays: [5, 1, 2, 3, 4] }, "Every weekday"],
    [{ freq: "weekly", weekdays: [0, 1, 2, 3, 4, 5] }, "Every Sun, Mon, Tue, Wed, Thu, Fri"],
    [{ freq: "weekly", weekdays: [4, 1] }, "Every Mon, Thu"],
    [{ freq: "weekly", weekdays: [] }, "Every week"],
  ] as [Recurrence, string][])("repetition %j reads %s", (recurrence, phrase) => {
    expect(repetitionPhrase(recurrence)).toBe(phrase);
  });

  it.each([
    ["on a Wednesday", "2026-12-16T15:00:00Z", "2026-12-21 09:00"],
    ["on a Monday", "2026-12-21T15:00:00Z", "2026-12-28 09:00"],
    ["on a Sunday evening", "2026-12-21T03:00:00Z", "2026-12-21 09:00"],
  ])("Next Monday %s", (_, nowIso, monday) => {
    const presets = duePresets(new Date(nowIso));
    const local = (d: Date) => `${dayKey(d)} ${timeOfDay(d)}`;
    expect(presets.map((p) => p.label)).toEqual(["Today", "Tomorrow", "Next Monday"]);
    expect(presets.every((p) => p.allDay === false)).toBe(true);
    expect(local(presets[2]!.dueAt)).toBe(monday);
    expect(local(presets[0]!.dueAt).slice(11)).toBe("17:00");
    expect(local(presets[1]!.dueAt)).toBe(local(tomorrowAtNine(new Date(nowIso))));
  });

  it("keeps a date without a time as 23:59 that day, across the spring change", () => {
    const kept = dateOnlyDue(new Date(2026, 2, 8));
    expect(kept.toISOString()).toBe("2026-03-09T03:59:00.000Z");
  });

  it.each([
    [0, 0, ""],
    [2, 0, "2 due today or overdue"],
    [0, 1, "1 needs you"],
    [1, 3, "1 due today or overdue · 3 need you"],
  ])("the Work entry says %i due and %i needing you as %j", (due, needs, text) => {
    expect(workCounts(due, needs)).toBe(text);
  });
});
