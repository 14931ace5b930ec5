// Test helpers: a speech status builder and a fake shell answering the speech commands.
import type { SpeechBridge, SpeechStatus } from "./speech";

/** A status: `models` lists the downloaded ones. */
export function speech(
  fields: { whisper?: boolean; apple?: boolean; models?: string[]; downloading?: boolean } = {},
): SpeechStatus {
  return {
    apple: fields.apple ?? false,
    whisper: fields.whisper ?? true,
    downloading: fields.downloading ?? false,
    models: [
      { id: "base", bytes: 147_951_465, downloaded: (fields.models ?? []).includes("base") },
      { id: "small", bytes: 487_601_967, downloaded: (fields.models ?? []).includes("small") },
    ],
  };
}

export interface FakeSpeechBridge extends SpeechBridge {
  calls: { cmd: string; args?: unknown; headers?: Record<string, string>; body?: ArrayBuffer }[];
  /** Answers by command; a thrown value becomes the rejection (a sentence, as the shell sends). */
  answers: Map<string, (args: Record<string, unknown> | undefined) => unknown>;
  /** Sends a message on the last channel made. */
  progress(message: unknown): void;
  closed: number;
}

export function fakeSpeechBridge(inShell = true): FakeSpeechBridge {
  const answers: FakeSpeechBridge["answers"] = new Map();
  const calls: FakeSpeechBridge["calls"] = [];
  let channel: ((m: unknown) => void) | null = null;
  const reply = (cmd: string, args?: Record<string, unknown>) => {
    const answer = answers.get(cmd);
    if (!answer) return Promise.reject(`command ${cmd} not found`);
    try {
      return Promise.resolve(answer(args));
    } catch (error) {
      return Promise.reject(error instanceof Error ? error.message : String(error));
    }
  };
  const bridge: FakeSpeechBridge = {
    inShell,
    calls,
    answers,
    closed: 0,
    invoke(cmd, args) {
      calls.push({ cmd, args });
      return reply(cmd, args);
    },
    invokeRaw(cmd, body, headers) {
      calls.push({ cmd, body, headers });
      return reply(cmd);
    },
    channel(onmessage) {
      channel = onmessage;
      return {
        toJSON: () => ({ __pellmoraChannel: 1 }),
        close: () => {
          bridge.closed++;
          channel = null;
        },
      };
    },
    progress: (message) => channel?.(message),
  };
  return bridge;
}
