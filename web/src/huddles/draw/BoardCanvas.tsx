// One board drawn into a canvas that fills its box, redrawn on hub changes and, for screen
// boards, every frame while marks are fading. Pointer input goes to `BoardPointer`.
import { useEffect, useMemo, useRef, type PointerEvent as ReactPointerEvent } from "react";
import type { DrawHub } from "./hub";
import { WHITEBOARD, type Stroke } from "./model";
import { BoardPointer, type Tool } from "./pointer";
import { drawBoard, drawNameTags, drawSelection, fitCanvas } from "./render";

export interface BoardCanvasProps {
  hub: DrawHub;
  board: string;
  version: number;
  /** Null: read-only. */
  tool: Tool | null;
  color: number;
  size: number;
  selected?: string | null;
  onSelect?(id: string | null): void;
  onEditText?(at: { x: number; y: number }, stroke: Stroke | null): void;
  /** The stroke whose text field is open. */
  hidden?: string | null;
  /** Name tags by each author's last mark (screen boards). */
  nameOf?(memberId: string): string;
  label?: string;
}

export function BoardCanvas(props: BoardCanvasProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const latest = useRef(props);
  latest.current = props;
  const { hub, board } = props;

  const pointer = useMemo(
    () =>
      new BoardPointer({
        hub,
        board,
        tool: () => latest.current.tool ?? "pen",
        color: () => latest.current.color,
        size: () => latest.current.size,
        selected: () => latest.current.selected ?? null,
        select: (id) => latest.current.onSelect?.(id),
        editText: (at, stroke) => latest.current.onEditText?.(at, stroke),
      }),
    [hub, board],
  );

  // Redraws now and, while screen marks fade, on every frame.
  useEffect(() => {
    const element = canvas.current;
    if (!element) return;
    const win = element.ownerDocument.defaultView ?? window;
    let frame = 0;
    const draw = () => {
      frame = 0;
      const p = latest.current;
      const now = Date.now();
      const fading = p.board !== WHITEBOARD && p.hub.prune(now);
      const { ctx, width, height } = fitCanvas(element);
      if (!ctx) return;
      const strokes = p.hub.strokes(p.board);
      const alpha = (s: Stroke) => p.hub.alpha(p.board, s, now);
      drawBoard(ctx, strokes, { width, height, alpha, hidden: p.hidden });
      if (p.nameOf) drawNameTags(ctx, strokes, { width, height, alpha, nameOf: p.nameOf });
      const selected = p.selected ? p.hub.stroke(p.board, p.selected) : undefined;
      if (selected && selected.id !== p.hidden) drawSelection(ctx, selected, width, height);
      if (fading) frame = win.requestAnimationFrame(draw);
    };
    frame = win.requestAnimationFrame(draw);
    const observer =
      typeof ResizeObserver === "undefined"
        ? null
        : new ResizeObserver(() => {
            if (!frame) frame = win.requestAnimationFrame(draw);
          });
    observer?.observe(element);
    return () => {
      observer?.disconnect();
      if (frame) win.cancelAnimationFrame(frame);
    };
  }, [props.version, props.selected, props.hidden, props.board, props.hub, props.nameOf]);

  const rect = () => canvas.current!.getBoundingClientRect();
  const interactive = props.tool !== null;

  const onDown = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    if (!interactive || event.button !== 0) return;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    pointer.down(event.nativeEvent, rect());
  };
  const onMove = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    if (!interactive) return;
    pointer.move(event.nativeEvent, rect());
    event.currentTarget.style.cursor = pointer.hover(event.nativeEvent, rect());
  };
  const onUp = () => {
    if (interactive) pointer.up();
  };

  return (
    <canvas
      ref={canvas}
      className="hd-canvas"
      data-tool={props.tool ?? undefined}
      aria-label={props.label}
      role={props.label ? "img" : undefined}
      onPointerDown={onDown}
      onPointerMove={onMove}
      onPointerUp={onUp}
      onPointerCancel={onUp}
      onDoubleClick={(event) => {
        if (props.tool !== "select") return;
        const stroke = pointer.textAt(event.nativeEvent, rect());
        if (stroke) props.onEditText?.({ x: stroke.points[0]!, y: stroke.points[1]! }, stroke);
      }}
    />
  );
}
