// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Run } from "../../lib/live";
import { callNoteText } from "./CallNote";
import { clockText, durationText } from "./phrases";
import { runPhase } from "../runs/phrases";
import {
  barStatus,
  callRecordOf,
  cardIcon,
  cardLine,
  chipState,
  minutesLeftText,
  shownActions,
} from "./surfaces";
import type { CallAction, CallRecord, CallView } from "./types";

const NOW = Date.parse("2026-12-16T16:10:00Z");

const view = (over: Partial<CallView> = {}): CallView => ({
  phase: "live",
  purpose: "chat",
  callId: "call-1",
  roomId: "r-chat",
  agentId: "m-scout",
  agentName: "Scout",
  cardMessageId: null,
  muted: false,
  speaking: null,
  turns: [],
  connectedAt: NOW,
  maxSeconds: 900,
  actions: [],
  error: null,
  endReason: null,
  durationSeconds: null,
  ...over,
});

describe("call texts", () => {
  it.each([
    [0, "0 s", "0:00"],
    [59, "59 s", "0:59"],
    [60, "1 min", "1:00"],
    [125, "2 min 5 s", "2:05"],
    [3_725, "62 min 5 s", "1:02:05"],
  ])("%s seconds read %s and %s", (seconds, duration, clock) => {
    expect(durationText(seconds)).toBe(duration);
    expect(clockText(seconds)).toBe(clock);
  });

  it.each<[Partial<CallView>, string]>([
    [{ phase: "starting" }, "Starting the call…"],
    [{ phase: "connecting" }, "Connecting…"],
    [{ phase: "ending" }, "Hanging up…"],
    [{ phase: "ended", durationSeconds: 75, endReason: "hung_up" }, "Call ended · 1 min 15 s"],
    [
      { phase: "ended", durationSeconds: 540, endReason: "daily_limit" },
      "Call ended · 9 min · you're out of today's call minutes",
    ],
    [
      { phase: "ended", durationSeconds: 0, endReason: "never_connected" },
      "Call ended · it didn't connect",
    ],
    [{ phase: "failed", error: "No microphone was found." }, "No microphone was found."],
    [{ phase: "failed" }, "The call didn't go through."],
    [{ muted: true, speaking: "agent" }, "You're muted"],
    [{ speaking: "agent" }, "Scout is speaking"],
    [{ speaking: "caller" }, "Listening…"],
    [{}, "Live"],
  ])("the bar's status %j", (over, text) => {
    expect(barStatus(view(over)).text).toBe(text);
  });

  it.each([
    [0, ""],
    [779, ""],
    [780, " · 2 min left"],
    [841, " · 1 min left"],
    [1_000, " · 0 min left"],
  ])("after %s s the bar shows %j", (elapsed, text) => {
    expect(minutesLeftText(view(), NOW + elapsed * 1000)).toBe(text);
  });
});

describe("call card", () => {
  const record = (over: Partial<CallRecord>) => callRecordOf({ id: "call-1", ...over })!;

  it.each<[Partial<CallRecord>, string, string]>([
    [
      { status: "ended", connectedAt: null, endReason: "never_connected" },
      "phone-off",
      "Didn't connect",
    ],
    [
      { status: "ended", connectedAt: null, endReason: "voice_off" },
      "phone-off",
      "Calls were switched off",
    ],
    [{ status: "ended", connectedAt: null }, "phone-off", "Didn't connect"],
    [{ status: "live", connectedAt: "2026-12-16T16:07:55Z" }, "audio-lines", "Live 2:05"],
    [{ status: "connecting" }, "phone", "Connecting…"],
    [
      {
        status: "ended",
        connectedAt: "2026-12-16T16:00:00Z",
        durationSeconds: 95,
        endReason: "hung_up",
      },
      "phone",
      "1 min 35 s",
    ],
    [
      {
        status: "ended",
        connectedAt: "2026-12-16T16:00:00Z",
        durationSeconds: 900,
        endReason: "time_limit",
      },
      "phone",
      "15 min · Ran out of time",
    ],
  ])("%j", (over, icon, line) => {
    expect(cardIcon(record(over))).toBe(icon);
    expect(cardLine(record(over), NOW)).toBe(line);
  });

  it("reads anything without an id as no call", () => {
    expect(callRecordOf({ status: "live" })).toBeNull();
    expect(callRecordOf("call-1")).toBeNull();
    expect(callRecordOf({ id: "c", transcript: "x" })).toMatchObject({
      status: "ended",
      transcript: [],
      moreTurns: 0,
    });
  });
});

describe("action chips", () => {
  const action = (status: CallAction["status"], over: Partial<CallAction> = {}): CallAction => ({
    id: "a1",
    request: "Check the build",
    status,
    messageId: "msg-1",
    ...over,
  });
  const run = (over: Record<string, unknown>): Run =>
    ({
      id: "run-1",
      agentMemberId: "m-scout",
      status: "running",
      triggerMessageId: "msg-1",
      createdAt: "1",
      ...over,
    }) as Run;

  it.each<[string, CallAction, Run[], string, string, boolean]>([
    ["queued", action("queued"), [], "Waiting its turn", "clock", false],
    ["approval", action("approval"), [], "Waiting for approval", "clock", true],
    ["working without activity", action("working"), [run({})], "Working", "spinner", false],
    [
      "working with activity",
      action("working"),
      [run({ activity: [{ kind: "tool", text: "Running tests" }] })],
      runPhase([{ kind: "tool", text: "Running tests" }]).doing,
      "spinner",
      false,
    ],
    [
      "waiting on the viewer",
      action("working"),
      [run({ permissions: [{ id: "p", deciderIds: ["m-me"] }] })],
      "Needs your OK",
      "spinner",
      true,
    ],
    [
      "waiting on someone else",
      action("working"),
      [run({ permissions: [{ id: "p", deciderIds: ["m-x"] }] })],
      "Working",
      "spinner",
      false,
    ],
    ["done", action("done"), [], "Done", "check", false],
    ["failed", action("failed"), [], "Didn't finish", "circle-alert", false],
  ])("%s", (_name, a, runs, text, icon, highlight) => {
    expect(chipState(a, runs, "m-me")).toEqual({ text, icon, highlight });
  });

  it("leaves out actions done more than a minute ago", () => {
    const actions = [
      action("done", { id: "old", finishedAt: new Date(NOW - 61_000).toISOString() }),
      action("done", { id: "new", finishedAt: new Date(NOW - 30_000).toISOString() }),
      action("working", { id: "busy" }),
    ];
    expect(shownActions(actions, NOW).map((a) => a.id)).toEqual(["new", "busy"]);
  });
});

describe("asked on a call", () => {
  const agentOf = (id: string) => (id === "call-1" ? "Scout" : null);
  it.each<[unknown, string | null]>([
    [{ huddleId: "h-1", callId: "call-1" }, "Asked in the huddle"],
    [{ callId: "call-1" }, "Asked on a call with Scout"],
    [{ callId: "call-9" }, "Asked on a call"],
    [null, null],
    ["yes", null],
  ])("%j", (voice, text) => {
    expect(callNoteText(voice, agentOf)).toBe(text);
  });
});
