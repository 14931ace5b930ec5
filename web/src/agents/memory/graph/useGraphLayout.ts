// Lays a graph model out before it is drawn: the ticks run in slices between frames, and the
// model on screen stays until the new one has settled, so nothing is seen moving into place.
import { useEffect, useRef, useState, type RefObject } from "react";
import {
  DEFAULT_SIZE,
  keepPositions,
  layoutPlan,
  makeSimulation,
  runTicks,
  seedPositions,
  warmUpRun,
  type GraphKeep,
  type GraphSimulation,
  type Size,
  type TickRun,
  type TickScheduler,
} from "./layout";
import { graphShape, type GraphModel } from "./model";

export interface Drawn {
  model: GraphModel;
  sim: GraphSimulation;
  /** The canvas size the forces were set for. */
  size: Size;
  /** Where its positions are kept. */
  keep: GraphKeep;
}

/** The canvas's size, or the default until it has one. */
export function measure(el: Element | null): Size {
  const width = el?.clientWidth ?? 0;
  const height = el?.clientHeight ?? 0;
  return width > 0 && height > 0 ? { width, height } : DEFAULT_SIZE;
}

export function useGraphLayout(
  model: GraphModel,
  keep: GraphKeep,
  box: RefObject<Element | null>,
  scheduler?: TickScheduler,
): Drawn | null {
  const [drawn, setDrawn] = useState<Drawn | null>(null);
  const latest = useRef<Drawn | null>(null);

  useEffect(() => {
    // Where the drawing is now, should a drag still be settling.
    const shown = latest.current;
    if (shown) keepPositions(shown.model.nodes, shown.keep.positions);
    const size = measure(box.current);
    const { nodes, links } = model;
    const shape = graphShape(model);
    const remembered = seedPositions(nodes, links, keep.positions);
    const plan = layoutPlan(remembered > 0);
    // The same nodes and links all where they were: that layout is already done.
    const settled = remembered === nodes.length && keep.shape === shape;
    const sim = makeSimulation(nodes, links, size, settled ? 0 : plan.alpha);
    const ticks = settled ? 0 : plan.ticks;
    const warm = ticks ? warmUpRun(nodes, links, size, scheduler) : null;
    let run: TickRun | null = null;
    let current = true;
    void (warm?.done ?? Promise.resolve())
      .then(() => {
        if (!current) return;
        run = runTicks(sim, ticks, scheduler);
        return run.done;
      })
      .then(() => {
        if (!current) return;
        keepPositions(nodes, keep.positions);
        keep.shape = shape;
        setDrawn({ model, sim, size, keep });
      });
    return () => {
      current = false;
      warm?.cancel();
      run?.cancel();
    };
  }, [model, keep, box, scheduler]);

  // Leaving keeps where things are, even while a drag's reheat is still settling.
  useEffect(() => {
    latest.current = drawn;
  }, [drawn]);
  useEffect(
    () => () => {
      const shown = latest.current;
      if (shown) keepPositions(shown.model.nodes, shown.keep.positions);
    },
    [],
  );

  // A simulation replaced or left stops ticking.
  useEffect(() => {
    if (!drawn) return;
    const { sim, model: m, keep: kept } = drawn;
    sim.on("end.keep", () => keepPositions(m.nodes, kept.positions));
    return () => {
      sim.stop();
      sim.on("end.keep", null);
    };
  }, [drawn]);

  return drawn;
}
