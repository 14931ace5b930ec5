// The server's side of clip transcripts, over the main client's transport.
import type { Api } from "../../lib/api/client";
import { seg } from "../../lib/api/request";

export type ClipsTransport = Pick<Api, "call">;

/** A transcript as the server hands it back (the text may come later, with the file's change). */
export interface ServerTranscript {
  text: string | null;
  engine: string | null;
}

function readTranscript(value: unknown): ServerTranscript {
  const v = (value && typeof value === "object" ? value : {}) as Record<string, unknown>;
  const clip = (v.clip && typeof v.clip === "object" ? v.clip : {}) as Record<string, unknown>;
  const text = [v.transcript, v.text, clip.transcript].find((t) => typeof t === "string");
  const engine = [v.transcriptEngine, v.engine, clip.transcriptEngine].find(
    (t) => typeof t === "string",
  );
  return {
    text: (text as string | undefined) ?? null,
    engine: (engine as string | undefined) ?? null,
  };
}

export function createClipsApi(api: ClipsTransport) {
  const file = (id: string) => `/api/files/${seg(id)}`;
  return {
    /** The workspace's cloud provider transcribes the clip; a 409 means it can't. */
    transcribeClip: async (fileId: string) =>
      readTranscript(await api.call<unknown>("POST", `${file(fileId)}/transcribe`, {})),
    saveClipTranscript: async (fileId: string, text: string, engine: string) =>
      readTranscript(
        await api.call<unknown>("PUT", `${file(fileId)}/transcript`, { text, engine }),
      ),
  };
}

export type ClipsApi = ReturnType<typeof createClipsApi>;
