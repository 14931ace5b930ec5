// The page draw.spec.ts drives, served by a Vite dev server: the whiteboard's own drawing code
// redrawing a board of 500 strokes onto a 1280 × 800 canvas. Exposes window.__pmDraw.
import type { Kind, Stroke } from "../../src/huddles/draw/model";
import { drawBoard, fitCanvas } from "../../src/huddles/draw/render";

const STROKES = 500;
const KINDS: Kind[] = [
  "pen",
  "pen",
  "pen",
  "pen",
  "pen",
  "pen",
  "line",
  "arrow",
  "rect",
  "ellipse",
  "text",
];

function board(): Stroke[] {
  const out: Stroke[] = [];
  for (let s = 0; s < STROKES; s++) {
    const kind = KINDS[s % KINDS.length]!;
    const x = (s * 937) % 9_000;
    const y = (s * 613) % 9_000;
    let points = [x, y, x + 800, y + 600];
    if (kind === "pen") {
      points = [];
      for (let i = 0; i < 200; i++) points.push(x + i * 4, y + Math.round(300 * Math.sin(i / 9)));
    }
    if (kind === "text") points = [x, y];
    out.push({
      id: `s${s}`,
      by: "m",
      kind,
      color: s % 8,
      size: [24, 48, 110][s % 3]!,
      points,
      text: kind === "text" ? "Next step\nship it" : undefined,
      done: true,
      endedAt: 0,
      rev: 0,
    });
  }
  return out;
}

function run(samples = 40): number[] {
  const canvas = document.querySelector("canvas")!;
  const strokes = board();
  const redraw = () => {
    const { ctx, width, height } = fitCanvas(canvas);
    if (!ctx) throw new Error("No drawing context.");
    drawBoard(ctx, strokes, { width, height });
    // Reading a pixel makes the browser finish drawing before the clock stops.
    ctx.getImageData(0, 0, 1, 1);
  };
  for (let i = 0; i < 5; i++) redraw();
  const out: number[] = [];
  for (let i = 0; i < samples; i++) {
    const t0 = performance.now();
    redraw();
    out.push(performance.now() - t0);
  }
  return out;
}

declare global {
  interface Window {
    __pmDraw?: { run(): number[]; strokes: number };
  }
}
window.__pmDraw = { run: () => run(), strokes: STROKES };
