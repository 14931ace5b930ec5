// @vitest-environment node
import {
  CANT_PREPARE,
  MAX_PICTURE_BYTES,
  NOT_A_PICTURE,
  TOO_BIG,
  encodeSquare,
  pictureFileProblem,
  type PictureCanvas,
} from "./picture";

describe("opening a picture file", () => {
  it.each([
    [{ type: "image/png", size: 10 }, null],
    [{ type: "image/x-icon", size: 10 }, null],
    [{ type: "image/jpeg", size: MAX_PICTURE_BYTES }, null],
    [{ type: "image/jpeg", size: MAX_PICTURE_BYTES + 1 }, TOO_BIG],
    [{ type: "application/pdf", size: 10 }, NOT_A_PICTURE],
    [{ type: "", size: 10 }, NOT_A_PICTURE],
  ])("%j: %s", (file, problem) => {
    expect(pictureFileProblem(file)).toBe(problem);
  });
});

/** A canvas that records drawing and answers each encoding as told. */
function fakeCanvas(answers: Record<string, string | null>) {
  const log: string[] = [];
  const context = {
    imageSmoothingEnabled: false,
    imageSmoothingQuality: "low",
    fillStyle: "",
    drawImage: (...args: unknown[]) => log.push(`draw ${args.slice(1).join(",")}`),
    fillRect: () => log.push(`fill ${context.fillStyle}`),
    clearRect: () => log.push("clear"),
  };
  const canvas: PictureCanvas & { log: string[]; context: typeof context } = {
    width: 0,
    height: 0,
    log,
    context,
    getContext: () => context as unknown as CanvasRenderingContext2D,
    toBlob(done, type, quality) {
      log.push(`encode ${type} ${quality}`);
      const answer = answers[type];
      done(answer === null || answer === undefined ? null : new Blob(["x"], { type: answer }));
    },
  };
  return canvas;
}

const source = {} as CanvasImageSource;

describe("preparing the square", () => {
  it("draws the square smoothly at its output size as WebP at 0.88", async () => {
    const canvas = fakeCanvas({ "image/webp": "image/webp" });
    const blob = await encodeSquare(source, { x: 500, y: 0, size: 3000 }, () => canvas);
    expect(blob.type).toBe("image/webp");
    expect([canvas.width, canvas.height]).toEqual([512, 512]);
    expect(canvas.context.imageSmoothingQuality).toBe("high");
    expect(canvas.log).toEqual(["draw 500,0,3000,3000,0,0,512,512", "encode image/webp 0.88"]);
  });

  it("falls back to JPEG at 0.9 on white when WebP comes back as something else", async () => {
    const canvas = fakeCanvas({ "image/webp": "image/png", "image/jpeg": "image/jpeg" });
    const blob = await encodeSquare(source, { x: 0, y: 0, size: 100 }, () => canvas);
    expect(blob.type).toBe("image/jpeg");
    expect(canvas.width).toBe(100);
    expect(canvas.log.slice(2)).toEqual([
      "clear",
      "fill #ffffff",
      "draw 0,0,100,100,0,0,100,100",
      "encode image/jpeg 0.9",
    ]);
  });

  it("says so when neither can be made", async () => {
    const canvas = fakeCanvas({ "image/webp": null, "image/jpeg": null });
    await expect(encodeSquare(source, { x: 0, y: 0, size: 50 }, () => canvas)).rejects.toThrow(
      CANT_PREPARE,
    );
  });
});
