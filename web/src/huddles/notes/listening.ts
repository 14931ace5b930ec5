// Hearing one voice through a transcription-only link: what the link's events mean, the lines
// they make, and the queue those lines wait in before they are posted.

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

export type { ListenEvent } from "../../agents/voice/listening";

// One reading of the link's events and one line collector and queue, shared with the calls.
export {
  BATCH,
  LineQueue,
  QUEUE_MAX,
  SpeakerCollector as Collector,
  readListenEvent,
} from "../../agents/voice/listening";
