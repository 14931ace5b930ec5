// Reads a skill's files out of a .zip the user picked, without a library: only the central
// directory and the entries kept are read, each through the inflate step the caller passes.
// Every offset and size comes from the file itself, so each is checked against its bounds.
import { crc32 } from "./crc32";
import {
  SKILL_MAX_BYTES,
  SKILL_MAX_FILES,
  SkillError,
  TOO_BIG,
  TOO_MANY,
  isIgnoredPath,
  type SkillFile,
} from "./skill";

export const NOT_A_ZIP = "That isn't a .zip file.";
export const DAMAGED = "That .zip file is damaged.";
export const PASSWORD = "That .zip file has a password. Zip the folder without one.";

export function unreadableMethod(path: string): string {
  return `${path} is compressed in a way Pellmora can't read. Zip the folder with your computer's own Compress.`;
}

/** Bytes read by slices: a picked File, or bytes already in memory. */
export interface ZipSource {
  size: number;
  read(start: number, end: number): Promise<Uint8Array>;
}

/**
 * Inflates raw deflate data. Answers null as soon as the output would pass `limit` bytes, so
 * a small entry that expands without end is stopped early; throws on data that isn't deflate.
 */
export type Inflate = (data: Uint8Array, limit: number) => Promise<Uint8Array | null>;

const EOCD = 0x06054b50;
const CENTRAL = 0x02014b50;
const LOCAL = 0x04034b50;
const EOCD_SIZE = 22;
const COMMENT_MAX = 65_535;
const CENTRAL_SIZE = 46;
const LOCAL_SIZE = 30;

export function bytesSource(bytes: Uint8Array): ZipSource {
  return { size: bytes.length, read: async (start, end) => bytes.subarray(start, end) };
}

export function blobSource(blob: Blob): ZipSource {
  return {
    size: blob.size,
    read: async (start, end) => new Uint8Array(await blob.slice(start, end).arrayBuffer()),
  };
}

/** Inflation through the platform's DecompressionStream (browsers, and Node 18 and later). */
export const streamInflate: Inflate = async (data, limit) => {
  const inflater = new DecompressionStream("deflate-raw");
  const writer = inflater.writable.getWriter();
  // Errors of the input side show on the output side as well, where they are read.
  writer.write(data as Uint8Array<ArrayBuffer>).catch(() => {});
  writer.close().catch(() => {});
  const reader = inflater.readable.getReader();
  const chunks: Uint8Array[] = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.length;
    if (total > limit) {
      await reader.cancel().catch(() => {});
      return null;
    }
    chunks.push(value);
  }
  return join(chunks, total);
};

function join(chunks: readonly Uint8Array[], total: number): Uint8Array {
  const out = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

function damaged(): never {
  throw new SkillError(DAMAGED);
}

/** Little-endian reads that refuse to run past the bytes they were given. */
class View {
  private readonly view: DataView;
  constructor(readonly bytes: Uint8Array) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }
  u16(at: number): number {
    if (at < 0 || at + 2 > this.bytes.length) damaged();
    return this.view.getUint16(at, true);
  }
  u32(at: number): number {
    if (at < 0 || at + 4 > this.bytes.length) damaged();
    return this.view.getUint32(at, true);
  }
  slice(start: number, length: number): Uint8Array {
    if (start < 0 || length < 0 || start + length > this.bytes.length) damaged();
    return this.bytes.subarray(start, start + length);
  }
}

const utf8 = new TextDecoder("utf-8");
// eslint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u001f\u007f]/;
const DRIVE = /^[A-Za-z]:/;

/** A name that could land outside the skill's folder, or can't be a file's name at all. */
export function isUnsafeName(path: string): boolean {
  return (
    path.startsWith("/") ||
    DRIVE.test(path) ||
    CONTROL.test(path) ||
    path.split("/").some((segment) => segment === "..")
  );
}

interface Entry {
  path: string;
  method: number;
  crc: number;
  compressed: number;
  size: number;
  localOffset: number;
}

async function findEnd(source: ZipSource): Promise<View> {
  if (source.size < EOCD_SIZE) throw new SkillError(NOT_A_ZIP);
  const from = Math.max(0, source.size - EOCD_SIZE - COMMENT_MAX);
  const tail = new View(await source.read(from, source.size));
  for (let at = tail.bytes.length - EOCD_SIZE; at >= 0; at -= 1) {
    if (tail.u32(at) === EOCD) return new View(tail.bytes.subarray(at));
  }
  throw new SkillError(NOT_A_ZIP);
}

/** The central directory's entries that are kept, checked before any data is read. */
async function centralEntries(source: ZipSource): Promise<Entry[]> {
  const end = await findEnd(source);
  const count = end.u16(10);
  const length = end.u32(12);
  const offset = end.u32(16);
  if (offset + length > source.size) damaged();
  const dir = new View(await source.read(offset, offset + length));
  const entries: Entry[] = [];
  let declared = 0;
  let at = 0;
  for (let n = 0; n < count; n += 1) {
    if (dir.u32(at) !== CENTRAL) damaged();
    const flags = dir.u16(at + 8);
    const method = dir.u16(at + 10);
    const crc = dir.u32(at + 16);
    const compressed = dir.u32(at + 20);
    const size = dir.u32(at + 24);
    const nameLength = dir.u16(at + 28);
    const extraLength = dir.u16(at + 30);
    const commentLength = dir.u16(at + 32);
    const localOffset = dir.u32(at + 42);
    const path = utf8.decode(dir.slice(at + CENTRAL_SIZE, nameLength)).replace(/\\/g, "/");
    at += CENTRAL_SIZE + nameLength + extraLength + commentLength;
    if (at > dir.bytes.length) damaged();
    if (path.endsWith("/") || isIgnoredPath(path)) continue;
    if (isUnsafeName(path)) damaged();
    if (flags & 1) throw new SkillError(PASSWORD);
    if (method !== 0 && method !== 8) throw new SkillError(unreadableMethod(path));
    if (entries.length === SKILL_MAX_FILES) throw new SkillError(TOO_MANY);
    declared += size;
    if (declared > SKILL_MAX_BYTES) throw new SkillError(TOO_BIG);
    entries.push({ path, method, crc, compressed, size, localOffset });
  }
  return entries;
}

async function entryData(source: ZipSource, entry: Entry): Promise<Uint8Array> {
  if (entry.localOffset + LOCAL_SIZE > source.size) damaged();
  const header = new View(await source.read(entry.localOffset, entry.localOffset + LOCAL_SIZE));
  if (header.u32(0) !== LOCAL) damaged();
  const start = entry.localOffset + LOCAL_SIZE + header.u16(26) + header.u16(28);
  if (start + entry.compressed > source.size) damaged();
  return source.read(start, start + entry.compressed);
}

/**
 * The files of a .zip, with "/" separators, leaving out folders and ignored paths. Throws
 * `SkillError` with the message to show: not a zip, damaged (bounds, sizes, CRC-32, unsafe
 * names), a password, an unknown compression, too many files or too many bytes.
 */
export async function readZip(source: ZipSource, inflate: Inflate): Promise<SkillFile[]> {
  const entries = await centralEntries(source);
  const files: SkillFile[] = [];
  let total = 0;
  for (const entry of entries) {
    const data = await entryData(source, entry);
    let bytes: Uint8Array | null;
    if (entry.method === 0) bytes = data;
    else {
      try {
        // Past what is left of the whole skill's allowance, inflating stops.
        bytes = await inflate(data, SKILL_MAX_BYTES - total);
      } catch {
        damaged();
      }
      if (bytes === null) throw new SkillError(TOO_BIG);
    }
    if (bytes.length !== entry.size || crc32(bytes) !== entry.crc) damaged();
    total += bytes.length;
    files.push({ path: entry.path, bytes });
  }
  return files;
}
