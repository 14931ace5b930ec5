// Opening a picture file and preparing the cropped square for upload.
import { outputSide, type SourceSquare } from "./crop";

export const PICTURE_TYPES = "image/png,image/jpeg,image/webp,image/gif,image/heic,image/heif";
export const MAX_PICTURE_BYTES = 26_214_400;

export const NOT_A_PICTURE = "Pick a picture: a PNG, JPEG or WebP.";
export const TOO_BIG = "That picture is too big to open. Pick one under 25 MB.";
export const CANT_OPEN = "That picture couldn't be opened. Try a PNG, JPEG or WebP.";
export const CANT_PREPARE = "This device can't prepare the picture.";

/** Why a chosen file can't be opened, or null when it can be tried. */
export function pictureFileProblem(file: { type: string; size: number }): string | null {
  if (!file.type.startsWith("image/")) return NOT_A_PICTURE;
  if (file.size > MAX_PICTURE_BYTES) return TOO_BIG;
  return null;
}

export interface OpenedPicture {
  /** An object address for the view; revoke it with `close`. */
  url: string;
  image: CanvasImageSource;
  width: number;
  height: number;
  close(): void;
}

/** Decodes the file; rejects with the can't-open text. */
export async function openPicture(file: Blob): Promise<OpenedPicture> {
  const url = URL.createObjectURL(file);
  const image = new Image();
  image.decoding = "async";
  image.src = url;
  try {
    await image.decode();
    if (!image.naturalWidth || !image.naturalHeight) throw new Error("empty");
  } catch {
    URL.revokeObjectURL(url);
    throw new Error(CANT_OPEN);
  }
  return {
    url,
    image,
    width: image.naturalWidth,
    height: image.naturalHeight,
    close: () => URL.revokeObjectURL(url),
  };
}

/** The canvas operations the encoder needs; tests hand in their own. */
export interface PictureCanvas {
  width: number;
  height: number;
  getContext(kind: "2d"): CanvasRenderingContext2D | null;
  toBlob(done: (blob: Blob | null) => void, type: string, quality: number): void;
}

const toBlob = (canvas: PictureCanvas, type: string, quality: number) =>
  new Promise<Blob | null>((done) => canvas.toBlob(done, type, quality));

/**
 * Draws the visible square at min(512, its source size) a side: WebP at 0.88 keeping
 * transparency, else JPEG at 0.9 on white.
 */
export async function encodeSquare(
  source: CanvasImageSource,
  square: SourceSquare,
  makeCanvas: () => PictureCanvas = () => document.createElement("canvas"),
): Promise<Blob> {
  const side = outputSide(square);
  const canvas = makeCanvas();
  canvas.width = side;
  canvas.height = side;
  const context = canvas.getContext("2d");
  if (!context) throw new Error(CANT_PREPARE);
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = "high";
  const draw = () =>
    context.drawImage(source, square.x, square.y, square.size, square.size, 0, 0, side, side);
  draw();
  // A browser without a WebP encoder answers PNG (or nothing) instead.
  const webp = await toBlob(canvas, "image/webp", 0.88);
  if (webp && webp.type === "image/webp") return webp;
  context.clearRect(0, 0, side, side);
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, side, side);
  draw();
  const jpeg = await toBlob(canvas, "image/jpeg", 0.9);
  if (jpeg && jpeg.type === "image/jpeg") return jpeg;
  throw new Error(CANT_PREPARE);
}

/** A picture as a data address. */
export function readAsDataUrl(blob: Blob): Promise<string> {
  return new Promise((done, fail) => {
    const reader = new FileReader();
    reader.onload = () =>
      typeof reader.result === "string" ? done(reader.result) : fail(new Error("unreadable"));
    reader.onerror = () => fail(reader.error ?? new Error("unreadable"));
    reader.readAsDataURL(blob);
  });
}
