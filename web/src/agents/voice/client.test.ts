// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { createVoiceApi, readStatus } from "./client";

function api() {
  const call = vi.fn(async (..._args: unknown[]) => ({}));
  return { voice: createVoiceApi({ call: call as never }), call };
}

const turn = { id: "i1", role: "caller" as const, text: "Hi", at: "2026-12-16T16:00:00.000Z" };

describe("voice client", () => {
  it.each<[string, (v: ReturnType<typeof createVoiceApi>) => unknown, unknown[]]>([
    ["status", (v) => v.status(), ["GET", "/api/voice"]],
    [
      "a chat call",
      (v) => v.start({ purpose: "chat", roomId: "r 1" }),
      ["POST", "/api/voice/calls", { purpose: "chat", roomId: "r 1" }],
    ],
    [
      "a setup call",
      (v) => v.start({ purpose: "setup" }),
      ["POST", "/api/voice/calls", { purpose: "setup" }],
    ],
    ["a call", (v) => v.get("c/1"), ["GET", "/api/voice/calls/c%2F1"]],
    [
      "connected",
      (v) => v.connected("c1", "rtc_1"),
      ["POST", "/api/voice/calls/c1/connected", { providerCallId: "rtc_1" }],
    ],
    [
      "transcript",
      (v) => v.transcript("c1", [turn]),
      ["POST", "/api/voice/calls/c1/transcript", { turns: [turn] }],
    ],
    [
      "work",
      (v) => v.work("c1", "Check"),
      ["POST", "/api/voice/calls/c1/work", { request: "Check" }],
    ],
    [
      "end",
      (v) => v.end("c1", "time_limit", [turn]),
      ["POST", "/api/voice/calls/c1/end", { reason: "time_limit", turns: [turn] }, undefined],
    ],
    [
      "end as the page closes",
      (v) => v.end("c1", "hung_up", [], true),
      ["POST", "/api/voice/calls/c1/end", { reason: "hung_up", turns: [] }, { keepalive: true }],
    ],
    ["agent voice", (v) => v.agentVoice("../m"), ["GET", "/api/agents/..%2Fm/voice"]],
    [
      "saving it",
      (v) => v.saveAgentVoice("m1", { calls: true, voice: "ash", style: "  Warm. " }),
      ["PUT", "/api/agents/m1/voice", { calls: true, voice: "ash", style: "Warm." }],
    ],
    ["settings", (v) => v.settings(), ["GET", "/api/workspace/settings/voice"]],
    ["testing them", (v) => v.testSettings(), ["POST", "/api/workspace/settings/voice/test", {}]],
    ["removing them", (v) => v.removeSettings(), ["DELETE", "/api/workspace/settings/voice"]],
    ["notes after", (v) => v.readNotes("c1", 12), ["GET", "/api/voice/calls/c1/notes?after=12"]],
    ["all notes", (v) => v.readNotes("c1"), ["GET", "/api/voice/calls/c1/notes"]],
  ])("%s", async (_name, run, args) => {
    const { voice, call } = api();
    await run(voice);
    expect(call.mock.calls[0]).toEqual(args);
  });

  it.each<[Record<string, unknown>, object]>([
    [{}, { enabled: false, maxCallMinutes: 15, setupCalls: false, maxSeconds: 900 }],
    [
      { enabled: true, maxCallMinutes: 10, setupCalls: true },
      { enabled: true, maxCallMinutes: 10, setupCalls: true, maxSeconds: 600 },
    ],
    [
      { enabled: "yes", maxCallMinutes: -3 },
      { enabled: false, maxCallMinutes: 15, maxSeconds: 900 },
    ],
  ])("reads the status %j", (raw, read) => {
    expect(readStatus(raw)).toMatchObject(read);
  });
});
