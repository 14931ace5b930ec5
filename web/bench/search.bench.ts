// @vitest-environment node
// The search dialog's own work over a workspace of 5,000 people, 300 agents and 2,000
// conversations: the groups for each key of a query typed letter by letter against a built
// index, and the index built again after a store change (new member and conversation maps).
// The dialog's render per key is in chromium/search.spec.ts. Run by scripts/bench.d/search,
// or by hand: cd web && npx vitest bench --run bench/search.bench.ts
import { afterAll, bench, describe } from "vitest";
import { agentsOf, peopleOf } from "../src/lib/live/lookups";
import type { Member } from "../src/lib/live";
import { localGroups, parseQuery, searchIndex, type SearchIndex } from "../src/search/model";
import { median, ms, percentile } from "./stats.mjs";
import { planMaps, workspacePlan, QUERIES } from "./search-workspace";

const viewer: Member = {
  id: "m-viewer",
  kind: "human",
  displayName: "Mira Okafor",
  handle: "mira-okafor",
};
const plan = workspacePlan();
const base = planMaps(plan, viewer);

/** A store change: the store hands out new maps with the same records. */
const changed = () => ({
  conversations: new Map(base.conversations),
  members: new Map(base.members),
});

const built = (() => {
  const state = changed();
  return searchIndex(state, viewer.id, agentsOf(state.members), peopleOf(state.members));
})();

/** Per query, per key: the query so far, its times and the rows of its groups. */
// Samples are kept only while tinybench measures, not while it warms up.
let measuring = false;
const setup = (_task: unknown, mode: "warmup" | "run") => {
  measuring = mode === "run";
};

const keys = new Map<string, { prefix: string; samples: number[]; rows: number }[]>();
const builds: number[] = [];
const lists: number[] = [];

function typeQuery(index: SearchIndex, query: string) {
  const perKey = keys.get(query) ?? [];
  keys.set(query, perKey);
  for (let n = 1; n <= query.length; n++) {
    const prefix = query.slice(0, n);
    const t0 = performance.now();
    const groups = localGroups(index, parseQuery(prefix), "all", false);
    const t = performance.now() - t0;
    const at = (perKey[n - 1] ??= { prefix, samples: [], rows: 0 });
    if (measuring) at.samples.push(t);
    at.rows = groups.conversations.length + groups.members.length;
  }
}

const options = { iterations: 200, warmupIterations: 20, time: 0, warmupTime: 0, setup };

describe(`search over ${plan.people.length} people, ${plan.agents.length} agents, ${base.conversations.size} conversations`, () => {
  for (const query of QUERIES) {
    bench(`"${query}" typed letter by letter`, () => typeQuery(built, query), options);
  }

  bench(
    "the index after a store change",
    () => {
      const state = changed();
      const agents = agentsOf(state.members);
      const people = peopleOf(state.members);
      const t0 = performance.now();
      searchIndex(state, viewer.id, agents, people);
      if (measuring) builds.push(performance.now() - t0);
    },
    { iterations: 40, warmupIterations: 5, time: 0, warmupTime: 0, setup },
  );

  bench(
    "the store's sorted people and agents after a members change (lib/live)",
    () => {
      const { members } = changed();
      const t0 = performance.now();
      agentsOf(members);
      peopleOf(members);
      if (measuring) lists.push(performance.now() - t0);
    },
    { iterations: 20, warmupIterations: 3, time: 0, warmupTime: 0, setup },
  );
});

afterAll(() => {
  const lines = [
    `${plan.people.length} people, ${plan.agents.length} agents, ${base.conversations.size} conversations; filter All, not scoped`,
    "| query | median per key | slowest key (median) | 95th percentile of all keys | rows at the first key |",
    "|---|---|---|---|---|",
  ];
  const all: number[] = [];
  const medians: number[] = [];
  for (const [query, perKey] of keys) {
    const keyMedians = perKey.map((k) => median(k.samples));
    const slowest = perKey[keyMedians.indexOf(Math.max(...keyMedians))]!;
    const samples = perKey.flatMap((k) => k.samples);
    all.push(...samples);
    medians.push(...keyMedians);
    lines.push(
      `| "${query}" | ${ms(median(keyMedians))} | ${ms(Math.max(...keyMedians))} at "${slowest.prefix}" | ${ms(percentile(samples, 0.95))} | ${perKey[0]!.rows} |`,
    );
  }
  lines.push(
    `| every key of every query | ${ms(median(medians))} | | ${ms(percentile(all, 0.95))} | |`,
  );
  lines.push(
    `the index after a store change: median ${ms(median(builds))}, 95th percentile ${ms(percentile(builds, 0.95))} (${builds.length} builds)`,
  );
  lines.push(
    `the store's sorted people and agents after a members change: median ${ms(median(lists))} (${lists.length} sorts)`,
  );
  console.log(lines.join("\n"));
});
