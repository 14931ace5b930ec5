// @vitest-environment jsdom
// A live read of a long huddle: 50 new lines arrive while 3,000 are shown in "Who said what"
// (speakers taking turns, a still now and then, a few accepted corrections). Timed: merging
// the page and rendering the update, React's commit included (goal: under 16 ms).
// Run by hand, with React's production build as shipped:
// cd web && NODE_ENV=production npx vitest bench --run src/huddles/notes/lines.bench.tsx
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, bench, describe } from "vitest";
import { median, ms, percentile } from "../../../bench/stats.mjs";
import type { NoteLine, NoteSuggestion } from "../types";
import { LinesPanel } from "./NotesView";
import { mergeLines } from "./reader";

const SPEAKERS = ["Ana Lima", "Bo Berg", "Mira Olsen", "Tomás Ruiz"];
const HELD = 3000;
const NEW = 50;

function lineOf(id: number): NoteLine {
  const turn = Math.floor(id / 3);
  return {
    id,
    kind: id % 97 === 0 ? "screen" : "speech",
    speakerName: SPEAKERS[turn % SPEAKERS.length]!,
    text: `Line ${id}: we went over the launch checklist again and agreed on the next step.`,
    startedAt: new Date(Date.UTC(2026, 11, 16, 10) + id * 4000).toISOString(),
  };
}

const held = Array.from({ length: HELD }, (_, i) => lineOf(i + 1));
const page = Array.from({ length: NEW }, (_, i) => lineOf(HELD + i + 1));
const suggestions: NoteSuggestion[] = [10, 500, 2200].map((lineId) => ({
  id: `s-${lineId}`,
  lineId,
  agentId: "a-scribe",
  status: "accepted",
  correction: `Corrected line ${lineId}`,
  createdAt: "2026-12-16T11:00:00Z",
  decidedAt: "2026-12-16T11:01:00Z",
  decidedBy: "m-ana",
}));
const credit = () => "Scribe's correction, accepted by Ana";

const samples: number[] = [];
let root: Root | null = null;
let container: HTMLElement | null = null;

/** Back to the 3,000 lines, in the one page that stays mounted as a pane would. */
function setup() {
  if (!root) {
    container = document.createElement("div");
    document.body.append(container);
    root = createRoot(container);
  }
  const r = root;
  flushSync(() =>
    r.render(<LinesPanel lines={held} suggestions={suggestions} live credit={credit} />),
  );
}

describe(`${HELD.toLocaleString("en")} lines shown`, () => {
  bench(
    `a live read adds ${NEW}`,
    () => {
      setup();
      const r = root!;
      const t0 = performance.now();
      flushSync(() => {
        // A live read replaces the suggestions with each answer, equal or not.
        const lines = mergeLines(held, page);
        r.render(<LinesPanel lines={lines} suggestions={[...suggestions]} live credit={credit} />);
      });
      samples.push(performance.now() - t0);
      if (container!.querySelectorAll(".hn-line").length !== HELD + NEW) {
        throw new Error("The new lines didn't render.");
      }
    },
    { iterations: 30, warmupIterations: 5, time: 0, warmupTime: 0 },
  );
});

afterAll(() => {
  root?.unmount();
  const timed = samples.slice(-30);
  console.log(
    [
      "Notes, who said what (goal: a live read adding 50 lines to 3,000 renders in under 16 ms)",
      "| lines | added | render (median) | 95th |",
      "|---|---|---|---|",
      `| ${HELD} | ${NEW} | ${ms(median(timed))} | ${ms(percentile(timed, 0.95))} |`,
    ].join("\n"),
  );
});
