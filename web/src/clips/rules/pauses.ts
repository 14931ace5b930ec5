// Takes the paused stretches out of a fragmented MP4 recording. Some webviews (WebKitGTK) report
// a paused recorder yet go on capturing, and hand over everything said in the pause on resume.
// A recording of one track (a voice clip) loses the very samples that lie inside a pause: each
// fragment keeping any is written again with just those, so nothing said while paused is kept,
// however the fragments fall. Where tracks must stay in step (a video with its sound), each
// fragment whose media lies mostly inside a pause is left out whole. The later fragments' decode
// times move back by what was left out, so the file plays as one clip of the recorded time. Only
// box headers and the small "moov" and "moof" boxes are read; the result is made of slices of
// the recording plus new or patched boxes. Anything unexpected leaves the file as it was.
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
  defaultFlags: number | null;
}

/** One sample of a run: where its bytes are in the file, and what its trun said of it. */
interface Sample {
  duration: number;
  size: number;
  at: number;
  flags: number | null;
  /** The composition time offset, as written (signed in a version 1 trun). */
  offset: number | null;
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
  samples: Sample[];
  /** tfhd's sample description index and default sample flags, when it gives them. */
  description: number | null;
  defaultFlags: number | null;
  /** The flags of a sample that gives none. */
  fallbackFlags: number;
  /** The truns' version (null when they differ), and whether samples carry flags and offsets. */
  trunVersion: number | null;
  withFlags: boolean;
  withOffsets: boolean;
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
const DESCRIPTION = 0x2;
const DEFAULT_DURATION = 0x8;
const DEFAULT_SIZE = 0x10;
const DEFAULT_FLAGS = 0x20;
const DEFAULT_BASE_IS_MOOF = 0x2_0000;
const TRUN_DATA_OFFSET = 0x1;
const TRUN_FIRST_FLAGS = 0x4;
const TRUN_DURATIONS = 0x100;
const TRUN_SIZES = 0x200;
const TRUN_FLAGS = 0x400;
const TRUN_OFFSETS = 0x800;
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
    tracks.set(id, { timescale, defaultDuration: null, defaultSize: null, defaultFlags: null });
  }
  const mvex = kids(view, only(list, "mvex"));
  for (const trex of mvex.filter((b) => b.type === "trex")) {
    const body = fullBox(view, trex, 20);
    const track = tracks.get(view.getUint32(body.at));
    need(track);
    track.defaultDuration = view.getUint32(body.at + 8);
    track.defaultSize = view.getUint32(body.at + 12);
    track.defaultFlags = view.getUint32(body.at + 16);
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
  const mdatStart = mdat.start + mdat.header;
  const mdatEnd = mdat.start + mdat.size;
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
    const description = field(DESCRIPTION, 4);
    const defaultDuration = field(DEFAULT_DURATION, 4) ?? track.defaultDuration;
    const defaultSize = field(DEFAULT_SIZE, 4) ?? track.defaultSize;
    const defaultFlags = field(DEFAULT_FLAGS, 4);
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
    const samples: Sample[] = [];
    const truns = parts.filter((b) => b.type === "trun").map((b) => fullBox(view, b, 4));
    need(truns.length > 0);
    const versions = new Set(truns.map((t) => t.version));
    for (const head of truns) {
      const count = view.getUint32(head.at);
      let p = head.at + 4;
      if (head.flags & TRUN_DATA_OFFSET) {
        need(p + 4 <= head.end);
        next = base + view.getInt32(p);
        p += 4;
      }
      let firstFlags: number | null = null;
      if (head.flags & TRUN_FIRST_FLAGS) {
        need(p + 4 <= head.end);
        firstFlags = view.getUint32(p);
        p += 4;
      }
      const [hasDuration, hasSize, hasFlags, hasOffset] = [
        TRUN_DURATIONS,
        TRUN_SIZES,
        TRUN_FLAGS,
        TRUN_OFFSETS,
      ].map((flag) => (head.flags & flag) !== 0);
      const perSample = [hasDuration, hasSize, hasFlags, hasOffset].filter(Boolean).length * 4;
      need(p + count * perSample <= head.end);
      need((hasDuration || defaultDuration !== null) && (hasSize || defaultSize !== null));
      const dataStart = next;
      let q = p;
      const word = () => {
        q += 4;
        return view.getUint32(q - 4);
      };
      for (let i = 0; i < count; i++) {
        // Each sample's fields in the order they are written.
        const sample: Sample = {
          duration: hasDuration ? word() : defaultDuration!,
          size: hasSize ? word() : defaultSize!,
          at: next,
          flags: hasFlags ? word() : i === 0 ? firstFlags : null,
          offset: hasOffset ? word() : null,
        };
        duration += BigInt(sample.duration);
        next += sample.size;
        samples.push(sample);
      }
      need(count === 0 || (dataStart >= mdatStart && next <= mdatEnd));
    }
    previousEnd = next;
    runs.push({
      track: view.getUint32(tfhd.at),
      tfdtAt: tfdt.at,
      wide,
      decodeTime,
      duration,
      baseAt,
      samples,
      description,
      defaultFlags,
      fallbackFlags: defaultFlags ?? track.defaultFlags ?? 0,
      trunVersion: versions.size === 1 ? truns[0]!.version : null,
      withFlags: samples.some((x) => x.flags !== null),
      withOffsets: samples.some((x) => x.offset !== null),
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

  const ms = (track: number, value: bigint) =>
    (Number(value) * 1000) / tracks.get(track)!.timescale;
  const times = fragments.map((f) => {
    const starts = f.runs.map((r) => ms(r.track, r.decodeTime));
    const ends = f.runs.map((r) => ms(r.track, r.decodeTime + r.duration));
    return { start: Math.min(...starts), end: Math.max(...ends) };
  });
  // Where the pause did pause, the media holds about the recorded time: nothing to take out.
  const mediaMs = times.reduce((sum, s) => sum + s.end - s.start, 0);
  if (mediaMs < recordedMs + pausedMs / 2) return null;

  // The pauses are counted from the recorder's start, which is the media's first sample.
  const origin = Math.min(...times.map((s) => s.start));
  const paused = (start: number, end: number) => {
    const [from, to] = [start - origin, end - origin];
    const inside = spans.reduce(
      (sum, p) => sum + Math.max(0, Math.min(to, p.endMs) - Math.max(from, p.startMs)),
      0,
    );
    return to > from && inside > (to - from) / 2;
  };
  const ftyp = head[0]!;
  const kept =
    tracks.size === 1
      ? keptSamples(fragments, file, (run, time, sample) =>
          paused(ms(run.track, time), ms(run.track, time + BigInt(sample.duration))),
        )
      : keptFragments(
          file,
          fragments,
          ftyp.size + moov.size,
          times.map((t) => paused(t.start, t.end)),
        );
  if (!kept) return null;

  if (length) {
    // The movie's length loses the longest stretch taken out of any track.
    const view = new DataView(moovBytes);
    const outMs = Math.max(...[...kept.removed].map(([track, out]) => ms(track, out)));
    const old = length.wide ? view.getBigUint64(length.at) : BigInt(view.getUint32(length.at));
    const value = old - BigInt(Math.round((outMs * length.timescale) / 1000));
    need(value > 0n);
    if (length.wide) view.setBigUint64(length.at, value);
    else view.setUint32(length.at, Number(value));
  }
  return new Blob([file.slice(ftyp.start, ftyp.start + ftyp.size), moovBytes, ...kept.parts], {
    type: file.type,
  });
}

/** The boxes of the fragments left, and how much of each track was taken out. */
interface Kept {
  parts: BlobPart[];
  removed: Map<number, bigint>;
}

function add(removed: Map<number, bigint>, track: number, duration: bigint): void {
  removed.set(track, (removed.get(track) ?? 0n) + duration);
}

/** Leaves out the fragments marked `dropped`, whole; null when none or all are. */
function keptFragments(
  file: Blob,
  fragments: Fragment[],
  at: number,
  dropped: boolean[],
): Kept | null {
  if (!dropped.includes(true) || !dropped.includes(false)) return null;
  const parts: BlobPart[] = [];
  const removed = new Map<number, bigint>();
  let written = at;
  let sequence: number | null = null;
  fragments.forEach((fragment, i) => {
    if (dropped[i]) {
      for (const run of fragment.runs) add(removed, run.track, run.duration);
      return;
    }
    const bytes = fragment.bytes.slice(0);
    const view = new DataView(bytes);
    sequence = sequence === null ? view.getUint32(fragment.sequenceAt) : sequence + 1;
    view.setUint32(fragment.sequenceAt, sequence);
    for (const run of fragment.runs) {
      const time = run.decodeTime - (removed.get(run.track) ?? 0n);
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
  return { parts, removed };
}

/**
 * Leaves out the samples of a one-track recording that `dropped` picks (given each sample's
 * decode time); each fragment keeping any is written again as one run of just those. Null when
 * no sample or every sample is left out.
 */
function keptSamples(
  fragments: Fragment[],
  file: Blob,
  dropped: (run: TrackRun, time: bigint, sample: Sample) => boolean,
): Kept | null {
  const parts: BlobPart[] = [];
  const removed = new Map<number, bigint>();
  let sequence: number | null = null;
  let anyKept = false;
  for (const fragment of fragments) {
    need(fragment.runs.length === 1);
    const run = fragment.runs[0]!;
    need(run.trunVersion !== null);
    const samples: Sample[] = [];
    let firstTime: bigint | null = null;
    let time = run.decodeTime;
    for (const sample of run.samples) {
      if (dropped(run, time, sample)) {
        add(removed, run.track, BigInt(sample.duration));
      } else {
        firstTime ??= time - (removed.get(run.track) ?? 0n);
        samples.push(sample);
      }
      time += BigInt(sample.duration);
    }
    if (firstTime === null) continue;
    anyKept = true;
    sequence =
      sequence === null
        ? new DataView(fragment.bytes).getUint32(fragment.sequenceAt)
        : sequence + 1;
    const moof = moofOf(run, sequence, firstTime, samples);
    const media = mediaOf(file, samples);
    parts.push(moof, ...media);
  }
  if (!anyKept || removed.size === 0) return null;
  return { parts, removed };
}

/** An "mdat" of the samples' bytes, sliced from the recording in as few pieces as they allow. */
function mediaOf(file: Blob, samples: Sample[]): BlobPart[] {
  const slices: [number, number][] = [];
  for (const { at, size } of samples) {
    const last = slices[slices.length - 1];
    if (last && last[1] === at) last[1] = at + size;
    else slices.push([at, at + size]);
  }
  const size = 8 + samples.reduce((sum, s) => sum + s.size, 0);
  need(size <= 0xffff_ffff);
  const header = new DataView(new ArrayBuffer(8));
  header.setUint32(0, size);
  header.setUint32(4, 0x6d64_6174); // "mdat"
  return [header.buffer, ...slices.map(([from, to]) => file.slice(from, to))];
}

/**
 * A moof of one track run holding `samples`, whose data starts right after the moof's mdat
 * header. Durations and sizes are written per sample; flags and composition offsets as the
 * recording had them.
 */
function moofOf(
  run: TrackRun,
  sequence: number,
  decodeTime: bigint,
  samples: Sample[],
): ArrayBuffer {
  const tfhdFields = [run.description, run.defaultFlags];
  const tfhdSize = 16 + tfhdFields.filter((v) => v !== null).length * 4;
  const perSample = 8 + (run.withFlags ? 4 : 0) + (run.withOffsets ? 4 : 0);
  const trunSize = 20 + samples.length * perSample;
  const trafSize = 8 + tfhdSize + 20 + trunSize;
  const moofSize = 8 + 16 + trafSize;
  const view = new DataView(new ArrayBuffer(moofSize));
  let p = 0;
  const u32 = (value: number) => {
    view.setUint32(p, value);
    p += 4;
  };
  const head = (size: number, type: string) => {
    u32(size);
    for (const c of type) view.setUint8(p++, c.charCodeAt(0));
  };
  head(moofSize, "moof");
  head(16, "mfhd");
  u32(0);
  u32(sequence);
  head(trafSize, "traf");
  head(tfhdSize, "tfhd");
  u32(
    DEFAULT_BASE_IS_MOOF |
      (run.description !== null ? DESCRIPTION : 0) |
      (run.defaultFlags !== null ? DEFAULT_FLAGS : 0),
  );
  u32(run.track);
  for (const value of tfhdFields) if (value !== null) u32(value);
  head(20, "tfdt");
  u32(0x0100_0000);
  view.setBigUint64(p, decodeTime);
  p += 8;
  head(trunSize, "trun");
  u32(
    (run.trunVersion! << 24) |
      TRUN_DATA_OFFSET |
      TRUN_DURATIONS |
      TRUN_SIZES |
      (run.withFlags ? TRUN_FLAGS : 0) |
      (run.withOffsets ? TRUN_OFFSETS : 0),
  );
  u32(samples.length);
  u32(moofSize + 8);
  for (const sample of samples) {
    u32(sample.duration);
    u32(sample.size);
    if (run.withFlags) u32(sample.flags ?? run.fallbackFlags);
    if (run.withOffsets) u32(sample.offset ?? 0);
  }
  return view.buffer;
}
