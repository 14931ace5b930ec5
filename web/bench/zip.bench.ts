// @vitest-environment node
// A skill read from a .zip as the Skills page reads it: 200 files, 5 MB in all (150 deflated
// text files, 50 stored binary ones), read by slices from a Blob, inflated through
// DecompressionStream, CRC-checked and Base64-encoded for the upload body. Goal under 250 ms.
// Run by scripts/bench.d/skill-zip, or by hand: cd web && npx vitest bench --run bench/zip.bench.ts
import { inflateRawSync } from "node:zlib";
import { afterAll, bench, describe } from "vitest";
import {
  blobSource,
  checkSkill,
  encodeFiles,
  readZip,
  streamInflate,
  type Inflate,
} from "../src/lib/zip";
import { makeZip, type FixtureEntry } from "../src/lib/zip/testing";
import { sampled } from "./sampled";

const FILES = 200;
const EACH = Math.floor(5_242_880 / FILES);
const MB = 1024 * 1024;

// Text that compresses about as well as scripts and references do, not as well as one repeated
// line would; binary files stay stored, as zip tools keep what doesn't compress.
let seed = 7;
const random = () => (seed = (seed * 1_103_515_245 + 12_345) % 2 ** 31) / 2 ** 31;
const WORDS = "deploy check the branch run tests roll back notes owner timeline impact".split(" ");
const text = (n: number) => {
  let out = "";
  while (out.length < n)
    out += `${WORDS[Math.floor(random() * WORDS.length)]}${random() < 0.1 ? "\n" : " "}`;
  return out.slice(0, n);
};
const binary = (n: number) => Uint8Array.from({ length: n }, () => Math.floor(random() * 256));

const entries: FixtureEntry[] = Array.from({ length: FILES }, (_, i) =>
  i % 4 === 3
    ? { name: `assets/file-${i}.bin`, data: binary(EACH) }
    : { name: i === 0 ? "SKILL.md" : `refs/file-${i}.md`, data: text(EACH), method: 8 },
);
const zip = new Blob([new Uint8Array(makeZip(entries))]);

const { options, note, table } = sampled(30, 5);

// What the browser passes (DecompressionStream) runs natively there; in Node it is a stream
// wrapper written in JavaScript around zlib, so the read is also timed with zlib's own inflate,
// which is what the reader itself costs beside a native inflate.
const zlibInflate: Inflate = async (data, limit) => {
  const out = inflateRawSync(data, { maxOutputLength: limit + 1 });
  return out.length > limit ? null : new Uint8Array(out.buffer, out.byteOffset, out.length);
};

function readAll(name: string, inflate: Inflate) {
  return async () => {
    const t0 = performance.now();
    const files = await readZip(blobSource(zip), inflate);
    checkSkill(files.map((f) => ({ size: f.bytes.length })));
    const body = encodeFiles(files);
    const t = performance.now() - t0;
    const bytes = files.reduce((n, f) => n + f.bytes.length, 0);
    const encoded = body.reduce((n, f) => n + f.base64.length, 0);
    note(
      name,
      t,
      `${files.length} files, ${(bytes / MB).toFixed(2)} MB from a ${(zip.size / MB).toFixed(2)} MB .zip, ${(encoded / MB).toFixed(2)} MB of Base64`,
    );
  };
}

describe("a 5 MB skill from a .zip", () => {
  bench(
    "read, inflated (DecompressionStream) and Base64-encoded",
    readAll("read, inflate (DecompressionStream), encode", streamInflate),
    options,
  );
  bench(
    "read, inflated (zlib) and Base64-encoded",
    readAll("read, inflate (zlib), encode", zlibInflate),
    options,
  );
});

afterAll(() => {
  console.log(table("A skill's .zip (goal: under 250 ms)"));
});
