// @vitest-environment node
// The to-dos store taking a burst of 1,000 "todo.updated" events into 5,000 known to-dos, with
// the due and needs-you counts read after every one (goal: over 50,000 events a second), then
// the one snapshot a render reads. The events mix what the server sends: renames, due times
// moving, agents changing state, to-dos done and reopened, a few with notices from others.
// Run by scripts/bench.d/todo-store, or by hand: cd web && npx vitest bench --run bench/todo-store.bench.ts
import { afterAll, bench, describe } from "vitest";
import type { Todo } from "../src/lib/api/types";
import type { TodosClient } from "../src/work/todos/client";
import { TodoStore } from "../src/work/todos/store/store";
import { median, ms, percentile } from "./stats.mjs";

const KNOWN = 5000;
const EVENTS = 1000;
const ME = "m-me";
const NOW = new Date("2026-12-16T15:00:00Z");
const DAY = 86_400_000;
const STATES = ["working", "review", "blocked", "subtasks", "plan", "failed", "none"];

function record(i: number, version: number): Todo {
  const owner = i % 5 === 0 ? "m-ana" : ME;
  return {
    id: `t-${i}`,
    title: `To-do ${i}, version ${version}`,
    status: (i + version) % 11 === 0 ? "done" : "open",
    ownerId: owner,
    assigneeId: i % 7 === 0 ? ME : null,
    parentId: i % 9 === 0 ? `t-${i - 1}` : null,
    dueAt:
      i % 3 === 0
        ? null
        : new Date(NOW.getTime() + (((i * 37 + version) % 10) - 4) * DAY).toISOString(),
    allDay: i % 4 === 0,
    agent:
      i % 6 === 0
        ? { memberId: "a-scout", state: STATES[(i + version) % STATES.length], handedBy: ME }
        : null,
    source: i % 8 === 0 ? { messageId: `msg-${i % 400}` } : null,
    updatedAt: new Date(NOW.getTime() + version * 1000).toISOString(),
  } as Todo;
}

function loadedStore(): TodoStore {
  const todos = Array.from({ length: KNOWN }, (_, i) => record(i, 0));
  const api = { list: async () => todos } as unknown as TodosClient;
  const store = new TodoStore({ api, meId: ME, now: () => NOW, notify: () => {} });
  return store;
}

let version = 0;
function burst(): Record<string, unknown>[] {
  version++;
  return Array.from({ length: EVENTS }, (_, n) => {
    const i = (n * 4999 + version * 131) % KNOWN;
    const event: Record<string, unknown> = {
      type: "todo.updated",
      todo: record(i, version * EVENTS + n),
    };
    if (n % 10 === 0) event.notice = { kind: "changed", actorId: "m-ana", text: "Renamed" };
    return event;
  });
}

const samples = new Map<string, number[]>();
const facts = new Map<string, string>();
let measuring = false;
const setup = (_task: unknown, mode: "warmup" | "run") => {
  measuring = mode === "run";
};
const options = { iterations: 100, warmupIterations: 10, time: 0, warmupTime: 0, setup };

const store = loadedStore();
await store.reload();

describe(`${EVENTS.toLocaleString("en")} "todo.updated" into ${KNOWN.toLocaleString("en")} to-dos`, () => {
  bench(
    "events, counts read after each",
    () => {
      const events = burst();
      let seen = 0;
      const t0 = performance.now();
      for (const event of events) {
        store.receive(event as { type: string });
        const counts = store.counts();
        seen += counts.dueCount + counts.needsYouCount;
      }
      const t = performance.now() - t0;
      if (measuring) samples.set("events", [...(samples.get("events") ?? []), t]);
      const { dueCount, needsYouCount } = store.counts();
      facts.set(
        "events",
        `${dueCount} due, ${needsYouCount} need you (${seen > 0 ? "read" : "—"})`,
      );
    },
    options,
  );
  bench(
    "the snapshot a render then reads",
    () => {
      store.upsert(record(1, version * EVENTS + EVENTS + 1));
      const t0 = performance.now();
      const snap = store.getSnapshot();
      const t = performance.now() - t0;
      if (measuring) samples.set("snapshot", [...(samples.get("snapshot") ?? []), t]);
      facts.set("snapshot", `${snap.todos.size} known, ${snap.list.length} listed`);
    },
    options,
  );
});

afterAll(() => {
  const events = samples.get("events") ?? [];
  const rate = Math.round(EVENTS / (median(events) / 1000));
  const lines = [
    `To-dos store, ${EVENTS.toLocaleString("en")} events into ${KNOWN.toLocaleString("en")} (goal: over 50,000 events a second with the counts current)`,
    "| work | median | 95th percentile | result |",
    "|---|---|---|---|",
  ];
  for (const [name, times] of samples) {
    lines.push(
      `| ${name} | ${ms(median(times))} | ${ms(percentile(times, 0.95))} | ${facts.get(name)} |`,
    );
  }
  lines.push(`Events a second (median burst): ${rate.toLocaleString("en")}`);
  console.log(lines.join("\n"));
});
