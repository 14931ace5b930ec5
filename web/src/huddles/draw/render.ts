// Drawing boards onto a 2D canvas: strokes, the name tags on shared screens and the selection.
// Callers set the device-pixel transform; everything here is in CSS pixels.
import { bounds, handlesOf, textBox } from "./geometry";
import { GRID, PALETTE, TEXT_FONT, TEXT_LINE_HEIGHT, textHeight, type Stroke } from "./model";

const SELECTION = PALETTE[5].hex;

export function colorOf(index: number): string {
  return (PALETTE[index] ?? PALETTE[0]).hex;
}

export function textFont(stroke: Stroke, width: number): string {
  return `500 ${(textHeight(stroke.size) / GRID) * width}px ${TEXT_FONT}`;
}

export function lineWidth(stroke: Stroke, width: number): number {
  return Math.max(1.5, (stroke.size / GRID) * width);
}

// Finished pen lines keep their path per canvas size, so a redraw doesn't rebuild thousands
// of curves; a stroke still growing or moved gets new points, which misses the cache.
const paths = new WeakMap<
  Stroke,
  { points: readonly number[]; length: number; key: string; path: Path2D }
>();

function cachedPenPath(stroke: Stroke, sx: number, sy: number): Path2D | null {
  if (typeof Path2D === "undefined") return null;
  const p = stroke.points;
  const key = `${sx}:${sy}`;
  const held = paths.get(stroke);
  if (held && held.points === p && held.length === p.length && held.key === key) return held.path;
  const path = new Path2D();
  penPath(path, p, sx, sy);
  paths.set(stroke, { points: p, length: p.length, key, path });
  return path;
}

function penPath(ctx: CanvasPath, p: readonly number[], sx: number, sy: number) {
  ctx.moveTo(p[0]! * sx, p[1]! * sy);
  // Quadratic curves through the midpoints, the stored points as their controls.
  for (let i = 2; i + 2 < p.length; i += 2) {
    const cx = p[i]! * sx;
    const cy = p[i + 1]! * sy;
    ctx.quadraticCurveTo(cx, cy, (cx + p[i + 2]! * sx) / 2, (cy + p[i + 3]! * sy) / 2);
  }
  ctx.lineTo(p[p.length - 2]! * sx, p[p.length - 1]! * sy);
}

export function drawStroke(
  ctx: CanvasRenderingContext2D,
  stroke: Stroke,
  width: number,
  height: number,
): void {
  const p = stroke.points;
  if (p.length < 2) return;
  const sx = width / GRID;
  const sy = height / GRID;
  const color = colorOf(stroke.color);
  const lw = lineWidth(stroke, width);
  ctx.strokeStyle = color;
  ctx.fillStyle = color;
  ctx.lineWidth = lw;
  if (stroke.kind === "text") {
    const px = (textHeight(stroke.size) / GRID) * width;
    ctx.font = textFont(stroke, width);
    ctx.textBaseline = "top";
    const lines = (stroke.text ?? "").split("\n");
    const top = p[1]! * sy + ((TEXT_LINE_HEIGHT - 1) / 2) * px;
    lines.forEach((line, k) => ctx.fillText(line, p[0]! * sx, top + k * TEXT_LINE_HEIGHT * px));
    return;
  }
  ctx.beginPath();
  if (stroke.kind === "pen") {
    if (p.length === 2) {
      ctx.arc(p[0]! * sx, p[1]! * sy, lw / 2, 0, Math.PI * 2);
      ctx.fill();
      return;
    }
    const path = cachedPenPath(stroke, sx, sy);
    if (path) {
      ctx.stroke(path);
    } else {
      penPath(ctx, p, sx, sy);
      ctx.stroke();
    }
    return;
  }
  const [x0, y0, x1, y1] = [p[0]! * sx, p[1]! * sy, (p[2] ?? p[0]!) * sx, (p[3] ?? p[1]!) * sy];
  if (stroke.kind === "rect") {
    const w = Math.abs(x1 - x0);
    const h = Math.abs(y1 - y0);
    ctx.roundRect(Math.min(x0, x1), Math.min(y0, y1), w, h, 0.08 * Math.min(w, h));
  } else if (stroke.kind === "ellipse") {
    ctx.ellipse(
      (x0 + x1) / 2,
      (y0 + y1) / 2,
      Math.abs(x1 - x0) / 2,
      Math.abs(y1 - y0) / 2,
      0,
      0,
      Math.PI * 2,
    );
  } else {
    ctx.moveTo(x0, y0);
    ctx.lineTo(x1, y1);
    if (stroke.kind === "arrow") {
      const angle = Math.atan2(y1 - y0, x1 - x0);
      const head = Math.min(Math.max(4 * lw, 10), Math.hypot(x1 - x0, y1 - y0) / 2);
      for (const turn of [Math.PI / 7, -Math.PI / 7]) {
        ctx.moveTo(x1, y1);
        ctx.lineTo(x1 - head * Math.cos(angle + turn), y1 - head * Math.sin(angle + turn));
      }
    }
  }
  ctx.stroke();
}

export interface DrawOptions {
  width: number;
  height: number;
  /** How visible each stroke is; 1 when left out. */
  alpha?(stroke: Stroke): number;
  /** A stroke not to draw (the text being edited). */
  hidden?: string | null;
}

export function drawBoard(
  ctx: CanvasRenderingContext2D,
  strokes: readonly Stroke[],
  o: DrawOptions,
): void {
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  for (const stroke of strokes) {
    if (stroke.id === o.hidden) continue;
    const alpha = o.alpha ? o.alpha(stroke) : 1;
    if (alpha <= 0 || stroke.points.length < 2) continue;
    ctx.globalAlpha = alpha;
    drawStroke(ctx, stroke, o.width, o.height);
  }
  ctx.globalAlpha = 1;
}

const TAG_FONT = "600 11px system-ui, -apple-system, sans-serif";

/** A pill with each author's name by the end of their last mark. */
export function drawNameTags(
  ctx: CanvasRenderingContext2D,
  strokes: readonly Stroke[],
  o: DrawOptions & { nameOf(memberId: string): string },
): void {
  const last = new Map<string, Stroke>();
  for (const stroke of strokes) if (stroke.points.length >= 2) last.set(stroke.by, stroke);
  ctx.font = TAG_FONT;
  ctx.textBaseline = "middle";
  for (const [by, stroke] of last) {
    const alpha = o.alpha ? o.alpha(stroke) : 1;
    if (alpha <= 0) continue;
    const name = o.nameOf(by);
    const textWidth = ctx.measureText(name).width;
    const p = stroke.points;
    const x = Math.min((p[p.length - 2]! / GRID) * o.width + 10, o.width - textWidth - 14);
    const y = Math.min((p[p.length - 1]! / GRID) * o.height + 12, o.height - 20);
    ctx.globalAlpha = alpha;
    ctx.fillStyle = colorOf(stroke.color);
    ctx.beginPath();
    ctx.roundRect(x, y, textWidth + 12, 18, 9);
    ctx.fill();
    ctx.fillStyle = stroke.color === 3 || stroke.color === 7 ? PALETTE[0].hex : "#FFFFFF";
    ctx.fillText(name, x + 6, y + 9);
  }
  ctx.globalAlpha = 1;
}

export function drawSelection(
  ctx: CanvasRenderingContext2D,
  stroke: Stroke,
  width: number,
  height: number,
): void {
  const sx = width / GRID;
  const sy = height / GRID;
  const aspect = width / height;
  ctx.save();
  ctx.strokeStyle = SELECTION;
  ctx.lineWidth = 1;
  const line = stroke.kind === "line" || stroke.kind === "arrow";
  if (!line) {
    let box: { x: number; y: number; w: number; h: number };
    if (stroke.kind === "text") {
      ctx.font = textFont(stroke, width);
      const lines = (stroke.text ?? "").split("\n");
      const measured = Math.max(...lines.map((l) => ctx.measureText(l).width));
      const b = textBox(stroke, aspect);
      box = { x: b.x0 * sx - 4, y: b.y0 * sy - 4, w: measured + 8, h: (b.y1 - b.y0) * sy + 8 };
    } else {
      const b = bounds(stroke, aspect);
      const pad = lineWidth(stroke, width) / 2 + 4;
      box = {
        x: b.x0 * sx - pad,
        y: b.y0 * sy - pad,
        w: (b.x1 - b.x0) * sx + 2 * pad,
        h: (b.y1 - b.y0) * sy + 2 * pad,
      };
    }
    ctx.setLineDash([4, 3]);
    ctx.strokeRect(box.x, box.y, box.w, box.h);
    ctx.setLineDash([]);
  }
  ctx.fillStyle = "#FFFFFF";
  for (const [, hx, hy] of handlesOf(stroke, aspect)) {
    ctx.beginPath();
    ctx.roundRect(hx * sx - 4, hy * sy - 4, 8, 8, 2);
    ctx.fill();
    ctx.stroke();
  }
  ctx.restore();
}

/** Sizes a canvas to its box at the device's pixel ratio; returns its CSS size. */
export function fitCanvas(canvas: HTMLCanvasElement): {
  width: number;
  height: number;
  ctx: CanvasRenderingContext2D | null;
} {
  const rect = canvas.getBoundingClientRect();
  const ratio = canvas.ownerDocument.defaultView?.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(rect.width * ratio));
  const h = Math.max(1, Math.round(rect.height * ratio));
  if (canvas.width !== w) canvas.width = w;
  if (canvas.height !== h) canvas.height = h;
  const ctx = canvas.getContext("2d");
  ctx?.setTransform(ratio, 0, 0, ratio, 0, 0);
  ctx?.clearRect(0, 0, rect.width, rect.height);
  return { width: rect.width, height: rect.height, ctx };
}
