// @vitest-environment node
// The Automations page's pure work over 500 automations in 60 rooms: the tab counts, each tab's
// filter, the room select, the rooms sorted by name with their automations, and every row's pill
// and "when" (goal: each under 5 ms).
// Run by scripts/bench.d/automations, or by hand: cd web && npx vitest bench --run bench/automations.bench.ts
import { afterAll, bench, describe } from "vitest";
import {
  filterAutomations,
  filterCounts,
  groupByRoom,
  roomOptions,
  rowTime,
  whenText,
  type ListFilter,
  type ListRoom,
} from "../src/automations/list";
import { statusPill } from "../src/automations/status";
import { makeAutomation } from "../src/automations/testing";
import type { Automation, PausedReason } from "../src/automations/types";
import { sampled } from "./sampled";

const AUTOMATIONS = 500;
const ROOMS = 60;

const rooms = new Map<string, ListRoom>(
  Array.from({ length: ROOMS }, (_, i) => [
    `r-${i}`,
    {
      id: `r-${i}`,
      name: `${["ops", "Billing", "Ánchor", "deploys"][i % 4]} ${(i * 17) % ROOMS}`,
      private: i % 5 === 0,
    },
  ]),
);
const room = (id: string) => rooms.get(id);
const REASONS: (PausedReason | null)[] = [null, "manual", "failures", "budget", "room_archived"];

const automations: Automation[] = Array.from({ length: AUTOMATIONS }, (_, i) => {
  const paused = i % 7 === 0;
  return makeAutomation({
    id: `a-${i}`,
    name: `Digest ${(i * 7919) % AUTOMATIONS}`,
    roomId: `r-${(i * 31) % ROOMS}`,
    agentId: i % 41 === 0 ? `gone-${i}` : `agent-${i % 12}`,
    createdBy: `m-${i % 9}`,
    paused,
    pausedReason: paused ? REASONS[i % REASONS.length]! : null,
    webhook: i % 3 === 0,
    schedule: i % 4 === 0 ? null : { kind: "interval", minutes: 60 },
    scheduleLabel: i % 4 === 0 ? null : "Every hour",
    nextRunAt: i % 4 === 0 ? null : new Date(Date.UTC(2026, 11, 17, i % 24)).toISOString(),
    timeZone: ["Europe/Berlin", "America/New_York", "Asia/Tokyo", "UTC"][i % 4]!,
    budgetUse: i % 11 === 0 ? { state: "over", runs: 60, minutes: 10 } : null,
    lastRun:
      i % 5 === 0
        ? {
            id: `ar-${i}`,
            runId: `run-${i}`,
            status: i % 10 === 0 ? "failed" : "completed",
            createdAt: "2026-12-16T08:00:00Z",
          }
        : null,
  });
});
const ctx = { viewerId: "m-3", agentExists: (id: string) => !id.startsWith("gone-") };
const now = new Date("2026-12-17T10:00:00Z");

const { options, note, table } = sampled(30, 5);

describe(`${AUTOMATIONS} automations`, () => {
  bench(
    "tab counts",
    () => {
      const t0 = performance.now();
      const counts = filterCounts(automations, ctx);
      const t = performance.now() - t0;
      note("tab counts", t, JSON.stringify(counts));
    },
    options,
  );
  for (const filter of ["all", "attention", "mine", "paused"] as ListFilter[]) {
    bench(
      `${filter}, grouped by room`,
      () => {
        const t0 = performance.now();
        const groups = groupByRoom(filterAutomations(automations, filter, null, ctx), room);
        const t = performance.now() - t0;
        const shown = groups.reduce((n, g) => n + g.automations.length, 0);
        note(`${filter}, grouped`, t, `${shown} in ${groups.length} rooms`);
      },
      options,
    );
  }
  bench(
    "one room, needing a look",
    () => {
      const t0 = performance.now();
      const shown = filterAutomations(automations, "attention", "r-7", ctx);
      const t = performance.now() - t0;
      note("one room, needs a look", t, `${shown.length} shown`);
    },
    options,
  );
  bench(
    "room select",
    () => {
      const t0 = performance.now();
      const select = roomOptions(automations, room);
      const t = performance.now() - t0;
      note("room select", t, `${select.length - 1} rooms`);
    },
    options,
  );
  bench(
    "every row's pill, when and time",
    () => {
      const t0 = performance.now();
      let running = 0;
      for (const a of automations) {
        if (statusPill(a, ctx.agentExists).label === "On") running++;
        whenText(a);
        rowTime(a, now);
      }
      const t = performance.now() - t0;
      note("rows", t, `${running} on`);
    },
    options,
  );
});

afterAll(() => {
  console.log(table("Automations logic (goal: each under 5 ms)"));
});
