// Takes the paused stretches out of a fragmented MP4 recording. Some webviews (WebKitGTK) report
// a paused recorder yet go on capturing, and hand over everything said in the pause on resume.
// Each fragment whose media lies mostly inside a pause is left out, and the later fragments'
// decode times move back by what was left out, so the file plays as one clip of the recorded
// time. Only box headers and the small "moov" and "moof" boxes are read; the result is made of
// slices of the recording plus those patched boxes. Anything unexpected leaves the file as it was.
import { children, readHeader, type Box } from "./mp4";

/** A pause, in milliseconds since the recorder started. */
export interface PauseSpan {
  startMs: number;
  endMs: number;
}

interface Track {
  timescale: number;
  defaultDuration: number | null;
  defaultSize: number | null;
}

interface TrackRun {
  track: number;
  /** Where the decode time sits in the moof's bytes, and its width. */
  tfdtAt: number;
  wide: boolean;
  decodeTime: bigint;
  duration: bigint;
  /** Where an absolute base data offset sits in the moof's bytes, if it has one. */
  baseAt: number | null;
}

interface Fragment {
  moof: Box;
  bytes: ArrayBuffer;
  mdat: Box;
  runs: TrackRun[];
  /** Where the sequence number sits in the moof's bytes. */
  sequenceAt: number;
}

const BASE_DATA_OFFSET = 0x1;
const DEFAULT_DURATION = 0x8;
const DEFAULT_SIZE = 0x10;
const DEFAULT_BASE_IS_MOOF = 0x2_0000;
const SKIPPABLE = ["free", "skip"];

class Unsure extends Error {}

function need(condition: unknown): asserts condition {
  if (!condition) throw new Unsure();
}

/** Every top-level box; throws when one is malformed. */
async function topBoxes(file: Blob): Promise<Box[]> {
  const boxes: Box[] = [];
  for (let offset = 0; offset < file.size;) {
    const head = new DataView(await file.slice(offset, offset + 16).arrayBuffer());
    const box = readHeader(head, 0, offset, file.size, true);
    need(box);
    boxes.push(box);
    offset += box.size;
  }
  return boxes;
}

async function read(file: Blob, box: Box): Promise<ArrayBuffer> {
  return file.slice(box.start, box.start + box.size).arrayBuffer();
}

/** The box in `view` at its start, as a box whose start is 0. */
function whole(view: DataView): Box {
  const box = readHeader(view, 0, 0, view.byteLength, false);
  need(box);
  return box;
}

function kids(view: DataView, box: Box): Box[] {
  const list = children(view, box);
  need(list);
  return list;
}

function only(list: Box[], type: string): Box {
  const found = list.filter((b) => b.type === type);
  need(found.length === 1);
  return found[0]!;
}

/** A full box's body (after version and flags) and its version and flags. */
function fullBox(view: DataView, box: Box, least: number) {
  const body = box.start + box.header;
  need(box.size - box.header >= 4 + least);
  const word = view.getUint32(body);
  return { version: word >>> 24, flags: word & 0xff_ffff, at: body + 4, end: box.start + box.size };
}

interface Index {
  tracks: Map<number, Track>;
  /** The fragmented movie's whole length, when the recorder wrote one. */
  length: { at: number; wide: boolean; timescale: number } | null;
}

/** Each track's timescale and default sample duration and size, by track id. */
function indexOf(view: DataView): Index {
  const moov = whole(view);
  const list = kids(view, moov);
  const tracks = new Map<number, Track>();
  for (const trak of list.filter((b) => b.type === "trak")) {
    const parts = kids(view, trak);
    const tkhd = fullBox(view, only(parts, "tkhd"), 20);
    const id = view.getUint32(tkhd.at + (tkhd.version === 1 ? 16 : 8));
    const mdhd = fullBox(view, only(kids(view, only(parts, "mdia")), "mdhd"), 20);
    const timescale = view.getUint32(mdhd.at + (mdhd.version === 1 ? 16 : 8));
    need(timescale > 0 && !tracks.has(id));
    tracks.set(id, { timescale, defaultDuration: null, defaultSize: null });
  }
  const mvex = kids(view, only(list, "mvex"));
  for (const trex of mvex.filter((b) => b.type === "trex")) {
    const body = fullBox(view, trex, 20);
    const track = tracks.get(view.getUint32(body.at));
    need(track);
    track.defaultDuration = view.getUint32(body.at + 8);
    track.defaultSize = view.getUint32(body.at + 12);
  }
  need(tracks.size > 0);
  let length: Index["length"] = null;
  const mehd = mvex.find((b) => b.type === "mehd");
  if (mehd) {
    const body = fullBox(view, mehd, 4);
    const wide = body.version === 1;
    need(body.at + (wide ? 8 : 4) <= body.end);
    const mvhd = fullBox(view, only(list, "mvhd"), 20);
    const timescale = view.getUint32(mvhd.at + (mvhd.version === 1 ? 16 : 8));
    const value = wide ? view.getBigUint64(body.at) : BigInt(view.getUint32(body.at));
    if (value > 0n && timescale > 0) length = { at: body.at, wide, timescale };
  }
  return { tracks, length };
}

/**
 * A moof's track runs, checking that every sample it points at lies inside `mdat`.
 * `moofStart` is the moof's place in the file.
 */
function runsOf(
  view: DataView,
  moofStart: number,
  mdat: Box,
  tracks: Map<number, Track>,
): { runs: TrackRun[]; sequenceAt: number } {
  const moof = whole(view);
  const list = kids(view, moof);
  const mfhd = fullBox(view, only(list, "mfhd"), 4);
  const trafs = list.filter((b) => b.type === "traf");
  need(trafs.length > 0);
  const dataStart = mdat.start + mdat.header;
  const dataEnd = mdat.start + mdat.size;
  const runs: TrackRun[] = [];
  let previousEnd = moofStart;
  trafs.forEach((traf, index) => {
    const parts = kids(view, traf);
    const tfhd = fullBox(view, only(parts, "tfhd"), 4);
    const track = tracks.get(view.getUint32(tfhd.at));
    need(track);
    let at = tfhd.at + 4;
    const field = (flag: number, bytes: number): number | null => {
      if (!(tfhd.flags & flag)) return null;
      need(at + bytes <= tfhd.end);
      const value = bytes === 8 ? Number(view.getBigUint64(at)) : view.getUint32(at);
      at += bytes;
      return value;
    };
    const baseAt = tfhd.flags & BASE_DATA_OFFSET ? at : null;
    const baseOffset = field(BASE_DATA_OFFSET, 8);
    field(0x2, 4);
    const defaultDuration = field(DEFAULT_DURATION, 4) ?? track.defaultDuration;
    const defaultSize = field(DEFAULT_SIZE, 4) ?? track.defaultSize;
    field(0x20, 4);
    let base: number;
    if (baseOffset !== null) base = baseOffset;
    else if (index === 0 || tfhd.flags & DEFAULT_BASE_IS_MOOF) base = moofStart;
    else base = previousEnd;

    const tfdt = fullBox(view, only(parts, "tfdt"), 4);
    const wide = tfdt.version === 1;
    need(tfdt.at + (wide ? 8 : 4) <= tfdt.end);
    const decodeTime = wide ? view.getBigUint64(tfdt.at) : BigInt(view.getUint32(tfdt.at));

    let duration = 0n;
    let next = base;
    const truns = parts.filter((b) => b.type === "trun");
    need(truns.length > 0);
    for (const trun of truns) {
      const head = fullBox(view, trun, 4);
      const count = view.getUint32(head.at);
      let p = head.at + 4;
      if (head.flags & 0x1) {
        need(p + 4 <= head.end);
        next = base + view.getInt32(p);
        p += 4;
      }
      if (head.flags & 0x4) p += 4;
      const perSample = [0x100, 0x200, 0x400, 0x800].filter((f) => head.flags & f).length * 4;
      need(p + count * perSample <= head.end);
      const hasDuration = head.flags & 0x100;
      const hasSize = head.flags & 0x200;
      need((hasDuration || defaultDuration !== null) && (hasSize || defaultSize !== null));
      let size = 0;
      for (let i = 0; i < count; i++, p += perSample) {
        duration += BigInt(hasDuration ? view.getUint32(p) : defaultDuration!);
        size += hasSize ? view.getUint32(p + (hasDuration ? 4 : 0)) : defaultSize!;
      }
      need(count === 0 || (next >= dataStart && next + size <= dataEnd));
      next += size;
    }
    previousEnd = next;
    runs.push({
      track: view.getUint32(tfhd.at),
      tfdtAt: tfdt.at,
      wide,
      decodeTime,
      duration,
      baseAt,
    });
  });
  return { runs, sequenceAt: mfhd.at };
}

function same(a: ArrayBuffer, b: ArrayBuffer): boolean {
  if (a.byteLength !== b.byteLength) return false;
  const [x, y] = [new Uint8Array(a), new Uint8Array(b)];
  return x.every((value, i) => value === y[i]);
}

/**
 * The fragments after "moov": runs of "moof" each followed by an "mdat". WebKit writes some
 * moof twice in a row; the mdat is the last one's, and an earlier copy is dropped when it
 * repeats it byte for byte.
 */
async function fragmentsOf(
  file: Blob,
  boxes: Box[],
  tracks: Map<number, Track>,
): Promise<Fragment[]> {
  const fragments: Fragment[] = [];
  let pending: Box[] = [];
  for (const box of boxes) {
    if (box.type === "moof") {
      pending.push(box);
      continue;
    }
    if (SKIPPABLE.includes(box.type) && pending.length === 0) continue;
    need(box.type === "mdat" && pending.length > 0);
    const moof = pending[pending.length - 1]!;
    const bytes = await read(file, moof);
    for (const earlier of pending.slice(0, -1)) need(same(await read(file, earlier), bytes));
    pending = [];
    fragments.push({
      moof,
      bytes,
      mdat: box,
      ...runsOf(new DataView(bytes), moof.start, box, tracks),
    });
  }
  need(pending.length === 0 && fragments.length > 0);
  return fragments;
}

/** The recording without its paused stretches, or the recording itself. */
export async function withoutPauses(
  file: Blob,
  pauses: readonly PauseSpan[],
  recordedMs: number,
): Promise<Blob> {
  const spans = pauses.filter((p) => p.endMs > p.startMs);
  const pausedMs = spans.reduce((sum, p) => sum + p.endMs - p.startMs, 0);
  if (pausedMs <= 0) return file;
  try {
    return (await cut(file, spans, recordedMs, pausedMs)) ?? file;
  } catch {
    return file;
  }
}

async function cut(
  file: Blob,
  spans: readonly PauseSpan[],
  recordedMs: number,
  pausedMs: number,
): Promise<Blob | null> {
  const boxes = await topBoxes(file);
  // ftyp (WebKit writes it twice), then moov, then the fragments.
  need(boxes[0]?.type === "ftyp");
  const moovIndex = boxes.findIndex((b) => b.type === "moov");
  need(moovIndex > 0);
  const head = boxes.slice(0, moovIndex);
  need(head.every((b) => b.type === "ftyp" || SKIPPABLE.includes(b.type)));
  const moov = boxes[moovIndex]!;
  const moovBytes = await read(file, moov);
  const { tracks, length } = indexOf(new DataView(moovBytes));
  const fragments = await fragmentsOf(file, boxes.slice(moovIndex + 1), tracks);

  const ms = (run: TrackRun, value: bigint) =>
    (Number(value) * 1000) / tracks.get(run.track)!.timescale;
  const times = fragments.map((f) => {
    const starts = f.runs.map((r) => ms(r, r.decodeTime));
    const ends = f.runs.map((r) => ms(r, r.decodeTime + r.duration));
    return { start: Math.min(...starts), end: Math.max(...ends) };
  });
  // Where the pause did pause, the media holds about the recorded time: nothing to take out.
  const mediaMs = times.reduce((sum, s) => sum + s.end - s.start, 0);
  if (mediaMs < recordedMs + pausedMs / 2) return null;

  const origin = Math.min(...times.map((s) => s.start));
  const dropped = times.map(({ start, end }) => {
    const [from, to] = [start - origin, end - origin];
    const inside = spans.reduce(
      (sum, p) => sum + Math.max(0, Math.min(to, p.endMs) - Math.max(from, p.startMs)),
      0,
    );
    return to > from && inside > (to - from) / 2;
  });
  if (!dropped.includes(true) || !dropped.includes(false)) return null;

  const ftyp = head[0]!;
  const shift = new Map<number, bigint>();
  fragments.forEach((fragment, i) => {
    if (!dropped[i]) return;
    for (const run of fragment.runs) {
      shift.set(run.track, (shift.get(run.track) ?? 0n) + run.duration);
    }
  });
  if (length) {
    // The movie's length loses the longest stretch taken out of any track.
    const view = new DataView(moovBytes);
    const outMs = Math.max(
      ...[...shift].map(([track, out]) => (Number(out) * 1000) / tracks.get(track)!.timescale),
    );
    const old = length.wide ? view.getBigUint64(length.at) : BigInt(view.getUint32(length.at));
    const value = old - BigInt(Math.round((outMs * length.timescale) / 1000));
    need(value > 0n);
    if (length.wide) view.setBigUint64(length.at, value);
    else view.setUint32(length.at, Number(value));
  }

  const parts: BlobPart[] = [file.slice(ftyp.start, ftyp.start + ftyp.size), moovBytes];
  let written = ftyp.size + moov.size;
  const cutSoFar = new Map<number, bigint>();
  let sequence: number | null = null;
  fragments.forEach((fragment, i) => {
    if (dropped[i]) {
      for (const run of fragment.runs) {
        cutSoFar.set(run.track, (cutSoFar.get(run.track) ?? 0n) + run.duration);
      }
      return;
    }
    const bytes = fragment.bytes.slice(0);
    const view = new DataView(bytes);
    sequence = sequence === null ? view.getUint32(fragment.sequenceAt) : sequence + 1;
    view.setUint32(fragment.sequenceAt, sequence);
    for (const run of fragment.runs) {
      const time = run.decodeTime - (cutSoFar.get(run.track) ?? 0n);
      need(time >= 0n);
      if (run.wide) view.setBigUint64(run.tfdtAt, time);
      else view.setUint32(run.tfdtAt, Number(time));
      if (run.baseAt !== null) {
        const moved = view.getBigUint64(run.baseAt) + BigInt(written - fragment.moof.start);
        need(moved >= 0n);
        view.setBigUint64(run.baseAt, moved);
      }
    }
    const { mdat } = fragment;
    parts.push(bytes, file.slice(mdat.start, mdat.start + mdat.size));
    written += bytes.byteLength + mdat.size;
  });
  return new Blob(parts, { type: file.type });
}
