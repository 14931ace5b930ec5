// @vitest-environment node
import { describe, expect, it } from "vitest";
import { clipOf } from "../../lib/api/upload";
import { clipFile, clipMeta, joinRecording } from "./clipFile";
import { ClipClock, timeText } from "./clock";
import { mediaErrorText } from "./errors";
import { chooseFormat, clipExtension, clipFileName } from "./formats";
import { bubbleRect, fitInside, middleSquare, posterSize } from "./layout";
import { clipLimits } from "./limits";
import { barCount, levelOf, meterBars } from "./meter";
import { recording } from "./mp4Fixture";
import { waveformBuckets, waveformSummary } from "./waveform";

const MiB = 1024 * 1024;

describe("clip limits", () => {
  it.each([
    // cap, video profile, video ms, voice ms
    [0, "854x480", 275_089, 300_000],
    [undefined, "854x480", 275_089, 300_000],
    [20 * MiB, "640x360", 191_161, 300_000],
    [66 * MiB, "1280x720", 181_279, 300_000],
    [65 * MiB, "854x480", 300_000, 300_000],
    [2 * MiB, "640x360", 19_116, 148_548],
  ])("cap %s → %s, %i ms video, %i ms voice", (cap, size, videoMs, voiceMs) => {
    const limits = clipLimits(cap);
    expect(`${limits.video.width}x${limits.video.height}`).toBe(size);
    expect(limits.video.ms).toBe(videoMs);
    expect(limits.voiceMs).toBe(voiceMs);
  });
});

describe("formats and names", () => {
  it("takes the first type the recorder supports, or none", () => {
    const only =
      (...types: string[]) =>
      (t: string) =>
        types.includes(t);
    expect(chooseFormat("audio", only("audio/webm", "audio/webm;codecs=opus"))).toBe(
      "audio/webm;codecs=opus",
    );
    expect(chooseFormat("video", only("video/webm", "video/mp4"))).toBe("video/mp4");
    expect(chooseFormat("audio", only("video/mp4"))).toBeNull();
    expect(chooseFormat("audio", undefined)).toBeNull();
    const throws = (t: string) => {
      if (t.startsWith("audio/mp4")) throw new Error("no");
      return t === "audio/ogg;codecs=opus";
    };
    expect(chooseFormat("audio", throws)).toBe("audio/ogg;codecs=opus");
  });

  it.each([
    ["audio/mp4;codecs=mp4a.40.2", "m4a"],
    ["video/mp4;codecs=avc1,mp4a", "mp4"],
    ["audio/ogg;codecs=opus", "ogg"],
    ["audio/webm;codecs=opus", "webm"],
    ["video/x-matroska", "webm"],
  ])("%s → .%s", (type, ext) => expect(clipExtension(type)).toBe(ext));

  it("names a clip by kind and local time", () => {
    const at = new Date(2026, 9, 4, 9, 5, 59);
    expect(clipFileName("audio", at, "audio/mp4")).toBe("Voice message 2026-10-04 09.05.m4a");
    expect(clipFileName("video", at, "video/webm;codecs=vp9,opus")).toBe(
      "Video message 2026-10-04 09.05.webm",
    );
  });
});

describe("waveform summary", () => {
  it("gives 64 values from 4 to 100, loudest 100", () => {
    const levels = Array.from({ length: 640 }, (_, i) => (i === 300 ? 0.8 : 0.08));
    const wave = waveformSummary(levels);
    expect(wave).toHaveLength(64);
    expect(wave[30]).toBe(100);
    expect(wave.filter((v) => v === 10)).toHaveLength(63);
  });

  it.each([
    ["no samples", []],
    ["silence", [0, 0, 0]],
  ])("is all 4 for %s", (_, levels) => {
    expect(waveformSummary(levels)).toEqual(new Array(64).fill(4));
  });

  it("reads at least one value per bucket when there are fewer values than buckets", () => {
    expect(waveformBuckets([1, 5, 2], 6)).toEqual([1, 1, 5, 5, 2, 2]);
    expect(waveformSummary([0.01, 1], 4)).toEqual([4, 4, 100, 100]);
  });

  it("resamples a longer list to fewer bars by the largest of each stretch", () => {
    expect(waveformBuckets([1, 9, 2, 3, 8, 4, 0], 3)).toEqual([9, 3, 8]);
  });
});

describe("level meter", () => {
  it("measures three times the RMS around the middle, at most 1", () => {
    expect(levelOf(new Uint8Array(512).fill(128))).toBe(0);
    const quiet = Uint8Array.from({ length: 512 }, (_, i) => (i % 2 ? 128 + 16 : 128 - 16));
    expect(levelOf(quiet)).toBeCloseTo(0.375);
    expect(levelOf(Uint8Array.from({ length: 512 }, (_, i) => (i % 2 ? 255 : 0)))).toBe(1);
  });

  // The recorder's meter and the player's waveform both fit bars this way.
  it.each([
    [0, 8],
    [39, 8],
    [40, 8],
    [41, 8],
    [203, 40],
    [320, 64],
    [-20, 8],
    [NaN, 8],
    [Infinity, 8],
  ])("fits 5 px bars, at least 8, in %s px: %s", (width, bars) => {
    expect(barCount(width)).toBe(bars);
  });

  it("pairs the latest levels (the larger of each) and sizes them 3 to 22 px", () => {
    // Eight bars at 40 px: the last two pairs are (0.25, 0) and (0, 1), the rest silent.
    expect(meterBars([0.25, 0, 0, 1], 40)).toEqual([3, 3, 3, 3, 3, 3, 13, 22]);
    // An odd count: the oldest level stands alone.
    expect(meterBars([1, 0, 0], 40).slice(-2)).toEqual([22, 3]);
    // Only the last 800 levels count.
    const old = [...new Array(10).fill(1), ...new Array(800).fill(0)];
    expect(meterBars(old, 5000).every((h) => h === 3)).toBe(true);
  });
});

describe("recording clock", () => {
  it("leaves pauses out: two 10 s pauses make the clip 20 s shorter than the wall time", () => {
    let now = 1_000;
    const clock = new ClipClock(() => now);
    clock.start();
    now += 15_000;
    clock.pause();
    now += 10_000;
    clock.start();
    now += 5_000;
    clock.pause();
    clock.pause();
    now += 10_000;
    clock.start();
    now += 7_500;
    expect(now - 1_000).toBe(47_500);
    expect(clock.elapsed()).toBe(27_500);
  });

  it.each([
    [12_400, 275_089, "0:12 / 4:35"],
    [245_089, 275_089, "4:05 · 0:30 left"],
    [250_500, 275_089, "4:10 · 0:25 left"],
    [275_089, 275_089, "4:35 · 0:00 left"],
  ])("reads %i of %i as %s", (elapsed, limit, text) => {
    expect(timeText(elapsed, limit)).toBe(text);
  });
});

describe("device errors", () => {
  const err = (name: string, message = "") => Object.assign(new Error(message), { name });
  it.each([
    [err("NotAllowedError"), "screen", false, "Screen recording was blocked or cancelled."],
    [
      err("SecurityError"),
      "camera",
      false,
      "Pellmora can't use the camera. Allow it in your system's privacy settings, then try again.",
    ],
    [
      err("NotAllowedError"),
      "microphone",
      true,
      "Pellmora can't use the microphone. Allow it in System Settings › Privacy & Security › Microphone, then try again.",
    ],
    [
      err("NotAllowedError"),
      "screen",
      true,
      "Pellmora can't record the screen. Allow it in System Settings › Privacy & Security › Screen & System Audio Recording, then try again.",
    ],
    [err("NotFoundError"), "camera", false, "No camera was found."],
    [err("OverconstrainedError"), "microphone", false, "No microphone was found."],
    [err("NotReadableError"), "camera", false, "The camera is in use by another app."],
    [err("AbortError", "Timed out"), "camera", false, "Timed out"],
    [err("AbortError"), "microphone", false, "Couldn't start the microphone."],
    ["nonsense", "screen", false, "Couldn't start the screen."],
  ] as const)("%s on the %s (mac %s)", (error, device, mac, text) => {
    expect(mediaErrorText(error, device, mac)).toBe(text);
  });
});

describe("drawing geometry", () => {
  it("fits the screen centred and puts the camera bubble at the lower left", () => {
    expect(fitInside({ width: 1920, height: 1200 }, { width: 1280, height: 720 })).toEqual({
      x: 64,
      y: 0,
      width: 1152,
      height: 720,
    });
    expect(bubbleRect({ width: 854, height: 480 })).toEqual({
      x: 19,
      y: 346,
      width: 115,
      height: 115,
    });
    expect(middleSquare({ width: 640, height: 480 })).toEqual({
      x: 80,
      y: 0,
      width: 480,
      height: 480,
    });
  });

  it.each([
    [
      { width: 1280, height: 720 },
      { width: 640, height: 360 },
    ],
    [
      { width: 480, height: 640 },
      { width: 480, height: 640 },
    ],
    [
      { width: 0, height: 0 },
      { width: 640, height: 360 },
    ],
  ])("poster of %o is %o", (video, size) => expect(posterSize(video)).toEqual(size));
});

describe("the finished clip", () => {
  it("refuses an empty recording", async () => {
    await expect(joinRecording([new Blob([])], "audio/webm")).rejects.toThrow(
      "Nothing was recorded. Try again.",
    );
  });

  it("joins the pieces under the base type and moves an MP4's index first", async () => {
    const webm = await joinRecording(
      [new Blob(["ab"]), new Blob(["cd"])],
      "audio/webm;codecs=opus",
    );
    expect(webm.type).toBe("audio/webm");
    expect(await webm.text()).toBe("abcd");

    const { bytes } = recording(256, 64);
    const mp4 = await joinRecording(
      [new Blob([bytes.subarray(0, 100)]), new Blob([bytes.subarray(100)])],
      "video/mp4;codecs=avc1,mp4a",
    );
    const head = new Uint8Array(await mp4.slice(0, 40).arrayBuffer());
    expect(String.fromCharCode(...head.subarray(FTYP_END + 4, FTYP_END + 8))).toBe("moov");
  });

  it("carries the metadata to the upload and names the file", () => {
    const meta = clipMeta("audio", 12_345.6, []);
    expect(meta).toEqual({
      kind: "audio_clip",
      durationMs: 12_346,
      waveform: new Array(64).fill(4),
      transcript: null,
    });
    const poster = new Blob(["p"], { type: "image/jpeg" });
    const file = clipFile(
      new Blob(["x"], { type: "audio/mp4" }),
      meta,
      new Date(2026, 0, 2, 3, 4),
      poster,
    );
    expect(file.name).toBe("Voice message 2026-01-02 03.04.m4a");
    expect(file.type).toBe("audio/mp4");
    expect(file.clip.kind).toBe("audio_clip");
    expect(clipOf(file)).toEqual({ meta, poster });
  });
});

const FTYP_END = 24;
