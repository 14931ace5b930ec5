// The attachment rules of a message: how many files, how big, what pasted files are called,
// and the sentences that say why something was left out.
import { NO_FILE_STORAGE } from "../../emoji";
import { formatSize, nameList } from "../../lib/dates";
import type { IconName } from "../../ui";

export const MAX_FILES = 10;
export const TOO_MANY_FILES = "Up to 10 files per message.";
export const CLIP_ALONE = "A clip goes out on its own. Send it or discard it first.";
export const SENDING_PAUSED = "Sending is paused, so files can't be attached right now.";

/** Why files can't be attached here, or null when they can. */
export function attachBlock(allowAttach: boolean, storage: boolean): string | null {
  if (allowAttach) return null;
  return storage ? SENDING_PAUSED : NO_FILE_STORAGE;
}

export function overLimitText(names: readonly string[], limit: number): string {
  const verb = names.length === 1 ? "is" : "are";
  return `${nameList(names)} ${verb} over the ${formatSize(limit)} limit.`;
}

export function unreadableText(names: readonly string[]): string {
  return (
    `Couldn't read ${nameList(names)}. If it came from the screenshot thumbnail, wait a ` +
    "moment or save it to a folder first, then attach it from there."
  );
}

/** Over the upload limit (0 = none). */
export function isOverLimit(file: { size: number }, limit: number): boolean {
  return limit > 0 && file.size > limit;
}

const pad = (n: number) => String(n).padStart(2, "0");

function stamp(now: Date): string {
  const day = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
  return `${day} ${pad(now.getHours())}.${pad(now.getMinutes())}.${pad(now.getSeconds())}`;
}

function pastedExtension(type: string): string {
  const subtype = /^[a-z]+\/([a-z0-9.-]+)/i.exec(type.trim())?.[1]?.toLowerCase();
  if (!subtype) return "png";
  return subtype === "jpeg" ? "jpg" : subtype;
}

/** Whether a pasted file comes without a name of its own. */
export function isUnnamedPaste(file: { name: string }): boolean {
  return !file.name || file.name === "image.png";
}

/**
 * The name a pasted file is attached under: its own, unless it has none or is the browser's
 * "image.png"; `nth` counts the unnamed files of one paste from 0.
 */
export function pastedName(file: { name: string; type: string }, now: Date, nth = 0): string {
  if (!isUnnamedPaste(file)) return file.name;
  const count = nth > 0 ? ` (${nth + 1})` : "";
  return `Pasted image ${stamp(now)}${count}.${pastedExtension(file.type)}`;
}

/** The files of one paste, the unnamed ones renamed. */
export function namePasted(files: readonly File[], now: Date): File[] {
  let nth = 0;
  return files.map((file) => {
    if (!isUnnamedPaste(file)) return file;
    const name = pastedName(file, now, nth++);
    return new File([file], name, { type: file.type, lastModified: file.lastModified });
  });
}

const PICTURE_TYPES = new Set(["image/png", "image/jpeg", "image/gif", "image/webp", "image/avif"]);
const PICTURE_EXTENSIONS = /\.(png|jpe?g|gif|webp|avif)$/i;
const TEXT_EXTENSIONS = /\.(md|txt|csv|json|log|ya?ml)$/i;

const baseType = (type: string) => type.split(";")[0]!.trim().toLowerCase();

/** Pictures the chip shows as a thumbnail; the name decides when the type is missing. */
export function isPictureFile(file: { name: string; type: string }): boolean {
  const type = baseType(file.type);
  return type ? PICTURE_TYPES.has(type) : PICTURE_EXTENSIONS.test(file.name);
}

export function chipIcon(file: { name: string; type: string }): IconName {
  const type = baseType(file.type);
  if (type.startsWith("image/")) return "image";
  if (type.startsWith("text/") || type === "application/json" || TEXT_EXTENSIONS.test(file.name))
    return "file-text";
  return "file";
}

/**
 * The file's bytes copied into memory, so a file that disappears from disk later (a screenshot
 * thumbnail) still goes out; null when it can't be read.
 */
export async function readIntoMemory(file: File): Promise<File | null> {
  try {
    const bytes = await readBytes(file);
    return new File([bytes], file.name, { type: file.type, lastModified: file.lastModified });
  } catch {
    return null;
  }
}

function readBytes(file: File): Promise<ArrayBuffer> {
  if (typeof file.arrayBuffer === "function") return file.arrayBuffer();
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.onerror = () => reject(reader.error ?? new Error("unreadable"));
    reader.readAsArrayBuffer(file);
  });
}
