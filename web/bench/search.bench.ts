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

/**
 * A store change: the store hands out a new map of whichever changed, holding the same records
 * but the changed one. "first" is a first build: every record new, as on the first opening.
 */
type Change = "first" | "conversation" | "member";
const CHANGES: Record<Change, string> = {
  first: "the index built from scratch (every record new)",
  conversation: "the index after one conversation changed (a message came in)",
  member: "the index after one member changed",
};
let state = { conversations: base.conversations, members: base.members };
let turn = 0;
function changed(change: Change = "first") {
  turn += 1;
  if (change === "first") {
    state = {
      conversations: new Map([...base.conversations].map(([id, c]) => [id, { ...c }])),
      members: new Map([...base.members].map(([id, m]) => [id, { ...m }])),
    };
  } else if (change === "conversation") {
    const conversations = new Map(state.conversations);
    const id = `r-${turn % plan.rooms.length}`;
    conversations.set(id, { ...conversations.get(id)!, lastMessageAt: new Date().toISOString() });
    state = { ...state, conversations };
  } else {
    const members = new Map(state.members);
    const id = `m-p${turn % plan.people.length}`;
    members.set(id, { ...members.get(id)! });
    state = { ...state, members };
  }
  return state;
}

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
const builds = new Map<Change, number[]>((Object.keys(CHANGES) as Change[]).map((c) => [c, []]));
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

  for (const change of Object.keys(CHANGES) as Change[]) {
    bench(
      CHANGES[change],
      () => {
        const state = changed(change);
        const agents = agentsOf(state.members);
        const people = peopleOf(state.members);
        const t0 = performance.now();
        searchIndex(state, viewer.id, agents, people);
        if (measuring) builds.get(change)!.push(performance.now() - t0);
      },
      { iterations: 40, warmupIterations: 5, time: 0, warmupTime: 0, setup },
    );
  }

  bench(
    "the store's sorted people and agents after a members change (lib/live)",
    () => {
      const { members } = changed("member");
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
  for (const [change, times] of builds) {
    lines.push(
      `${CHANGES[change]}: median ${ms(median(times))}, 95th percentile ${ms(percentile(times, 0.95))} (${times.length} builds)`,
    );
  }
  lines.push(
    `the store's sorted people and agents after a members change: median ${ms(median(lists))} (${lists.length} sorts)`,
  );
  console.log(lines.join("\n"));
});
