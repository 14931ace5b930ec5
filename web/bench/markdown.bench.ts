// @vitest-environment jsdom
// Rendering message bodies and searching emoji, the per-message and per-keystroke costs, in
// jsdom. The figures in docs/benchmarks.md come from Chromium (chromium/render.spec.ts); this
// one is for a quick look while working on the renderer.
// Run by hand: cd web && npx vitest bench --run bench/markdown.bench.ts
import { beforeAll, bench, describe } from "vitest";
import { renderBody } from "../src/lib/markdown";
import { loadEmoji, searchEmoji, type EmojiEntry } from "../src/emoji";
import { BODIES, EMOJI_QUERIES } from "./bodies";

describe("render a message body", () => {
  for (const { name, body } of BODIES) {
    bench(name, () => {
      renderBody(body);
    });
  }
});

let list: EmojiEntry[] = [];
beforeAll(async () => {
  list = await loadEmoji();
});

describe("emoji search", () => {
  for (const query of EMOJI_QUERIES) {
    bench(`"${query}"`, () => {
      searchEmoji(list, query);
    });
  }
});
