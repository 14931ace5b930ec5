// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../../lib/api";
import type { AudioSource } from "../media/view";
import type { HeardLine } from "../types";
import { Collector, LineQueue, readListenEvent } from "./listening";
import { Transcriber, type AudioHub } from "./transcriber";

interface FakeLink {
  identity: string;
  close: ReturnType<typeof vi.fn<() => void>>;
  say(itemId: string, text: string): void;
  start(itemId: string): void;
  drop(): void;
}

const tracks = new Map<string, AudioSource["track"]>();

/** The same track for an identity every time, as the media gives it while it lasts. */
function source(identity: string): AudioSource {
  let track = tracks.get(identity);
  if (!track) {
    track = { mediaStreamTrack: { readyState: "live" } } as unknown as AudioSource["track"];
    tracks.set(identity, track);
  }
  return { identity, agent: false, local: false, track };
}

/** `renewAt`: minutes after each `listen`, or a fixed answer. */
function rig({ renewAt = 40 as number | string } = {}) {
  const links: FakeLink[] = [];
  const posted: HeardLine[][] = [];
  let onAudio = () => {};
  const media = {
    audioSources: [] as AudioSource[],
    onAudio(listener: () => void) {
      onAudio = listener;
      return () => {};
    },
  };
  const setSources = (...identities: string[]) => {
    media.audioSources = identities.map(source);
    onAudio();
  };
  const api = {
    listen: vi.fn(async () => ({
      connect: { secret: "x" },
      renewAt:
        typeof renewAt === "number"
          ? new Date(Date.now() + renewAt * 60_000).toISOString()
          : renewAt,
    })),
    noteLines: vi.fn(async (_id: string, lines: readonly HeardLine[]) => {
      posted.push([...lines]);
    }),
  };
  const hub: AudioHub = {
    resume: vi.fn(),
    route: vi.fn(() => ({ stream: {} as MediaStream, close: vi.fn() })),
    close: vi.fn(),
  };
  const onStop = vi.fn();
  const openLink = vi.fn(
    async (
      _connect: unknown,
      _stream: MediaStream,
      onEvent: (event: unknown) => void,
      onFailure: (error: unknown) => void,
    ) => {
      const identity = media.audioSources[links.length % media.audioSources.length]?.identity;
      const link: FakeLink = {
        identity: identity ?? "",
        close: vi.fn<() => void>(),
        start: (item_id) => onEvent({ type: "input_audio_buffer.speech_started", item_id }),
        say(item_id, transcript) {
          onEvent({ type: "input_audio_buffer.speech_started", item_id });
          onEvent({ type: "input_audio_buffer.speech_stopped", item_id });
          onEvent({
            type: "conversation.item.input_audio_transcription.completed",
            item_id,
            transcript,
          });
        },
        drop: () => onFailure(new Error("lost")),
      };
      links.push(link);
      return link;
    },
  );
  const start = () =>
    new Transcriber({ api, huddleId: "h1", media, openLink, onStop, audio: () => hub });
  return { links, posted, api, hub, onStop, openLink, setSources, start };
}

const texts = (batches: HeardLine[][]) => batches.flat().map((l) => `${l.speaker}: ${l.text}`);

beforeEach(() => {
  tracks.clear();
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-01-01T10:00:00Z"));
});
afterEach(() => vi.useRealTimers());

describe("transcriber", () => {
  it("hears each voice on its own link, so two at once are two lines with their speakers", async () => {
    const r = rig();
    r.setSources("m-ana", "m-bo");
    const t = r.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(r.links).toHaveLength(2);
    expect(r.hub.resume).toHaveBeenCalled();
    const [ana, bo] = r.links as [FakeLink, FakeLink];
    ana.say("i1", "  shall we\n ship it? ");
    bo.say("i1", "yes");
    bo.say("i2", "   ");
    await vi.advanceTimersByTimeAsync(1000);
    expect(texts(r.posted)).toEqual(["m-ana: shall we ship it?", "m-bo: yes"]);
    const [first, second] = r.posted[0]!;
    expect(first!.id).toMatch(/^s1-[0-9a-z]+:i1$/);
    expect(second!.id).toMatch(/^s2-[0-9a-z]+:i1$/);
    t.stop();
  });

  it("posts at most every 2 s, 50 lines a batch, and puts a failed batch back in front", async () => {
    const r = rig();
    r.setSources("m-ana");
    const t = r.start();
    await vi.advanceTimersByTimeAsync(0);
    for (let i = 0; i < 120; i++) r.links[0]!.say(`i${i}`, `line ${i}`);
    r.api.noteLines.mockRejectedValueOnce(new Error("offline"));
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.api.noteLines).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.api.noteLines).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(6000);
    expect(r.posted.map((b) => b.length)).toEqual([50, 50, 20]);
    expect(r.posted.flat().map((l) => l.text)).toEqual(
      Array.from({ length: 120 }, (_, i) => `line ${i}`),
    );
    t.stop();
  });

  it("closes the link of a voice that leaves and still posts what it said", async () => {
    const r = rig();
    r.setSources("m-ana", "m-bo");
    const t = r.start();
    await vi.advanceTimersByTimeAsync(0);
    r.links[1]!.say("i1", "bye all");
    r.setSources("m-ana");
    expect(r.links[1]!.close).toHaveBeenCalled();
    expect(r.links[0]!.close).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1000);
    expect(texts(r.posted)).toEqual(["m-bo: bye all"]);
    t.stop();
  });

  it("closes the link of a track that ended without word from the media", async () => {
    const r = rig();
    r.setSources("m-ana");
    const t = r.start();
    await vi.advanceTimersByTimeAsync(0);
    r.links[0]!.say("i1", "my mic died");
    Object.assign(tracks.get("m-ana")!.mediaStreamTrack, { readyState: "ended" });
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.links[0]!.close).toHaveBeenCalled();
    expect(texts(r.posted)).toEqual(["m-ana: my mic died"]);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(r.links).toHaveLength(1);
    t.stop();
  });

  it("renews a link once the voice is silent, keeping the old link's lines", async () => {
    const r = rig({ renewAt: 10 });
    r.setSources("m-ana");
    const t = r.start();
    await vi.advanceTimersByTimeAsync(0);
    const old = r.links[0]!;
    old.start("talk");
    await vi.advanceTimersByTimeAsync(10 * 60_000 + 30_000);
    expect(r.links).toHaveLength(1);
    old.say("last", "the old link's last words");
    await vi.advanceTimersByTimeAsync(1000);
    // "talk" hasn't stopped, so the renewal waits.
    expect(r.links).toHaveLength(1);
    old.say("talk", "done talking");
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.links).toHaveLength(2);
    expect(old.close).toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(2000);
    expect(r.posted.flat().map((l) => l.text)).toEqual([
      "the old link's last words",
      "done talking",
    ]);
    t.stop();
  });

  it("renews at the latest 6 minutes after the renewal time, even mid-speech", async () => {
    const r = rig({ renewAt: 10 });
    r.setSources("m-ana");
    const t = r.start();
    await vi.advanceTimersByTimeAsync(0);
    r.links[0]!.start("endless");
    await vi.advanceTimersByTimeAsync(10 * 60_000 + 359_000);
    expect(r.links).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(2000);
    expect(r.links).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(r.links).toHaveLength(2);
    t.stop();
  });

  it.each(["soon", "2025-12-31T23:00:00Z"])(
    "renews 50 minutes after opening given %s",
    async (renewAt) => {
      const r = rig({ renewAt });
      r.setSources("m-ana");
      const t = r.start();
      await vi.advanceTimersByTimeAsync(49 * 60_000);
      expect(r.links).toHaveLength(1);
      await vi.advanceTimersByTimeAsync(61_000);
      expect(r.links).toHaveLength(2);
      t.stop();
    },
  );

  it("retries a failing link after 5 s times the failures, and gives up after 12", async () => {
    const r = rig();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    r.api.listen.mockRejectedValue(new Error("busy"));
    r.setSources("m-ana");
    const t = r.start();
    const tries: number[] = [];
    let last = 0;
    for (let s = 0; s <= 600; s++) {
      if (r.api.listen.mock.calls.length !== last) {
        last = r.api.listen.mock.calls.length;
        tries.push(s);
      }
      await vi.advanceTimersByTimeAsync(1000);
    }
    // Failure n waits 5·n s, so the gaps grow 5, 10, 15, ... (on the next whole tick).
    expect(tries.slice(0, 4)).toEqual([0, 5, 15, 30]);
    expect(r.api.listen).toHaveBeenCalledTimes(12);
    const logged = warn.mock.calls.filter((c) => String(c[0]).startsWith("notes: couldn't hear"));
    expect(logged).toHaveLength(9);
    expect(logged[0]).toEqual(["notes: couldn't hear m-ana:", "busy"]);
    warn.mockRestore();
    t.stop();
  });

  it("keeps a dropped link's lines and opens another 5 s later", async () => {
    const r = rig();
    r.setSources("m-ana");
    const t = r.start();
    await vi.advanceTimersByTimeAsync(0);
    r.links[0]!.say("i1", "before the drop");
    r.links[0]!.drop();
    await vi.advanceTimersByTimeAsync(4000);
    expect(r.links).toHaveLength(1);
    expect(texts(r.posted)).toEqual(["m-ana: before the drop"]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(r.links).toHaveLength(2);
    t.stop();
  });

  it("on stop posts the first 500 waiting lines in ten batches of 50, then lets go", async () => {
    const r = rig();
    r.setSources("m-ana");
    const t = r.start();
    await vi.advanceTimersByTimeAsync(0);
    for (let i = 0; i < 700; i++) r.links[0]!.say(`i${i}`, `line ${i}`);
    t.stop();
    await vi.advanceTimersByTimeAsync(0);
    expect(r.posted.map((b) => b.length)).toEqual(Array(10).fill(50));
    expect(r.posted.flat().at(-1)!.text).toBe("line 499");
    expect(r.links[0]!.close).toHaveBeenCalled();
    expect(r.hub.close).toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(r.api.noteLines).toHaveBeenCalledTimes(10);
  });

  it.each([
    [403, "Notes are off in this huddle.", 1],
    [404, "That huddle is over.", 1],
    [409, "Someone else takes the notes.", 0],
  ])("stops itself when the server answers %i", async (status, message, toasts) => {
    const r = rig();
    r.setSources("m-ana");
    const t = r.start();
    await vi.advanceTimersByTimeAsync(0);
    r.links[0]!.say("i1", "hello");
    r.api.noteLines.mockRejectedValue(new ApiError(message, status));
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.onStop).toHaveBeenCalledTimes(toasts);
    if (toasts) expect(r.onStop).toHaveBeenCalledWith(message);
    expect(r.links[0]!.close).toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(r.api.listen).toHaveBeenCalledTimes(1);
    t.stop();
  });

  it("stops itself when listening is refused", async () => {
    const r = rig();
    r.api.listen.mockRejectedValue(new ApiError("Voice is off for this workspace.", 403));
    r.setSources("m-ana");
    r.start();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(r.api.listen).toHaveBeenCalledTimes(1);
    expect(r.onStop).toHaveBeenCalledWith("Voice is off for this workspace.");
  });

  it("closes a link that opens after the stop", async () => {
    const r = rig();
    let answer: (v: { connect: { secret: string }; renewAt: string }) => void = () => {};
    r.api.listen.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    r.setSources("m-ana");
    const t = r.start();
    t.stop();
    answer({ connect: { secret: "x" }, renewAt: "" });
    await vi.advanceTimersByTimeAsync(0);
    expect(r.openLink).not.toHaveBeenCalled();
  });
});

describe("listening", () => {
  it.each([
    [
      { type: "input_audio_buffer.speech_started", item_id: "a" },
      { kind: "start", itemId: "a" },
    ],
    [
      { type: "input_audio_buffer.speech_stopped", item_id: "a" },
      { kind: "stop", itemId: "a" },
    ],
    [
      { type: "conversation.item.input_audio_transcription.completed", item_id: "a" },
      { kind: "done", itemId: "a", transcript: "" },
    ],
    [
      { type: "conversation.item.input_audio_transcription.failed", item_id: "a" },
      { kind: "failed", itemId: "a" },
    ],
    [
      { type: "error", error: { code: "rate" } },
      { kind: "error", message: "rate" },
    ],
    [{ type: "error" }, { kind: "error", message: "The voice service reported an error." }],
    [{ type: "input_audio_buffer.speech_started" }, null],
    [{ type: "session.created", item_id: "a" }, null],
    ["not an event", null],
  ])("reads %j", (raw, expected) => {
    expect(readListenEvent(raw)).toEqual(expected);
  });

  it("cuts ids and texts, dates lines from speech start and stop, and forgets failed items", () => {
    let now = Date.parse("2026-01-01T10:00:00Z");
    const c = new Collector("s".repeat(195), "m-ana", () => now);
    c.handle({ kind: "start", itemId: "item-1" });
    now += 3000;
    c.handle({ kind: "stop", itemId: "item-1" });
    now += 500;
    expect(c.speaking).toBe(false);
    c.handle({ kind: "done", itemId: "item-1", transcript: "x".repeat(5000) });
    c.handle({ kind: "start", itemId: "item-2" });
    expect(c.speaking).toBe(true);
    c.handle({ kind: "failed", itemId: "item-2" });
    expect(c.speaking).toBe(false);
    c.handle({ kind: "done", itemId: "unknown", transcript: "late" });
    const [line, late] = c.take();
    expect(line!.id).toHaveLength(200);
    expect(line!.text).toHaveLength(4000);
    expect(line!.startedAt).toBe("2026-01-01T10:00:00.000Z");
    expect(line!.endedAt).toBe("2026-01-01T10:00:03.000Z");
    expect(late!.startedAt).toBe(late!.endedAt);
    expect(c.take()).toEqual([]);
  });

  it("keeps the latest 2,000 lines, dropping the oldest", () => {
    const q = new LineQueue();
    const line = (i: number) =>
      ({ id: `s:${i}`, speaker: "m", text: `${i}`, startedAt: "", endedAt: "" }) as HeardLine;
    q.push(Array.from({ length: 2100 }, (_, i) => line(i)));
    expect(q.size).toBe(2000);
    const batch = q.take();
    expect(batch.map((l) => l.text)).toEqual(Array.from({ length: 50 }, (_, i) => `${i + 100}`));
    q.putBack(batch);
    expect(q.take(1)[0]!.text).toBe("100");
  });
});
