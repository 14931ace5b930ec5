// Preparing a picture and a name for a new custom emoji.
import { openPicture } from "../onboarding/picture";
import { isCustomName } from "./codes";

export const EMOJI_TYPES = ["image/png", "image/gif", "image/webp", "image/jpeg"] as const;
export const MAX_EMOJI_BYTES = 262_144;
export const MAX_EMOJI_SIDE = 128;
export const MAX_NAME_LENGTH = 32;

export const WRONG_TYPE = "Use a PNG, GIF, WebP or JPEG image.";
export const UNREADABLE = "Couldn't read that image.";
export const GIF_TOO_BIG = "That GIF is over 256 KB. Try a smaller or shorter one.";
export const IMAGE_TOO_BIG = "That image is over 256 KB.";
export const BAD_NAME = "Use 2 to 32 lowercase letters, numbers, - or _.";
export const NAME_HINT = "Written :name: in messages. Lowercase letters, numbers, - and _.";
export const NO_FILE_STORAGE =
  "Custom emoji are kept in the workspace's file storage, which isn't set up. A workspace owner can turn it on in Workspace settings.";

function stem(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  return dot > 0 ? fileName.slice(0, dot) : fileName;
}

/** A name suggested from a file name ("Party Parrot.gif" → "party-parrot"). */
export function suggestName(fileName: string): string {
  return stem(fileName)
    .toLowerCase()
    .replace(/[^a-z0-9_-]+/g, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, MAX_NAME_LENGTH);
}

/** The name as typed: lower-cased, without leading and trailing ":", at most 32 characters. */
export function typedName(text: string): string {
  return text
    .toLowerCase()
    .replace(/^:+|:+$/g, "")
    .slice(0, MAX_NAME_LENGTH);
}

/** What is wrong with a name, or null when it can be used. */
export function nameProblem(name: string): string | null {
  return isCustomName(name) ? null : BAD_NAME;
}

/** The size a picture is drawn at: at most 128 pixels on its longer side, at least 1 on each. */
export function fittedSize(
  width: number,
  height: number,
  max = MAX_EMOJI_SIDE,
): { width: number; height: number } {
  const longer = Math.max(width, height);
  if (longer <= max) return { width, height };
  const scale = max / longer;
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

/** Whether a decoded (not GIF) picture is redrawn before it is sent. */
export function needsRedraw(width: number, height: number, bytes: number): boolean {
  return Math.max(width, height) > MAX_EMOJI_SIDE || bytes > MAX_EMOJI_BYTES;
}

/** The name of a redrawn picture: its base name with ".png". */
export function pngName(fileName: string): string {
  return `${stem(fileName.trim()) || "emoji"}.png`;
}

export interface DecodedPicture {
  width: number;
  height: number;
  source: CanvasImageSource;
  close(): void;
}

/** Decoding and PNG encoding; tests hand in their own. */
export interface PictureTools {
  decode(file: Blob): Promise<DecodedPicture>;
  encodePng(source: CanvasImageSource, width: number, height: number): Promise<Blob>;
}

export interface PreparedEmoji {
  file: Blob;
  fileName: string;
}

export class EmojiFileError extends Error {}

/** The picture as it will be sent, or an `EmojiFileError` with the text to show. */
export async function prepareEmojiFile(
  file: Blob,
  fileName: string,
  tools: PictureTools,
): Promise<PreparedEmoji> {
  const type = file.type.toLowerCase();
  if (!(EMOJI_TYPES as readonly string[]).includes(type)) throw new EmojiFileError(WRONG_TYPE);
  if (type === "image/gif") {
    // An animation would lose its frames on a canvas, so a GIF goes as it is.
    if (file.size > MAX_EMOJI_BYTES) throw new EmojiFileError(GIF_TOO_BIG);
    return { file, fileName };
  }
  let picture: DecodedPicture;
  try {
    picture = await tools.decode(file);
  } catch {
    throw new EmojiFileError(UNREADABLE);
  }
  let result: PreparedEmoji = { file, fileName };
  try {
    if (needsRedraw(picture.width, picture.height, file.size)) {
      const size = fittedSize(picture.width, picture.height);
      const png = await tools.encodePng(picture.source, size.width, size.height);
      result = { file: png, fileName: pngName(fileName) };
    }
  } catch {
    throw new EmojiFileError(UNREADABLE);
  } finally {
    picture.close();
  }
  if (result.file.size > MAX_EMOJI_BYTES) throw new EmojiFileError(IMAGE_TOO_BIG);
  return result;
}

/** The browser's own decoder and canvas. */
export const browserPictureTools: PictureTools = {
  async decode(file) {
    const picture = await openPicture(file);
    return {
      width: picture.width,
      height: picture.height,
      source: picture.image,
      close: picture.close,
    };
  },
  encodePng(source, width, height) {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d");
    if (!context) return Promise.reject(new Error("no canvas"));
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = "high";
    context.drawImage(source, 0, 0, width, height);
    return new Promise((done, fail) =>
      canvas.toBlob((blob) => (blob ? done(blob) : fail(new Error("no PNG"))), "image/png"),
    );
  },
};
