// @vitest-environment node
// Moving a 50 MiB MP4 recording's index in front of its media: the time, and the memory the
// rewrite adds beyond the recording (it should be about the index's size, since the result is
// made of slices of the recording).
// Run by hand: cd web && npx vitest bench --run bench/clips.bench.ts
import { afterAll, beforeAll, bench, describe } from "vitest";
import { indexFirst } from "../src/clips/rules";
import { FTYP, box, co64, moov, stco, trak } from "../src/clips/rules/mp4Fixture";

const MEDIA = 50 * 1024 * 1024;
// Five minutes: a chunk per video frame at 30 per second, an audio chunk per 1024 samples at 48 kHz.
const VIDEO_CHUNKS = 9_000;
const AUDIO_CHUNKS = 14_063;

function table(count: number, from: number, step: number): number[] {
  return Array.from({ length: count }, (_, i) => from + i * step);
}

/** The sample sizes and times a real index carries next to its chunk offsets. */
const filler = (count: number) => box("stsz", new Array(12 + count * 4).fill(0));

let recording: Blob;
let indexSize = 0;

beforeAll(() => {
  const first = FTYP.length + 8;
  const index = moov(
    trak(stco(table(VIDEO_CHUNKS, first, 4_096)), [filler(VIDEO_CHUNKS)]),
    trak(co64(table(AUDIO_CHUNKS, first + 2, 2_048).map(BigInt)), [filler(AUDIO_CHUNKS)]),
  );
  indexSize = index.length;
  const mdatHeader = box("mdat", [], 8 + MEDIA);
  recording = new Blob([FTYP, mdatHeader, new Uint8Array(MEDIA), index], { type: "video/mp4" });
});

const times: number[] = [];

describe(`MP4 index first, ${MEDIA / 1024 / 1024} MiB of media`, () => {
  bench(
    "rewrite",
    async () => {
      const start = performance.now();
      const out = await indexFirst(recording);
      times.push(performance.now() - start);
      if (out === recording) throw new Error("The recording was left as it was.");
    },
    { iterations: 20, warmupIterations: 3, time: 0, warmupTime: 0 },
  );
});

afterAll(async () => {
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)] ?? NaN;
  // Settle what the benchmark left behind (run with --expose-gc for a clean figure).
  for (let i = 0; i < 3; i++) {
    globalThis.gc?.();
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const before = process.memoryUsage();
  const kept = await indexFirst(recording);
  const after = process.memoryUsage();
  // `external` holds array buffers and Blob contents outside the JS heap.
  const extra = after.external - before.external;
  console.log(
    `MP4 rewrite of ${(recording.size / 1024 / 1024).toFixed(1)} MiB: ${median.toFixed(2)} ms (median)`,
  );
  console.log(
    `extra memory: ${(extra / 1024).toFixed(0)} KiB for an index of ${(indexSize / 1024).toFixed(0)} KiB (result ${kept.size} bytes)`,
  );
});
