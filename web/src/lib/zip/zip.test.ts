// @vitest-environment node
import { deflateRawSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import {
  DAMAGED,
  EMPTY,
  NOT_A_ZIP,
  PASSWORD,
  SKILL_MAX_BYTES,
  TOO_BIG,
  TOO_MANY,
  bytesSource,
  checkSkill,
  folderPath,
  isIgnoredPath,
  readZip,
  streamInflate,
  toBase64,
  unreadableMethod,
  type Inflate,
} from ".";
import { makeZip, type FixtureEntry } from "./testing";

const read = (zip: Uint8Array, inflate: Inflate = streamInflate) =>
  readZip(bytesSource(zip), inflate);
const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);
const skillMd = { name: "SKILL.md", data: "---\nname: notes\ndescription: Notes\n---\nHi" };

describe("readZip", () => {
  it("reads stored, deflated and data-descriptor entries, leaving out folders and ignored paths", async () => {
    const zip = makeZip(
      [
        skillMd,
        { name: "scripts/" },
        { name: "scripts\\run.sh", data: "echo hi\n".repeat(50), method: 8 },
        { name: "refs/a.md", data: "streamed", method: 8, descriptor: true },
        { name: "__MACOSX/._SKILL.md", data: "junk" },
        { name: "refs/.DS_Store", data: "junk" },
        { name: ".git/HEAD", data: "ref" },
        { name: "Thumbs.db", data: "x" },
      ],
      { comment: "made by a test" },
    );
    const files = await read(zip);
    expect(files.map((f) => [f.path, text(f.bytes)])).toEqual([
      ["SKILL.md", skillMd.data],
      ["scripts/run.sh", "echo hi\n".repeat(50)],
      ["refs/a.md", "streamed"],
    ]);
  });

  it("never inflates an ignored entry", async () => {
    const seen: number[] = [];
    const spy: Inflate = (data, limit) => {
      seen.push(data.length);
      return streamInflate(data, limit);
    };
    const zip = makeZip([
      { name: "__MACOSX/big", data: "x".repeat(5000), method: 8 },
      { name: "SKILL.md", data: "y", method: 8 },
    ]);
    await read(zip, spy);
    expect(seen).toHaveLength(1);
  });

  const refusals: [string, () => Uint8Array, string][] = [
    [
      "no end record",
      () => new TextEncoder().encode("just some text, long enough to look"),
      NOT_A_ZIP,
    ],
    ["fewer bytes than an end record", () => new Uint8Array(10), NOT_A_ZIP],
    ["a password", () => makeZip([{ ...skillMd, flags: 1 }]), PASSWORD],
    [
      "method 12",
      () => makeZip([{ name: "refs/big.txt", data: "x", method: 12 }]),
      unreadableMethod("refs/big.txt"),
    ],
    ["a CRC mismatch", () => makeZip([{ ...skillMd, crc: 1234 }]), DAMAGED],
    ["a stored size mismatch", () => makeZip([{ ...skillMd, size: 3 }]), DAMAGED],
    ["a deflated size mismatch", () => makeZip([{ ...skillMd, method: 8, size: 3 }]), DAMAGED],
    ["data past the end", () => makeZip([{ ...skillMd, compressed: 99_999 }]), DAMAGED],
    ["a bad local signature", () => makeZip([{ ...skillMd, localSignature: 0x1234 }]), DAMAGED],
    ["a directory offset past the end", () => makeZip([skillMd], { cdOffset: 1 << 30 }), DAMAGED],
    ["more entries than the directory holds", () => makeZip([skillMd], { count: 3 }), DAMAGED],
    [
      "data that isn't deflate",
      () => makeZip([{ ...skillMd, method: 8, raw: new Uint8Array([0xff, 0xff, 0xff]) }]),
      DAMAGED,
    ],
    ["../x", () => makeZip([{ name: "../x", data: "a" }]), DAMAGED],
    ["a/../../x", () => makeZip([{ name: "a/../../x", data: "a" }]), DAMAGED],
    ["/abs", () => makeZip([{ name: "/abs", data: "a" }]), DAMAGED],
    ["C:x", () => makeZip([{ name: "C:x", data: "a" }]), DAMAGED],
    ["a control character", () => makeZip([{ name: "a\u0007b", data: "a" }]), DAMAGED],
    ["a backslash traversal", () => makeZip([{ name: "..\\x", data: "a" }]), DAMAGED],
  ];
  it.each(refusals)("refuses %s", async (_what, zip, message) => {
    await expect(read(zip())).rejects.toThrow(message);
  });

  it("stops a small entry that expands past the limit, without inflating it all", async () => {
    const plain = new Uint8Array(SKILL_MAX_BYTES * 4);
    const bomb = new Uint8Array(deflateRawSync(plain));
    expect(bomb.length).toBeLessThan(30_000);
    // It claims to be small; the inflation is what gives it away.
    const zip = makeZip([skillMd, { name: "bomb", method: 8, raw: bomb, size: 10, crc: 0 }]);
    let produced = 0;
    const counting: Inflate = async (data, limit) => {
      const out = await streamInflate(data, limit);
      produced = out?.length ?? limit;
      return out;
    };
    await expect(read(zip, counting)).rejects.toThrow(TOO_BIG);
    expect(produced).toBeLessThanOrEqual(SKILL_MAX_BYTES);
  });

  it("takes 200 files and refuses the 201st", async () => {
    const files = (n: number): FixtureEntry[] =>
      Array.from({ length: n }, (_, i) => ({ name: `f${i}.txt`, data: "x" }));
    await expect(read(makeZip(files(200)))).resolves.toHaveLength(200);
    await expect(read(makeZip(files(201)))).rejects.toThrow(TOO_MANY);
  });

  it("takes 5,242,880 bytes and refuses one more, declared or inflated", async () => {
    const exact = [
      skillMd,
      { name: "big", data: new Uint8Array(SKILL_MAX_BYTES - skillMd.data.length), method: 8 },
    ];
    const files = await read(makeZip(exact));
    expect(files.reduce((n, f) => n + f.bytes.length, 0)).toBe(SKILL_MAX_BYTES);
    const over = [
      skillMd,
      { name: "big", data: new Uint8Array(SKILL_MAX_BYTES - skillMd.data.length + 1), method: 8 },
    ];
    await expect(read(makeZip(over))).rejects.toThrow(TOO_BIG);
  });

  it("reads an empty .zip as nothing, which the checks call empty", async () => {
    const files = await read(
      makeZip([
        { name: ".DS_Store", data: "x" },
        { name: "a/.DS_Store", data: "y" },
      ]),
    );
    expect(files).toEqual([]);
    expect(() => checkSkill(files.map((f) => ({ size: f.bytes.length })))).toThrow(EMPTY);
  });
});

describe("folder files", () => {
  it.each([
    ["skill/SKILL.md", "SKILL.md"],
    ["skill/scripts/run.sh", "scripts/run.sh"],
    ["skill\\refs\\a.md", "refs/a.md"],
    ["SKILL.md", "SKILL.md"],
  ])("%s is sent as %s", (given, sent) => {
    expect(folderPath(given)).toBe(sent);
  });

  it("leaves out the system's and git's files by any segment", () => {
    expect(
      ["a/.DS_Store", "__MACOSX/x", ".git/config", "x/Thumbs.db", "gitignore.md"].map(
        isIgnoredPath,
      ),
    ).toEqual([true, true, true, true, false]);
  });

  it("checks count and total size", () => {
    expect(() => checkSkill([])).toThrow(EMPTY);
    expect(() => checkSkill(Array.from({ length: 201 }, () => ({ size: 1 })))).toThrow(TOO_MANY);
    expect(() => checkSkill([{ size: SKILL_MAX_BYTES }])).not.toThrow();
    expect(() => checkSkill([{ size: SKILL_MAX_BYTES }, { size: 1 }])).toThrow(TOO_BIG);
  });
});

describe("toBase64", () => {
  it.each([0, 1, 2, 3, 24_575, 24_576, 24_577, 100_000])(
    "matches the standard encoding for %i bytes",
    (n) => {
      const bytes = Uint8Array.from({ length: n }, (_, i) => (i * 7919) & 0xff);
      expect(toBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
    },
  );
});
