// One huddle connection's drawings: the boards, what this page is drawing now, placements,
// undo, and the messages that keep every participant's copy the same without a server.
// Each stroke is written only by its author (whole re-sends on the whiteboard aside),
// placements carry versions with a deterministic tie-break, and erase and clear are idempotent.
import {
  DRAW_TOPIC,
  KINDS,
  LIMITS,
  WHITEBOARD,
  copyStroke,
  fitsPlacement,
  isTwoPoint,
  newStrokeId,
  normalizeText,
  parseMessage,
  placementOf,
  placementText,
  sameNumbers,
  toGrid,
  transformPoints,
  type DrawMessage,
  type Kind,
  type Placement,
  type Stroke,
} from "./model";
import { hubOf, registerHub } from "./registry";

export const FLUSH_MS = 45;
export const SYNC_MIN_MS = 80;
export const SYNC_SPREAD_MS = 400;
export const FADE_AFTER_MS = 3_000;
export const FADE_FOR_MS = 700;

/** The part of the media connection the hub talks through. */
export interface DrawLink {
  sendData(topic: string, data: unknown): unknown;
  onData(topic: string, listener: (data: unknown, sender: string) => void): () => void;
  subscribe(listener: () => void): () => void;
  snapshot(): { phase: string };
}

export interface HubClock {
  now(): number;
  random(): number;
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realClock: HubClock = {
  now: () => Date.now(),
  random: () => Math.random(),
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

interface HistoryEntry {
  board: string;
  added: string[];
  removed: Stroke[];
  moved: { id: string; before: Placement } | null;
}

export class DrawHub {
  private readonly boards = new Map<string, Map<string, Stroke>>();
  /** Strokes this page is drawing: their board and how many numbers went out. */
  private readonly drawing = new Map<string, { board: string; sent: number }>();
  /** Placements in progress: the placement before the drag. */
  private readonly placing = new Map<string, Placement>();
  private readonly moved = new Set<string>();
  private history: HistoryEntry[] = [];
  private listeners = new Set<() => void>();
  private flushTimer: unknown = null;
  private syncTimer: unknown = null;
  private asked = false;
  private readonly stops: (() => void)[] = [];

  open = false;
  openedBy: string | null = null;
  /** Goes up on every change the views draw. */
  version = 0;
  /** The local member id. */
  me = "";

  constructor(
    private readonly link: DrawLink,
    private readonly clock: HubClock = realClock,
  ) {
    this.stops.push(link.onData(DRAW_TOPIC, (data, sender) => this.receive(data, sender)));
    const onView = () => {
      if (!this.asked && link.snapshot().phase === "live") {
        this.asked = true;
        this.askForBoard();
      }
    };
    this.stops.push(link.subscribe(onView));
    onView();
  }

  // The view

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getVersion = (): number => this.version;

  private changed(): void {
    this.version += 1;
    for (const listener of [...this.listeners]) listener();
  }

  /** The strokes of a board in drawing order. */
  strokes(board: string): Stroke[] {
    return [...(this.boards.get(board)?.values() ?? [])];
  }

  stroke(board: string, id: string): Stroke | undefined {
    return this.boards.get(board)?.get(id);
  }

  isDrawing(id: string): boolean {
    return this.drawing.has(id);
  }

  canUndo(board: string): boolean {
    return this.history.some((entry) => entry.board === board);
  }

  dispose(): void {
    for (const stop of this.stops.splice(0)) stop();
    if (this.flushTimer !== null) this.clock.clearTimeout(this.flushTimer);
    if (this.syncTimer !== null) this.clock.clearTimeout(this.syncTimer);
    this.flushTimer = this.syncTimer = null;
  }

  // Local actions

  begin(
    board: string,
    color: number,
    size: number,
    x: number,
    y: number,
    kind: Kind = "pen",
    endPoint?: { x: number; y: number },
  ): string | null {
    if (kind === "text" || this.full(board)) return null;
    const start = [toGrid(x), toGrid(y)];
    const points = isTwoPoint(kind)
      ? [...start, toGrid(endPoint?.x ?? x), toGrid(endPoint?.y ?? y)]
      : start;
    const id = newStrokeId(this.clock.now(), this.clock.random);
    const stroke: Stroke = {
      id,
      by: this.me,
      kind,
      color,
      size,
      points,
      done: false,
      endedAt: null,
      rev: 0,
    };
    this.boardOf(board).set(id, stroke);
    this.drawing.set(id, { board, sent: 0 });
    this.schedule();
    this.changed();
    return id;
  }

  extend(id: string, x: number, y: number): void {
    const stroke = this.drawn(id);
    if (!stroke || stroke.kind !== "pen") return;
    const points = stroke.points;
    if (points.length >= LIMITS.penNumbers) return;
    const gx = toGrid(x);
    const gy = toGrid(y);
    if (points[points.length - 2] === gx && points[points.length - 1] === gy) return;
    points.push(gx, gy);
    this.schedule();
    this.changed();
  }

  reshape(id: string, x: number, y: number): void {
    const stroke = this.drawn(id);
    if (!stroke || !isTwoPoint(stroke.kind)) return;
    stroke.points[2] = toGrid(x);
    stroke.points[3] = toGrid(y);
    const state = this.drawing.get(id)!;
    state.sent = Math.min(state.sent, 2);
    this.schedule();
    this.changed();
  }

  end(id: string): void {
    const stroke = this.drawn(id);
    const state = this.drawing.get(id);
    if (!stroke || !state) return;
    stroke.done = true;
    stroke.endedAt = this.clock.now();
    this.sendSegments(state.board, stroke, state.sent, stroke.points);
    this.drawing.delete(id);
    this.record({ board: state.board, added: [id], removed: [], moved: null });
    this.changed();
  }

  write(
    board: string,
    color: number,
    size: number,
    x: number,
    y: number,
    text: string,
  ): string | null {
    const id = this.writeStroke(board, color, size, [toGrid(x), toGrid(y)], text);
    if (id) this.record({ board, added: [id], removed: [], moved: null });
    if (id) this.changed();
    return id;
  }

  rewrite(board: string, id: string, color: number, size: number, text: string): void {
    const old = this.stroke(board, id);
    if (!old || old.kind !== "text" || !old.done) return;
    const normal = normalizeText(text);
    if (normal === old.text && color === old.color && size === old.size) return;
    this.boards.get(board)!.delete(id);
    this.sendErase(board, [id]);
    const added = normal === null ? null : this.writeStroke(board, color, size, old.points, normal);
    this.record({ board, added: added ? [added] : [], removed: [copyStroke(old)], moved: null });
    this.changed();
  }

  /** Moves or resizes a finished whiteboard stroke: a transform for pens, points otherwise. */
  place(id: string, placement: Placement): void {
    const stroke = this.stroke(WHITEBOARD, id);
    if (!stroke || !stroke.done || !fitsPlacement(stroke, placement)) return;
    if (!this.placing.has(id)) this.placing.set(id, clonePlacement(placementOf(stroke)));
    if (this.apply(stroke, placement)) {
      stroke.rev += 1;
      this.moved.add(id);
      this.schedule();
      this.changed();
    }
  }

  endPlace(id: string): void {
    this.sendMoves();
    const before = this.placing.get(id);
    this.placing.delete(id);
    const stroke = this.stroke(WHITEBOARD, id);
    if (!before || !stroke) return;
    if (placementText(before) !== placementText(placementOf(stroke))) {
      this.record({ board: WHITEBOARD, added: [], removed: [], moved: { id, before } });
      this.changed();
    }
  }

  erase(board: string, ids: readonly string[]): void {
    const removed = this.remove(board, ids);
    if (removed.length === 0) return;
    this.sendErase(
      board,
      removed.map((s) => s.id),
    );
    this.record({ board, added: [], removed, moved: null });
    this.changed();
  }

  clear(board: string): void {
    this.dropBoard(board);
    this.send({ t: "clear", b: board });
    this.changed();
  }

  setOpen(open: boolean): void {
    if (open === this.open) return;
    this.open = open;
    if (open) this.openedBy = this.me;
    this.send({ t: "board", open });
    this.changed();
  }

  /** Undoes this page's newest whiteboard action that still changes something. */
  undo(board: string): void {
    for (let i = this.history.length - 1; i >= 0; i--) {
      const entry = this.history[i]!;
      if (entry.board !== board) continue;
      this.history.splice(i, 1);
      if (this.undoEntry(entry)) {
        this.changed();
        return;
      }
    }
  }

  askForBoard(): void {
    this.send({ t: "sync?" });
  }

  // Fading marks on shared screens

  /** How visible a stroke is now: 1, fading to 0 over the tail of a screen mark's life. */
  alpha(board: string, stroke: Stroke, now: number): number {
    if (board === WHITEBOARD || !stroke.done || stroke.endedAt === null) return 1;
    const age = now - stroke.endedAt;
    if (age < FADE_AFTER_MS) return 1;
    return Math.max(0, 1 - (age - FADE_AFTER_MS) / FADE_FOR_MS);
  }

  /** Drops screen marks that have faded out and empty screen boards; true while any remain. */
  prune(now: number): boolean {
    let left = false;
    for (const [board, strokes] of this.boards) {
      if (board === WHITEBOARD) continue;
      for (const [id, stroke] of strokes) {
        if (
          stroke.done &&
          stroke.endedAt !== null &&
          now - stroke.endedAt >= FADE_AFTER_MS + FADE_FOR_MS
        ) {
          strokes.delete(id);
        }
      }
      if (strokes.size === 0) this.boards.delete(board);
      else left = true;
    }
    return left;
  }

  // Receiving

  receive(data: unknown, sender: string): void {
    const message = parseMessage(data);
    if (!message || !sender) return;
    switch (message.t) {
      case "seg":
        return this.receiveSeg(message, sender);
      case "move":
        return this.receiveMove(message);
      case "erase":
        if (this.remove(message.b, message.ids).length > 0) this.changed();
        return;
      case "clear":
        this.dropBoard(message.b);
        this.changed();
        return;
      case "board":
        this.cancelSync();
        if (message.open !== this.open || (message.open && this.openedBy !== sender)) {
          this.open = message.open;
          if (message.open) this.openedBy = sender;
          this.changed();
        }
        return;
      case "sync?":
        return this.scheduleSync();
    }
  }

  private receiveSeg(message: Extract<DrawMessage, { t: "seg" }>, sender: string): void {
    const kind = KINDS[message.k]!;
    let stroke = this.stroke(message.b, message.id);
    if (!stroke) {
      if (message.at !== 0 || this.full(message.b)) return;
      stroke = {
        id: message.id,
        by: sender,
        kind,
        color: message.c,
        size: message.w,
        points: [],
        done: false,
        endedAt: null,
        rev: 0,
      };
      if (message.s !== undefined) stroke.text = message.s;
      this.boardOf(message.b).set(message.id, stroke);
    } else {
      if (stroke.kind !== kind || stroke.done) return;
      const resend = message.b === WHITEBOARD && message.at === 0;
      if (stroke.by !== sender && !resend) return;
      if (message.at > stroke.points.length) return;
    }
    if (message.at === 0) {
      stroke.points = message.p;
    } else {
      stroke.points.length = message.at;
      for (const n of message.p) stroke.points.push(n);
    }
    if (message.end) {
      stroke.done = true;
      stroke.endedAt = this.clock.now();
    }
    this.changed();
  }

  private receiveMove(message: Extract<DrawMessage, { t: "move" }>): void {
    const stroke = this.stroke(WHITEBOARD, message.id);
    const placement: Placement = message.m ? { m: message.m } : { p: message.p! };
    if (!stroke || !stroke.done || !fitsPlacement(stroke, placement)) return;
    if (message.v < stroke.rev) return;
    if (
      message.v === stroke.rev &&
      placementText(placement) <= placementText(placementOf(stroke))
    ) {
      return;
    }
    this.apply(stroke, placement);
    stroke.rev = message.v;
    this.changed();
  }

  // Sync answers: whoever's timer fires first answers; its "board" cancels the others'.

  private scheduleSync(): void {
    if (!this.open && (this.boards.get(WHITEBOARD)?.size ?? 0) === 0) return;
    this.cancelSync();
    const delay = SYNC_MIN_MS + Math.floor(this.clock.random() * SYNC_SPREAD_MS);
    this.syncTimer = this.clock.setTimeout(() => {
      this.syncTimer = null;
      this.send({ t: "board", open: this.open });
      for (const stroke of this.strokes(WHITEBOARD)) {
        if (stroke.done) this.sendWhole(WHITEBOARD, stroke);
      }
    }, delay);
  }

  private cancelSync(): void {
    if (this.syncTimer === null) return;
    this.clock.clearTimeout(this.syncTimer);
    this.syncTimer = null;
  }

  // Sending

  private send(message: DrawMessage): void {
    try {
      void Promise.resolve(this.link.sendData(DRAW_TOPIC, message)).catch(() => {});
    } catch {
      // Drawing is best effort.
    }
  }

  private schedule(): void {
    if (this.flushTimer !== null) return;
    this.flushTimer = this.clock.setTimeout(() => {
      this.flushTimer = null;
      this.flush();
    }, FLUSH_MS);
  }

  private flush(): void {
    for (const [id, state] of this.drawing) {
      const stroke = this.stroke(state.board, id);
      if (!stroke || state.sent >= stroke.points.length) continue;
      this.sendSegments(state.board, stroke, state.sent, stroke.points);
      state.sent = stroke.points.length;
    }
    this.sendMoves();
  }

  private sendMoves(): void {
    for (const id of this.moved) {
      const stroke = this.stroke(WHITEBOARD, id);
      if (stroke && stroke.rev > 0) this.sendMove(stroke);
    }
    this.moved.clear();
  }

  private sendMove(stroke: Stroke): void {
    const placement = placementOf(stroke);
    this.send({
      t: "move",
      b: WHITEBOARD,
      id: stroke.id,
      v: stroke.rev,
      ...clonePlacement(placement),
    });
  }

  /** Sends `points` from `from` in pieces; a finished stroke's last piece says so. */
  private sendSegments(
    board: string,
    stroke: Stroke,
    from: number,
    points: readonly number[],
  ): void {
    // A finished stroke with nothing left re-sends its last point to carry the end mark.
    let at = from >= points.length && stroke.done ? Math.max(0, points.length - 2) : from;
    const k = KINDS.indexOf(stroke.kind);
    do {
      const p = points.slice(at, at + LIMITS.segmentNumbers);
      const last = at + p.length >= points.length;
      this.send({
        t: "seg",
        b: board,
        id: stroke.id,
        ...(k === 0 ? {} : { k }),
        ...(stroke.kind === "text" ? { s: stroke.text } : {}),
        c: stroke.color,
        w: stroke.size,
        at,
        p,
        ...(last && stroke.done ? { end: true } : {}),
      } as DrawMessage);
      at += p.length;
    } while (at < points.length);
  }

  /** The whole stroke from the start, then its placement when it has one. */
  private sendWhole(board: string, stroke: Stroke): void {
    this.sendSegments(board, stroke, 0, stroke.base ?? stroke.points);
    if (board === WHITEBOARD && stroke.rev > 0) this.sendMove(stroke);
  }

  private sendErase(board: string, ids: readonly string[]): void {
    for (let i = 0; i < ids.length; i += LIMITS.eraseIds) {
      this.send({ t: "erase", b: board, ids: ids.slice(i, i + LIMITS.eraseIds) });
    }
  }

  // Helpers

  private boardOf(board: string): Map<string, Stroke> {
    let strokes = this.boards.get(board);
    if (!strokes) this.boards.set(board, (strokes = new Map()));
    return strokes;
  }

  private full(board: string): boolean {
    return (this.boards.get(board)?.size ?? 0) >= LIMITS.strokesPerBoard;
  }

  private drawn(id: string): Stroke | undefined {
    const state = this.drawing.get(id);
    return state && this.stroke(state.board, id);
  }

  private writeStroke(
    board: string,
    color: number,
    size: number,
    at: number[],
    text: string,
  ): string | null {
    const normal = normalizeText(text);
    if (normal === null || this.full(board)) return null;
    const id = newStrokeId(this.clock.now(), this.clock.random);
    const stroke: Stroke = {
      id,
      by: this.me,
      kind: "text",
      color,
      size,
      points: [at[0]!, at[1]!],
      text: normal,
      done: true,
      endedAt: this.clock.now(),
      rev: 0,
    };
    this.boardOf(board).set(id, stroke);
    this.sendSegments(board, stroke, 0, stroke.points);
    return id;
  }

  /** Sets a placement; true when the stroke's points or transform changed. */
  private apply(stroke: Stroke, placement: Placement): boolean {
    if ("m" in placement) {
      const base = stroke.base ?? stroke.points;
      const points = transformPoints(base, placement.m);
      const same =
        sameNumbers(points, stroke.points) &&
        placementText(placementOf(stroke)) === placementText(placement);
      stroke.base = base;
      stroke.m = [...placement.m] as typeof placement.m;
      stroke.points = points;
      return !same;
    }
    const points = placement.p.map(toGrid);
    if (sameNumbers(points, stroke.points)) return false;
    stroke.points = points;
    return true;
  }

  private remove(board: string, ids: readonly string[]): Stroke[] {
    const strokes = this.boards.get(board);
    if (!strokes) return [];
    const removed: Stroke[] = [];
    for (const id of ids) {
      const stroke = strokes.get(id);
      if (!stroke) continue;
      strokes.delete(id);
      this.drawing.delete(id);
      this.placing.delete(id);
      this.moved.delete(id);
      removed.push(copyStroke(stroke));
    }
    return removed;
  }

  private dropBoard(board: string): void {
    const strokes = this.boards.get(board);
    if (strokes) this.remove(board, [...strokes.keys()]);
    this.boards.delete(board);
    this.history = this.history.filter((entry) => entry.board !== board);
  }

  private record(entry: HistoryEntry): void {
    // Marks on screens fade on their own; only the whiteboard can be undone.
    if (entry.board !== WHITEBOARD) return;
    this.history.push(entry);
    if (this.history.length > LIMITS.history) this.history.shift();
  }

  private undoEntry(entry: HistoryEntry): boolean {
    let changed = false;
    const erased = this.remove(entry.board, entry.added);
    if (erased.length > 0) {
      this.sendErase(
        entry.board,
        erased.map((s) => s.id),
      );
      changed = true;
    }
    for (const copy of entry.removed) {
      if (this.stroke(entry.board, copy.id) || this.full(entry.board)) continue;
      const stroke = { ...copyStroke(copy), done: true, endedAt: this.clock.now() };
      this.boardOf(entry.board).set(stroke.id, stroke);
      this.sendWhole(entry.board, stroke);
      changed = true;
    }
    if (entry.moved) {
      const stroke = this.stroke(entry.board, entry.moved.id);
      if (stroke?.done && this.apply(stroke, entry.moved.before)) {
        stroke.rev += 1;
        this.sendMove(stroke);
        changed = true;
      }
    }
    return changed;
  }
}

function clonePlacement(placement: Placement): Placement {
  return "m" in placement ? { m: [...placement.m] as typeof placement.m } : { p: [...placement.p] };
}

/** Binds a hub to a new media connection, once; the huddle engine hands each one over. */
export function bindHub(media: DrawLink): DrawHub {
  let hub = hubOf(media);
  if (!hub) registerHub(media, (hub = new DrawHub(media)));
  return hub;
}
