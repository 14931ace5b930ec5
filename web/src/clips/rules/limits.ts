// How long a clip may be: what fits the workspace's upload cap at the recording's bit rate,
// with 15 % kept free, and never more than five minutes.

export const DEFAULT_UPLOAD_CAP = 52_428_800;
export const MAX_CLIP_MS = 300_000;
export const AUDIO_BITS_PER_SECOND = 96_000;
/** A video profile is taken when at least this much fits. */
const VIDEO_TARGET_MS = 180_000;

export interface VideoProfile {
  width: number;
  height: number;
  videoBitsPerSecond: number;
}

export const VIDEO_PROFILES: readonly VideoProfile[] = [
  { width: 1280, height: 720, videoBitsPerSecond: 2_500_000 },
  { width: 854, height: 480, videoBitsPerSecond: 1_200_000 },
  { width: 640, height: 360, videoBitsPerSecond: 650_000 },
];

export interface ClipLimits {
  /** The longest voice clip. */
  voiceMs: number;
  /** The video profile and the longest video clip at it. */
  video: VideoProfile & { ms: number };
  audioBitsPerSecond: number;
}

/** The cap in bytes: 0, missing or nonsense means 50 MiB. */
export function uploadCap(maxUploadBytes: number | null | undefined): number {
  return typeof maxUploadBytes === "number" && Number.isFinite(maxUploadBytes) && maxUploadBytes > 0
    ? maxUploadBytes
    : DEFAULT_UPLOAD_CAP;
}

/** Milliseconds that fit in 85 % of `cap` bytes at `bitsPerSecond`. */
export function fitMs(cap: number, bitsPerSecond: number): number {
  // cap × 0.85 × 8 × 1000 = cap × 6800, in whole numbers so 0.85 doesn't round the wrong way.
  return Math.floor((cap * 6800) / bitsPerSecond);
}

export function clipLimits(maxUploadBytes?: number | null): ClipLimits {
  const cap = uploadCap(maxUploadBytes);
  const fits = (p: VideoProfile) => fitMs(cap, p.videoBitsPerSecond + AUDIO_BITS_PER_SECOND);
  const profile = VIDEO_PROFILES.find((p) => fits(p) >= VIDEO_TARGET_MS) ?? VIDEO_PROFILES.at(-1)!;
  return {
    voiceMs: Math.min(MAX_CLIP_MS, fitMs(cap, AUDIO_BITS_PER_SECOND)),
    video: { ...profile, ms: Math.min(MAX_CLIP_MS, fits(profile)) },
    audioBitsPerSecond: AUDIO_BITS_PER_SECOND,
  };
}
