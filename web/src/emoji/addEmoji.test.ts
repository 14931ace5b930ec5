// @vitest-environment node
import {
  BAD_NAME,
  GIF_TOO_BIG,
  IMAGE_TOO_BIG,
  UNREADABLE,
  WRONG_TYPE,
  fittedSize,
  nameProblem,
  prepareEmojiFile,
  suggestName,
  typedName,
  type PictureTools,
} from "./addEmoji";

const KB = 1024;

function file(type: string, bytes: number): Blob {
  return new Blob([new Uint8Array(bytes)], { type });
}

/** Tools that "decode" to the given size and encode a PNG of `pngBytes`. */
function fakeTools(width: number, height: number, pngBytes = 10 * KB) {
  const encoded: { width: number; height: number }[] = [];
  let closed = 0;
  const tools: PictureTools = {
    decode: async () => ({ width, height, source: {} as CanvasImageSource, close: () => closed++ }),
    encodePng: async (_source, w, h) => {
      encoded.push({ width: w, height: h });
      return file("image/png", pngBytes);
    },
  };
  return { tools, encoded, closed: () => closed };
}

describe("emoji names", () => {
  it.each([
    ["Party Parrot.gif", "party-parrot"],
    ["--Ship   It!!.png", "ship-it"],
    ["thumbs_up-2.webp", "thumbs_up-2"],
    ["ÜBER.png", "ber"],
    ["archive.tar.gz", "archive-tar"],
    ["noextension", "noextension"],
    [".png", "png"],
    [`${"a".repeat(40)}.png`, "a".repeat(32)],
    ["!!!.png", ""],
  ])("suggests a name from %j: %j", (fileName, name) => {
    expect(suggestName(fileName)).toBe(name);
  });

  it.each([
    [":ShipIt:", "shipit"],
    ["::party::", "party"],
    ["mid:colon", "mid:colon"],
    ["x".repeat(40), "x".repeat(32)],
  ])("turns typed %j into %j", (typed, name) => {
    expect(typedName(typed)).toBe(name);
  });

  it.each([
    ["ok", null],
    ["a_b-c9", null],
    ["x".repeat(32), null],
    ["x", BAD_NAME],
    ["x".repeat(33), BAD_NAME],
    ["mid:colon", BAD_NAME],
    ["with space", BAD_NAME],
    ["émoji", BAD_NAME],
    ["", BAD_NAME],
  ])("judges %j", (name, problem) => {
    expect(nameProblem(name)).toBe(problem);
  });
});

describe("fitting a picture", () => {
  it.each([
    [300, 300, 128, 128],
    [128, 128, 128, 128],
    [64, 32, 64, 32],
    [400, 100, 128, 32],
    [100, 400, 32, 128],
    [5000, 10, 128, 1],
    [129, 1, 128, 1],
  ])("draws %i × %i at %i × %i", (w, h, fw, fh) => {
    expect(fittedSize(w, h)).toEqual({ width: fw, height: fh });
  });
});

describe("preparing the picture", () => {
  it("redraws a 300 × 300 PNG of 40 KB as a 128 × 128 PNG", async () => {
    const fake = fakeTools(300, 300);
    const prepared = await prepareEmojiFile(file("image/png", 40 * KB), "Big Logo.png", fake.tools);
    expect(fake.encoded).toEqual([{ width: 128, height: 128 }]);
    expect(prepared.fileName).toBe("Big Logo.png");
    expect(prepared.file.type).toBe("image/png");
    expect(fake.closed()).toBe(1);
  });

  it("names a redrawn JPEG or WebP after its base name with .png", async () => {
    const fake = fakeTools(512, 256);
    const prepared = await prepareEmojiFile(
      file("image/jpeg", 90 * KB),
      "cat.photo.jpeg",
      fake.tools,
    );
    expect(prepared.fileName).toBe("cat.photo.png");
    expect(fake.encoded).toEqual([{ width: 128, height: 64 }]);
  });

  it("redraws a small picture that is over 256 KB", async () => {
    const fake = fakeTools(100, 100);
    const prepared = await prepareEmojiFile(file("image/webp", 300 * KB), "a.webp", fake.tools);
    expect(fake.encoded).toEqual([{ width: 100, height: 100 }]);
    expect(prepared.fileName).toBe("a.png");
  });

  it("sends a small picture as it is", async () => {
    const fake = fakeTools(64, 64);
    const original = file("image/png", 8 * KB);
    const prepared = await prepareEmojiFile(original, "ok.png", fake.tools);
    expect(prepared).toEqual({ file: original, fileName: "ok.png" });
    expect(fake.encoded).toEqual([]);
  });

  it("sends a GIF as it is and refuses one over 256 KB with the GIF message", async () => {
    const fake = fakeTools(300, 300);
    const gif = file("image/gif", 200 * KB);
    await expect(prepareEmojiFile(gif, "p.gif", fake.tools)).resolves.toEqual({
      file: gif,
      fileName: "p.gif",
    });
    await expect(
      prepareEmojiFile(file("image/gif", 300 * KB), "p.gif", fake.tools),
    ).rejects.toThrow(GIF_TOO_BIG);
    expect(fake.encoded).toEqual([]);
  });

  it.each([
    ["an SVG", "image/svg+xml"],
    ["a HEIC photo", "image/heic"],
    ["no type", ""],
    ["a text file", "text/plain"],
  ])("refuses %s", async (_label, type) => {
    await expect(prepareEmojiFile(file(type, 10), "x", fakeTools(1, 1).tools)).rejects.toThrow(
      WRONG_TYPE,
    );
  });

  it("says a picture can't be read when decoding or encoding fails", async () => {
    const broken: PictureTools = {
      decode: () => Promise.reject(new Error("bad")),
      encodePng: () => Promise.reject(new Error("bad")),
    };
    await expect(prepareEmojiFile(file("image/png", 10), "x.png", broken)).rejects.toThrow(
      UNREADABLE,
    );
    const fake = fakeTools(500, 500);
    fake.tools.encodePng = () => Promise.reject(new Error("no canvas"));
    await expect(prepareEmojiFile(file("image/png", 10), "x.png", fake.tools)).rejects.toThrow(
      UNREADABLE,
    );
    expect(fake.closed()).toBe(1);
  });

  it("refuses a redrawn picture still over 256 KB", async () => {
    const fake = fakeTools(1000, 1000, 257 * KB);
    await expect(
      prepareEmojiFile(file("image/png", 600 * KB), "x.png", fake.tools),
    ).rejects.toThrow(IMAGE_TOO_BIG);
  });
});
