// What a drawing is made of, and the checks every message from the huddle passes before it
// touches a board. Coordinates live on a fixed 10,000-unit grid so messages stay small.

export const DRAW_TOPIC = "huddle.draw";
export const GRID = 10_000;
export const WHITEBOARD = "wb";

export const KINDS = ["pen", "line", "arrow", "rect", "ellipse", "text"] as const;
export type Kind = (typeof KINDS)[number];

export const PALETTE = [
  { name: "Black", hex: "#1C1B19" },
  { name: "Red", hex: "#E5484D" },
  { name: "Orange", hex: "#F76B15" },
  { name: "Yellow", hex: "#FFC53D" },
  { name: "Green", hex: "#30A46C" },
  { name: "Blue", hex: "#0090FF" },
  { name: "Purple", hex: "#8E4EC6" },
  { name: "White", hex: "#FFFFFF" },
] as const;

export const SIZES = [
  { name: "Thin", units: 24, text: 220, dot: 4 },
  { name: "Medium", units: 48, text: 320, dot: 8 },
  { name: "Thick", units: 110, text: 460, dot: 12 },
] as const;

export const LIMITS = {
  strokesPerBoard: 3_000,
  penNumbers: 80_000,
  segmentNumbers: 2_400,
  eraseIds: 500,
  maxVersion: 1_000_000_000,
  minScale: 0.02,
  maxScale: 50,
  maxOffset: 1_000_000,
  history: 200,
  textLines: 20,
  textChars: 500,
} as const;

export const TEXT_LINE_HEIGHT = 1.25;
export const TEXT_WIDTH_PER_CHAR = 0.56;
export const TEXT_FONT = "ui-sans-serif, system-ui, -apple-system, 'Helvetica Neue', sans-serif";

/** [sx, sy, tx, ty]: x·sx + tx, y·sy + ty. */
export type Transform = [number, number, number, number];
export const IDENTITY: Transform = [1, 1, 0, 0];

export interface Stroke {
  id: string;
  by: string;
  kind: Kind;
  color: number;
  size: number;
  /** Flat x0, y0, x1, y1, … on the grid. */
  points: number[];
  text?: string;
  done: boolean;
  endedAt: number | null;
  /** Placement version on the whiteboard; 0 when never moved. */
  rev: number;
  /** Pen strokes that were moved or resized: the untransformed points and the transform. */
  base?: number[];
  m?: Transform;
}

export type Placement = { m: Transform } | { p: number[] };

export type DrawMessage =
  | {
      t: "seg";
      b: string;
      id: string;
      k: number;
      c: number;
      w: number;
      at: number;
      p: number[];
      s?: string;
      end: boolean;
    }
  | { t: "move"; b: string; id: string; v: number; p?: number[]; m?: Transform }
  | { t: "erase"; b: string; ids: string[] }
  | { t: "clear"; b: string }
  | { t: "board"; open: boolean }
  | { t: "sync?" };

const ID = /^[A-Za-z0-9_-]{1,64}$/;

export function isId(value: unknown): value is string {
  return typeof value === "string" && ID.test(value);
}

export function isBoard(value: unknown): value is string {
  return (
    value === WHITEBOARD ||
    (typeof value === "string" && value.startsWith("screen:") && isId(value.slice(7)))
  );
}

export const screenBoard = (sid: string) => `screen:${sid}`;

export function isTwoPoint(kind: Kind): boolean {
  return kind === "line" || kind === "arrow" || kind === "rect" || kind === "ellipse";
}

export function textHeight(size: number): number {
  return SIZES.find((s) => s.units === size)?.text ?? SIZES[1].text;
}

/** Round, then clamp onto the grid. */
export function toGrid(value: number): number {
  const n = Math.round(value);
  return n < 0 ? 0 : n > GRID ? GRID : n;
}

// Control characters, zero-width marks and bidirectional overrides.
const STRIPPED =
  // eslint-disable-next-line no-control-regex -- stripping them is the point
  /[\u0000-\u0009\u000B-\u001F\u007F-\u009F\u200B-\u200F\u202A-\u202E\u2066-\u2069]/g;

/** The text as it is stored and sent, or null when it isn't text or is blank. */
export function normalizeText(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const text = value
    .replace(/\r\n?/g, "\n")
    .replace(STRIPPED, "")
    .split("\n")
    .slice(0, LIMITS.textLines)
    .join("\n")
    .slice(0, LIMITS.textChars)
    .trimEnd();
  return text.trim() === "" ? null : text;
}

function isGridNumbers(value: unknown, maxLength: number): value is number[] {
  if (!Array.isArray(value) || value.length % 2 !== 0 || value.length > maxLength) return false;
  for (let i = 0; i < value.length; i++) {
    const n: unknown = value[i];
    if (typeof n !== "number" || !Number.isInteger(n) || n < 0 || n > GRID) return false;
  }
  return true;
}

export function isTransform(value: unknown): value is Transform {
  if (!Array.isArray(value) || value.length !== 4) return false;
  if (!value.every((n) => typeof n === "number" && Number.isFinite(n))) return false;
  const [sx, sy, tx, ty] = value as number[];
  const scale = (s: number) => s >= LIMITS.minScale && s <= LIMITS.maxScale;
  const offset = (t: number) => Math.abs(t) <= LIMITS.maxOffset;
  return scale(sx!) && scale(sy!) && offset(tx!) && offset(ty!);
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function parseSeg(data: Record<string, unknown>): DrawMessage | null {
  const { b, id, c, w, at, p } = data;
  const k = data.k === undefined ? 0 : data.k;
  if (!isBoard(b) || !isId(id)) return null;
  if (!Number.isInteger(k) || (k as number) < 0 || (k as number) > 5) return null;
  if (!Number.isInteger(c) || (c as number) < 0 || (c as number) > 7) return null;
  if (!SIZES.some((s) => s.units === w)) return null;
  if (!Number.isInteger(at) || (at as number) % 2 !== 0) return null;
  if ((at as number) < 0 || (at as number) >= LIMITS.penNumbers) return null;
  if (!isGridNumbers(p, LIMITS.segmentNumbers)) return null;
  // No pen stroke grows past its limit, whichever pieces it came in.
  if ((at as number) + p.length > LIMITS.penNumbers) return null;
  const kind = KINDS[k as number]!;
  if (isTwoPoint(kind) && (at as number) + p.length > 4) return null;
  let s: string | undefined;
  if (kind === "text") {
    const text = normalizeText(data.s);
    if (text === null || at !== 0 || p.length !== 2) return null;
    s = text;
  }
  return {
    t: "seg",
    b,
    id,
    k: k as number,
    c: c as number,
    w: w as number,
    at: at as number,
    // Each message is freshly decoded, so its numbers can be kept as they are.
    p,
    s,
    end: data.end === true,
  };
}

function parseMove(data: Record<string, unknown>): DrawMessage | null {
  const { b, id, v, p, m } = data;
  if (b !== WHITEBOARD || !isId(id)) return null;
  if (!Number.isInteger(v) || (v as number) < 1 || (v as number) > LIMITS.maxVersion) return null;
  if ((p === undefined) === (m === undefined)) return null;
  if (p !== undefined) {
    if (!isGridNumbers(p, 4) || (p.length !== 2 && p.length !== 4)) return null;
    return { t: "move", b, id, v: v as number, p: [...p] };
  }
  if (!isTransform(m)) return null;
  return { t: "move", b, id, v: v as number, m: [...m] as Transform };
}

/** The message, checked, or null when any rule fails: hostile input is dropped whole. */
export function parseMessage(data: unknown): DrawMessage | null {
  if (!isObject(data)) return null;
  switch (data.t) {
    case "seg":
      return parseSeg(data);
    case "move":
      return parseMove(data);
    case "erase": {
      const { b, ids } = data;
      if (!isBoard(b) || !Array.isArray(ids) || ids.length > LIMITS.eraseIds) return null;
      if (!ids.every(isId)) return null;
      return { t: "erase", b, ids: [...ids] };
    }
    case "clear":
      return isBoard(data.b) ? { t: "clear", b: data.b } : null;
    case "board":
      return typeof data.open === "boolean" ? { t: "board", open: data.open } : null;
    case "sync?":
      return { t: "sync?" };
    default:
      return null;
  }
}

/** A placement's canonical text, for the tie-break between equal versions. */
export function placementText(placement: Placement): string {
  return "m" in placement ? JSON.stringify(placement.m) : JSON.stringify(placement.p);
}

export function placementOf(stroke: Stroke): Placement {
  return stroke.kind === "pen" ? { m: stroke.m ?? IDENTITY } : { p: stroke.points };
}

export function fitsPlacement(stroke: Stroke, placement: Placement): boolean {
  if (stroke.kind === "pen") return "m" in placement;
  if (!("p" in placement)) return false;
  return placement.p.length === (stroke.kind === "text" ? 2 : 4);
}

export function transformPoints(base: readonly number[], m: Transform): number[] {
  const out = new Array<number>(base.length);
  for (let i = 0; i < base.length; i += 2) {
    out[i] = toGrid(base[i]! * m[0] + m[2]);
    out[i + 1] = toGrid(base[i + 1]! * m[1] + m[3]);
  }
  return out;
}

export function sameNumbers(a: readonly number[], b: readonly number[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

export function copyStroke(stroke: Stroke): Stroke {
  const copy: Stroke = { ...stroke, points: [...stroke.points] };
  if (stroke.base) copy.base = [...stroke.base];
  if (stroke.m) copy.m = [...stroke.m] as Transform;
  return copy;
}

let counter = 0;

/** Time, a per-page counter and four random characters, all base 36. */
export function newStrokeId(now: number, random: () => number): string {
  counter += 1;
  let tail = "";
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36);
  return `${now.toString(36)}${counter.toString(36)}${tail}`;
}

/** The pen colour a member starts with on a shared screen: Red to Purple, never Black or White. */
export function penColorOf(memberId: string, hash: (text: string) => number): number {
  return 1 + (Math.abs(hash(memberId)) % 6);
}
