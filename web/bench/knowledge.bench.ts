// @vitest-environment node
// Knowledge's pure work: the line diff of a 2,000-line page against 1,999 changed lines (goal
// under 250 ms and 40 MB), a 2,100-line rewrite past the matching cap (under 5 ms), the check
// whether the rich editor can hold a 1 MB page (under 20 ms), and the list's filters and sorts
// over 2,000 pages (under 5 ms).
// Memory: a full collection before each diff and none during it, so the growth of the heap plus
// array buffers from just before to just after is what one diff allocated, an upper bound on
// what it held at once. The collector is reached through V8's flag, so no Node option is needed.
// Run by scripts/bench.d/knowledge, or by hand: cd web && npx vitest bench --run bench/knowledge.bench.ts
import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";
import { afterAll, bench, describe } from "vitest";
import type { KnowledgeOverview, PageSummary } from "../src/knowledge/client";
import { lineDiff } from "../src/knowledge/diff";
import { richTextAllowed } from "../src/knowledge/editor/markdown";
import { listSections, topicPages, type Person } from "../src/knowledge/list";
import { sampled } from "./sampled";

setFlagsFromString("--expose-gc");
const gc = runInNewContext("gc") as () => void;

const PAGES = 2000;
const PEOPLE = 300;
const MB = 1024 * 1024;

// A page's lines: prose, list items, a heading now and then, of different lengths.
const pageLine = (i: number, tag: string) =>
  i % 40 === 0
    ? `## Section ${i / 40} ${tag}`
    : i % 7 === 0
      ? `- step ${i}: run \`deploy --env=${tag}\` and wait for the checks`
      : `Line ${i} of the runbook (${tag}): who to call, which dashboard, and what to look for.`;
const before = Array.from({ length: 2000 }, (_, i) => pageLine(i, "old")).join("\n");
// Every line changed, a few old ones kept here and there so the matching has work to do.
const after = Array.from({ length: 1999 }, (_, i) =>
  i % 97 === 0 ? pageLine(i, "old") : pageLine(i, "new"),
).join("\n");
const rewriteBefore = Array.from({ length: 2100 }, (_, i) => pageLine(i, "v1")).join("\n");
const rewriteAfter = Array.from({ length: 2100 }, (_, i) => pageLine(i, "v2")).join("\n");

// About 1 KB of what pages hold that the rich editor keeps: every check scans the whole page.
const SECTION = [
  "## How we deploy",
  "",
  "Deploys go out from **main** after review; see [[Release checklist]] and",
  "[the dashboard](https://grafana.example.com/d/deploys). Use `make deploy ENV=prod` only",
  "from the build host, never from a laptop.",
  "",
  "1. Check the *staging* run is green.",
  "2. Announce it in #ops with the version: `v2.14.3`.",
  "3. Watch errors for ten minutes; roll back with `make rollback`.",
  "",
  "> If something looks wrong, stop and ask <u>before</u> retrying.",
  "",
  "```bash",
  "kubectl rollout status deploy/api --timeout=5m | grep -v '<none>'",
  "echo '| not | a | table |'",
  "```",
  "",
  "- Owners: ana@example.com, bo@example.com",
  "- Pager: [PagerDuty](https://example.pagerduty.com)",
  "",
  "---",
  "",
].join("\n");
const bigPage = SECTION.repeat(Math.ceil(MB / SECTION.length));

const pages: PageSummary[] = Array.from({ length: PAGES }, (_, i) => {
  const bio = i % 10 === 0;
  return {
    id: `p-${i}`,
    kind: bio ? "bio" : "topic",
    title: bio
      ? `Person ${i / 10}`
      : `${["Deploy", "Ánchor", "runbook", "On call"][i % 4]} ${(i * 7919) % PAGES}`,
    slug: `page-${i}`,
    excerpt: bio ? "Responsibilities: billing, invoices" : "How we do it.",
    tags: ["ops", "runbook"],
    dueEntries: i % 9 === 0 ? 2 : 0,
    pendingProposals: i % 23 === 0 ? 1 : 0,
    memberId: bio ? `m-${i / 10}` : null,
    updatedAt: new Date(2026, 11, 16 - (i % 60)).toISOString(),
  };
});
const overview: KnowledgeOverview = {
  index: { id: "start", kind: "index", title: "Start here", slug: "start-here" },
  pages,
  proposals: [],
  needsYou: 3,
  dueForYou: 1,
  settings: { reviewDays: 90, trustedAgentIds: [] },
};
const people: Person[] = Array.from({ length: PEOPLE }, (_, i) => ({
  id: `m-${i}`,
  name: `${["Ana", "bo", "Cy", "Dee", "Émile"][i % 5]} ${(i * 31) % PEOPLE}`,
}));

const { options, note, table } = sampled(30, 5);
const memory: number[] = [];

const used = () => {
  const m = process.memoryUsage();
  return m.heapUsed + m.arrayBuffers;
};

describe("the line diff", () => {
  bench(
    "2,000 lines against 1,999 changed",
    () => {
      gc();
      const base = used();
      const t0 = performance.now();
      const diff = lineDiff(before, after);
      const t = performance.now() - t0;
      const grown = used() - base;
      memory.push(grown);
      const counts = { same: 0, added: 0, removed: 0, fold: 0 };
      for (const line of diff.lines) counts[line.kind]++;
      note(
        "diff 2,000 × 1,999",
        t,
        `${counts.removed} removed, ${counts.added} added, ${counts.same} kept; ${(grown / MB).toFixed(1)} MB allocated`,
      );
    },
    options,
  );
  bench(
    "2,100 lines rewritten, past the cap",
    () => {
      const t0 = performance.now();
      const diff = lineDiff(rewriteBefore, rewriteAfter);
      const t = performance.now() - t0;
      note("diff 2,100 fall-back", t, `${diff.lines.length} lines, all removed then added`);
    },
    options,
  );
});

describe("the page editor's mode", () => {
  bench(
    "whether a 1 MB page can be rich text",
    () => {
      const t0 = performance.now();
      const allowed = richTextAllowed(bigPage);
      const t = performance.now() - t0;
      note(
        "rich-text check, 1 MB",
        t,
        `${(bigPage.length / MB).toFixed(2)} MB, allowed: ${allowed}`,
      );
    },
    options,
  );
});

describe(`${PAGES.toLocaleString("en")} pages`, () => {
  bench(
    "All: pages by title and people by name",
    () => {
      const t0 = performance.now();
      const list = listSections(overview, "all", people, "m-3");
      const t = performance.now() - t0;
      const shown =
        list.filter === "all" ? `${list.pages.length} pages, ${list.people.length} people` : "";
      note("All", t, shown);
    },
    options,
  );
  bench(
    "Review due",
    () => {
      const t0 = performance.now();
      const list = listSections(overview, "due", people, "m-3");
      const t = performance.now() - t0;
      note("Review due", t, list.filter === "due" ? `${list.due.length} pages and bios` : "");
    },
    options,
  );
  bench(
    "People",
    () => {
      const t0 = performance.now();
      const list = listSections(overview, "people", people, "m-3");
      const t = performance.now() - t0;
      note("People", t, list.filter === "people" ? `${list.people.length} people` : "");
    },
    options,
  );
  bench(
    "pages by title",
    () => {
      const t0 = performance.now();
      const sorted = topicPages(pages);
      const t = performance.now() - t0;
      note("sort by title", t, `${sorted.length} topic pages`);
    },
    options,
  );
});

afterAll(() => {
  const most = Math.max(...memory) / MB;
  console.log(
    table(
      "Knowledge logic (goals: the diff under 250 ms and 40 MB; the fall-back under 5 ms; the 1 MB check under 20 ms; each list under 5 ms)",
    ),
  );
  console.log(`Most one diff of 2,000 × 1,999 allocated: ${most.toFixed(1)} MB`);
});
