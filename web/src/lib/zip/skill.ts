// A skill's files as the upload sends them: which paths are left out, the limits, a chosen
// folder's paths, and the Base64 the body carries.
export const SKILL_MAX_FILES = 200;
export const SKILL_MAX_BYTES = 5_242_880;

export const EMPTY = "That folder is empty.";
export const TOO_MANY = "A skill can have at most 200 files.";
export const TOO_BIG = "A skill can be at most 5 MB.";

/** A reason the upload can't go ahead, in words for the user. */
export class SkillError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "SkillError";
  }
}

export interface SkillFile {
  path: string;
  bytes: Uint8Array;
}

const IGNORED = new Set([".DS_Store", "__MACOSX", ".git", "Thumbs.db"]);

/** Files the operating system or git leave in a folder, never part of a skill. */
export function isIgnoredPath(path: string): boolean {
  return path.split("/").some((segment) => IGNORED.has(segment));
}

/**
 * A picked folder's file path, relative to the folder: the browser's path starts with the
 * folder's own name ("skill/SKILL.md"), and may use backslashes.
 */
export function folderPath(relativePath: string): string {
  const path = relativePath.replace(/\\/g, "/");
  const slash = path.indexOf("/");
  return slash < 0 ? path : path.slice(slash + 1);
}

/** Refuses a skill with nothing in it, too many files or too many bytes. */
export function checkSkill(files: readonly { size: number }[]): void {
  if (files.length === 0) throw new SkillError(EMPTY);
  if (files.length > SKILL_MAX_FILES) throw new SkillError(TOO_MANY);
  if (files.reduce((sum, f) => sum + f.size, 0) > SKILL_MAX_BYTES) throw new SkillError(TOO_BIG);
}

const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const CODES = Uint8Array.from(ALPHABET, (c) => c.charCodeAt(0));
const PAD = 61; // "="
const ascii = new TextDecoder("latin1");

/**
 * Standard Base64. Written out as ASCII bytes and decoded once: no megabyte-long argument
 * lists, and no `btoa`, which is slow in some engines.
 */
export function toBase64(bytes: Uint8Array): string {
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  const whole = bytes.length - (bytes.length % 3);
  let o = 0;
  for (let i = 0; i < whole; i += 3) {
    const n = (bytes[i]! << 16) | (bytes[i + 1]! << 8) | bytes[i + 2]!;
    out[o++] = CODES[n >>> 18]!;
    out[o++] = CODES[(n >>> 12) & 63]!;
    out[o++] = CODES[(n >>> 6) & 63]!;
    out[o++] = CODES[n & 63]!;
  }
  const left = bytes.length - whole;
  if (left) {
    const n = (bytes[whole]! << 16) | (left === 2 ? bytes[whole + 1]! << 8 : 0);
    out[o++] = CODES[n >>> 18]!;
    out[o++] = CODES[(n >>> 12) & 63]!;
    out[o++] = left === 2 ? CODES[(n >>> 6) & 63]! : PAD;
    out[o] = PAD;
  }
  return ascii.decode(out);
}

/** The upload body's files. */
export function encodeFiles(files: readonly SkillFile[]): { path: string; base64: string }[] {
  return files.map((f) => ({ path: f.path, base64: toBase64(f.bytes) }));
}
