// @vitest-environment node
// The Work view's pure work over 5,000 work items: the "For you" and project list sections
// (goal under 10 ms), the work items routine taking the to-dos store's copies after a store
// change and after a fresh list (goal under 2 ms per store change), and a month calendar of
// 1,000 tasks laid out in lanes (goal under 5 ms). Items mix what the server sends: agents at
// work, plans, suggestions, sub-tasks with their parents, done tasks, dates around today.
// Run by scripts/bench.d/work-view, or by hand: cd web && npx vitest bench --run bench/work-view.bench.ts
import { afterAll, bench, describe } from "vitest";
import type { Todo } from "../src/lib/api/types";
import type { WorkItem } from "../src/work/todos/client";
import { layoutMonth } from "../src/work/board/calendar";
import { WorkItemsRoutine } from "../src/work/view/routine";
import { columnList, forYouList } from "../src/work/view/sections";
import { columnsOf } from "../src/work/view/stages";
import { sampled } from "./sampled";

const ITEMS = 5000;
const MONTH_TASKS = 1000;
const ME = "m-me";
const NOW = new Date(2026, 11, 16, 10, 0);
const DAY = 86_400_000;
const STATES = ["working", "review", "blocked", "subtasks", "plan", "failed", "none"];
const NEEDS = [null, null, null, "review", "approve", "blocked", "plan"];
const STATUSES = ["s-todo", "s-doing", "s-qa", "s-blocked", "s-review", "s-done"];
const columns = columnsOf(
  STATUSES.map((id, position) => ({
    id,
    name: id.slice(2).toUpperCase(),
    kind: (["todo", "doing", "doing", "blocked", "review", "done"] as const)[position]!,
    position,
    builtIn: id !== "s-qa",
  })),
);

function task(i: number, version: number): Todo {
  const done = i % 11 === 0;
  return {
    id: `t-${i}`,
    ref: `ATL-${i}`,
    title: `Task ${i}`,
    status: done ? "done" : "open",
    ownerId: i % 5 === 0 ? "m-ana" : ME,
    assigneeIds: i % 7 === 0 ? [ME] : i % 13 === 0 ? ["m-ana"] : [],
    parentId: i % 9 === 0 ? `t-${i - 1}` : null,
    statusId: STATUSES[i % STATUSES.length],
    suggestion: i % 97 === 0 ? "pending" : null,
    priority: (["high", "normal", "low"] as const)[i % 3],
    dueAt:
      i % 3 === 0
        ? null
        : new Date(NOW.getTime() + ((i % 21) - 7) * DAY + (i % 24) * 3.6e6).toISOString(),
    startAt: i % 4 === 0 ? new Date(NOW.getTime() + ((i % 21) - 9) * DAY).toISOString() : null,
    allDay: i % 4 === 0,
    agent:
      i % 6 === 0
        ? { memberId: "a-scout", state: STATES[i % STATES.length], run: { status: "running" } }
        : null,
    planning: i % 31 === 0 ? { state: "planning", round: 2 } : null,
    createdAt: new Date(NOW.getTime() - i * 60_000).toISOString(),
    completedAt: done ? new Date(NOW.getTime() - i * 30_000).toISOString() : null,
    updatedAt: new Date(NOW.getTime() + version * 1000).toISOString(),
  } as Todo;
}
const items: WorkItem[] = Array.from({ length: ITEMS }, (_, i) => ({
  task: task(i, 0),
  projectName: "Atlas",
  statusName: "Doing",
  needsYou: NEEDS[i % NEEDS.length] as WorkItem["needsYou"],
}));

const { options, note, table } = sampled(100, 10);

// The store holds its own copies: without the list's fields, with the same update times.
const store = new Map<string, Todo>(
  items.map(({ task: t }) => {
    // Built without `ref` rather than deleting it, which would leave a slow dictionary object.
    const fields = Object.entries(t).filter(([key]) => key !== "ref");
    return [t.id, { ...Object.fromEntries(fields), notes: "From the store" } as Todo];
  }),
);
const routine = new WorkItemsRoutine({
  load: async () => items,
  timers: { set: () => 0, clear: () => {} },
});
routine.set({ scope: "you", q: "" });
await Promise.resolve();
await Promise.resolve();

let version = 0;
let fresh: WorkItem[] = items;
const listRoutine = new WorkItemsRoutine({
  load: async () => fresh,
  timers: { set: () => 0, clear: () => {} },
});
listRoutine.set({ scope: "team", q: "" });

describe(`${ITEMS.toLocaleString("en")} work items`, () => {
  bench(
    "For you sections",
    () => {
      const t0 = performance.now();
      const list = forYouList(items, { meId: ME, now: NOW });
      const t = performance.now() - t0;
      note("for-you", t, list.sections.map((s) => `${s.key} ${s.items.length}`).join(", "));
    },
    options,
  );
  bench(
    "project sections",
    () => {
      const t0 = performance.now();
      const list = columnList(items, columns);
      const t = performance.now() - t0;
      note("project", t, `${list.sections.length} sections, ${list.children.size} parents folding`);
    },
    options,
  );
  bench(
    "store change: one task newer",
    () => {
      version++;
      const i = (version * 131) % ITEMS;
      const next = new Map(store);
      next.set(`t-${i}`, task(i, version));
      const t0 = performance.now();
      routine.storeChanged(next);
      const t = performance.now() - t0;
      note("store-change", t, `${routine.getSnapshot().items!.length} items checked`);
    },
    options,
  );
  bench(
    "a fresh list against the store",
    async () => {
      // Every listed task is a new object, so each is compared field by field.
      fresh = items.map((item) => ({ ...item, task: { ...item.task } }));
      listRoutine.reload();
      await Promise.resolve();
      await Promise.resolve();
      const t0 = performance.now();
      listRoutine.storeChanged(store);
      const t = performance.now() - t0;
      const same = listRoutine.getSnapshot().items === fresh;
      note("fresh-list", t, `${fresh.length} compared, none newer: ${same}`);
    },
    options,
  );
});

const monthItems: WorkItem[] = Array.from({ length: MONTH_TASKS }, (_, i) => {
  const first = new Date(2026, 11, 1 + (i % 31), 9);
  const span = i % 5 === 0 ? (i % 9) + 1 : 0;
  return {
    task: {
      id: `m-${i}`,
      title: `Month task ${i}`,
      status: "open",
      startAt: span ? first.toISOString() : null,
      dueAt: new Date(first.getTime() + span * DAY).toISOString(),
    } as Todo,
  };
});

describe(`a month of ${MONTH_TASKS.toLocaleString("en")} tasks`, () => {
  bench(
    "calendar layout",
    () => {
      const t0 = performance.now();
      const weeks = layoutMonth(monthItems, 2026, 11);
      const t = performance.now() - t0;
      const more = weeks.reduce((n, w) => n + w.more, 0);
      note("calendar", t, `${weeks.length} weeks, ${more} under "+ more"`);
    },
    options,
  );
});

afterAll(() =>
  console.log(
    table(
      "Work view logic (goals: sections of 5,000 under 10 ms; store change under 2 ms; a month of 1,000 under 5 ms)",
    ),
  ),
);
