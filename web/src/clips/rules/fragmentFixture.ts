// Small fragmented MP4 recordings for tests, laid out as WebKitGTK writes them: ftyp (twice if
// asked), moov with mvex, then moof + mdat pairs (a moof repeated if asked). Each fragment's
// media starts with its number, so a test can tell which fragments are left.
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
}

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
      const samples: number[] = [];
      for (let i = 0; i < run.samples; i++) {
        if (perSample) samples.push(...u32(run.sampleDuration));
        samples.push(...u32(SAMPLE_BYTES));
      }
      const offset = moofSize + 8 + dataStart + data;
      data += run.samples * SAMPLE_BYTES;
      const trun = fullBox("trun", 0, 0x201 | (perSample ? 0x100 : 0), [
        ...u32(run.samples),
        ...u32(offset),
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
    const bytes = fragment.runs.reduce((sum, r) => sum + r.samples * SAMPLE_BYTES, 0);
    const media = new Uint8Array(4 + bytes);
    media.set(u32(n));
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
  /** The number the fixture gave the fragment's media. */
  media: number;
  decodeTimes: bigint[];
  /** Whether every trun's data offset lands on this fragment's media. */
  pointsAtMedia: boolean;
}

const text = (bytes: Uint8Array, at: number) => String.fromCharCode(...bytes.subarray(at, at + 4));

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
      };
      let base = moof.start;
      let next = at + 8 + 4;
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
          const offset = view.getUint32(p + 12);
          const count = view.getUint32(p + 8);
          if (base + offset !== next) found.pointsAtMedia = false;
          next += count * SAMPLE_BYTES;
        }
      }
      fragments.push(found);
      moof = null;
    }
    at += size;
  }
  return { types, fragments };
}
