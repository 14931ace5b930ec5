// The page render.spec.ts drives, served by a Vite dev server: the client's own renderer and
// emoji search, timed in the browser. Exposes window.__pmRender once the modules are in.
import { renderBody } from "../../src/lib/markdown";
import { loadEmoji, searchEmoji } from "../../src/emoji";
import { BODIES, EMOJI_QUERIES } from "../bodies";

export interface Timing {
  name: string;
  /** Per call, one figure per sample. */
  samples: number[];
}

/** Per-call times of `work`: warmed up, then `samples` batches of enough calls for ~5 ms each. */
function time(name: string, work: () => void, samples = 40): Timing {
  for (let i = 0; i < 50; i++) work();
  const start = performance.now();
  let probe = 0;
  while (performance.now() - start < 20) {
    work();
    probe += 1;
  }
  const perBatch = Math.max(1, Math.round((5 * probe) / 20));
  const out: number[] = [];
  for (let s = 0; s < samples; s++) {
    const t0 = performance.now();
    for (let i = 0; i < perBatch; i++) work();
    out.push((performance.now() - t0) / perBatch);
  }
  return { name, samples: out };
}

async function run() {
  const list = await loadEmoji();
  const renders = BODIES.map(({ name, body }) => time(name, () => void renderBody(body)));
  const searches = EMOJI_QUERIES.map((q) => time(`"${q}"`, () => void searchEmoji(list, q)));
  return { emojiCount: list.length, renders, searches };
}

declare global {
  interface Window {
    __pmRender?: { run: typeof run };
  }
}
window.__pmRender = { run };
