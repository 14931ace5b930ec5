// @vitest-environment node
import { describe, expect, it } from "vitest";
import { heldPreview, payloadText } from "./payload";
import {
  attention,
  attentionAdvice,
  attentionIsGold,
  budgetMeter,
  failureLimitText,
  manualPauseNote,
  runFigures,
  runPill,
  statusPill,
  zoneTime,
} from "./status";
import { makeAutomation, makeRun } from "./testing";
import type { Automation, Budget } from "./types";

const failed = { id: "x", runId: "run-9", status: "failed" as const, createdAt: "" };
const pending = { ...failed, status: "pending" as const };
const over = { state: "over", runs: 60, minutes: 0 };

describe("attention", () => {
  // Each case also carries everything weighing less, so the order shows.
  it.each<[string, Partial<Automation>, string | null]>([
    [
      "paused for failures",
      {
        paused: true,
        pausedReason: "failures",
        consecutiveFailures: 3,
        agentId: null,
        budgetUse: over,
        lastRun: failed,
      },
      "Paused after 3 failed runs in a row",
    ],
    [
      "paused for budget",
      { paused: true, pausedReason: "budget", agentId: null, lastRun: failed },
      "Paused: it used its budget",
    ],
    [
      "paused for an archived room",
      { paused: true, pausedReason: "room_archived", agentId: null },
      "Paused: its room is archived",
    ],
    [
      "paused because its app moved",
      { paused: true, pausedReason: "app_moved", agentId: null },
      "Paused: the app it reads moved to another conversation",
    ],
    [
      "a manual pause without its agent",
      { paused: true, pausedReason: "manual", agentId: null, budgetUse: over },
      "Its agent was removed",
    ],
    ["over budget", { budgetUse: over, lastRun: failed }, "Over its budget"],
    ["last run failed", { lastRun: failed }, "Its last run failed"],
    ["a manual pause", { paused: true, pausedReason: "manual" }, null],
    ["fine", { budgetUse: { state: "ok", runs: 1, minutes: 1 } }, null],
  ])("%s", (_name, over, text) => {
    expect(attention(makeAutomation(over))).toBe(text);
  });

  it("counts an agent the workspace no longer has as removed", () => {
    const a = makeAutomation({ agentId: "gone" });
    expect(attention(a, (id) => id !== "gone")).toBe("Its agent was removed");
    expect(attention(a, () => true)).toBeNull();
  });

  it.each<[Partial<Automation>, string | null, boolean]>([
    [
      { paused: true, pausedReason: "failures" },
      "Check its last run, fix what's wrong, then resume it.",
      true,
    ],
    [
      { paused: true, pausedReason: "budget" },
      "It resumes by itself when the next period starts, or raise its budget.",
      true,
    ],
    [
      { paused: true, pausedReason: "room_archived" },
      "It resumes when the room is restored.",
      true,
    ],
    [
      { paused: true, pausedReason: "app_moved" },
      "This room can't see the app any more. Move the app back, or move this automation where the app lives.",
      true,
    ],
    [{ paused: true, pausedReason: "manual" }, null, false],
    [{ paused: true, pausedReason: "manual", budgetUse: over }, null, true],
    [{ budgetUse: over }, null, true],
    [{ lastRun: failed }, null, false],
  ])("advice and gold for %j", (over, advice, gold) => {
    const a = makeAutomation(over);
    expect(attentionAdvice(a)).toBe(advice);
    expect(attentionIsGold(a)).toBe(gold);
  });

  // A Wednesday afternoon in New York; the pause dates read as dates, never "on Today".
  const now = new Date(2026, 9, 14, 15, 20);
  it.each<[string | null, string | null, string]>([
    ["Ana", "2026-10-14T13:05:00Z", "Paused by Ana on Oct 14: it"],
    ["Ana", "2026-10-13T23:59:00Z", "Paused by Ana on Oct 13: it"],
    // Late evening in New York is already tomorrow in UTC.
    ["Ana", "2026-03-03T03:00:00Z", "Paused by Ana on Mar 2: it"],
    ["Ana", "2025-12-31T17:00:00Z", "Paused by Ana on Dec 31, 2025: it"],
    ["Ana", null, "Paused by Ana: it"],
    [null, null, "Paused: it"],
  ])("a manual pause by %s at %s", (name, at, start) => {
    expect(manualPauseNote(name, at, now)).toBe(
      `${start} doesn't run by itself, and webhook calls are held.`,
    );
  });
});

describe("pills", () => {
  it.each<[Partial<Automation>, { label: string; tone: string; title?: string }]>([
    [
      { paused: true, pausedReason: "failures" },
      { label: "Paused: failing", tone: "warning" },
    ],
    [
      { paused: true, pausedReason: "budget" },
      { label: "Paused: budget", tone: "warning" },
    ],
    [
      { paused: true, pausedReason: "app_moved" },
      { label: "Paused: app moved", tone: "warning" },
    ],
    [
      { paused: true, pausedReason: "room_archived" },
      { label: "Paused: room archived", tone: "warning" },
    ],
    [
      { paused: true, pausedReason: "manual", lastRun: pending },
      { label: "Paused", tone: "neutral" },
    ],
    [
      { lastRun: pending, budgetUse: over },
      { label: "Running", tone: "info" },
    ],
    [{ budgetUse: over }, { label: "Over budget", tone: "warning", title: "Over its budget" }],
    [{ lastRun: failed }, { label: "Needs a look", tone: "warning", title: "Its last run failed" }],
    [{}, { label: "On", tone: "ok" }],
  ])("status of %j", (over, pill) => {
    expect(statusPill(makeAutomation(over))).toEqual(pill);
  });

  it.each([
    ["pending", "approval", "Waiting for approval"],
    ["pending", "queued", "Waiting"],
    ["pending", "running", "Running"],
    ["completed", null, "Done"],
    ["skipped", null, "Skipped"],
    ["failed", null, "Failed"],
  ] as const)("run %s (%s) reads %s", (status, runStatus, label) => {
    expect(runPill({ status, runStatus }).label).toBe(label);
  });
});

describe("a run's figures", () => {
  it.each<[number | null, number | null, string]>([
    [45_000, 0.004, "45s · <$0.01"],
    [200_000, 1.234, "3m 20s · $1.23"],
    [7_500_000, null, "2h 5m"],
    [null, 0.5, "$0.50"],
    [null, null, "rev 4"],
  ])("%s ms and $%s read %s", (durationMs, costUsd, text) => {
    expect(runFigures(makeRun({ durationMs, costUsd, revision: 4 }))).toBe(text);
  });
});

describe("the budget meter", () => {
  const budget = (over: Partial<Budget>): Budget => ({
    period: "week",
    runs: 50,
    minutes: null,
    action: "warn",
    ...over,
  });

  it.each<[Budget, Automation["budgetUse"], Partial<ReturnType<typeof budgetMeter>>]>([
    [
      budget({}),
      { state: "ok", runs: 10, minutes: 99 },
      {
        share: 0.2,
        percent: 20,
        over: false,
        heading: "Used this week: ",
        used: "10 of 50 runs",
        action: "Warns when used",
      },
    ],
    [
      budget({ period: "day", minutes: 60, action: "pause" }),
      { state: "ok", runs: 10, minutes: 45 },
      {
        share: 0.75,
        percent: 75,
        heading: "Used today: ",
        used: "10 of 50 runs, 45 of 60 minutes",
        action: "Pauses when used",
      },
    ],
    [
      budget({ period: "month", runs: null, minutes: 30 }),
      { state: "over", runs: 3, minutes: 45 },
      {
        share: 1.5,
        percent: 100,
        over: true,
        heading: "Used up this month",
        used: "45 of 30 minutes",
      },
    ],
    [budget({}), null, { share: 0, percent: 0, used: "0 of 50 runs" }],
  ])("%j with %j", (b, use, expected) => {
    expect(budgetMeter(b, use)).toMatchObject(expected);
  });
});

describe("detail texts", () => {
  it.each<[number, number, string]>([
    [3, 0, "3 failed runs in a row"],
    [1, 0, "1 failed run in a row"],
    [5, 2, "5 failed runs in a row (2)"],
  ])("pauses after %i with %i so far", (failureLimit, consecutiveFailures, text) => {
    expect(failureLimitText({ failureLimit, consecutiveFailures })).toBe(text);
  });

  it.each<[string | null, string, string]>([
    ["2026-03-02T08:00:00Z", "Europe/Berlin", "Mon 2 Mar, 09:00"],
    ["2026-03-02T08:00:00Z", "America/Los_Angeles", "Mon 2 Mar, 00:00"],
    ["2026-03-01T23:30:00Z", "Asia/Tokyo", "Mon 2 Mar, 08:30"],
    ["not a time", "UTC", ""],
    [null, "UTC", ""],
  ])("%s in %s reads %s", (at, zone, text) => {
    expect(zoneTime(at, zone)).toBe(text);
  });
});

describe("what set a run off", () => {
  it.each<[unknown, string]>([
    [{ ref: "main", commits: [1] }, '{\n  "ref": "main",\n  "commits": [\n    1\n  ]\n}'],
    ['{"a":1}', '{\n  "a": 1\n}'],
    ["<b>hi</b> **there**", "<b>hi</b> **there**"],
    ["{not json", "{not json"],
    [null, ""],
    [42, "42"],
  ])("%j reads as text", (payload, text) => {
    expect(payloadText(payload)).toBe(text);
  });

  it.each<[string | null, string]>([
    ["", "(empty)"],
    ["  ", "(empty)"],
    [null, "(empty)"],
    ["deploy done", "deploy done"],
  ])("held call preview %j", (preview, text) => {
    expect(heldPreview(preview)).toBe(text);
  });
});
