import type { Run } from "../lib/api/types";
import { runAction, runForMessage, runLine } from "./runCard";

const viewer = { memberId: "m1", firstName: "Ada" };
const run = (fields: Partial<Run>): Run => ({
  id: "r",
  agentMemberId: "a",
  status: "queued",
  ...fields,
});

describe("the try-out's run card", () => {
  it.each([
    [{ status: "succeeded" }, null, null],
    [
      { status: "queued", waitReason: "computer_offline" },
      "Scout is waiting for Ada's PC to come online",
      "cancel",
    ],
    [{ status: "queued", position: 2 }, "Scout is queued · 2 ahead", "cancel"],
    [{ status: "queued", position: 0 }, "Scout is queued", "cancel"],
    [
      { status: "queued", waitReason: "paused" },
      "Scout is paused · it starts when resumed",
      "cancel",
    ],
    [{ status: "running" }, "Scout is working", "stop"],
    [{ status: "approval" }, "Scout is waiting for Ada to approve this run.", "cancel"],
    [{ status: "cancelled" }, "Scout was stopped. Nothing after that point was saved.", "retry"],
    [
      { status: "declined", error: null },
      "Scout didn't run: its owner declined Ask again, or use another agent.",
      "retry",
    ],
    [{ status: "failed", error: " " }, "Scout couldn't finish: unknown error", "retry"],
    [
      { status: "interrupted", error: "The computer went to sleep." },
      "Scout was interrupted: the computer went to sleep. It may have done part of it; nothing is redone until someone decides.",
      "retry",
    ],
    [
      { status: "interrupted", recovery: { by: "m1", action: "restart" } },
      "Scout was interrupted: its outcome isn't known. Ada started it again.",
      "retry",
    ],
    // Decided by someone the try-out can't name: no sentence rather than a wrong one.
    [
      { status: "interrupted", recovery: { by: "m7", action: "leave" } },
      "Scout was interrupted: its outcome isn't known.",
      "retry",
    ],
  ])("%j reads %j", (fields, line, action) => {
    const r = run(fields);
    expect(runLine(r, "Scout", "Ada's PC", viewer)).toBe(line);
    expect(runAction(r)).toBe(action);
  });

  it("follows the newest run the posted message set off", () => {
    const runs = [
      run({ id: "old", triggerMessageId: "msg-1", createdAt: "2026-01-05T10:00:00Z" }),
      run({ id: "other", triggerMessageId: "msg-9", createdAt: "2026-01-05T10:05:00Z" }),
      run({ id: "new", triggerMessageId: "msg-1", createdAt: "2026-01-05T10:02:00Z" }),
    ];
    expect(runForMessage(runs, "msg-1")?.id).toBe("new");
    expect(runForMessage(runs, "msg-2")).toBeNull();
  });
});
