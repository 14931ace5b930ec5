// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  TRIGGER_FILTERS,
  agentDetail,
  heldHeading,
  lockNote,
  noRunsText,
  pendingRunMovedOn,
  revisionNote,
  rotatedToast,
  runsQuery,
  whenDetail,
} from "./detail";
import { makeAutomation } from "./testing";
import type { Automation } from "./types";

describe("the runs list", () => {
  it("asks for 20 a page, older ones before the last shown", () => {
    expect(runsQuery("a1", "failed", "", "2026-03-02T08:00:00Z")).toEqual({
      automationId: "a1",
      status: "failed",
      trigger: "",
      before: "2026-03-02T08:00:00Z",
      limit: 20,
    });
    expect(runsQuery("a1", "", "webhook").before).toBeUndefined();
  });

  it("offers every trigger after Anything", () => {
    expect(TRIGGER_FILTERS.map((f) => f.label)).toEqual([
      "Anything",
      "Run now",
      "Schedule",
      "Webhook",
      "App record",
      "Try it once",
      "Replayed webhook",
    ]);
    expect(noRunsText(true)).toBe("No runs like that.");
    expect(noRunsText(false)).toBe("It hasn't run yet.");
  });

  const watched = new Set(["run-1"]);
  it.each<[string, unknown, boolean]>([
    ["succeeded", { id: "run-1", status: "succeeded" }, true],
    ["declined", { id: "run-1", status: "declined" }, true],
    ["still queued", { id: "run-1", status: "queued" }, false],
    ["now running", { id: "run-1", status: "running" }, false],
    ["another run", { id: "run-2", status: "failed" }, false],
    ["no run", null, false],
  ])("a run update that is %s", (_name, run, moved) => {
    expect(pendingRunMovedOn({ type: "run.updated", run }, watched)).toBe(moved);
  });
});

describe("detail texts", () => {
  it.each<[Partial<Automation>, string]>([
    [{}, "Every weekday at 09:00 (Europe/Berlin)"],
    [{ webhook: true }, "Every weekday at 09:00 (Europe/Berlin), and when its webhook is called"],
    [
      { scheduleLabel: null, schedule: { kind: "interval", minutes: 30 }, timeZone: "UTC" },
      "Every 30 minutes (UTC)",
    ],
    [{ schedule: null }, "When someone runs it"],
    [{ schedule: null, webhook: true }, "When someone runs it, and when its webhook is called"],
  ])("when %j", (over, text) => {
    expect(whenDetail(makeAutomation(over))).toBe(text);
  });

  it.each<[string | null, boolean, string]>([
    ["Ada", false, "Ada"],
    ["Ada", true, "Ada (its computer is offline)"],
    [null, false, "Removed: pick another"],
  ])("agent %s, offline %s", (name, offline, text) => {
    expect(agentDetail(name, offline)).toBe(text);
  });

  it.each<[boolean, boolean, string, string | null]>([
    [true, true, "New URL copied. Its new signing secret is in the run's editor once.", null],
    [false, true, "New URL copied", null],
    [true, false, "New URL made, but couldn't copy it. Open the webhook to copy it.", "danger"],
  ])("rotated, signed %s, copied %s", (signed, copied, text, tone) => {
    expect(rotatedToast(signed, copied)).toEqual({ text, tone });
  });

  it("words the lock note, held calls and revisions", () => {
    expect(lockNote(null)).toBe(
      "Its owner, the room's creator and workspace owners in the room can change or run it.",
    );
    expect(heldHeading(1)).toBe("1 call held while paused");
    expect(heldHeading(4)).toBe("4 calls held while paused");
    expect(revisionNote({ revision: 1, note: null })).toBe("Made");
    expect(revisionNote({ revision: 3, note: "" })).toBe("Changed");
    expect(revisionNote({ revision: 3, note: "Restored r1" })).toBe("Restored r1");
  });
});
