// @vitest-environment jsdom
// The To-dos page over 2,000 to-dos: working out its sections, filters and header counts (goal:
// under 5 ms), then one "todo.updated" into the mounted page, timed through React's commit, with
// the rows it re-rendered counted (goal: only the changed row, and the counts).
// The page mounts in the test workspace, whose `act` needs React's development build, so the
// event's time is an upper bound. In jsdom every row is mounted (nothing has a size).
// Run by scripts/bench.d/todo-store, or by hand: cd web && npx vitest bench --run bench/todo-page.bench.tsx
import { act } from "@testing-library/react";
import { afterAll, bench, describe, vi } from "vitest";
import { ME, mountInWorkspace } from "../src/messages/actions/testWorkspace";
import * as chips from "../src/work/todos/page/chips";
import {
  NO_FILTERS,
  applyFilters,
  buildSections,
  headerCounts,
  labelChoices,
} from "../src/work/todos/page/sections";
import { TodosPage } from "../src/work/todos/page/TodosPage";
import type { TodoRecord } from "../src/work/todos/parts/model";
import { fakeTodos } from "../src/work/todos/parts/testing";
import { median, ms, percentile } from "./stats.mjs";

// Each row's render builds its chips once: counting those calls counts row renders.
vi.mock("../src/work/todos/page/chips", async (original) => {
  const real = await original<typeof chips>();
  return { ...real, rowChips: vi.fn(real.rowChips) };
});

const COUNT = 2000;
const NOW = new Date(2026, 11, 16, 14, 0);
const DAY = 86_400_000;
const STATES = ["working", "review", "blocked", "subtasks", "plan", "failed"];
const LABELS = ["Ops", "Home", "Launch", "Design", "Billing"];

function record(i: number): TodoRecord {
  return {
    id: `t-${i}`,
    title: `To-do ${i}`,
    status: i % 13 === 0 ? "done" : "open",
    ownerId: i % 5 === 0 ? "m-ana" : ME.id,
    assigneeIds: i % 5 === 0 ? [ME.id] : [],
    dueAt: i % 3 === 0 ? null : new Date(NOW.getTime() + ((i % 21) - 8) * DAY).toISOString(),
    allDay: i % 4 === 0,
    priority: (["high", "normal", "low"] as const)[i % 3],
    labels: [LABELS[i % LABELS.length]!],
    agent: i % 6 === 0 ? { memberId: "a-scout", state: STATES[i % STATES.length]! } : null,
    suggestion: i % 97 === 0 ? "pending" : null,
    position: i % 3 === 0 ? i : null,
    createdAt: new Date(NOW.getTime() - i * 60_000).toISOString(),
    completedAt: i % 13 === 0 ? new Date(NOW.getTime() - i * 1000).toISOString() : null,
    updatedAt: "1",
  };
}

const list = Array.from({ length: COUNT }, (_, i) => record(i));
const samples = new Map<string, number[]>();
const facts = new Map<string, string>();
let measuring = false;
const setup = (_task: unknown, mode: "warmup" | "run") => {
  measuring = mode === "run";
};
const take = (name: string, t: number, fact: string) => {
  if (!measuring) return;
  samples.set(name, [...(samples.get(name) ?? []), t]);
  facts.set(name, fact);
};

function sectionsOf(filters: typeof NO_FILTERS) {
  const t0 = performance.now();
  const sections = buildSections(applyFilters(list, filters, ME.id), ME.id, NOW);
  const counts = headerCounts(list, ME.id, NOW);
  const labels = labelChoices(list);
  const t = performance.now() - t0;
  const rows = sections.reduce((n, s) => n + s.todos.length, 0);
  return {
    t,
    fact: `${sections.length} sections, ${rows} rows, ${counts.open} open, ${labels.length} labels`,
  };
}

const store = fakeTodos(list, ME.id);
await mountInWorkspace(
  <store.Provider>
    <TodosPage now={() => NOW} />
  </store.Provider>,
);
await act(async () => {});
let version = 1;

describe(`the To-dos page over ${COUNT.toLocaleString("en")} to-dos`, () => {
  const options = { iterations: 200, warmupIterations: 20, time: 0, warmupTime: 0, setup };
  bench(
    "sections and counts, no filter",
    () => {
      const { t, fact } = sectionsOf(NO_FILTERS);
      take("sections", t, fact);
    },
    options,
  );
  bench(
    "sections and counts, a label filter",
    () => {
      const { t, fact } = sectionsOf({ ...NO_FILTERS, labels: ["ops"] });
      take("sections, filtered", t, fact);
    },
    options,
  );
  bench(
    "one event into the mounted page",
    async () => {
      version++;
      const i = (version * 37) % COUNT;
      const next = { ...store.get(`t-${i}`)!, title: `To-do ${i}, take ${version}` };
      next.updatedAt = new Date(NOW.getTime() + version * 1000).toISOString();
      vi.mocked(chips.rowChips).mockClear();
      const t0 = performance.now();
      await act(async () => store.value.upsert(next));
      const t = performance.now() - t0;
      const rows = new Set(vi.mocked(chips.rowChips).mock.calls.map(([todo]) => todo.id));
      take("one event", t, `rows re-rendered: ${rows.size} (${[...rows].join(", ") || "none"})`);
    },
    { ...options, iterations: 50, warmupIterations: 5 },
  );
});

afterAll(() => {
  const lines = [
    `To-dos page, ${COUNT.toLocaleString("en")} to-dos (goals: sections under 5 ms; one event re-renders only its row and the counts)`,
    "| work | median | 95th percentile | result |",
    "|---|---|---|---|",
  ];
  for (const [name, times] of samples)
    lines.push(
      `| ${name} | ${ms(median(times))} | ${ms(percentile(times, 0.95))} | ${facts.get(name)} |`,
    );
  console.log(lines.join("\n"));
});
