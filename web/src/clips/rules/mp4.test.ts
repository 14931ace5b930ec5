// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { indexFirst, patchChunkOffsets } from "./mp4";
import {
  FTYP,
  box,
  co64,
  concat,
  mediaBytes,
  moov,
  recording,
  stco,
  trak,
  wideBox,
} from "./mp4Fixture";

const blobOf = (bytes: Uint8Array<ArrayBuffer>, type = "video/mp4") => new Blob([bytes], { type });
const bytesOf = async (blob: Blob) => new Uint8Array(await blob.arrayBuffer());

function topTypes(bytes: Uint8Array): string[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const types: string[] = [];
  for (let at = 0; at < bytes.length;) {
    let size = view.getUint32(at);
    if (size === 1) size = Number(view.getBigUint64(at + 8));
    types.push(String.fromCharCode(...bytes.subarray(at + 4, at + 8)));
    at += size;
  }
  return types;
}

/** The entries of every stco/co64 table, in file order. */
function chunkOffsets(bytes: Uint8Array): number[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const out: number[] = [];
  for (let at = 4; at + 8 <= bytes.length; at++) {
    const type = String.fromCharCode(...bytes.subarray(at, at + 4));
    if (type !== "stco" && type !== "co64") continue;
    const count = view.getUint32(at + 8);
    for (let i = 0; i < count; i++) {
      out.push(
        type === "stco"
          ? view.getUint32(at + 12 + i * 4)
          : Number(view.getBigUint64(at + 12 + i * 8)),
      );
    }
    at += 12;
  }
  return out;
}

describe("moving the index first", () => {
  it.each([
    ["32-bit mdat", false],
    ["64-bit mdat", true],
  ])("puts moov first and keeps every chunk offset on its data (%s)", async (_, wideMdat) => {
    const { bytes, chunks } = recording(4096, 256, { wideMdat });
    const out = await bytesOf(await indexFirst(blobOf(bytes)));

    expect(out.length).toBe(bytes.length);
    expect(topTypes(out)).toEqual(["ftyp", "moov", "mdat"]);
    const offsets = chunkOffsets(out);
    expect(offsets).toHaveLength(chunks.length);
    const view = new DataView(out.buffer);
    // Both the stco track and the co64 track now point at the same chunk data as before.
    offsets.forEach((offset, n) => expect(view.getUint32(offset)).toBe(n));
  });

  it("keeps the type and shifts only offsets inside the moved stretch", async () => {
    // A free box between mdat and moov moves too; an offset into ftyp doesn't.
    const media = mediaBytes(64, 16);
    const mdatStart = FTYP.length;
    const index = moov(trak(stco([2, mdatStart + 8, mdatStart + 8 + 64 + 8])));
    const bytes = concat(FTYP, box("mdat", media), box("free", new Array(8).fill(7)), index);
    const out = await bytesOf(await indexFirst(blobOf(bytes, "audio/mp4")));
    expect(topTypes(out)).toEqual(["ftyp", "moov", "mdat", "free"]);
    expect(chunkOffsets(out)).toEqual([
      2,
      mdatStart + 8 + index.length,
      mdatStart + 8 + 64 + 8 + index.length,
    ]);
    expect((await indexFirst(blobOf(bytes, "audio/mp4"))).type).toBe("audio/mp4");
  });

  it("leaves files that don't need or allow the move as they are", async () => {
    const { bytes } = recording(512, 64);
    const mdat = box("mdat", mediaBytes(512, 64));
    const index = moov(trak(stco([FTYP.length + 8])));
    const cases: [string, Uint8Array<ArrayBuffer>][] = [
      ["moov already first", concat(FTYP, index, mdat)],
      ["fragmented (moof)", concat(FTYP, index, box("moof", [0, 0, 0, 0]), mdat)],
      ["no ftyp first", concat(mdat, index)],
      ["no moov", concat(FTYP, mdat)],
      ["no mdat", concat(FTYP, box("free", [1, 2]), index)],
      ["moov with a 64-bit header", concat(FTYP, mdat, wideBox("moov", index.subarray(8)))],
      ["mdat running to the end (size 0)", concat(FTYP, box("mdat", [1, 2, 3, 4], 0))],
      ["a top-level box shorter than its header", concat(FTYP, box("mdat", [1, 2, 3, 4], 4))],
      ["a top-level box overrunning the file", concat(FTYP, box("mdat", [1, 2, 3, 4], 999))],
      ["three stray bytes at the end", concat(bytes, Uint8Array.from([0, 0, 1]))],
      [
        "a zero-size box inside trak",
        concat(FTYP, mdat, moov(trak(stco([FTYP.length + 8]), [box("sgpd", [0], 0)]))),
      ],
      [
        "a short box inside stbl",
        concat(FTYP, mdat, moov(trak(stco([FTYP.length + 8]), [box("stsz", [0, 0], 5)]))),
      ],
      [
        "a nested box overrunning its parent",
        concat(FTYP, mdat, moov(trak(stco([FTYP.length + 8]), [box("stsz", [0, 0], 64)]))),
      ],
      ["an stco whose count runs past its box", concat(FTYP, mdat, moov(trak(stco([40], 9))))],
      ["a co64 whose count runs past its box", concat(FTYP, mdat, moov(trak(co64([40n], 2))))],
      ["an stco too short for its count", concat(FTYP, mdat, moov(trak(box("stco", [0, 0]))))],
    ];
    for (const [name, file] of cases) {
      const blob = blobOf(file);
      expect(await indexFirst(blob), name).toBe(blob);
    }
  });

  it("refuses an offset that would pass 32 bits, and shifts 64-bit ones past it", () => {
    const at = 0xffff_ff00;
    const narrow = moov(trak(stco([at])));
    expect(patchChunkOffsets(new DataView(narrow.buffer), at, at + 16, 0x200)).toBe(false);

    const far = 0x1_0000_0010n;
    const wide = moov(trak(co64([far, 5n])));
    const view = new DataView(wide.buffer);
    expect(patchChunkOffsets(view, 0x1_0000_0000, 0x1_0000_1000, 0x200)).toBe(true);
    expect(chunkOffsets(wide)).toEqual([Number(far) + 0x200, 5]);
  });

  it("reads box headers and the index only; the media stays in the recording", async () => {
    const { bytes } = recording(1 << 20, 4096);
    const indexSize = bytes.length - FTYP.length - 8 - (1 << 20);
    let read = 0;
    const original = Blob.prototype.arrayBuffer;
    const spy = vi.spyOn(Blob.prototype, "arrayBuffer").mockImplementation(function (this: Blob) {
      read += this.size;
      return original.call(this);
    });
    try {
      const out = await indexFirst(blobOf(bytes));
      expect(out.size).toBe(bytes.length);
    } finally {
      spy.mockRestore();
    }
    expect(read).toBeLessThanOrEqual(indexSize + 3 * 16);
  });
});
