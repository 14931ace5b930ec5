// Listening without talking back: a voice's words become timed lines, for huddle notes and the
// huddle agent bridge. One link per voice; the agent's side never plays.
import type { HeardLine } from "../../huddles/types";
import { errorText } from "./events";
import { openVoiceLink, type ConnectInfo, type VoiceLink } from "./link";

export type ListenEvent =
  | { kind: "start"; itemId: string }
  | { kind: "stop"; itemId: string }
  | { kind: "done"; itemId: string; transcript: string }
  | { kind: "failed"; itemId: string }
  | { kind: "error"; message: string };

const str = (v: unknown) => (typeof v === "string" ? v : "");

/** One channel message read; null for events without an item and all others. */
export function readListenEvent(raw: unknown): ListenEvent | null {
  if (typeof raw !== "object" || raw === null) return null;
  const event = raw as Record<string, unknown>;
  const type = str(event.type);
  if (type === "error") return { kind: "error", message: errorText(event) };
  const itemId = str(event.item_id);
  if (!itemId) return null;
  switch (type) {
    case "input_audio_buffer.speech_started":
      return { kind: "start", itemId };
    case "input_audio_buffer.speech_stopped":
      return { kind: "stop", itemId };
    case "conversation.item.input_audio_transcription.completed":
      return { kind: "done", itemId, transcript: str(event.transcript) };
    case "conversation.item.input_audio_transcription.failed":
      return { kind: "failed", itemId };
    default:
      return null;
  }
}

/** A line heard, as the notes take it. */
export type ReadyLine = HeardLine;

export const LINE_ID_MAX = 200;
export const LINE_TEXT_MAX = 4000;

/** One speaker's items, from speech start to transcript. */
export class SpeakerCollector {
  private items = new Map<string, { startedAt: number | null; endedAt: number | null }>();
  private ready: ReadyLine[] = [];

  constructor(
    private session: string,
    private speaker: string,
    private now: () => number,
  ) {}

  handle(event: ListenEvent): void {
    if (event.kind === "error") return;
    const item = this.items.get(event.itemId);
    switch (event.kind) {
      case "start":
        this.items.set(event.itemId, { startedAt: this.now(), endedAt: item?.endedAt ?? null });
        return;
      case "stop":
        this.items.set(event.itemId, { startedAt: item?.startedAt ?? null, endedAt: this.now() });
        return;
      case "failed":
        this.items.delete(event.itemId);
        return;
      case "done": {
        this.items.delete(event.itemId);
        const text = event.transcript.replace(/\s+/g, " ").trim().slice(0, LINE_TEXT_MAX);
        if (!text) return;
        const now = this.now();
        this.ready.push({
          id: `${this.session}:${event.itemId}`.slice(0, LINE_ID_MAX),
          speaker: this.speaker,
          text,
          startedAt: new Date(item?.startedAt ?? now).toISOString(),
          endedAt: new Date(item?.endedAt ?? now).toISOString(),
        });
      }
    }
  }

  /** An item has started and not stopped. */
  get speaking(): boolean {
    for (const item of this.items.values())
      if (item.startedAt !== null && item.endedAt === null) return true;
    return false;
  }

  /** Hands over the ready lines. */
  take(): ReadyLine[] {
    const out = this.ready;
    this.ready = [];
    return out;
  }
}

export const QUEUE_MAX = 2000;
export const BATCH = 50;

/** Lines waiting to be sent: the latest 2,000 at most, handed out 50 at a time. */
export class LineQueue {
  private lines: ReadyLine[] = [];

  push(lines: readonly ReadyLine[]): void {
    this.lines.push(...lines);
    if (this.lines.length > QUEUE_MAX) this.lines = this.lines.slice(-QUEUE_MAX);
  }

  take(count = BATCH): ReadyLine[] {
    return this.lines.splice(0, count);
  }

  /** Puts lines that didn't go back in front, still keeping only the latest 2,000. */
  putBack(lines: readonly ReadyLine[]): void {
    this.lines = [...lines, ...this.lines].slice(-QUEUE_MAX);
  }

  get size(): number {
    return this.lines.length;
  }
}

export interface Listening {
  providerCallId: string;
  readonly speaking: boolean;
  take(): ReadyLine[];
  close(): void;
}

export interface ListenOptions {
  /** The service's session the line ids are keyed by. */
  session: string;
  speaker: string;
  now?: () => number;
  onFail?: (message: string) => void;
  /** For tests: how the link is opened. */
  openLink?: typeof openVoiceLink;
}

/** Opens a transcription-only link for one voice's stream. */
export async function listenTo(
  connect: ConnectInfo,
  stream: MediaStream,
  options: ListenOptions,
): Promise<Listening> {
  const collector = new SpeakerCollector(
    options.session,
    options.speaker,
    options.now ?? (() => Date.now()),
  );
  const open = options.openLink ?? openVoiceLink;
  const link: VoiceLink = await open(
    connect,
    stream,
    (raw) => {
      const event = readListenEvent(raw);
      if (event) collector.handle(event);
    },
    options.onFail ?? (() => {}),
    { play: false, keepTracks: true },
  );
  return {
    providerCallId: link.providerCallId,
    get speaking() {
      return collector.speaking;
    },
    take: () => collector.take(),
    close: () => link.close(),
  };
}
