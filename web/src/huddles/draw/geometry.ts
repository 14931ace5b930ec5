// Where strokes are and what the pointer touches, on the grid. `aspect` is the board's width
// over its height: one grid unit across is `aspect` times as wide on screen as one down, so
// distances are measured in across-units after scaling the vertical by 1 / aspect.
import {
  GRID,
  LIMITS,
  TEXT_LINE_HEIGHT,
  TEXT_WIDTH_PER_CHAR,
  isTwoPoint,
  textHeight,
  toGrid,
  type Stroke,
  type Transform,
} from "./model";

export interface Box {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

export type Handle = "nw" | "ne" | "sw" | "se" | "start" | "end";

/** The smallest a resized pen stroke gets, per axis, in grid units. */
export const MIN_EXTENT = 40;
const ELLIPSE_PIECES = 48;
const SNAP = Math.PI / 12;

export function textBox(stroke: Stroke, aspect: number): Box {
  const lines = (stroke.text ?? "").split("\n");
  const height = textHeight(stroke.size);
  const longest = Math.max(...lines.map((line) => line.length));
  const [x, y] = stroke.points as [number, number];
  return {
    x0: x,
    y0: y,
    x1: x + longest * TEXT_WIDTH_PER_CHAR * height,
    y1: y + lines.length * TEXT_LINE_HEIGHT * height * aspect,
  };
}

export function bounds(stroke: Stroke, aspect: number): Box {
  if (stroke.kind === "text") return textBox(stroke, aspect);
  const p = stroke.points;
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (let i = 0; i < p.length; i += 2) {
    x0 = Math.min(x0, p[i]!);
    x1 = Math.max(x1, p[i]!);
    y0 = Math.min(y0, p[i + 1]!);
    y1 = Math.max(y1, p[i + 1]!);
  }
  return { x0, y0, x1, y1 };
}

function segmentDistance(
  px: number,
  py: number,
  ax: number,
  ay: number,
  bx: number,
  by: number,
  aspect: number,
): number {
  // Vertical distances in across-units.
  const qy = py / aspect;
  const a2 = ay / aspect;
  const b2 = by / aspect;
  const dx = bx - ax;
  const dy = b2 - a2;
  const length = dx * dx + dy * dy;
  const t = length === 0 ? 0 : Math.max(0, Math.min(1, ((px - ax) * dx + (qy - a2) * dy) / length));
  return Math.hypot(px - (ax + t * dx), qy - (a2 + t * dy));
}

/** The outline as straight pieces: a flat list of points walked in order. */
function outline(stroke: Stroke): number[] {
  const p = stroke.points;
  if (stroke.kind === "rect") {
    const [x0, y0, x1, y1] = p as [number, number, number, number];
    return [x0, y0, x1, y0, x1, y1, x0, y1, x0, y0];
  }
  if (stroke.kind === "ellipse") {
    const [x0, y0, x1, y1] = p as [number, number, number, number];
    const cx = (x0 + x1) / 2;
    const cy = (y0 + y1) / 2;
    const rx = Math.abs(x1 - x0) / 2;
    const ry = Math.abs(y1 - y0) / 2;
    const out: number[] = [];
    for (let i = 0; i <= ELLIPSE_PIECES; i++) {
      const a = (i / ELLIPSE_PIECES) * Math.PI * 2;
      out.push(cx + rx * Math.cos(a), cy + ry * Math.sin(a));
    }
    return out;
  }
  return p;
}

export function distanceTo(stroke: Stroke, x: number, y: number, aspect: number): number {
  const line = outline(stroke);
  if (line.length === 2)
    return segmentDistance(x, y, line[0]!, line[1]!, line[0]!, line[1]!, aspect);
  let best = Infinity;
  for (let i = 0; i + 3 < line.length; i += 2) {
    const d = segmentDistance(x, y, line[i]!, line[i + 1]!, line[i + 2]!, line[i + 3]!, aspect);
    if (d < best) best = d;
  }
  return best;
}

/** The topmost stroke within `tolerance` across-units of the point. */
export function hitTest(
  strokes: readonly Stroke[],
  x: number,
  y: number,
  tolerance: number,
  aspect: number,
  skip?: (stroke: Stroke) => boolean,
): Stroke | null {
  for (let i = strokes.length - 1; i >= 0; i--) {
    const stroke = strokes[i]!;
    if (skip?.(stroke) || stroke.points.length < 2) continue;
    if (stroke.kind === "text") {
      const box = textBox(stroke, aspect);
      const ty = tolerance * aspect;
      if (
        x >= box.x0 - tolerance &&
        x <= box.x1 + tolerance &&
        y >= box.y0 - ty &&
        y <= box.y1 + ty
      ) {
        return stroke;
      }
    } else if (distanceTo(stroke, x, y, aspect) <= tolerance + stroke.size / 2) {
      return stroke;
    }
  }
  return null;
}

/** Where each handle of a selected stroke sits. */
export function handlesOf(stroke: Stroke, aspect: number): [Handle, number, number][] {
  if (stroke.kind === "line" || stroke.kind === "arrow") {
    const [x0, y0, x1, y1] = stroke.points as [number, number, number, number];
    return [
      ["start", x0, y0],
      ["end", x1, y1],
    ];
  }
  const b = bounds(stroke, aspect);
  return [
    ["nw", b.x0, b.y0],
    ["ne", b.x1, b.y0],
    ["sw", b.x0, b.y1],
    ["se", b.x1, b.y1],
  ];
}

export function handleAt(
  stroke: Stroke,
  x: number,
  y: number,
  tolerance: number,
  aspect: number,
): Handle | null {
  if (stroke.kind === "text") return null;
  for (const [handle, hx, hy] of handlesOf(stroke, aspect)) {
    if (Math.hypot(x - hx, (y - hy) / aspect) <= tolerance) return handle;
  }
  return null;
}

export function cursorFor(handle: Handle | null, overStroke: boolean): string {
  if (handle === "nw" || handle === "se") return "nwse-resize";
  if (handle === "ne" || handle === "sw") return "nesw-resize";
  if (handle) return "pointer";
  return overStroke ? "move" : "";
}

/** The end of a line from (x0, y0) towards (x, y), turned to the nearest 15° on screen. */
export function snapAngle(x0: number, y0: number, x: number, y: number, aspect: number) {
  const dx = x - x0;
  const dy = (y - y0) / aspect;
  const length = Math.hypot(dx, dy);
  const angle = Math.round(Math.atan2(dy, dx) / SNAP) * SNAP;
  return {
    x: toGrid(x0 + length * Math.cos(angle)),
    y: toGrid(y0 + length * Math.sin(angle) * aspect),
  };
}

/** The far corner that makes a square (or circle) on screen from (x0, y0). */
export function squareCorner(x0: number, y0: number, x: number, y: number, aspect: number) {
  const side = Math.max(Math.abs(x - x0), Math.abs(y - y0) / aspect);
  return {
    x: toGrid(x0 + Math.sign(x - x0 || 1) * side),
    y: toGrid(y0 + Math.sign(y - y0 || 1) * side * aspect),
  };
}

const clampScale = (s: number) => Math.min(LIMITS.maxScale, Math.max(LIMITS.minScale, s));

/** Moving by (dx, dy), held back so the stroke stays on the board. */
export function moveBy(stroke: Stroke, start: Stroke, dx: number, dy: number, aspect: number) {
  const b = bounds(start, aspect);
  const mx = Math.round(Math.min(GRID - b.x1, Math.max(-b.x0, dx)));
  const my = Math.round(Math.min(GRID - b.y1, Math.max(-b.y0, dy)));
  if (stroke.kind === "pen") {
    const m = start.m ?? ([1, 1, 0, 0] as Transform);
    return { m: [m[0], m[1], m[2] + mx, m[3] + my] as Transform };
  }
  return { p: start.points.map((n, i) => n + (i % 2 === 0 ? mx : my)) };
}

const OPPOSITE: Record<string, Handle> = { nw: "se", se: "nw", ne: "sw", sw: "ne" };

function corner(box: Box, handle: Handle): [number, number] {
  return [handle.endsWith("w") ? box.x0 : box.x1, handle.startsWith("n") ? box.y0 : box.y1];
}

/**
 * The placement after dragging `handle` of `start` (the stroke as the drag began) to (x, y).
 * Null when that stroke doesn't resize that way.
 */
export function resize(
  start: Stroke,
  handle: Handle,
  x: number,
  y: number,
  shift: boolean,
  aspect: number,
): { m: Transform } | { p: number[] } | null {
  const tx = toGrid(x);
  const ty = toGrid(y);
  if (start.kind === "text") return null;
  if (start.kind === "line" || start.kind === "arrow") {
    const [x0, y0, x1, y1] = start.points as [number, number, number, number];
    const [fx, fy] = handle === "start" ? [x1, y1] : [x0, y0];
    const end = shift ? snapAngle(fx, fy, tx, ty, aspect) : { x: tx, y: ty };
    return { p: handle === "start" ? [end.x, end.y, x1, y1] : [x0, y0, end.x, end.y] };
  }
  if (handle === "start" || handle === "end") return null;
  const box = bounds(start, aspect);
  const [fx, fy] = corner(box, OPPOSITE[handle]!);
  if (isTwoPoint(start.kind)) {
    const end = shift ? squareCorner(fx, fy, tx, ty, aspect) : { x: tx, y: ty };
    return { p: [fx, fy, end.x, end.y] };
  }
  // A pen stroke scales about the opposite corner, never below 40 units across or down.
  const [hx, hy] = corner(box, handle);
  const m = start.m ?? ([1, 1, 0, 0] as Transform);
  const factor = (target: number, fixed: number, held: number, extent: number) => {
    const floor = MIN_EXTENT / Math.max(extent, 1);
    const span = held - fixed;
    return Math.max(span === 0 ? 1 : (target - fixed) / span, floor);
  };
  let fxScale = factor(tx, fx, hx, box.x1 - box.x0);
  let fyScale = factor(ty, fy, hy, box.y1 - box.y0);
  if (shift) fxScale = fyScale = Math.max(fxScale, fyScale);
  const sx = clampScale(m[0] * fxScale);
  const sy = clampScale(m[1] * fyScale);
  // The fixed corner, in the untransformed points, stays where it is.
  const bx = (fx - m[2]) / m[0];
  const by = (fy - m[3]) / m[1];
  return { m: [sx, sy, fx - bx * sx, fy - by * sy] };
}
