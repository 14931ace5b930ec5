// Hearing one voice through a transcription-only link: what the link's events mean, the lines
// they make, and the queue those lines wait in before they are posted.
import type { HeardLine } from "../types";

/** An open voice link; only closing it matters here. */
export interface VoiceLink {
  close(): void;
}

/**
 * Opens a link to the voice service with the connect data from `listen` and the stream to
 * hear. Events arrive parsed; `onFailure` reports a link that dropped after it opened. The
 * promise fails when the link couldn't open. The connect data goes nowhere else.
 */
export type OpenVoiceLink = (
  connect: unknown,
  stream: MediaStream,
  onEvent: (event: unknown) => void,
  onFailure: (error: unknown) => void,
  options: { play: false },
) => Promise<VoiceLink>;

export type ListenEvent =
  | { kind: "start"; itemId: string }
  | { kind: "stop"; itemId: string }
  | { kind: "done"; itemId: string; transcript: string }
  | { kind: "failed"; itemId: string }
  | { kind: "error"; message: string };

const ERROR_FALLBACK = "The voice service reported an error.";

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/** What a link event means for the notes; null for anything else. */
export function readListenEvent(raw: unknown): ListenEvent | null {
  if (!raw || typeof raw !== "object") return null;
  const event = raw as Record<string, unknown>;
  if (event.type === "error") {
    const error = (event.error ?? {}) as Record<string, unknown>;
    return { kind: "error", message: text(error.message) || text(error.code) || ERROR_FALLBACK };
  }
  const itemId = text(event.item_id);
  if (!itemId) return null;
  switch (event.type) {
    case "input_audio_buffer.speech_started":
      return { kind: "start", itemId };
    case "input_audio_buffer.speech_stopped":
      return { kind: "stop", itemId };
    case "conversation.item.input_audio_transcription.completed":
      return { kind: "done", itemId, transcript: text(event.transcript) };
    case "conversation.item.input_audio_transcription.failed":
      return { kind: "failed", itemId };
    default:
      return null;
  }
}

export const MAX_LINE_ID = 200;
export const MAX_LINE_TEXT = 4000;

/** White space collapsed to single blanks, trimmed, cut to the longest line. */
export function lineText(transcript: string): string {
  return transcript.replace(/\s+/g, " ").trim().slice(0, MAX_LINE_TEXT);
}

/** One speaker's items on one link, keyed by item id, until their text arrives. */
export class Collector {
  private items = new Map<string, { startedAt?: number; endedAt?: number }>();
  private ready: HeardLine[] = [];

  constructor(
    readonly session: string,
    readonly speaker: string,
    private readonly now: () => number = Date.now,
  ) {}

  handle(event: ListenEvent): void {
    if (event.kind === "error") return;
    const item = this.items.get(event.itemId);
    switch (event.kind) {
      case "start":
        this.items.set(event.itemId, { ...item, startedAt: this.now() });
        return;
      case "stop":
        this.items.set(event.itemId, { ...item, endedAt: this.now() });
        return;
      case "failed":
        this.items.delete(event.itemId);
        return;
      case "done": {
        this.items.delete(event.itemId);
        const said = lineText(event.transcript);
        if (!said) return;
        const at = this.now();
        this.ready.push({
          id: `${this.session}:${event.itemId}`.slice(0, MAX_LINE_ID),
          speaker: this.speaker,
          text: said,
          startedAt: new Date(item?.startedAt ?? at).toISOString(),
          endedAt: new Date(item?.endedAt ?? at).toISOString(),
        });
      }
    }
  }

  /** Someone started on this voice and hasn't stopped. */
  speaking(): boolean {
    for (const item of this.items.values()) {
      if (item.startedAt !== undefined && item.endedAt === undefined) return true;
    }
    return false;
  }

  /** Hands over the finished lines. */
  take(): HeardLine[] {
    const lines = this.ready;
    this.ready = [];
    return lines;
  }
}

export const QUEUE_MAX = 2000;
export const BATCH = 50;

/** Lines waiting to be posted: the latest 2,000 at most, handed out a batch at a time. */
export class LineQueue {
  private lines: HeardLine[] = [];

  get size(): number {
    return this.lines.length;
  }

  push(lines: readonly HeardLine[]): void {
    if (lines.length === 0) return;
    this.lines.push(...lines);
    this.trim();
  }

  take(count = BATCH): HeardLine[] {
    return this.lines.splice(0, count);
  }

  /** A batch that couldn't be posted goes back in front. */
  putBack(lines: readonly HeardLine[]): void {
    this.lines.unshift(...lines);
    this.trim();
  }

  private trim(): void {
    if (this.lines.length > QUEUE_MAX) this.lines.splice(0, this.lines.length - QUEUE_MAX);
  }
}
