// The recording as this computer's speech engine takes it: 16 kHz mono 16-bit WAV, or, when
// the page can't decode it, the recording's own bytes with a format named after its type.
import { baseType } from "../rules";

export const SPEECH_RATE = 16_000;

export interface PreparedAudio {
  bytes: ArrayBuffer;
  format: string;
}

const FORMATS: Record<string, string> = {
  "audio/mp4": "m4a",
  "audio/webm": "webm",
  "audio/ogg": "ogg",
  "audio/mpeg": "mp3",
  "audio/wav": "wav",
  "video/mp4": "mp4",
  "video/quicktime": "mov",
  "video/webm": "webm",
};

/** The speech engine's format name for a recording of this type ("bin" when unknown). */
export function formatOfType(type: string): string {
  return FORMATS[baseType(type)] ?? "bin";
}

/** 16-bit PCM WAV of mono samples: the 44-byte header, then the samples clipped to -1..1. */
export function encodeWav(samples: Float32Array, rate = SPEECH_RATE): ArrayBuffer {
  const data = samples.length * 2;
  const buffer = new ArrayBuffer(44 + data);
  const view = new DataView(buffer);
  const text = (at: number, s: string) => {
    for (let i = 0; i < s.length; i++) view.setUint8(at + i, s.charCodeAt(i));
  };
  text(0, "RIFF");
  view.setUint32(4, 36 + data, true);
  text(8, "WAVE");
  text(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true); // PCM
  view.setUint16(22, 1, true); // mono
  view.setUint32(24, rate, true);
  view.setUint32(28, rate * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  text(36, "data");
  view.setUint32(40, data, true);
  for (let i = 0; i < samples.length; i++) {
    const raw = samples[i]!;
    const s = Number.isNaN(raw) ? 0 : Math.max(-1, Math.min(1, raw));
    view.setInt16(44 + i * 2, s < 0 ? s * 32_768 : s * 32_767, true);
  }
  return buffer;
}

/** The mean of the channels, one sample per frame. */
export function mixDown(channels: readonly Float32Array[]): Float32Array {
  if (channels.length === 1) return channels[0]!;
  const length = Math.min(...channels.map((c) => c.length));
  const out = new Float32Array(length);
  for (const c of channels) for (let i = 0; i < length; i++) out[i]! += c[i]! / channels.length;
  return out;
}

/** Decodes to 16 kHz mono; the decoder resamples to its context's rate. */
export type Decoder = (bytes: ArrayBuffer) => Promise<Float32Array>;

export const browserDecoder: Decoder = async (bytes) => {
  const Offline =
    typeof OfflineAudioContext === "undefined"
      ? (globalThis as { webkitOfflineAudioContext?: typeof OfflineAudioContext })
          .webkitOfflineAudioContext
      : OfflineAudioContext;
  if (!Offline) throw new Error("No audio decoder here.");
  const context = new Offline(1, 1, SPEECH_RATE);
  const decoded = await context.decodeAudioData(bytes);
  const channels: Float32Array[] = [];
  for (let c = 0; c < decoded.numberOfChannels; c++) channels.push(decoded.getChannelData(c));
  return mixDown(channels);
};

/** The WAV for the engine, or the recording itself when decoding fails. */
export async function prepareAudio(
  recording: Blob,
  type: string,
  decode: Decoder = browserDecoder,
): Promise<PreparedAudio> {
  const bytes = await recording.arrayBuffer();
  try {
    // Decoding may detach the buffer it is given, so it gets a copy.
    return { bytes: encodeWav(await decode(bytes.slice(0))), format: "wav" };
  } catch {
    return { bytes, format: formatOfType(type || recording.type) };
  }
}
