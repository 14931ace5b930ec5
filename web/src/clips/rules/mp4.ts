// Moves an MP4 recording's index ("moov") in front of its media ("mdat"), so a player can start
// before the whole file is in. Only box headers and the index are read; the result is made of
// slices of the recording, so the only copy is the index. Anything unexpected — a fragmented
// file, a short, zero-size or overrunning box, an offset that no longer fits — leaves the
// recording as it was.

interface Box {
  type: string;
  start: number;
  size: number;
  header: number;
}

const MAX_32 = 0xffff_ffff;
const MAX_64 = 0xffff_ffff_ffff_ffffn;
const CONTAINERS = ["moov", "trak", "mdia", "minf", "stbl"];

function fourcc(view: DataView, at: number): string {
  return String.fromCharCode(
    view.getUint8(at),
    view.getUint8(at + 1),
    view.getUint8(at + 2),
    view.getUint8(at + 3),
  );
}

/**
 * A box's header at `at` within `view` (which holds at least the bytes up to `limit`), or null
 * when the box is malformed. `sizeZeroToEnd` lets a size of 0 run to `limit` (top level only).
 */
function readHeader(
  view: DataView,
  at: number,
  offset: number,
  limit: number,
  sizeZeroToEnd: boolean,
): Box | null {
  if (limit - offset < 8 || view.byteLength - at < 8) return null;
  const small = view.getUint32(at);
  const type = fourcc(view, at + 4);
  let size: number;
  let header = 8;
  if (small === 1) {
    if (limit - offset < 16 || view.byteLength - at < 16) return null;
    const large = view.getBigUint64(at + 8);
    if (large > BigInt(Number.MAX_SAFE_INTEGER)) return null;
    size = Number(large);
    header = 16;
  } else if (small === 0) {
    if (!sizeZeroToEnd) return null;
    size = limit - offset;
  } else {
    size = small;
  }
  if (size < header || offset + size > limit) return null;
  return { type, start: offset, size, header };
}

/** The top-level boxes, or null when one is malformed. Stops early at a "moof". */
async function topBoxes(file: Blob): Promise<Box[] | null> {
  const boxes: Box[] = [];
  let offset = 0;
  while (offset < file.size) {
    const head = new DataView(await file.slice(offset, offset + 16).arrayBuffer());
    const box = readHeader(head, 0, offset, file.size, true);
    if (!box) return null;
    boxes.push(box);
    if (box.type === "moof") break;
    offset += box.size;
  }
  return boxes;
}

/** The child boxes of the box at `start` in `view`, or null when one is malformed. */
function children(view: DataView, box: Box): Box[] | null {
  const out: Box[] = [];
  const end = box.start + box.size;
  let at = box.start + box.header;
  while (at < end) {
    const child = readHeader(view, at, at, end, false);
    if (!child) return null;
    out.push(child);
    at += child.size;
  }
  return out;
}

/**
 * Adds `shift` to every chunk offset in [from, to) of the stco/co64 tables under `box`.
 * False when something is malformed or an offset would no longer fit.
 */
function patchBox(view: DataView, box: Box, from: number, to: number, shift: number): boolean {
  const list = children(view, box);
  if (!list) return false;
  for (const child of list) {
    if (CONTAINERS.includes(child.type)) {
      if (!patchBox(view, child, from, to, shift)) return false;
    } else if (child.type === "stco" || child.type === "co64") {
      const wide = child.type === "co64";
      const body = child.start + child.header;
      const end = child.start + child.size;
      // Version and flags (4 bytes), then the entry count.
      if (end - body < 8) return false;
      const count = view.getUint32(body + 4);
      const width = wide ? 8 : 4;
      if (count * width > end - body - 8) return false;
      const [low, high, by] = [BigInt(from), BigInt(to), BigInt(shift)];
      for (let i = 0, at = body + 8; i < count; i++, at += width) {
        if (wide) {
          const value = view.getBigUint64(at);
          if (value < low || value >= high) continue;
          const moved = value + by;
          if (moved > MAX_64) return false;
          view.setBigUint64(at, moved);
        } else {
          const value = view.getUint32(at);
          if (value < from || value >= to) continue;
          const moved = value + shift;
          if (moved > MAX_32) return false;
          view.setUint32(at, moved);
        }
      }
    }
  }
  return true;
}

/**
 * Adds `shift` to the chunk offsets in [from, to) of a "moov" box held in `moov`; false (with
 * `moov` partly changed) when a box is malformed or an offset would no longer fit.
 */
export function patchChunkOffsets(
  moov: DataView,
  from: number,
  to: number,
  shift: number,
): boolean {
  const box = readHeader(moov, 0, 0, moov.byteLength, false);
  return !!box && box.type === "moov" && patchBox(moov, box, from, to, shift);
}

/** The recording with its index first, or the recording itself when that can't or needn't be done. */
export async function indexFirst(file: Blob): Promise<Blob> {
  const boxes = await topBoxes(file);
  if (!boxes || boxes[0]?.type !== "ftyp") return file;
  if (boxes.some((b) => b.type === "moof")) return file;
  const mdat = boxes.find((b) => b.type === "mdat");
  const moov = boxes.find((b) => b.type === "moov");
  if (!mdat || !moov || moov.start < mdat.start || moov.header !== 8) return file;

  const bytes = await file.slice(moov.start, moov.start + moov.size).arrayBuffer();
  const view = new DataView(bytes);
  if (!patchChunkOffsets(view, mdat.start, moov.start, moov.size)) return file;

  return new Blob(
    [
      file.slice(0, mdat.start),
      bytes,
      file.slice(mdat.start, moov.start),
      file.slice(moov.start + moov.size),
    ],
    { type: file.type },
  );
}
export { children, readHeader, type Box };
