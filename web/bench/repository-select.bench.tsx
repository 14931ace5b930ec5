// @vitest-environment jsdom
// A room's GitHub tab, choosing among 5,000 repositories the app reaches: each keystroke in the
// select's search box, timed from the input event through React's commit (goal: under 5 ms a
// keystroke). The keys type "atlas-42" into an open menu, then erase it again; the menu draws
// the first matches only, asking for more typing to reach the rest.
// Run by scripts/bench.d/repository-select, or by hand:
// cd web && NODE_ENV=production npx vitest bench --run bench/repository-select.bench.tsx
import { fireEvent } from "@testing-library/dom";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, bench, describe } from "vitest";
import { REPOSITORY_LIMIT } from "../src/integrations/github/room/filters";
import { SearchSelect } from "../src/ui/SearchSelect";
import { median, ms, percentile } from "./stats.mjs";

const COUNT = 5000;
const OWNERS = ["fernhill", "atlas-labs", "northwind", "kestrel-io", "umbra"];
const repositories = Array.from(
  { length: COUNT },
  (_, i) => `${OWNERS[i % OWNERS.length]}/${["atlas", "web", "api", "docs"][i % 4]}-${i}`,
);
const options = [{ value: "", label: "Choose a repository…" }, ...repositories];
const TYPED = "atlas-42";

const samples: number[] = [];
let root: Root | null = null;
let container: HTMLElement | null = null;

function open(): HTMLInputElement {
  if (!root) {
    container = document.createElement("div");
    document.body.append(container);
    root = createRoot(container);
  }
  const r = root;
  flushSync(() =>
    r.render(
      <SearchSelect
        options={options}
        value=""
        placeholder="Find a repository"
        limit={REPOSITORY_LIMIT}
      />,
    ),
  );
  const button = container!.querySelector("button")!;
  flushSync(() => fireEvent.click(button));
  return document.querySelector<HTMLInputElement>('input[role="combobox"]')!;
}

function keystroke(input: HTMLInputElement, text: string) {
  const t0 = performance.now();
  flushSync(() => fireEvent.change(input, { target: { value: text } }));
  samples.push(performance.now() - t0);
  const mounted = document.querySelectorAll('[role="option"]').length;
  if (mounted > REPOSITORY_LIMIT) throw new Error(`${mounted} options drawn: over the limit.`);
}

describe(`${COUNT.toLocaleString("en")} repositories`, () => {
  bench(
    `typing and erasing "${TYPED}"`,
    () => {
      const input = open();
      for (let n = 1; n <= TYPED.length; n++) keystroke(input, TYPED.slice(0, n));
      for (let n = TYPED.length - 1; n >= 0; n--) keystroke(input, TYPED.slice(0, n));
      flushSync(() => fireEvent.keyDown(input, { key: "Escape" }));
    },
    { iterations: 20, warmupIterations: 3, time: 0, warmupTime: 0 },
  );
});

afterAll(() => {
  root?.unmount();
  const timed = samples.slice(-20 * TYPED.length * 2);
  console.log(
    [
      "Repository select (goal: each keystroke filters 5,000 repositories in under 5 ms)",
      "| repositories | keystrokes | per keystroke (median) | 95th | slowest |",
      "|---|---|---|---|---|",
      `| ${COUNT} | ${timed.length} | ${ms(median(timed))} | ${ms(percentile(timed, 0.95))} | ${ms(Math.max(...timed))} |`,
    ].join("\n"),
  );
});
