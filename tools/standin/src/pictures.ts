// Pictures the stand-in serves without storing files: small PNGs drawn on request (a message's
// photo, link-preview images), so nothing is fetched from the network.
import { deflateSync } from "node:zlib";

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(data: Buffer): number {
  let c = 0xffffffff;
  for (const byte of data) c = CRC_TABLE[(c ^ byte) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

type Rgb = [number, number, number];

/** A PNG of `width` × `height` whose pixels come from `paint` (RGB, 0–255). */
export function png(width: number, height: number, paint: (x: number, y: number) => Rgb): Buffer {
  const rows = Buffer.alloc((width * 3 + 1) * height);
  let at = 0;
  for (let y = 0; y < height; y++) {
    rows[at++] = 0; // no filter
    for (let x = 0; x < width; x++) {
      const [r, g, b] = paint(x, y);
      rows[at++] = r;
      rows[at++] = g;
      rows[at++] = b;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const mix = (a: Rgb, b: Rgb, t: number): Rgb =>
  a.map((v, i) => Math.round(v + (b[i]! - v) * t)) as Rgb;

/** A landscape-like picture: a sky gradient over two hills. */
export function scenery(width: number, height: number, sky: Rgb, land: Rgb): Buffer {
  return png(width, height, (x, y) => {
    const ridge = height * (0.62 + 0.12 * Math.sin((x / width) * Math.PI * 2.2));
    const far = height * (0.5 + 0.08 * Math.cos((x / width) * Math.PI * 3.1));
    if (y > ridge) return mix(land, [20, 30, 24], (y - ridge) / height);
    if (y > far) return mix(land, sky, 0.55);
    return mix(sky, [255, 255, 255], y / height / 1.4);
  });
}

/** The pictures the stand-in can serve, by name. */
const NAMED: Record<string, () => Buffer> = {
  "harbour.png": () => scenery(480, 300, [126, 178, 221], [62, 120, 86]),
  "roadmap.png": () => scenery(320, 180, [247, 196, 140], [121, 85, 160]),
  "release.png": () => scenery(320, 180, [176, 220, 200], [40, 110, 140]),
};

const cache = new Map<string, Buffer>();

export function namedPicture(name: string): Buffer | null {
  const make = NAMED[name];
  if (!make) return null;
  let data = cache.get(name);
  if (!data) {
    data = make();
    cache.set(name, data);
  }
  return data;
}
