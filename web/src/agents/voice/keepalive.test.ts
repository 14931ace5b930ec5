// @vitest-environment node
import { describe, expect, it } from "vitest";
import { KEEPALIVE_LIMIT, keepaliveTurns } from "./keepalive";
import type { SentTurn } from "./types";

const turn = (i: number, text: string): SentTurn => ({
  id: `item_${i}`,
  role: i % 2 ? "agent" : "caller",
  text,
  at: "2026-12-16T16:00:00.000Z",
});
const size = (turns: SentTurn[]) =>
  new TextEncoder().encode(JSON.stringify({ reason: "hung_up", turns })).length;

describe("keep-alive end body", () => {
  it("keeps every turn when they fit", () => {
    const turns = [turn(0, "Hello"), turn(1, "Hi there")];
    expect(keepaliveTurns("hung_up", turns)).toEqual(turns);
  });

  it("keeps the oldest turns that fit in 64 KiB, counting bytes rather than characters", () => {
    // Three bytes a character: by characters it would seem to fit twice over.
    const turns = Array.from({ length: 40 }, (_, i) => turn(i, "€".repeat(1000)));
    const kept = keepaliveTurns("hung_up", turns);
    expect(size(kept)).toBeLessThanOrEqual(KEEPALIVE_LIMIT);
    expect(size(turns.slice(0, kept.length + 1))).toBeGreaterThan(KEEPALIVE_LIMIT);
    expect(kept).toEqual(turns.slice(0, kept.length));
    expect(kept.length).toBe(21);
  });

  it("sends the end without turns when even one doesn't fit", () => {
    expect(keepaliveTurns("hung_up", [turn(0, "x".repeat(KEEPALIVE_LIMIT))])).toEqual([]);
  });
});
