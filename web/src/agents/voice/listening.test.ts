// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  BATCH,
  LineQueue,
  QUEUE_MAX,
  readListenEvent,
  SpeakerCollector,
  listenTo,
  type ReadyLine,
} from "./listening";
import { FakeLink, fakeStream } from "./testing";

const at = (ms: number) => new Date(ms).toISOString();

describe("listening events", () => {
  it.each<[unknown, unknown]>([
    [
      { type: "input_audio_buffer.speech_started", item_id: "i1" },
      { kind: "start", itemId: "i1" },
    ],
    [
      { type: "input_audio_buffer.speech_stopped", item_id: "i1" },
      { kind: "stop", itemId: "i1" },
    ],
    [
      {
        type: "conversation.item.input_audio_transcription.completed",
        item_id: "i1",
        transcript: "Hi",
      },
      { kind: "done", itemId: "i1", transcript: "Hi" },
    ],
    [
      { type: "conversation.item.input_audio_transcription.failed", item_id: "i1" },
      { kind: "failed", itemId: "i1" },
    ],
    [{ type: "input_audio_buffer.speech_started" }, null],
    [{ type: "response.done", item_id: "i1" }, null],
    [
      { type: "error", error: { code: "x" } },
      { kind: "error", message: "x" },
    ],
  ])("%j", (raw, read) => {
    expect(readListenEvent(raw)).toEqual(read);
  });
});

describe("speaker collector", () => {
  it("turns an item into a timed line, tidying its text", () => {
    let now = 1_000;
    const c = new SpeakerCollector("sess", "m-ana", () => now);
    c.handle({ kind: "start", itemId: "i1" });
    expect(c.speaking).toBe(true);
    now = 4_000;
    c.handle({ kind: "stop", itemId: "i1" });
    expect(c.speaking).toBe(false);
    now = 5_000;
    c.handle({ kind: "done", itemId: "i1", transcript: "  Ship   it\n today " });
    expect(c.take()).toEqual([
      {
        id: "sess:i1",
        speaker: "m-ana",
        text: "Ship it today",
        startedAt: at(1_000),
        endedAt: at(4_000),
      },
    ]);
    expect(c.take()).toEqual([]);
  });

  it("drops failed and empty items, and times a line it never saw start by now", () => {
    const c = new SpeakerCollector("s".repeat(250), "m-ana", () => 9_000);
    c.handle({ kind: "start", itemId: "i1" });
    c.handle({ kind: "failed", itemId: "i1" });
    expect(c.speaking).toBe(false);
    c.handle({ kind: "done", itemId: "i2", transcript: "   " });
    c.handle({ kind: "done", itemId: "i3", transcript: "y".repeat(5000) });
    const [line] = c.take();
    expect(line!.id).toHaveLength(200);
    expect(line!.text).toHaveLength(4000);
    expect([line!.startedAt, line!.endedAt]).toEqual([at(9_000), at(9_000)]);
  });
});

describe("line queue", () => {
  const lines = (from: number, n: number): ReadyLine[] =>
    Array.from({ length: n }, (_, i) => ({
      id: `l${from + i}`,
      speaker: "s",
      text: "t",
      startedAt: "",
      endedAt: "",
    }));

  it("keeps the latest 2,000, hands out 50 at a time, and takes lines back in front", () => {
    const q = new LineQueue();
    q.push(lines(0, QUEUE_MAX + 10));
    expect(q.size).toBe(QUEUE_MAX);
    const batch = q.take();
    expect(batch.map((l) => l.id)).toEqual(lines(10, BATCH).map((l) => l.id));
    q.putBack(batch);
    expect(q.take()[0]!.id).toBe("l10");
  });
});

describe("listenTo", () => {
  it("opens a silent link that leaves the voice's tracks running", async () => {
    const link = new FakeLink();
    const seen: unknown[] = [];
    const listening = await listenTo({ url: "u", clientSecret: "s" }, fakeStream(), {
      session: "sess",
      speaker: "m-ana",
      now: () => 0,
      openLink: async (_c, _s, onEvent, _f, options) => {
        seen.push(options);
        link.onEvent = onEvent;
        return link;
      },
    });
    expect(seen).toEqual([{ play: false, keepTracks: true }]);
    link.event({
      type: "conversation.item.input_audio_transcription.completed",
      item_id: "i1",
      transcript: "Hi",
    });
    expect(listening.take().map((l) => l.text)).toEqual(["Hi"]);
    listening.close();
    expect(link.closes).toBe(1);
  });
});
