import { renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import {
  canvasAspect,
  canvasScale,
  fitTransform,
  graphKeep,
  layoutPlan,
  panIntoView,
  runTicks,
  seedPositions,
  tooltipPlace,
  type GraphSimulation,
  type TickScheduler,
} from "./layout";
import type { GraphLink, GraphModel, GraphNode, NodeType } from "./model";
import { useGraphLayout } from "./useGraphLayout";

const node = (
  id: string,
  type: NodeType,
  x = 0,
  y = 0,
  fields: Partial<GraphNode> = {},
): GraphNode => ({
  id,
  type,
  ref: id,
  radius: type === "person" ? 13 : type === "episode" ? 15 : 5,
  label: id,
  x,
  y,
  ...fields,
});

describe("layout settings", () => {
  it.each([
    [580, 540, 1, 580 / 540],
    [200, 200, 0.75, 1],
    [4000, 2000, 1.9, 2],
    [300, 1000, Math.sqrt(300_000 / 313_200), 0.6],
    [2000, 500, Math.sqrt(1_000_000 / 313_200), 2.6],
  ])("a %i × %i canvas has scale %f and aspect %f", (width, height, scale, aspect) => {
    expect(canvasScale({ width, height })).toBeCloseTo(scale, 6);
    expect(canvasAspect({ width, height })).toBeCloseTo(aspect, 6);
  });

  it("runs half the ticks from alpha 0.5 when positions were remembered", () => {
    expect(layoutPlan(false)).toEqual({ alpha: 1, ticks: 320 });
    expect(layoutPlan(true)).toEqual({ alpha: 0.5, ticks: 160 });
  });

  it("fits the nodes' bounds into the canvas, centred a little above the middle", () => {
    // A memory at (-100, 0) r 5 and a person at (100, 0): bounds x -105..142, y -13..37.
    const nodes = [node("m", "memory", -100, 0), node("p", "person", 100, 0)];
    const t = fitTransform(nodes, { width: 580, height: 540 });
    // 548 / 247 would be 2.2: the scale stops at 1.4.
    expect(t.k).toBe(1.4);
    expect(t.x).toBeCloseTo(290 - 1.4 * 18.5);
    expect(t.y).toBeCloseTo(259 - 1.4 * 12);
  });

  it.each([
    ["a spread that needs zooming out past 0.3 stops at 0.3", 5000, 0.3],
    ["a spread 1,000 px wide with the people's names", 1000 - 2 * 42, (580 - 32) / 1000],
  ])("%s", (_name, spread, k) => {
    const nodes = [node("a", "person", 0, 0), node("b", "person", spread, 0)];
    expect(fitTransform(nodes, { width: 580, height: 540 }).k).toBeCloseTo(k);
  });

  it("measures places by half their width across, and at most 48 up and down", () => {
    const pill = node("r", "place", 0, 0, { width: 200, radius: 48 });
    const t = fitTransform([pill], { width: 580, height: 540 });
    // 200 wide, 96 tall: (580 − 32) / 200 = 2.74 and (540 − 56) / 96 ≈ 5, clamped to 1.4.
    expect(t).toEqual({ k: 1.4, x: 290, y: 259 });
    const wide = fitTransform([node("r", "place", 0, 0, { width: 1096 })], {
      width: 580,
      height: 540,
    });
    expect(wide.k).toBeCloseTo(0.5);
  });

  it.each([
    [{ x: 100, y: 100 }, null],
    [
      { x: 10, y: 100 },
      { dx: 30, dy: 0 },
    ],
    [
      { x: 560, y: 520 },
      { dx: -40, dy: -30 },
    ],
    [{ x: 40, y: 40 }, null],
  ])("pans a node at %j into view by %j", (point, pan) => {
    expect(panIntoView(point, { width: 580, height: 540 })).toEqual(pan);
  });

  it.each([
    [
      "beside the pointer",
      { x: 100, y: 100 },
      { width: 580, height: 540 },
      { left: 114, top: 114 },
    ],
    [
      "flipped near the far corner",
      { x: 500, y: 500 },
      { width: 580, height: 540 },
      { left: 286, top: 386 },
    ],
    [
      "8 px inside when it fits neither way",
      { x: 100, y: 50 },
      { width: 250, height: 120 },
      { left: 8, top: 8 },
    ],
  ])("places a 200 × 100 tooltip %s", (_name, pointer, box, at) => {
    expect(tooltipPlace(pointer, { width: 200, height: 100 }, box)).toEqual(at);
  });

  it("seeds remembered nodes where they were and new ones next to a placed neighbour, over two passes", () => {
    const a = node("a", "memory", 0, 0);
    const b = node("b", "memory", 0, 0);
    const c = node("c", "memory", 0, 0);
    const lone = node("lone", "memory", 7, 7);
    const links: GraphLink[] = [
      // c is reached through b, which is only placed in this pass: the second pass places c.
      { source: c, target: b, type: "about" },
      { source: a, target: b, type: "learned" },
    ];
    const kept = new Map([["a", { x: 50, y: 60 }]]);
    expect(seedPositions([a, b, c, lone], links, kept)).toBe(1);
    expect([a.x, a.y, b.x, b.y, c.x, c.y]).toEqual([50, 60, 66, 70, 82, 80]);
    expect([lone.x, lone.y]).toEqual([7, 7]);
    expect(seedPositions([node("x", "memory")], [], kept)).toBe(0);
  });

  it("keeps positions and zoom apart per server, workspace and agent", () => {
    const one = graphKeep("https://a.example", "w-1", "m-scout");
    one.positions.set("memory:1", { x: 1, y: 2 });
    expect(graphKeep("https://a.example", "w-1", "m-scout")).toBe(one);
    expect(graphKeep("https://b.example", "w-1", "m-scout").positions.size).toBe(0);
    expect(graphKeep("https://a.example", "w-2", "m-scout")).not.toBe(one);
    expect(graphKeep("https://a.example", "w-1", "m-other")).not.toBe(one);
    // Ids that would join into the same text still get their own layout.
    expect(graphKeep("https://a.example|w", "1", "m")).not.toBe(
      graphKeep("https://a.example", "w|1", "m"),
    );
  });
});

describe("running the ticks", () => {
  /** Each tick takes 3 ms of a fake clock; slices run when the test says. */
  function fakeRun(ticks: number, budget = 10) {
    let clock = 0;
    let count = 0;
    const queue: (() => void)[] = [];
    const sim = {
      tick: () => {
        clock += 3;
        count++;
      },
    } as unknown as GraphSimulation;
    const scheduler: TickScheduler = { now: () => clock, post: (fn) => queue.push(fn), budget };
    const slices: number[] = [];
    const run = runTicks(sim, ticks, scheduler, (ms) => slices.push(ms));
    const step = () => queue.shift()?.();
    return { run, step, slices, ticks: () => count, queued: () => queue.length };
  }

  it("ticks in slices of about the budget, each its own task, until all have run", async () => {
    const f = fakeRun(10);
    expect(f.ticks()).toBe(0);
    f.step();
    expect(f.ticks()).toBe(4);
    f.step();
    f.step();
    expect(f.ticks()).toBe(10);
    expect(f.slices).toEqual([12, 12, 6]);
    expect(f.queued()).toBe(0);
    await expect(f.run.done).resolves.toBeUndefined();
  });

  it("stops when cancelled", () => {
    const f = fakeRun(10);
    f.step();
    f.run.cancel();
    f.step();
    expect(f.ticks()).toBe(4);
    expect(f.queued()).toBe(0);
  });
});

describe("useGraphLayout", () => {
  const atOnce: TickScheduler = { now: () => 0, post: (fn) => fn(), budget: Infinity };

  function model(ids: string[]): GraphModel {
    const nodes = ids.map((id) =>
      node(id, "memory", undefined, undefined, { x: undefined, y: undefined }),
    );
    const links: GraphLink[] = nodes
      .slice(1)
      .map((n) => ({ source: nodes[0]!, target: n, type: "learned" }));
    const neighbours = new Map(nodes.map((n) => [n.id, []]));
    return { nodes, links, byId: new Map(nodes.map((n) => [n.id, n])), neighbours };
  }

  it("runs 320 ticks fresh, 160 from alpha 0.5 with remembered positions, none for the same layout", async () => {
    const keep = graphKeep("https://layout.example", "w", "m-agent");
    const box = { current: null };
    const { result, rerender } = renderHook(({ m }) => useGraphLayout(m, keep, box, atOnce), {
      initialProps: { m: model(["a", "b", "c"]) },
    });
    await waitFor(() => expect(result.current).not.toBeNull());
    const decay = 1 - Math.pow(0.001, 1 / 300);
    expect(result.current!.sim.alpha()).toBeCloseTo(Math.pow(1 - decay, 320), 8);
    const first = result.current!.model.nodes.map((n) => [n.x, n.y]);
    expect(keep.positions.get("a")).toEqual({ x: first[0]![0], y: first[0]![1] });

    // One node more: the rest were remembered.
    const grown = model(["a", "b", "c", "d"]);
    rerender({ m: grown });
    await waitFor(() => expect(result.current!.model).toBe(grown));
    expect(result.current!.sim.alpha()).toBeCloseTo(0.5 * Math.pow(1 - decay, 160), 8);

    // Back with the same nodes and links: drawn where they were.
    const moved = grown.nodes.map((n) => [n.x, n.y]);
    const again = model(["a", "b", "c", "d"]);
    rerender({ m: again });
    await waitFor(() => expect(result.current!.model).toBe(again));
    expect(again.nodes.map((n) => [n.x, n.y])).toEqual(moved);
    expect(result.current!.size).toEqual({ width: 580, height: 540 });
  });
});
