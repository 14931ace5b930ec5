// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  FIRST_FLAGS,
  VOICE_TRACK,
  fragmented,
  readBack,
  voiceFragments,
  type FixtureFragment,
  type FixtureRun,
} from "./fragmentFixture";
import { FTYP, box, concat, recording, u32 } from "./mp4Fixture";
import { withoutPauses, type PauseSpan } from "./pauses";

const mp4 = (bytes: Uint8Array<ArrayBuffer>) => new Blob([bytes], { type: "audio/mp4" });

async function bytesOf(blob: Blob): Promise<Uint8Array> {
  return new Uint8Array(await blob.arrayBuffer());
}

// WebKit's case: 3.3 s recorded around a 3.1 s pause, and all six seconds in the file. The
// fragments hold 43 samples of 23.2 ms (0.998 s); the pause takes samples 52 to 184 counted
// from the start: the last nine of the second fragment's, and the first thirteen of the fifth.
const PAUSE: PauseSpan[] = [{ startMs: 1_200, endMs: 4_300 }];
const RECORDED_MS = 3_300;
const SAMPLE = 1024;
const FRAME = 43 * SAMPLE;
const LEFT = ["0:0-42", "1:0-8", "4:13-42", "5:0-42"];
/** Where each fragment left starts, in samples: 133 samples fewer from the fifth on. */
const STARTS = [0, 43, 52, 82].map((n) => BigInt(n * SAMPLE));

describe("taking paused stretches out of a fragmented MP4", () => {
  it.each<[string, Partial<FixtureRun>]>([
    ["32-bit decode times and durations per sample", {}],
    ["64-bit decode times past 32 bits", { wideTime: true, decodeTime: 0 }],
    ["durations from tfhd and an absolute base offset", { durationIn: "tfhd", absoluteBase: true }],
  ])("leaves out the samples inside the pause: %s", async (_, options) => {
    const fragments = voiceFragments(6, options).map((f, n) => ({
      runs: f.runs.map((r) => ({
        ...r,
        decodeTime: options.wideTime ? 2n ** 33n + BigInt(n * FRAME) : r.decodeTime,
      })),
      // WebKit's repeated moof, on a fragment that stays.
      repeated: n === 4,
    }));
    const input = fragmented([VOICE_TRACK], fragments);
    const out = await withoutPauses(mp4(input), PAUSE, RECORDED_MS);
    expect(out.type).toBe("audio/mp4");

    const { types, fragments: left } = readBack(await bytesOf(out));
    // One ftyp, the repeated moof once, and the fragments the pause emptied gone.
    expect(types).toEqual(["ftyp", "moov", ...new Array(4).fill(["moof", "mdat"]).flat()]);
    const first = options.wideTime ? 2n ** 33n : 1n;
    expect(left.map((f) => f.samples)).toEqual(LEFT.map((s) => [s]));
    expect(left.map((f) => f.decodeTimes)).toEqual(STARTS.map((t) => [first + t]));
    expect(left.map((f) => f.sequence)).toEqual([1, 2, 3, 4]);
    expect(left.every((f) => f.pointsAtMedia)).toBe(true);
  });

  it("takes durations from trex when the fragment has none", async () => {
    const track = { ...VOICE_TRACK, trexDuration: 1024 };
    const input = fragmented([track], voiceFragments(6, { durationIn: "trex" }));
    const { fragments } = readBack(await bytesOf(await withoutPauses(mp4(input), PAUSE, 3_300)));
    expect(fragments.flatMap((f) => f.samples)).toEqual(LEFT);
    expect(fragments.map((f) => f.decodeTimes[0])).toEqual(STARTS.map((t) => 1n + t));
  });

  it("keeps each sample's own flags, and a run's first-sample flags only on that sample", async () => {
    const each = fragmented([VOICE_TRACK], voiceFragments(6, { flagsIn: "sample" }));
    const kept = readBack(await bytesOf(await withoutPauses(mp4(each), PAUSE, RECORDED_MS)));
    const range = (from: number, to: number) =>
      Array.from({ length: to - from + 1 }, (_, i) => from + i);
    expect(kept.fragments.map((f) => f.flags)).toEqual([
      range(0, 42),
      range(0, 8),
      range(13, 42),
      range(0, 42),
    ]);

    // The fifth fragment loses its first sample: its flags don't pass to the next one.
    const first = fragmented([VOICE_TRACK], voiceFragments(6, { flagsIn: "first" }));
    const out = readBack(await bytesOf(await withoutPauses(mp4(first), PAUSE, RECORDED_MS)));
    expect(out.fragments.map((f) => f.flags.filter((v) => v === FIRST_FLAGS).length)).toEqual([
      1, 1, 0, 1,
    ]);
    expect(out.fragments.map((f) => f.flags[0])).toEqual([
      FIRST_FLAGS,
      FIRST_FLAGS,
      0,
      FIRST_FLAGS,
    ]);
  });

  it("shifts each track by its own time and decides on the fragment as a whole", async () => {
    // Audio at 48 kHz and video at 90 kHz in the same fragments of 1 s; two pauses. Picture and
    // sound stay in step: whole fragments go.
    const tracks = [
      { id: 1, timescale: 48_000 },
      { id: 2, timescale: 90_000 },
    ];
    const fragments: FixtureFragment[] = Array.from({ length: 8 }, (_, n) => ({
      runs: [
        { track: 1, decodeTime: n * 48_000, samples: 50, sampleDuration: 960 },
        { track: 2, decodeTime: n * 90_000, samples: 30, sampleDuration: 3_000 },
      ],
    }));
    const pauses = [
      { startMs: 900, endMs: 2_100 },
      { startMs: 5_400, endMs: 7_000 },
    ];
    const input = fragmented(tracks, fragments, { mehd: 8_000 });
    const out = await bytesOf(await withoutPauses(mp4(input), pauses, 5_200));
    const { fragments: left } = readBack(out);
    expect(left.map((f) => f.media)).toEqual([0, 2, 3, 4, 7]);
    expect(left.map((f) => f.decodeTimes)).toEqual(
      [0, 1, 2, 3, 4].map((n) => [BigInt(n * 48_000), BigInt(n * 90_000)]),
    );
    expect(left.every((f) => f.pointsAtMedia)).toBe(true);
    // The movie's length loses the three seconds too.
    const view = new DataView(out.buffer);
    const mehd = out.findIndex((_, i) => String.fromCharCode(...out.subarray(i, i + 4)) === "mehd");
    expect(view.getUint32(mehd + 8)).toBe(5_000);
  });

  it("keeps a recording made where the pause did pause", async () => {
    // Chromium: 3.3 s in the file for 3.3 s recorded, whatever the pause spans say.
    const input = mp4(fragmented([VOICE_TRACK], voiceFragments(4)));
    expect(await withoutPauses(input, PAUSE, 3_300)).toBe(input);
    // Nor is anything cut without a pause.
    const long = mp4(fragmented([VOICE_TRACK], voiceFragments(6)));
    expect(await withoutPauses(long, [], 6_000)).toBe(long);
    expect(await withoutPauses(long, [{ startMs: 2_000, endMs: 2_000 }], 6_000)).toBe(long);
  });

  it("keeps a recording a pause would empty, or whose pause covers no sample's most", async () => {
    const input = mp4(fragmented([VOICE_TRACK], voiceFragments(3)));
    expect(await withoutPauses(input, [{ startMs: 0, endMs: 3_000 }], 0)).toBe(input);
    // A pause within one 23 ms sample, from before its middle to before its end.
    const short = mp4(fragmented([VOICE_TRACK], voiceFragments(3)));
    expect(await withoutPauses(short, [{ startMs: 1_170, endMs: 1_181 }], 0)).toBe(short);
  });

  const good = fragmented([VOICE_TRACK], voiceFragments(6));
  const broken = (at: number, bytes: number[]) => {
    const copy = good.slice();
    copy.set(bytes, at);
    return copy;
  };
  const firstMoof = readOffsets(good).moof;
  const firstTrun = indexOfType(good, "trun", firstMoof);
  const firstMdat = readOffsets(good).mdat;
  const lastMdat = good.length - box("mdat", new Array(4 + 43 * 16).fill(0)).length;

  it.each<[string, Uint8Array<ArrayBuffer>]>([
    ["not an MP4", new TextEncoder().encode("\x1aE\xdf\xa3 webm bytes and more bytes")],
    ["a file with its index after its media", recording(64, 16).bytes],
    ["a top-level box running past the end", broken(lastMdat, u32(4096))],
    ["a zero-size box inside a moof", broken(firstMoof + 8, u32(0))],
    ["a short box inside a moof", broken(firstMoof + 8, u32(4))],
    ["a trun counting more samples than it holds", broken(firstTrun + 8, u32(10_000))],
    ["a trun pointing past its mdat", broken(firstTrun + 12, u32(100_000))],
    ["a fragment of an unknown track", broken(indexOfType(good, "tfhd", firstMoof) + 8, u32(9))],
    ["a file cut short", good.slice(0, good.length - 5)],
    ["an mdat without a moof", concat(good, box("mdat", [0, 0, 0, 0]))],
    ["a moof at the end without media", concat(good, good.slice(firstMoof, firstMdat))],
    [
      "an unknown top-level box among the fragments",
      concat(good, box("sidx", new Array(24).fill(0))),
    ],
    ["a moof followed by a different one", repeatedDifferently()],
    ["no ftyp", good.slice(FTYP.length * 2)],
  ])("leaves the file unchanged for %s", async (_, bytes) => {
    const input = mp4(bytes);
    expect(await withoutPauses(input, PAUSE, RECORDED_MS)).toBe(input);
  });
});

function readOffsets(bytes: Uint8Array): { moof: number; mdat: number } {
  return { moof: indexOfType(bytes, "moof", 0), mdat: indexOfType(bytes, "mdat", 0) };
}

/** Where the first box of `type` at or after `from` starts. */
function indexOfType(bytes: Uint8Array, type: string, from: number): number {
  for (let i = from + 4; i + 4 <= bytes.length; i++) {
    if (String.fromCharCode(...bytes.subarray(i, i + 4)) === type) return i - 4;
  }
  throw new Error(`no ${type}`);
}

/** Two moofs in a row that are not the same: which one the mdat is isn't clear. */
function repeatedDifferently(): Uint8Array<ArrayBuffer> {
  const fragments = voiceFragments(6).map((f, n) => ({ ...f, repeated: n === 2 }));
  const bytes = fragmented([VOICE_TRACK], fragments);
  const second = indexOfType(bytes, "moof", indexOfType(bytes, "moof", 0) + 8);
  const third = indexOfType(bytes, "moof", second + 8);
  // The repeat's sequence number changed.
  bytes.set(u32(77), indexOfType(bytes, "mfhd", third) + 12);
  return bytes;
}
