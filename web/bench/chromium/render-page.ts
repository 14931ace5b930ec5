// The page render.spec.ts drives, served by a Vite dev server: the client's own renderer and
// emoji search, timed in the browser. Exposes window.__pmRender once the modules are in.
import { renderBody } from "../../src/lib/markdown";
import { loadEmoji, searchEmoji } from "../../src/emoji";
import { findQuery, rankMembers, type MentionMember } from "../../src/composer/suggestions";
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

const FIRST = ["Ada", "Bo", "Cleo", "Dara", "Eli", "Fern", "Gus", "Hana", "Ivo", "Jun"];
const LAST = ["Abbott", "Berg", "Costa", "Dahl", "Eze", "Frost", "Gale", "Holm", "Ines", "Joy"];

/** 5,000 members (ten of them agents) with handles and names like a large workspace's. */
function members(count = 5000): MentionMember[] {
  return Array.from({ length: count }, (_, i) => {
    const name = `${FIRST[i % 10]} ${LAST[Math.floor(i / 10) % 10]} ${Math.floor(i / 100)}`;
    return {
      id: `m-${i}`,
      name,
      handle: name.toLowerCase().replace(/ /g, "-"),
      kind: i % 500 === 0 ? "agent" : "human",
    };
  });
}

/**
 * One key of an @mention over the list: the query found before the cursor and the members
 * ranked for it. The text typed so far goes one letter at a time; "@zq" matches nobody, so it
 * goes over the whole list.
 */
function suggestions() {
  const list = members();
  const before = "Could you look at the release notes with ";
  const typed = ["@", "@c", "@cl", "@cle", "@cleo", "@cleo-", "@cleo-d", "@zq"];
  const key = (text: string) => {
    const q = findQuery(before + text);
    return q && q.kind === "mention" ? rankMembers(list, q.query) : null;
  };
  // The first key after the list changes also sorts it (once per list).
  const first = time("the first key after the list changes", () => {
    const q = findQuery(`${before}@`)!;
    rankMembers([...list], q.query);
  });
  return {
    count: list.length,
    keys: [first, ...typed.map((text) => time(`"${text}"`, () => void key(text)))],
  };
}

declare global {
  interface Window {
    __pmRender?: { run: typeof run; suggestions: typeof suggestions };
  }
}
window.__pmRender = { run, suggestions };
