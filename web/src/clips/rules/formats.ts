// What a clip is recorded as and what it is called.

export type ClipKind = "audio" | "video";

export const VOICE_TYPES = [
  "audio/mp4;codecs=mp4a.40.2",
  "audio/mp4",
  "audio/webm;codecs=opus",
  "audio/webm",
  "audio/ogg;codecs=opus",
] as const;

export const VIDEO_TYPES = [
  "video/mp4;codecs=avc1.42E01E,mp4a.40.2",
  "video/mp4;codecs=avc1,mp4a",
  "video/mp4",
  "video/webm;codecs=vp9,opus",
  "video/webm;codecs=vp8,opus",
  "video/webm",
] as const;

/** The first type the recorder takes, or null when it takes none (or there is no recorder). */
export function chooseFormat(
  kind: ClipKind,
  isTypeSupported: ((type: string) => boolean) | null | undefined,
): string | null {
  if (!isTypeSupported) return null;
  const list = kind === "audio" ? VOICE_TYPES : VIDEO_TYPES;
  for (const type of list) {
    try {
      if (isTypeSupported(type)) return type;
    } catch {
      // A recorder that throws on a type doesn't take it.
    }
  }
  return null;
}

/** "audio/mp4" from "audio/mp4;codecs=mp4a.40.2". */
export function baseType(type: string): string {
  return type.split(";")[0]!.trim().toLowerCase();
}

export function clipExtension(type: string): string {
  const base = baseType(type);
  if (base === "audio/mp4") return "m4a";
  if (base.endsWith("/mp4")) return "mp4";
  if (base.endsWith("/ogg")) return "ogg";
  return "webm";
}

const pad = (n: number) => String(n).padStart(2, "0");

/** "Voice message 2026-10-14 09.05.m4a": the kind, the local date and time, the extension. */
export function clipFileName(kind: ClipKind, at: Date, type: string): string {
  const label = kind === "audio" ? "Voice message" : "Video message";
  const day = `${String(at.getFullYear()).padStart(4, "0")}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`;
  return `${label} ${day} ${pad(at.getHours())}.${pad(at.getMinutes())}.${clipExtension(type)}`;
}
