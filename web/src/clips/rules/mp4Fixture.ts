// Small MP4 files for tests and the benchmark: boxes by hand, with marker bytes where each
// chunk starts so a test can follow an offset to its data.

export function u32(n: number): number[] {
  return [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
}

export function u64(n: bigint): number[] {
  return [...u32(Number(n >> 32n)), ...u32(Number(n & 0xffff_ffffn))];
}

const ascii = (type: string) => [...type].map((c) => c.charCodeAt(0));

/** A box with a 32-bit size (or the given size field, for broken boxes). */
export function box(
  type: string,
  payload: Uint8Array<ArrayBuffer> | number[],
  sizeField?: number,
): Uint8Array<ArrayBuffer> {
  const body = payload instanceof Uint8Array ? payload : Uint8Array.from(payload);
  const out = new Uint8Array(8 + body.length);
  out.set([...u32(sizeField ?? out.length), ...ascii(type)]);
  out.set(body, 8);
  return out;
}

/** A box with size 1 and a 64-bit size after the type. */
export function wideBox(
  type: string,
  payload: Uint8Array<ArrayBuffer> | number[],
): Uint8Array<ArrayBuffer> {
  const body = payload instanceof Uint8Array ? payload : Uint8Array.from(payload);
  const out = new Uint8Array(16 + body.length);
  out.set([...u32(1), ...ascii(type), ...u64(BigInt(out.length))]);
  out.set(body, 16);
  return out;
}

export function concat(...parts: Uint8Array<ArrayBuffer>[]): Uint8Array<ArrayBuffer> {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

export function stco(offsets: number[], count = offsets.length): Uint8Array<ArrayBuffer> {
  return box("stco", [0, 0, 0, 0, ...u32(count), ...offsets.flatMap(u32)]);
}

export function co64(offsets: bigint[], count = offsets.length): Uint8Array<ArrayBuffer> {
  return box("co64", [0, 0, 0, 0, ...u32(count), ...offsets.flatMap(u64)]);
}

/** A track whose sample table ends in `table` (an stco or co64). */
export function trak(
  table: Uint8Array<ArrayBuffer>,
  extra: Uint8Array<ArrayBuffer>[] = [],
): Uint8Array<ArrayBuffer> {
  const stbl = box("stbl", concat(box("stsd", [0, 0, 0, 0, 0, 0, 0, 0]), ...extra, table));
  const minf = box("minf", concat(box("vmhd", new Array(12).fill(0)), stbl));
  const mdia = box("mdia", concat(box("mdhd", new Array(24).fill(0)), minf));
  return box("trak", concat(box("tkhd", new Array(84).fill(0)), mdia));
}

export function moov(...traks: Uint8Array<ArrayBuffer>[]): Uint8Array<ArrayBuffer> {
  return box("moov", concat(box("mvhd", new Array(100).fill(0)), ...traks));
}

export const FTYP = box("ftyp", [...ascii("isom"), 0, 0, 2, 0, ...ascii("isomiso2")]);

/** Media of `size` bytes whose chunks (every `chunk` bytes) start with their number. */
export function mediaBytes(size: number, chunk: number): Uint8Array<ArrayBuffer> {
  const data = new Uint8Array(size);
  for (let at = 0, n = 0; at + 4 <= size; at += chunk, n++) data.set(u32(n), at);
  return data;
}

/**
 * A recording laid out as recorders write it: ftyp, mdat, then moov, one track on stco and
 * one on co64, both pointing at every chunk of the mdat. `wideMdat` gives the mdat a 64-bit size.
 */
export function recording(
  mediaSize: number,
  chunk: number,
  { wideMdat = false }: { wideMdat?: boolean } = {},
): { bytes: Uint8Array<ArrayBuffer>; chunks: number[] } {
  const media = mediaBytes(mediaSize, chunk);
  const mdatHeader = wideMdat ? 16 : 8;
  const first = FTYP.length + mdatHeader;
  const chunks: number[] = [];
  for (let at = 0; at + 4 <= mediaSize; at += chunk) chunks.push(first + at);
  const half = Math.ceil(chunks.length / 2);
  const index = moov(trak(stco(chunks.slice(0, half))), trak(co64(chunks.slice(half).map(BigInt))));
  const mdat = wideMdat ? wideBox("mdat", media) : box("mdat", media);
  return { bytes: concat(FTYP, mdat, index), chunks };
}
