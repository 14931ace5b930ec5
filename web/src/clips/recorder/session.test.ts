import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clipOf } from "../../lib/api/upload";
import { clipLimits, type ClipFile } from "../rules";
import { VOICE_TRACK, fragmented, readBack, voiceFragments } from "../rules/fragmentFixture";
import { fakeEnv } from "./fakeEnv";
import { RecordingSession, type VideoSource } from "./session";

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
});
afterEach(() => {
  vi.useRealTimers();
});

const flush = () => vi.advanceTimersByTimeAsync(0);

function session(kind: "audio" | "video", fake = fakeEnv(), cap?: number) {
  const done = vi.fn<(file: ClipFile) => void>();
  const s = new RecordingSession(kind, clipLimits(cap), fake.env, done);
  return { s, done, fake };
}

describe("recording a voice clip", () => {
  it("pauses through the recorder's own pause: two 10 s pauses leave 20 s out", async () => {
    const { s, done, fake } = session("audio");
    await s.start();
    expect(s.getSnapshot().phase).toBe("recording");
    const recorder = fake.recorders[0]!;
    expect(recorder.options).toEqual({
      mimeType: "audio/webm;codecs=opus",
      audioBitsPerSecond: 96_000,
    });
    expect(fake.asked[0]!.constraints).toEqual({
      audio: { echoCancellation: true, noiseSuppression: true },
    });

    await vi.advanceTimersByTimeAsync(15_000);
    recorder.piece(new Blob(["a"]));
    s.pause();
    expect(s.getSnapshot().paused).toBe(true);
    await vi.advanceTimersByTimeAsync(10_000);
    s.resume();
    await vi.advanceTimersByTimeAsync(5_000);
    s.pause();
    await vi.advanceTimersByTimeAsync(10_000);
    s.resume();
    await vi.advanceTimersByTimeAsync(7_500);
    await s.finish();

    expect(recorder.calls).toEqual(["start 1000", "pause", "resume", "pause", "resume", "stop"]);
    expect(done).toHaveBeenCalledOnce();
    const file = done.mock.calls[0]![0];
    expect(file.name).toBe("Voice message 2026-05-06 07.08.webm");
    expect(file.type).toBe("audio/webm");
    expect(await file.text()).toBe("aend");
    expect(file.clip).toMatchObject({ kind: "audio_clip", durationMs: 27_500, transcript: null });
    expect(file.clip.waveform).toHaveLength(64);
    expect(clipOf(file)?.poster).toBeNull();
    expect(fake.tracks.every((t) => t.stopped)).toBe(true);
  });

  // WebKitGTK's recorder says it pauses but goes on recording, and writes fragmented MP4 of
  // about a second a fragment (43 samples of 23 ms): here it hands over all its fragments when
  // stopped. The pause runs from 1.2 s to 4.3 s: samples 52 to 184 counted from the start.
  it.each([
    // what the recorder wrote, whether it was still paused when finished, samples left
    [
      "all six seconds, from a pause that went on recording",
      6,
      false,
      ["0:0-42", "1:0-8", "4:13-42", "5:0-42"],
    ],
    ["a pause still running at Done", 4, true, ["0:0-42", "1:0-8"]],
    ["only the recorded time, from a pause that paused", 3, false, ["0:0-42", "1:0-42", "2:0-42"]],
  ])("takes the pause out of an MP4 that holds %s", async (_, written, pausedAtEnd, left) => {
    const { s, done, fake } = session("audio", fakeEnv({ types: ["audio/mp4"] }));
    await s.start();
    const recorder = fake.recorders[0]!;
    recorder.last = new Blob([fragmented([VOICE_TRACK], voiceFragments(written))]);
    await vi.advanceTimersByTimeAsync(1_200);
    s.pause();
    await vi.advanceTimersByTimeAsync(3_100);
    if (!pausedAtEnd) {
      s.resume();
      await vi.advanceTimersByTimeAsync(2_000);
    }
    await s.finish();

    const file = done.mock.calls[0]![0];
    expect(file.type).toBe("audio/mp4");
    expect(file.clip.durationMs).toBe(pausedAtEnd ? 1_200 : 3_200);
    const { fragments } = readBack(new Uint8Array(await file.arrayBuffer()));
    expect(fragments.flatMap((f) => f.samples)).toEqual(left);
  });

  it("keeps no levels while paused", async () => {
    const { s } = session("audio", fakeEnv({ levels: new Array(100).fill(0.5) }));
    await s.start();
    await vi.advanceTimersByTimeAsync(500);
    const before = s.getSnapshot().levels.length;
    expect(before).toBe(10);
    s.pause();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(s.getSnapshot().levels.length).toBe(before);
  });

  it("finishes by itself at the limit", async () => {
    // About 10 s fit in this cap at 96 kbit/s.
    const { s, done } = session("audio", fakeEnv(), 141_000);
    expect(s.limitMs).toBe(9_987);
    await s.start();
    await vi.advanceTimersByTimeAsync(9_800);
    expect(done).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(400);
    expect(done).toHaveBeenCalledOnce();
    expect(done.mock.calls[0]![0].clip.durationMs).toBe(9_987);
  });

  it("says so when nothing was recorded", async () => {
    const { s, done, fake } = session("audio");
    await s.start();
    fake.recorders[0]!.last = new Blob([]);
    await s.finish();
    expect(done).not.toHaveBeenCalled();
    expect(s.getSnapshot()).toMatchObject({
      phase: "error",
      error: "Nothing was recorded. Try again.",
    });
  });
});

describe("recording a video clip", () => {
  async function started(source: VideoSource, fake = fakeEnv({ screen: true })) {
    const { s, done } = session("video", fake);
    const starting = s.start(source);
    await flush();
    return { s, done, fake, starting };
  }

  it("counts down 3, 2, 1, then records camera and microphone at the profile", async () => {
    const { s, fake, done, starting } = await started("camera");
    expect(s.getSnapshot()).toMatchObject({ phase: "countdown", count: 3 });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(s.getSnapshot().count).toBe(2);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(s.getSnapshot().count).toBe(1);
    expect(fake.recorders).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1_000);
    await starting;
    expect(s.getSnapshot().phase).toBe("recording");

    expect(fake.asked.map((a) => a.device)).toEqual(["microphone", "camera"]);
    expect(fake.asked[1]!.constraints).toEqual({
      video: { width: { ideal: 854 }, height: { ideal: 480 }, frameRate: { ideal: 30 } },
    });
    const recorder = fake.recorders[0]!;
    expect(recorder.options).toEqual({
      mimeType: "video/webm;codecs=vp8,opus",
      audioBitsPerSecond: 96_000,
      videoBitsPerSecond: 1_200_000,
    });
    const kinds = recorder.stream.getTracks().map((t) => `${t.kind}:${t.label}`);
    expect(kinds).toEqual(["video:camera", "audio:microphone"]);

    await vi.advanceTimersByTimeAsync(4_000);
    await s.finish();
    const file = done.mock.calls[0]![0];
    expect(file.name).toBe("Video message 2026-05-06 07.08.webm");
    expect(file.clip).toMatchObject({ kind: "video_clip", durationMs: 4_000 });
    expect(clipOf(file)?.poster?.type).toBe("image/jpeg");
  });

  it("asks for the screen first, draws it with the camera, and ends when the share ends", async () => {
    const { fake, done, starting } = await started("screen+camera");
    await vi.advanceTimersByTimeAsync(3_000);
    await starting;
    expect(fake.asked.map((a) => a.device)).toEqual(["screen", "microphone", "camera"]);
    expect(fake.asked[0]!.constraints).toEqual({ video: { frameRate: 30 }, audio: false });
    expect(fake.composites[0]!.size).toEqual({ width: 854, height: 480 });
    const kinds = fake.recorders[0]!.stream.getTracks().map((t) => `${t.kind}:${t.label}`);
    expect(kinds).toEqual(["video:canvas", "audio:microphone"]);

    await vi.advanceTimersByTimeAsync(2_000);
    fake.tracks.find((t) => t.label === "screen")!.end();
    await flush();
    expect(done).toHaveBeenCalledOnce();
    expect(fake.composites[0]!.stopped).toBe(true);
    expect(fake.tracks.every((t) => t.stopped)).toBe(true);
  });

  it("records the screen alone without a camera", async () => {
    const { fake, starting } = await started("screen");
    await vi.advanceTimersByTimeAsync(3_000);
    await starting;
    expect(fake.asked.map((a) => a.device)).toEqual(["screen", "microphone"]);
    expect(fake.composites).toHaveLength(0);
  });
});

describe("failures and leaving", () => {
  const named = (name: string) => Object.assign(new Error(""), { name });

  it.each([
    [
      "no format the recorder takes",
      "audio" as const,
      undefined,
      () => fakeEnv({ types: [] }),
      "This app can't record clips on this computer.",
    ],
    [
      "the screen without screen capture",
      "video" as const,
      "screen" as const,
      () => fakeEnv({ screen: false }),
      "This app can't share your screen on this computer.",
    ],
    [
      "the microphone refused",
      "audio" as const,
      undefined,
      () => {
        const f = fakeEnv();
        f.refuse("microphone", named("NotAllowedError"));
        return f;
      },
      "Pellmora can't use the microphone. Allow it in your system's privacy settings, then try again.",
    ],
    [
      "the screen share cancelled",
      "video" as const,
      "screen+camera" as const,
      () => {
        const f = fakeEnv({ screen: true });
        f.refuse("screen", named("NotAllowedError"));
        return f;
      },
      "Screen recording was blocked or cancelled.",
    ],
    [
      "the camera busy",
      "video" as const,
      "camera" as const,
      () => {
        const f = fakeEnv();
        f.refuse("camera", named("NotReadableError"));
        return f;
      },
      "The camera is in use by another app.",
    ],
  ])("%s", async (_, kind, source, make, text) => {
    const fake = make();
    const { s } = session(kind, fake);
    await s.start(source);
    expect(s.getSnapshot()).toMatchObject({ phase: "error", error: text });
    // Whatever did open (the microphone before a busy camera) is closed again.
    expect(fake.tracks.every((t) => t.stopped)).toBe(true);
    expect(fake.recorders).toHaveLength(0);
  });

  it("closes a device that arrives after leaving", async () => {
    const fake = fakeEnv();
    const release = fake.hold("microphone");
    const { s, done } = session("audio", fake);
    const starting = s.start();
    await flush();
    s.discard();
    release();
    await starting;
    expect(fake.tracks).toHaveLength(1);
    expect(fake.tracks[0]!.stopped).toBe(true);
    expect(fake.recorders).toHaveLength(0);
    expect(done).not.toHaveBeenCalled();
  });

  it("leaving during the countdown or the recording stops everything and keeps nothing", async () => {
    const fake = fakeEnv();
    const { s, done } = session("video", fake);
    const starting = s.start("camera");
    await vi.advanceTimersByTimeAsync(1_500);
    s.discard();
    await starting;
    await vi.advanceTimersByTimeAsync(5_000);
    expect(fake.recorders).toHaveLength(0);
    expect(fake.tracks.every((t) => t.stopped)).toBe(true);

    const voice = fakeEnv();
    const second = session("audio", voice);
    await second.s.start();
    await vi.advanceTimersByTimeAsync(3_000);
    second.s.discard();
    await flush();
    expect(voice.recorders[0]!.calls.at(-1)).toBe("stop");
    expect(voice.tracks.every((t) => t.stopped)).toBe(true);
    expect(second.done).not.toHaveBeenCalled();
    expect(done).not.toHaveBeenCalled();
  });
});
