// @vitest-environment node
// A late joiner's page taking the whiteboard from another participant: the hub applies a sync
// answer of 3,000 finished pen strokes of 200 points each (goal: under 50 ms).
// Run by hand: cd web && npx vitest bench --run bench/draw-sync.bench.ts
import { afterAll, bench, describe } from "vitest";
import { DrawHub, type DrawLink } from "../src/huddles/draw/hub";

const STROKES = 3_000;
const POINTS = 200;

const link: DrawLink = {
  sendData: () => {},
  onData: () => () => {},
  subscribe: () => () => {},
  snapshot: () => ({ phase: "live" }),
};

// What arrives on the wire, already decoded: "board", then each stroke as one piece.
const answer: unknown[] = [{ t: "board", open: true }];
for (let s = 0; s < STROKES; s++) {
  const p: number[] = [];
  for (let i = 0; i < POINTS; i++) p.push((s * 7 + i * 13) % 10_001, (s * 3 + i * 29) % 10_001);
  answer.push({
    t: "seg",
    b: "wb",
    id: `s${s.toString(36)}x`,
    c: s % 8,
    w: 48,
    at: 0,
    p,
    end: true,
  });
}

const times: number[] = [];

describe(`sync answer of ${STROKES} strokes × ${POINTS} points`, () => {
  bench(
    "apply",
    () => {
      const hub = new DrawHub(link);
      // Each page decodes its own copy of the messages.
      const decoded = structuredClone(answer);
      const start = performance.now();
      for (const message of decoded) hub.receive(message, "m-ana");
      times.push(performance.now() - start);
      if (hub.strokes("wb").length !== STROKES) throw new Error("Strokes went missing.");
      hub.dispose();
    },
    { iterations: 30, warmupIterations: 5, time: 0, warmupTime: 0 },
  );
});

afterAll(() => {
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)] ?? NaN;
  console.log(`sync answer applied: ${median.toFixed(2)} ms (median of ${sorted.length})`);
});
