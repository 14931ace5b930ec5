// Where the memory graph's nodes go: the force settings, the ticks run in short slices before
// the first drawing, the fitted view, and what is kept per server, workspace and agent while the
// page lives.
import {
  forceCollide,
  forceLink,
  forceManyBody,
  forceSimulation,
  forceX,
  forceY,
  type Simulation,
} from "d3-force";
import { makeNode, type GraphLink, type GraphNode, type LinkType, type NodeType } from "./model";

export interface Size {
  width: number;
  height: number;
}

export interface Transform {
  k: number;
  x: number;
  y: number;
}

/** The canvas before it is measured. */
export const DEFAULT_SIZE: Size = { width: 580, height: 540 };

export const SCALE_EXTENT: [number, number] = [0.3, 3];
/** Labels beside nodes from this zoom on. */
export const LABEL_SCALE = 1.3;
export const ZOOM_STEP = 1.3;
export const FIT_MS = 350;
export const ZOOM_MS = 200;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** How much room the canvas gives: 1 at 580 × 540. */
export const canvasScale = ({ width, height }: Size) =>
  clamp(Math.sqrt((width * height) / 313_200), 0.75, 1.9);

export const canvasAspect = ({ width, height }: Size) =>
  clamp(height > 0 ? width / height : 1, 0.6, 2.6);

export const LINK_FORCES: Readonly<Record<LinkType, { distance: number; strength: number }>> = {
  learned: { distance: 36, strength: 0.9 },
  saved: { distance: 46, strength: 0.7 },
  added: { distance: 66, strength: 0.08 },
  about: { distance: 60, strength: 0.22 },
  replaced: { distance: 22, strength: 1 },
  in: { distance: 52, strength: 0.55 },
  took: { distance: 70, strength: 0.1 },
};

export const CHARGE: Readonly<Record<NodeType, number>> = {
  memory: -50,
  older: -24,
  episode: -140,
  person: -200,
  place: -160,
};

export function collideRadius(node: GraphNode): number {
  if (node.type === "episode") return 20;
  if (node.type === "person") return 22;
  return node.radius + 5;
}

/** A fresh layout runs 320 ticks from alpha 1; remembered positions need half from alpha 0.5. */
export function layoutPlan(remembered: boolean): { alpha: number; ticks: number } {
  return remembered ? { alpha: 0.5, ticks: 160 } : { alpha: 1, ticks: 320 };
}

export type GraphSimulation = Simulation<GraphNode, GraphLink>;

/** A stopped simulation with the graph's forces for a canvas of this size. */
export function makeSimulation(
  nodes: GraphNode[],
  links: GraphLink[],
  size: Size,
  alpha: number,
): GraphSimulation {
  const c = canvasScale(size);
  const u = canvasAspect(size);
  return forceSimulation<GraphNode, GraphLink>(nodes)
    .stop()
    .alpha(alpha)
    .force(
      "link",
      forceLink<GraphNode, GraphLink>(links)
        .distance((l) => LINK_FORCES[l.type].distance * c)
        .strength((l) => LINK_FORCES[l.type].strength),
    )
    .force(
      "charge",
      forceManyBody<GraphNode>().strength((n) => CHARGE[n.type] * c * c),
    )
    .force("collide", forceCollide<GraphNode>(collideRadius).iterations(2))
    .force("x", forceX<GraphNode>(0).strength(0.11 / u))
    .force("y", forceY<GraphNode>(0).strength(0.11));
}

export type Positions = Map<string, { x: number; y: number }>;

/**
 * Puts nodes where they were, and new ones next to a placed neighbour (16 px right, 10 px down;
 * two passes over the links). Returns how many nodes were remembered.
 */
export function seedPositions(nodes: GraphNode[], links: GraphLink[], kept: Positions): number {
  const placed = new Set<GraphNode>();
  for (const n of nodes) {
    const at = kept.get(n.id);
    if (!at) continue;
    n.x = at.x;
    n.y = at.y;
    n.vx = n.vy = 0;
    placed.add(n);
  }
  const remembered = placed.size;
  if (!remembered) return 0;
  for (let pass = 0; pass < 2; pass++) {
    for (const { source, target } of links) {
      const [from, to] = placed.has(source) ? [source, target] : [target, source];
      if (!placed.has(from) || placed.has(to)) continue;
      to.x = from.x! + 16;
      to.y = from.y! + 10;
      to.vx = to.vy = 0;
      placed.add(to);
    }
  }
  return remembered;
}

export function keepPositions(nodes: readonly GraphNode[], kept: Positions): void {
  for (const n of nodes) {
    if (Number.isFinite(n.x) && Number.isFinite(n.y)) kept.set(n.id, { x: n.x!, y: n.y! });
  }
}

/** How far a node reaches from its centre, for fitting: left/right, up and down. */
function extent(n: GraphNode): { h: number; up: number; down: number } {
  switch (n.type) {
    case "place": {
      const half = (n.width ?? 0) / 2;
      const v = Math.min(48, half);
      return { h: half, up: v, down: v };
    }
    case "episode":
      return { h: 16, up: 15, down: 15 };
    case "person":
      // Its name stands below it.
      return { h: 42, up: 13, down: 13 + 24 };
    default:
      return { h: n.radius, up: n.radius, down: n.radius };
  }
}

/** The view that fits every node: scaled 0.3..1.4 and centred a little above the middle. */
export function fitTransform(nodes: readonly GraphNode[], size: Size): Transform {
  const { width: W, height: H } = size;
  let minX = Infinity;
  let maxX = -Infinity;
  let minY = Infinity;
  let maxY = -Infinity;
  for (const n of nodes) {
    const e = extent(n);
    const x = n.x ?? 0;
    const y = n.y ?? 0;
    minX = Math.min(minX, x - e.h);
    maxX = Math.max(maxX, x + e.h);
    minY = Math.min(minY, y - e.up);
    maxY = Math.max(maxY, y + e.down);
  }
  if (!nodes.length) return { k: 1, x: W / 2, y: (H - 22) / 2 };
  const k = clamp(Math.min((W - 32) / (maxX - minX), (H - 56) / (maxY - minY)), 0.3, 1.4);
  return { k, x: W / 2 - k * ((minX + maxX) / 2), y: (H - 22) / 2 - k * ((minY + maxY) / 2) };
}

/**
 * The pan that brings a point on screen inside [40, W − 60] × [40, H − 50], or null when it is
 * already there.
 */
export function panIntoView(
  point: { x: number; y: number },
  size: Size,
): { dx: number; dy: number } | null {
  const inside = (v: number, lo: number, hi: number) => (v < lo ? lo - v : v > hi ? hi - v : 0);
  const dx = inside(point.x, 40, size.width - 60);
  const dy = inside(point.y, 40, size.height - 50);
  return dx || dy ? { dx, dy } : null;
}

/** A tooltip 14 px right of and below the pointer, flipped to stay 8 px inside the canvas. */
export function tooltipPlace(
  pointer: { x: number; y: number },
  tip: Size,
  box: Size,
): { left: number; top: number } {
  const along = (p: number, size: number, room: number) => {
    const after = p + 14;
    const at = after + size > room - 8 ? p - 14 - size : after;
    return Math.max(8, Math.min(at, room - 8 - size));
  };
  return {
    left: along(pointer.x, tip.width, box.width),
    top: along(pointer.y, tip.height, box.height),
  };
}

// ---- Running the ticks between frames ----

export interface TickScheduler {
  now(): number;
  /** Runs `fn` in a later task. */
  post(fn: () => void): void;
  /** How long one slice may tick, in ms. */
  budget: number;
}

/** Message-channel tasks: the page can paint and take input between slices. */
export function taskScheduler(budget = 10): TickScheduler {
  const queue: (() => void)[] = [];
  let channel: MessageChannel | null = null;
  const post = (fn: () => void) => {
    if (typeof MessageChannel === "undefined") {
      setTimeout(fn, 0);
      return;
    }
    if (!channel) {
      channel = new MessageChannel();
      channel.port1.onmessage = () => queue.shift()?.();
    }
    queue.push(fn);
    channel.port2.postMessage(null);
  };
  return { now: () => performance.now(), post, budget };
}

export interface TickRun {
  done: Promise<void>;
  cancel(): void;
}

/**
 * Runs `ticks` ticks of a stopped simulation in slices of about `budget` ms, each slice its own
 * task, so no task holds the page for long. `onSlice` hears each slice's length.
 */
export function runTicks(
  sim: GraphSimulation,
  ticks: number,
  scheduler: TickScheduler = taskScheduler(),
  onSlice?: (ms: number) => void,
): TickRun {
  let left = ticks;
  let cancelled = false;
  let finish: () => void = () => {};
  const done = new Promise<void>((resolve) => {
    finish = resolve;
  });
  const slice = () => {
    if (cancelled) return;
    const start = scheduler.now();
    do {
      sim.tick();
      left--;
    } while (left > 0 && scheduler.now() - start < scheduler.budget);
    onSlice?.(scheduler.now() - start);
    if (left > 0) scheduler.post(slice);
    else finish();
  };
  if (left > 0) scheduler.post(slice);
  else finish();
  return {
    done,
    cancel: () => {
      cancelled = true;
    },
  };
}

/**
 * Before the page's first large layout, a small copy of it runs for a few ticks: the engine
 * compiles the forces' code on cheap ticks, instead of on the first ticks of hundreds of nodes,
 * each of which would hold the page for longer than a slice.
 */
export const WARM_UP = { over: 150, nodes: 100, ticks: 80 } as const;
let warmedUp = false;

export function warmUpRun(
  nodes: readonly GraphNode[],
  links: readonly GraphLink[],
  size: Size,
  scheduler?: TickScheduler,
  onSlice?: (ms: number) => void,
): TickRun | null {
  if (warmedUp || nodes.length <= WARM_UP.over) return null;
  const copies = new Map(
    nodes.slice(0, WARM_UP.nodes).map((n) => [n, makeNode({ ...n, x: NaN, y: NaN })]),
  );
  const few: GraphLink[] = [];
  for (const l of links) {
    const source = copies.get(l.source);
    const target = copies.get(l.target);
    if (source && target) few.push({ source, target, type: l.type });
  }
  const sim = makeSimulation([...copies.values()], few, size, 1);
  const run = runTicks(sim, WARM_UP.ticks, scheduler, onSlice);
  void run.done.then(() => {
    warmedUp = true;
  });
  return run;
}

// ---- What the page keeps ----

export interface GraphKeep {
  positions: Positions;
  transform: Transform | null;
  /** The user zoomed or panned, so their view is restored rather than fitted. */
  zoomed: boolean;
  /** The nodes and links last laid out. */
  shape: string | null;
}

const keeps = new Map<string, GraphKeep>();

/** Positions and zoom of one agent's graph on one server and workspace, for the page's life. */
export function graphKeep(server: string, workspaceId: string | null, agentId: string): GraphKeep {
  const key = JSON.stringify([server, workspaceId ?? "", agentId]);
  let keep = keeps.get(key);
  if (!keep) {
    keep = { positions: new Map(), transform: null, zoomed: false, shape: null };
    keeps.set(key, keep);
  }
  return keep;
}
