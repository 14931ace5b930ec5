// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  readVoiceEvent,
  RESPONSE_EVENT,
  SERVICE_ERROR,
  systemMessageEvent,
  toolAnswerEvent,
  toolArgs,
} from "./events";

describe("reading the service's events", () => {
  it.each<[string, unknown, unknown]>([
    ["session", { type: "session.created" }, { kind: "session" }],
    [
      "caller starts",
      { type: "input_audio_buffer.speech_started", item_id: "i1" },
      { kind: "callerSpeaking", itemId: "i1" },
    ],
    [
      "caller starts without an item",
      { type: "input_audio_buffer.speech_started" },
      { kind: "callerSpeaking", itemId: "" },
    ],
    ["caller stops", { type: "input_audio_buffer.speech_stopped" }, { kind: "silence" }],
    [
      "caller words",
      { type: "conversation.item.input_audio_transcription.delta", item_id: "i1", delta: "Hel" },
      { kind: "callerWords", itemId: "i1", delta: "Hel" },
    ],
    [
      "caller said, a number for the transcript",
      {
        type: "conversation.item.input_audio_transcription.completed",
        item_id: "i1",
        transcript: 4,
      },
      { kind: "callerSaid", itemId: "i1", transcript: "" },
    ],
    [
      "agent turn",
      {
        type: "response.output_item.added",
        item: { type: "message", role: "assistant", id: "a1" },
      },
      { kind: "agentTurn", itemId: "a1" },
    ],
    [
      "a function call item is no turn",
      { type: "response.output_item.added", item: { type: "function_call", id: "f1" } },
      null,
    ],
    [
      "an assistant item without an id is no turn",
      { type: "response.output_item.added", item: { type: "message", role: "assistant" } },
      null,
    ],
    [
      "agent words (older name)",
      { type: "response.audio_transcript.delta", item_id: "a1", delta: "Hi" },
      { kind: "agentWords", itemId: "a1", delta: "Hi" },
    ],
    [
      "agent said",
      { type: "response.output_audio_transcript.done", item_id: "a1", transcript: " Hi. " },
      { kind: "agentSaid", itemId: "a1", transcript: " Hi. " },
    ],
    [
      "a tool call with JSON arguments",
      {
        type: "response.function_call_arguments.done",
        call_id: "c1",
        name: "end_call",
        arguments: '{"a":1}',
      },
      { kind: "toolCall", callId: "c1", name: "end_call", args: { a: 1 } },
    ],
    ["response active", { type: "response.created" }, { kind: "responseActive" }],
    [
      "response done with calls, skipping incomplete ones",
      {
        type: "response.done",
        response: {
          output: [
            { type: "function_call", call_id: "c1", name: "end_call", arguments: "" },
            { type: "function_call", call_id: "c2" },
            { type: "message", call_id: "c3", name: "x" },
            "junk",
          ],
        },
      },
      { kind: "toolCalls", calls: [{ callId: "c1", name: "end_call", args: {} }] },
    ],
    ["response done without output", { type: "response.done" }, { kind: "toolCalls", calls: [] }],
    ["agent audio starts", { type: "output_audio_buffer.started" }, { kind: "agentSpeaking" }],
    ["agent audio cleared", { type: "output_audio_buffer.cleared" }, { kind: "silence" }],
    [
      "error message",
      { type: "error", error: { message: "Bad", code: "x" } },
      { kind: "error", message: "Bad" },
    ],
    [
      "error code",
      { type: "error", error: { code: "rate_limited" } },
      { kind: "error", message: "rate_limited" },
    ],
    ["bare error", { type: "error" }, { kind: "error", message: SERVICE_ERROR }],
    ["unknown type", { type: "rate_limits.updated" }, null],
    ["not an object", "response.done", null],
    ["null", null, null],
  ])("%s", (_name, raw, read) => {
    expect(readVoiceEvent(raw)).toEqual(read);
  });

  it.each<[unknown, unknown]>([
    [{ request: "x" }, { request: "x" }],
    ['{"request":"x"}', { request: "x" }],
    ["", {}],
    ["   ", {}],
    ["{broken", {}],
    ["[1,2]", {}],
    ["42", {}],
    [null, {}],
    [[1], {}],
  ])("tool arguments %j read as %j", (raw, args) => {
    expect(toolArgs(raw)).toEqual(args);
  });
});

describe("events sent to the service", () => {
  it("sends text answers as they are and anything else as JSON", () => {
    expect(toolAnswerEvent("c1", "plain")).toEqual({
      type: "conversation.item.create",
      item: { type: "function_call_output", call_id: "c1", output: "plain" },
    });
    expect(toolAnswerEvent("c2", { ok: true })).toMatchObject({
      item: { call_id: "c2", output: '{"ok":true}' },
    });
  });

  it("builds system messages and the request to speak", () => {
    expect(systemMessageEvent("Hello")).toEqual({
      type: "conversation.item.create",
      item: { type: "message", role: "system", content: [{ type: "input_text", text: "Hello" }] },
    });
    expect(RESPONSE_EVENT).toEqual({ type: "response.create" });
  });
});
