// A finished recording as the file the composer attaches: the pieces joined under the base
// type, an MP4's index moved first, the name, and the clip's metadata until it is uploaded.
import { attachClip, type ClipData } from "../../lib/api/upload";
import { NOTHING_RECORDED } from "./errors";
import { baseType, clipFileName, type ClipKind } from "./formats";
import { indexFirst } from "./mp4";
import { waveformSummary } from "./waveform";

export type ClipMeta = ClipData["meta"];

/** The recorder's pieces as one recording; throws "Nothing was recorded. Try again." when empty. */
export async function joinRecording(pieces: readonly Blob[], type: string): Promise<Blob> {
  const base = baseType(type);
  const joined = new Blob([...pieces], { type: base });
  if (joined.size === 0) throw new Error(NOTHING_RECORDED);
  return base.endsWith("/mp4") ? indexFirst(joined) : joined;
}

export function clipMeta(kind: ClipKind, durationMs: number, levels: readonly number[]): ClipMeta {
  return {
    kind: kind === "audio" ? "audio_clip" : "video_clip",
    durationMs: Math.max(0, Math.round(durationMs)),
    waveform: waveformSummary(levels),
    transcript: null,
  };
}

/** A file carrying clip metadata, as the composer and the upload read it. */
export type ClipFile = File & { clip: ClipMeta };

export function clipFile(
  recording: Blob,
  meta: ClipMeta,
  at: Date,
  poster: Blob | null = null,
): ClipFile {
  const kind: ClipKind = meta.kind === "audio_clip" ? "audio" : "video";
  const type = baseType(recording.type);
  const file = new File([recording], clipFileName(kind, at, type), { type }) as ClipFile;
  // Read by the composer (which recorder "Record again" opens) and by the upload (where it goes).
  Object.defineProperty(file, "clip", { value: meta, enumerable: true });
  attachClip(file, { meta, poster });
  return file;
}

export function clipMetaOf(file: Blob): ClipMeta | undefined {
  return (file as Partial<ClipFile>).clip;
}
