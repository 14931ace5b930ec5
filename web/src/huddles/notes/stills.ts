// Pictures of the local user's shared screen for the notes: looked at every few seconds and
// sent only when the picture has really changed, and no more than one per 20 s.
import { errorText, isApiError } from "../../lib/api";
import type { HuddlesApi } from "../client";
import type { Capture } from "../extensions";
import type { MediaTrack } from "../media/livekit";
import type { VideoFeed } from "../media/view";
import { FIRST_LOOK_MS, type ScreenConsent } from "./consent";

export const LOOK_EVERY_MS = FIRST_LOOK_MS;
export const STILL_EVERY_MS = 20_000;
export const MIN_CHANGE = 0.03;
export const THUMB_WIDTH = 32;
export const THUMB_HEIGHT = 18;
export const MAX_STILL_CHARS = 1_900_000;
/** Tried in order: the first that fits is sent. */
export const STILL_STEPS = [
  { width: 1600, quality: 0.7 },
  { width: 1280, quality: 0.6 },
  { width: 960, quality: 0.5 },
] as const;

/** A screen track playing where it can be drawn from. */
export interface Frame {
  /** The video's size, or null before it has one. */
  size(): { width: number; height: number } | null;
  /** RGBA pixels of the picture drawn at this size. */
  pixels(width: number, height: number): Uint8ClampedArray;
  /** The picture as a JPEG data URL at this size and quality. */
  jpeg(width: number, height: number, quality: number): string;
  release(): void;
}

export type PlayFrame = (track: MediaStreamTrack) => Frame;

/** Grey levels of RGBA pixels (0.299 R + 0.587 G + 0.114 B, rounded). */
export function greyLevels(rgba: ArrayLike<number>): number[] {
  const grey: number[] = [];
  for (let at = 0; at + 3 < rgba.length; at += 4) {
    grey.push(Math.round(0.299 * rgba[at]! + 0.587 * rgba[at + 1]! + 0.114 * rgba[at + 2]!));
  }
  return grey;
}

/** Mean absolute difference of two thumbnails, from 0 (same) to 1. */
export function thumbChange(a: readonly number[], b: readonly number[]): number {
  if (a.length !== b.length || a.length === 0) return 1;
  let sum = 0;
  for (let i = 0; i < a.length; i++) sum += Math.abs(a[i]! - b[i]!);
  return sum / a.length / 255;
}

/** The first step's JPEG that fits; narrower videos keep their size. Null when none fits. */
export function encodeStill(frame: Frame, size: { width: number; height: number }): string | null {
  for (const step of STILL_STEPS) {
    const width = Math.min(step.width, size.width);
    const height = Math.max(1, Math.round((size.height * width) / size.width));
    const url = frame.jpeg(width, height, step.quality);
    if (url.startsWith("data:image/jpeg") && url.length <= MAX_STILL_CHARS) return url;
  }
  return null;
}

export function browserFrame(track: MediaStreamTrack): Frame {
  const video = document.createElement("video");
  video.muted = true;
  video.playsInline = true;
  video.style.cssText = "position:fixed;left:-10000px;top:0;width:2px;height:2px;opacity:0";
  video.srcObject = new MediaStream([track]);
  document.body.append(video);
  void video.play().catch(() => {});
  const canvas = document.createElement("canvas");
  const draw = (width: number, height: number) => {
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    context?.drawImage(video, 0, 0, width, height);
    return context;
  };
  return {
    size: () =>
      video.videoWidth > 0 && video.videoHeight > 0
        ? { width: video.videoWidth, height: video.videoHeight }
        : null,
    pixels: (width, height) =>
      draw(width, height)?.getImageData(0, 0, width, height).data ?? new Uint8ClampedArray(0),
    jpeg: (width, height, quality) =>
      draw(width, height) ? canvas.toDataURL("image/jpeg", quality) : "",
    release: () => {
      video.pause();
      video.srcObject = null;
      video.remove();
    },
  };
}

export interface StillsDeps {
  api: Pick<HuddlesApi, "noteScreen">;
  huddleId: string;
  media: {
    snapshot(): { videos: readonly VideoFeed[] };
    track(sid: string): MediaTrack | undefined;
  };
  consent: ScreenConsent;
  play?: PlayFrame;
  now?: () => number;
}

export class ScreenStills implements Capture {
  private readonly now: () => number;
  private timer: ReturnType<typeof setInterval> | null = null;
  private unlisten: () => void;
  private frame: { sid: string; track: MediaStreamTrack; frame: Frame } | null = null;
  private sending = false;
  private stopped = false;
  private lastSentAt: number | null = null;
  private lastThumb: number[] | null = null;
  private shownAt = new Map<string, number | null>();

  constructor(private readonly deps: StillsDeps) {
    this.now = deps.now ?? Date.now;
    this.unlisten = deps.consent.subscribe(() => this.followNotice());
    this.restart();
  }

  private restart(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = setInterval(() => void this.look(), LOOK_EVERY_MS);
  }

  // The first look comes a set time after the sharer was told, not whenever the timer runs.
  private followNotice(): void {
    const feed = this.localScreen();
    if (!feed) return;
    const shownAt = this.deps.consent.shownAt(feed.sid);
    if (this.shownAt.get(feed.sid) === shownAt) return;
    this.shownAt.set(feed.sid, shownAt);
    if (shownAt !== null) this.restart();
  }

  private localScreen(): VideoFeed | undefined {
    return this.deps.media.snapshot().videos.find((v) => v.local && v.source === "screen");
  }

  private release(): void {
    this.frame?.frame.release();
    this.frame = null;
  }

  private async look(): Promise<void> {
    if (this.sending || this.stopped) return;
    const feed = this.localScreen();
    const track = feed && this.deps.media.track(feed.sid)?.mediaStreamTrack;
    if (!feed || !track || track.readyState === "ended") {
      this.release();
      return;
    }
    if (!this.deps.consent.mayLook(feed.sid)) return;
    if (this.frame?.track !== track) {
      this.release();
      this.frame = { sid: feed.sid, track, frame: (this.deps.play ?? browserFrame)(track) };
    }
    const frame = this.frame.frame;
    const size = frame.size();
    if (!size) return;
    const thumb = greyLevels(frame.pixels(THUMB_WIDTH, THUMB_HEIGHT));
    const now = this.now();
    if (this.lastSentAt !== null && now - this.lastSentAt < STILL_EVERY_MS) return;
    if (this.lastThumb && thumbChange(thumb, this.lastThumb) < MIN_CHANGE) return;
    const image = encodeStill(frame, size);
    if (!image) return;
    this.sending = true;
    this.lastSentAt = now;
    this.lastThumb = thumb;
    try {
      await this.deps.api.noteScreen(this.deps.huddleId, image);
    } catch (error) {
      if (this.stopped) return;
      const status = isApiError(error) ? error.status : 0;
      if (status === 409 || status === 403 || status === 404) this.stop();
      else if (status !== 429) console.warn("screen notes:", errorText(error));
    } finally {
      this.sending = false;
    }
  }

  stop(): void {
    if (this.stopped) return;
    this.stopped = true;
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
    this.unlisten();
    this.release();
  }
}
