// @vitest-environment node
// The memory graph for 300, 500 and 2,000 memories with 100 conversations, 40 people and 60
// places: the model (goal at 500: under 20 ms) and the 320-tick layout run in slices between
// tasks (goal at 500: done within 2 s, no slice over 50 ms), then the 160 ticks of a return with
// remembered positions. Run by scripts/bench.d/memory-graph, or by hand:
// cd web && npx vitest bench --run src/agents/memory/graph/graph.bench.ts
import { afterAll, bench, describe } from "vitest";
import { median, ms, percentile } from "../../../../bench/stats.mjs";
import type { Place } from "../rules";
import type { Episode, MemoryRecord } from "../types";
import {
  keepPositions,
  layoutPlan,
  makeSimulation,
  runTicks,
  seedPositions,
  taskScheduler,
  warmUpRun,
  DEFAULT_SIZE,
  type Positions,
} from "./layout";
import { DEFAULT_LAYERS, buildGraph, type GraphData } from "./model";
import { MEMORY_KINDS } from "../rules";

const CONVERSATIONS = 100;
const PEOPLE = 40;
const PLACES = 60;
const FIRST = ["Mira", "Tomás", "Nelka", "Ossi", "Ana", "Jun", "Priya", "Lars", "Zoë", "Kofi"];
const LAST = ["Olsen", "Ruiz", "Dev", "Varga", "Lee", "Park"];

/** A team's memory: most learned in conversations, some added or saved, a few migrated. */
function dataOf(count: number): GraphData {
  const start = Date.UTC(2026, 1, 1);
  const people = Array.from({ length: PEOPLE }, (_, i) => ({
    id: `m-${i}`,
    name: `${FIRST[i % FIRST.length]} ${LAST[Math.floor(i / FIRST.length) % LAST.length]}${i >= 60 ? i : ""}`,
  }));
  const places = new Map<string, Place>(
    Array.from({ length: PLACES }, (_, i) => [
      `r-${i}`,
      i % 4 === 0
        ? { label: `DM with ${people[i % PEOPLE]!.name}`, private: true }
        : { label: `#room-${i}`, private: false },
    ]),
  );
  const episodes: Episode[] = Array.from({ length: CONVERSATIONS }, (_, i) => ({
    id: `e-${i}`,
    kind: ["thread", "chat", "huddle", "room_day", "agent_chat"][i % 5]!,
    name: `Thread “Topic ${i}”`,
    roomId: `r-${i % PLACES}`,
    startedAt: new Date(start + i * 3_600_000).toISOString(),
    lastActivityAt: new Date(start + i * 3_600_000 + 1_800_000).toISOString(),
    people: [0, 1, 2].map((k) => ({ memberId: `m-${(i * 3 + k) % PEOPLE}`, role: "asked" })),
  }));
  const live: MemoryRecord[] = [];
  const replaced = new Map<string, MemoryRecord[]>();
  for (let i = 0; i < count; i++) {
    const named = i % 3 === 0 ? ` with ${people[i % PEOPLE]!.name}` : "";
    const base = {
      id: `mem-${i}`,
      content: `Remember item ${i} about the release${named} and its checklist`,
      kind: MEMORY_KINDS[i % MEMORY_KINDS.length],
      createdAt: new Date(start + i * 60_000).toISOString(),
      recallCount: (i * 7) % 23,
      pinned: i % 40 === 0,
    };
    const e = episodes[i % CONVERSATIONS]!;
    switch (i % 10) {
      case 0:
        live.push({ ...base, source: "person", addedBy: `m-${i % PEOPLE}` });
        break;
      case 1:
        live.push({ ...base, source: "agent", roomId: `r-${i % PLACES}` });
        break;
      case 2:
        live.push({ ...base, source: "migration" });
        break;
      default:
        live.push({
          ...base,
          source: "learned",
          learnedFrom: { id: e.id, kind: e.kind, name: e.name, roomId: e.roomId },
        });
    }
    if (i % 25 === 0) {
      replaced.set(base.id, [
        { ...base, id: `old-${i}`, supersededBy: base.id, supersededAt: base.createdAt },
      ]);
    }
  }
  return {
    live,
    replaced,
    episodes,
    people,
    agentId: "m-agent",
    place: (roomId, label) =>
      places.get(roomId ?? "") ?? { label: label || "a conversation", private: true },
    now: new Date(start + 40 * 86_400_000),
  };
}

const SIZES = [300, 500, 2000];
const filter = { kinds: new Set(MEMORY_KINDS), layers: DEFAULT_LAYERS };
const DATA = new Map(SIZES.map((n) => [n, dataOf(n)]));

let measuring = false;
const setup = (_task: unknown, mode: "warmup" | "run") => {
  measuring = mode === "run";
};
interface Row {
  model: number[];
  nodes: number;
  links: number;
  layout: number[];
  longestSlice: number[];
  slices: number[];
  longestTick: number[];
  back: number[];
  backLongest: number[];
}
const rows = new Map<number, Row>();
const row = (n: number) => {
  let r = rows.get(n);
  if (!r) {
    r = {
      model: [],
      nodes: 0,
      links: 0,
      layout: [],
      longestSlice: [],
      slices: [],
      longestTick: [],
      back: [],
      backLongest: [],
    };
    rows.set(n, r);
  }
  return r;
};

/** The ticks as the tab runs them: slices of about 10 ms, each its own task. */
async function layOut(n: number, kept: Positions) {
  const model = buildGraph(DATA.get(n)!, filter);
  const remembered = seedPositions(model.nodes, model.links, kept) > 0;
  const plan = layoutPlan(remembered);
  const sim = makeSimulation(model.nodes, model.links, DEFAULT_SIZE, plan.alpha);
  const slices: number[] = [];
  // The longest single tick: no slice can be shorter.
  let longestTick = 0;
  const tick = sim.tick.bind(sim);
  sim.tick = (iterations?: number) => {
    const t0 = performance.now();
    const result = tick(iterations);
    longestTick = Math.max(longestTick, performance.now() - t0);
    return result;
  };
  const t0 = performance.now();
  // As the tab does: the page's first large layout is preceded by a small one.
  const warm = warmUpRun(model.nodes, model.links, DEFAULT_SIZE, taskScheduler(), (s) =>
    slices.push(s),
  );
  if (warm) await warm.done;
  await runTicks(sim, plan.ticks, taskScheduler(), (s) => slices.push(s)).done;
  const total = performance.now() - t0;
  keepPositions(model.nodes, kept);
  return { total, slices, longestTick };
}

const options = { iterations: 20, warmupIterations: 5, time: 0, warmupTime: 0, setup };
const layoutOptions = { iterations: 3, warmupIterations: 0, time: 0, warmupTime: 0, setup };

for (const n of SIZES) {
  describe(`${n.toLocaleString("en")} memories, ${CONVERSATIONS} conversations, ${PEOPLE} people, ${PLACES} places`, () => {
    bench(
      "the model",
      () => {
        const t0 = performance.now();
        const model = buildGraph(DATA.get(n)!, filter);
        const t = performance.now() - t0;
        const r = row(n);
        r.nodes = model.nodes.length;
        r.links = model.links.length;
        if (measuring) r.model.push(t);
      },
      options,
    );
    bench(
      "the layout, fresh and on return",
      async () => {
        const kept: Positions = new Map();
        const fresh = await layOut(n, kept);
        const back = await layOut(n, kept);
        if (!measuring) return;
        const r = row(n);
        r.layout.push(fresh.total);
        r.longestSlice.push(Math.max(...fresh.slices));
        r.slices.push(fresh.slices.length);
        r.longestTick.push(fresh.longestTick);
        r.back.push(back.total);
        r.backLongest.push(Math.max(...back.slices));
      },
      layoutOptions,
    );
  });
}

afterAll(() => {
  const lines = [
    "Memory graph (goals at 500 memories: model under 20 ms; 320-tick layout within 2 s, no task over 50 ms)",
    "| memories | nodes, links | model (median, 95th) | 320 ticks done (median) | longest slice | slices | longest tick | return: 160 ticks, longest slice |",
    "|---|---|---|---|---|---|---|---|",
  ];
  for (const n of SIZES) {
    const r = row(n);
    lines.push(
      `| ${n.toLocaleString("en")} | ${r.nodes}, ${r.links} | ${ms(median(r.model))}, ${ms(percentile(r.model, 0.95))} | ` +
        `${ms(median(r.layout))} | ${ms(Math.max(...r.longestSlice))} | ${median(r.slices)} | ${ms(Math.max(...r.longestTick))} | ` +
        `${ms(median(r.back))}, ${ms(Math.max(...r.backLongest))} |`,
    );
  }
  console.log(lines.join("\n"));
});
