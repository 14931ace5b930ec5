// What the pointer does on a board canvas, per tool. Pointer positions map onto the grid over
// the canvas box; pixel tolerances turn into grid units by 10,000 / width.
import {
  bounds,
  cursorFor,
  handleAt,
  hitTest,
  moveBy,
  resize,
  snapAngle,
  squareCorner,
  type Handle,
} from "./geometry";
import type { DrawHub } from "./hub";
import { GRID, copyStroke, type Kind, type Stroke } from "./model";

export type Tool = "select" | "pen" | "line" | "arrow" | "rect" | "ellipse" | "text" | "eraser";

export interface ToolInfo {
  tool: Tool;
  name: string;
  key: string;
  does?: string;
  shift?: string;
  /** A separator goes above it in the rail. */
  apart?: boolean;
}

export const TOOLS: ToolInfo[] = [
  {
    tool: "select",
    name: "Select",
    key: "V",
    does: "move or resize anything, Delete to remove it, double-click text to retype it",
  },
  { tool: "pen", name: "Pen", key: "P", apart: true },
  { tool: "line", name: "Line", key: "L", shift: "straight, at 15° steps" },
  { tool: "arrow", name: "Arrow", key: "A", shift: "straight, at 15° steps" },
  { tool: "rect", name: "Rectangle", key: "R", shift: "a square" },
  { tool: "ellipse", name: "Ellipse", key: "O", shift: "a circle" },
  { tool: "text", name: "Text", key: "T" },
  { tool: "eraser", name: "Eraser", key: "E", apart: true },
];

export function toolTitle(info: ToolInfo): string {
  let title = `${info.name} (${info.key})`;
  if (info.does) title += `: ${info.does}`;
  if (info.shift) title += `. Hold Shift for ${info.shift}`;
  return title;
}

export const DRAG_PX = 3;
const ERASE_PX = 8;
const HANDLE_PX = 8;
const PICK_PX = 10;
const TEXT_PX = 4;

export interface PointerDeps {
  hub: DrawHub;
  board: string;
  tool(): Tool;
  color(): number;
  size(): number;
  selected(): string | null;
  select(id: string | null): void;
  /** Opens the text field: on a stroke to retype it, or a new one at a grid point. */
  editText(at: { x: number; y: number }, stroke: Stroke | null): void;
}

interface Point {
  x: number;
  y: number;
  cx: number;
  cy: number;
  shift: boolean;
}

type Gesture =
  | { kind: "pen"; id: string }
  | { kind: "shape"; shape: Kind; from: Point; id: string | null }
  | { kind: "erase" }
  | {
      kind: "place";
      id: string;
      handle: Handle | null;
      from: Point;
      start: Stroke;
      moving: boolean;
    }
  | null;

export class BoardPointer {
  private gesture: Gesture = null;
  private rect: DOMRect = new DOMRect(0, 0, 1, 1);

  constructor(private readonly deps: PointerDeps) {}

  private point(event: { clientX: number; clientY: number; shiftKey: boolean }): Point {
    const r = this.rect;
    return {
      x: ((event.clientX - r.left) / Math.max(r.width, 1)) * GRID,
      y: ((event.clientY - r.top) / Math.max(r.height, 1)) * GRID,
      cx: event.clientX,
      cy: event.clientY,
      shift: event.shiftKey,
    };
  }

  private units(px: number): number {
    return (px * GRID) / Math.max(this.rect.width, 1);
  }

  private get aspect(): number {
    return this.rect.width / Math.max(this.rect.height, 1);
  }

  private strokes(): Stroke[] {
    return this.deps.hub.strokes(this.deps.board);
  }

  down(event: PointerEvent, rect: DOMRect): void {
    this.rect = rect;
    const { hub, board, tool } = this.deps;
    const at = this.point(event);
    switch (tool()) {
      case "pen": {
        const id = hub.begin(board, this.deps.color(), this.deps.size(), at.x, at.y);
        this.gesture = id ? { kind: "pen", id } : null;
        return;
      }
      case "eraser":
        this.gesture = { kind: "erase" };
        this.eraseAt(at);
        return;
      case "text": {
        const hit = hitTest(this.strokes(), at.x, at.y, this.units(TEXT_PX), this.aspect);
        this.deps.editText(at, hit?.kind === "text" && hit.done ? hit : null);
        return;
      }
      case "select":
        return this.pick(at);
      default:
        this.gesture = { kind: "shape", shape: tool() as Kind, from: at, id: null };
    }
  }

  private pick(at: Point): void {
    const { hub, board } = this.deps;
    const selected = this.deps.selected();
    const current = selected ? hub.stroke(board, selected) : undefined;
    const handle = current
      ? handleAt(current, at.x, at.y, this.units(HANDLE_PX), this.aspect)
      : null;
    let target: Stroke | null = handle ? current! : null;
    if (!target) target = hitTest(this.strokes(), at.x, at.y, this.units(PICK_PX), this.aspect);
    if (!target && current && inBox(current, at, this.aspect)) target = current;
    if (!target || !target.done) {
      this.deps.select(null);
      this.gesture = null;
      return;
    }
    this.deps.select(target.id);
    this.gesture = {
      kind: "place",
      id: target.id,
      handle,
      from: at,
      start: copyStroke(target),
      moving: false,
    };
  }

  move(event: PointerEvent, rect: DOMRect): void {
    this.rect = rect;
    const g = this.gesture;
    if (!g) return;
    const events = event.getCoalescedEvents?.() ?? [];
    const list = events.length > 0 ? events : [event];
    const { hub } = this.deps;
    if (g.kind === "pen") {
      for (const e of list) {
        const at = this.point(e);
        hub.extend(g.id, at.x, at.y);
      }
      return;
    }
    if (g.kind === "erase") {
      for (const e of list) this.eraseAt(this.point(e));
      return;
    }
    const at = this.point(event);
    if (g.kind === "shape") return this.shape(g, at);
    if (!g.moving && Math.hypot(at.cx - g.from.cx, at.cy - g.from.cy) <= DRAG_PX) return;
    g.moving = true;
    const placement = g.handle
      ? resize(g.start, g.handle, at.x, at.y, at.shift, this.aspect)
      : moveBy(g.start, g.start, at.x - g.from.x, at.y - g.from.y, this.aspect);
    if (placement) hub.place(g.id, placement);
  }

  private shape(g: Extract<Gesture, { kind: "shape" }>, at: Point): void {
    const { hub, board } = this.deps;
    if (!g.id && Math.hypot(at.cx - g.from.cx, at.cy - g.from.cy) < DRAG_PX) return;
    const a = this.aspect;
    let end = { x: at.x, y: at.y };
    if (at.shift && (g.shape === "line" || g.shape === "arrow"))
      end = snapAngle(g.from.x, g.from.y, at.x, at.y, a);
    else if (at.shift) end = squareCorner(g.from.x, g.from.y, at.x, at.y, a);
    if (!g.id) {
      g.id = hub.begin(
        board,
        this.deps.color(),
        this.deps.size(),
        g.from.x,
        g.from.y,
        g.shape,
        end,
      );
      if (!g.id) this.gesture = null;
    } else {
      hub.reshape(g.id, end.x, end.y);
    }
  }

  up(): void {
    const g = this.gesture;
    this.gesture = null;
    if (!g) return;
    if (g.kind === "pen") this.deps.hub.end(g.id);
    else if (g.kind === "shape" && g.id) this.deps.hub.end(g.id);
    else if (g.kind === "place" && g.moving) this.deps.hub.endPlace(g.id);
  }

  /** The cursor over the canvas for the select tool. */
  hover(event: PointerEvent, rect: DOMRect): string {
    this.rect = rect;
    if (this.gesture || this.deps.tool() !== "select") return "";
    const at = this.point(event);
    const selected = this.deps.selected();
    const current = selected ? this.deps.hub.stroke(this.deps.board, selected) : undefined;
    const handle = current
      ? handleAt(current, at.x, at.y, this.units(HANDLE_PX), this.aspect)
      : null;
    const over = !!hitTest(this.strokes(), at.x, at.y, this.units(PICK_PX), this.aspect);
    return cursorFor(handle, over);
  }

  /** The text stroke under a double-click, for retyping. */
  textAt(event: MouseEvent, rect: DOMRect): Stroke | null {
    this.rect = rect;
    const at = this.point({
      ...event,
      shiftKey: false,
      clientX: event.clientX,
      clientY: event.clientY,
    });
    const hit = hitTest(this.strokes(), at.x, at.y, this.units(TEXT_PX), this.aspect);
    return hit?.kind === "text" && hit.done ? hit : null;
  }

  private eraseAt(at: Point): void {
    const hit = hitTest(this.strokes(), at.x, at.y, this.units(ERASE_PX), this.aspect);
    if (hit) this.deps.hub.erase(this.deps.board, [hit.id]);
  }
}

function inBox(stroke: Stroke, at: Point, aspect: number): boolean {
  const b = bounds(stroke, aspect);
  return at.x >= b.x0 && at.x <= b.x1 && at.y >= b.y0 && at.y <= b.y1;
}
