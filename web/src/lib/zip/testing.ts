// Builds .zip files byte by byte for tests, with each field open to being made wrong.
import { deflateRawSync } from "node:zlib";
import { concat } from "../../clips/rules/mp4Fixture";
import { crc32 } from "./crc32";

export interface FixtureEntry {
  name: string;
  data?: Uint8Array<ArrayBuffer> | string;
  /** 0 stored (default), 8 deflate, or any other to test refusals. */
  method?: number;
  flags?: number;
  /** Overrides of what the central directory says. */
  crc?: number;
  size?: number;
  compressed?: number;
  /** Sizes and CRC left out of the local header and written after the data. */
  descriptor?: boolean;
  /** Bytes stored as the entry's data instead of its compressed `data`. */
  raw?: Uint8Array<ArrayBuffer>;
  localSignature?: number;
}

const enc = new TextEncoder();
const bytesOf = (d: Uint8Array<ArrayBuffer> | string | undefined) =>
  typeof d === "string" ? enc.encode(d) : (d ?? new Uint8Array());

function le(size: number, values: [number, number][]): Uint8Array<ArrayBuffer> {
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  let at = 0;
  for (const [width, value] of values) {
    if (width === 2) view.setUint16(at, value, true);
    else view.setUint32(at, value >>> 0, true);
    at += width;
  }
  return out;
}

export function makeZip(
  entries: readonly FixtureEntry[],
  options: { cdOffset?: number; count?: number; comment?: string } = {},
): Uint8Array<ArrayBuffer> {
  const locals: Uint8Array<ArrayBuffer>[] = [];
  const centrals: Uint8Array<ArrayBuffer>[] = [];
  let offset = 0;
  for (const e of entries) {
    const plain = bytesOf(e.data);
    const method = e.method ?? 0;
    const body = e.raw ?? (method === 8 ? new Uint8Array(deflateRawSync(plain)) : plain);
    const crc = e.crc ?? crc32(plain);
    const size = e.size ?? plain.length;
    const compressed = e.compressed ?? body.length;
    const name = enc.encode(e.name);
    const flags = (e.flags ?? 0) | (e.descriptor ? 8 : 0);
    const local = le(30, [
      [4, e.localSignature ?? 0x04034b50],
      [2, 20],
      [2, flags],
      [2, method],
      [4, 0],
      [4, e.descriptor ? 0 : crc],
      [4, e.descriptor ? 0 : compressed],
      [4, e.descriptor ? 0 : size],
      [2, name.length],
      [2, 0],
    ]);
    const descriptor = e.descriptor
      ? le(16, [
          [4, 0x08074b50],
          [4, crc],
          [4, compressed],
          [4, size],
        ])
      : new Uint8Array();
    const central = le(46, [
      [4, 0x02014b50],
      [2, 20],
      [2, 20],
      [2, flags],
      [2, method],
      [4, 0],
      [4, crc],
      [4, compressed],
      [4, size],
      [2, name.length],
      [2, 0],
      [2, 0],
      [2, 0],
      [2, 0],
      [4, 0],
      [4, offset],
    ]);
    const local_ = concat(local, name, body, descriptor);
    locals.push(local_);
    centrals.push(concat(central, name));
    offset += local_.length;
  }
  const dir = concat(...centrals);
  const comment = enc.encode(options.comment ?? "");
  const end = le(22, [
    [4, 0x06054b50],
    [2, 0],
    [2, 0],
    [2, options.count ?? entries.length],
    [2, options.count ?? entries.length],
    [4, dir.length],
    [4, options.cdOffset ?? offset],
    [2, comment.length],
  ]);
  return concat(...locals, dir, end, comment);
}
