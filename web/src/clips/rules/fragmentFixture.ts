// Small fragmented MP4 recordings for tests, laid out as WebKitGTK writes them: ftyp (twice if
// asked), moov with mvex, then moof + mdat pairs (a moof repeated if asked). Each fragment's
// media starts with its number, and each sample with its fragment's number and its own, so a
// test can tell which fragments and samples are left.
import { FTYP, box, concat, u32, u64 } from "./mp4Fixture";

export interface FixtureTrack {
  id: number;
  timescale: number;
  /** trex's default sample duration. */
  trexDuration?: number;
}

export interface FixtureRun {
  track: number;
  decodeTime: number | bigint;
  samples: number;
  sampleDuration: number;
  /** Where the duration comes from: each sample (default), tfhd's default, or trex's. */
  durationIn?: "sample" | "tfhd" | "trex";
  wideTime?: boolean;
  /** tfhd carries an absolute base data offset. */
  absoluteBase?: boolean;
  /** Sample flags in the trun: the first sample's alone, or each sample's (its index). */
  flagsIn?: "first" | "sample";
}

/** The flags the fixture gives a run's first sample with `flagsIn: "first"`. */
export const FIRST_FLAGS = 0x0200_0000;

export interface FixtureFragment {
  runs: FixtureRun[];
  /** The moof written twice in a row (WebKit does this). */
  repeated?: boolean;
}

const SAMPLE_BYTES = 16;

function fullBox(type: string, version: number, flags: number, body: number[]): number[] {
  return [...box(type, [version, (flags >>> 16) & 255, (flags >>> 8) & 255, flags & 255, ...body])];
}

function trak(track: FixtureTrack): Uint8Array<ArrayBuffer> {
  const tkhd = box(
    "tkhd",
    fullBox("tkhd", 0, 7, [...u32(0), ...u32(0), ...u32(track.id), ...new Array(68).fill(0)]).slice(
      8,
    ),
  );
  const mdhd = box("mdhd", [
    0,
    0,
    0,
    0,
    ...u32(0),
    ...u32(0),
    ...u32(track.timescale),
    ...u32(0),
    0x55,
    0xc4,
    0,
    0,
  ]);
  const mdia = box(
    "mdia",
    concat(mdhd, box("minf", box("stbl", box("stsd", [0, 0, 0, 0, 0, 0, 0, 0])))),
  );
  return box("trak", concat(tkhd, mdia));
}

function moofOf(sequence: number, fragment: FixtureFragment, at: number, dataStart: number) {
  // Built twice: the first pass only measures the moof, whose size the data offset needs.
  const build = (moofSize: number) => {
    let data = 0;
    const trafs = fragment.runs.map((run, index) => {
      const duration = run.durationIn ?? "sample";
      // Later trafs count their data from the moof too, as the first does.
      let flags = index > 0 ? 0x2_0000 : 0;
      const extra: number[] = [];
      if (run.absoluteBase) {
        flags |= 0x1;
        extra.push(...u64(BigInt(at)));
      }
      if (duration === "tfhd") {
        flags |= 0x8;
        extra.push(...u32(run.sampleDuration));
      }
      const tfhd = fullBox("tfhd", 0, flags, [...u32(run.track), ...extra]);
      const time = BigInt(run.decodeTime);
      const tfdt = run.wideTime
        ? fullBox("tfdt", 1, 0, u64(time))
        : fullBox("tfdt", 0, 0, u32(Number(time)));
      const perSample = duration === "sample";
      const eachFlags = run.flagsIn === "sample";
      const samples: number[] = [];
      for (let i = 0; i < run.samples; i++) {
        if (perSample) samples.push(...u32(run.sampleDuration));
        samples.push(...u32(SAMPLE_BYTES));
        if (eachFlags) samples.push(...u32(i));
      }
      const offset = moofSize + 8 + dataStart + data;
      data += run.samples * SAMPLE_BYTES;
      const first = run.flagsIn === "first";
      const trunFlags =
        0x201 | (perSample ? 0x100 : 0) | (first ? 0x4 : 0) | (eachFlags ? 0x400 : 0);
      const trun = fullBox("trun", 0, trunFlags, [
        ...u32(run.samples),
        ...u32(offset),
        ...(first ? u32(FIRST_FLAGS) : []),
        ...samples,
      ]);
      return box("traf", [...tfhd, ...tfdt, ...trun]);
    });
    return box("moof", concat(box("mfhd", [0, 0, 0, 0, ...u32(sequence)]), ...trafs));
  };
  return build(build(0).length);
}

/** A fragmented recording; `mehd` gives the movie a length (in a 1000 timescale). */
export function fragmented(
  tracks: FixtureTrack[],
  fragments: FixtureFragment[],
  { doubleFtyp = true, mehd = 0 }: { doubleFtyp?: boolean; mehd?: number } = {},
): Uint8Array<ArrayBuffer> {
  const mvhd = box("mvhd", [
    0,
    0,
    0,
    0,
    ...u32(0),
    ...u32(0),
    ...u32(1000),
    ...new Array(84).fill(0),
  ]);
  const trex = tracks.map((t) =>
    box("trex", [
      0,
      0,
      0,
      0,
      ...u32(t.id),
      ...u32(1),
      ...u32(t.trexDuration ?? 0),
      ...u32(0),
      ...u32(0),
    ]),
  );
  const mvex = box(
    "mvex",
    concat(...(mehd ? [box("mehd", [0, 0, 0, 0, ...u32(mehd)])] : []), ...trex),
  );
  const moov = box("moov", concat(mvhd, ...tracks.map(trak), mvex));
  const parts = [FTYP, ...(doubleFtyp ? [FTYP] : []), moov];
  let at = parts.reduce((n, p) => n + p.length, 0);
  fragments.forEach((fragment, n) => {
    const samples = fragment.runs.reduce((sum, r) => sum + r.samples, 0);
    const media = new Uint8Array(4 + samples * SAMPLE_BYTES);
    media.set(u32(n));
    let sample = 0;
    for (const run of fragment.runs) {
      for (let i = 0; i < run.samples; i++)
        media.set([...u32(n), ...u32(i)], 4 + sample++ * SAMPLE_BYTES);
    }
    // A repeat is the same bytes again, made for the place of the one the mdat follows.
    const size = moofOf(n + 1, fragment, at, 4).length;
    if (fragment.repeated) at += size;
    const moof = moofOf(n + 1, fragment, at, 4);
    const mdat = box("mdat", media);
    parts.push(...(fragment.repeated ? [moof] : []), moof, mdat);
    at += moof.length + mdat.length;
  });
  return concat(...parts);
}

/** WebKit's voice fragments: 43 AAC frames of 1024 samples at 44,100 Hz, about 1 s each. */
export function voiceFragments(
  count: number,
  options: Partial<FixtureRun> = {},
): FixtureFragment[] {
  return Array.from({ length: count }, (_, n) => ({
    runs: [
      { track: 1, decodeTime: 1 + n * 43 * 1024, samples: 43, sampleDuration: 1024, ...options },
    ],
  }));
}

export const VOICE_TRACK: FixtureTrack = { id: 1, timescale: 44_100 };

export interface ReadFragment {
  sequence: number;
  /** The number the fixture gave the fragment's media (or its first sample's fragment). */
  media: number;
  decodeTimes: bigint[];
  /** Whether every trun's samples lie inside this fragment's mdat. */
  pointsAtMedia: boolean;
  /** The samples, as "fragment:first-last" for each stretch of one fragment's samples. */
  samples: string[];
  /** Each sample's flags, where the truns give them. */
  flags: number[];
}

const text = (bytes: Uint8Array, at: number) => String.fromCharCode(...bytes.subarray(at, at + 4));

/** Stretches of consecutive samples of one fragment, as "fragment:first-last". */
function stretches(ids: [number, number][]): string[] {
  const out: [number, number, number][] = [];
  for (const [fragment, index] of ids) {
    const last = out[out.length - 1];
    if (last && last[0] === fragment && last[2] === index - 1) last[2] = index;
    else out.push([fragment, index, index]);
  }
  return out.map(([fragment, from, to]) => `${fragment}:${from}-${to}`);
}

/** The top-level box types and, for the fragments, what a player would read of them. */
export function readBack(bytes: Uint8Array): { types: string[]; fragments: ReadFragment[] } {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const types: string[] = [];
  const fragments: ReadFragment[] = [];
  let moof: { start: number; size: number } | null = null;
  for (let at = 0; at < bytes.length;) {
    const size = view.getUint32(at);
    const type = text(bytes, at + 4);
    types.push(type);
    if (type === "moof") moof = { start: at, size };
    if (type === "mdat" && moof) {
      const found: ReadFragment = {
        sequence: 0,
        media: view.getUint32(at + 8),
        decodeTimes: [],
        pointsAtMedia: true,
        samples: [],
        flags: [],
      };
      const ids: [number, number][] = [];
      let base = moof.start;
      for (let p = moof.start + 8; p < moof.start + moof.size - 4; p++) {
        const name = text(bytes, p);
        if (name === "mfhd") found.sequence = view.getUint32(p + 8);
        if (name === "tfhd")
          base = view.getUint8(p + 7) & 1 ? Number(view.getBigUint64(p + 12)) : moof.start;
        if (name === "tfdt") {
          found.decodeTimes.push(
            view.getUint8(p + 4) === 1 ? view.getBigUint64(p + 8) : BigInt(view.getUint32(p + 8)),
          );
        }
        if (name === "trun") {
          const flags = view.getUint32(p + 4) & 0xff_ffff;
          const count = view.getUint32(p + 8);
          let data = base + view.getUint32(p + 12);
          let q = p + 16 + (flags & 0x4 ? 4 : 0);
          for (let i = 0; i < count; i++) {
            if (flags & 0x100) q += 4;
            const sampleSize = flags & 0x200 ? view.getUint32(q) : SAMPLE_BYTES;
            if (flags & 0x200) q += 4;
            if (flags & 0x400) found.flags.push(view.getUint32(q));
            else if (flags & 0x4 && i === 0) found.flags.push(view.getUint32(p + 16));
            if (flags & 0x400) q += 4;
            if (flags & 0x800) q += 4;
            if (data < at + 8 || data + sampleSize > at + size) found.pointsAtMedia = false;
            else ids.push([view.getUint32(data), view.getUint32(data + 4)]);
            data += sampleSize;
          }
        }
      }
      found.samples = stretches(ids);
      fragments.push(found);
      moof = null;
    }
    at += size;
  }
  return { types, fragments };
}
