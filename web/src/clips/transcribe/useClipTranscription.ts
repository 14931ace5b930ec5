// A sent clip's "Transcribe": whether this page can try, and the attempt's state.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { httpFetch } from "../../lib/api/http";
import { useLive, useLiveWorkspace } from "../../lib/live";
import type { FileRecord } from "../../messages";
import { fileAddress } from "../../files/rules";
import { useSpeechStatus, speechTranscribe, type SpeechBridge, nativeSpeech } from "../speech";
import { prepareAudio } from "./audio";
import { createClipsApi } from "./client";
import { useEngineSetting } from "./engine";
import { localEngine, transcribeSentClip, type Transcript } from "./transcribe";

export interface ClipTranscription {
  canTry: boolean;
  busy: boolean;
  /** Why the last attempt failed. */
  error: string | null;
  /** What this page transcribed, until the file record carries it. */
  result: Transcript | null;
  start(): void;
}

export function useClipTranscription(
  file: FileRecord,
  bridge: SpeechBridge = nativeSpeech,
): ClipTranscription {
  const live = useLiveWorkspace();
  const mode = useLive((s) => s.workspace?.capabilities?.transcription ?? "off");
  const speech = useSpeechStatus();
  const setting = useEngineSetting();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [result, setResult] = useState<Transcript | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => void (mounted.current = false);
  }, []);

  const id = typeof file.id === "string" ? file.id : null;
  const canTry = !!id && ((!!mode && mode !== "off") || !!localEngine(setting, speech.status));

  const address = fileAddress(file.url, live.account.server);
  const type = typeof file.contentType === "string" ? file.contentType : "";
  const start = useCallback(() => {
    if (!id || busy) return;
    const api = createClipsApi(live.api);
    setBusy(true);
    setError(null);
    transcribeSentClip({
      setting,
      status: speech.status,
      cloud: () => api.transcribeClip(id),
      fetchRecording: async () => {
        if (!address) throw new Error("no address");
        const reply = await httpFetch(address);
        if (!reply.ok) throw new Error(`status ${reply.status}`);
        return reply.blob();
      },
      prepare: (recording) => prepareAudio(recording, type),
      local: (audio, engine) =>
        speechTranscribe(
          audio.bytes,
          {
            engine: engine.kind,
            model: engine.kind === "whisper" ? engine.model : "",
            format: audio.format,
          },
          bridge,
        ),
      save: (text, engine) => api.saveClipTranscript(id, text, engine),
    }).then(
      (transcript) => {
        if (!mounted.current) return;
        setResult(transcript);
        setBusy(false);
      },
      (failure: Error) => {
        if (!mounted.current) return;
        setError(failure.message);
        setBusy(false);
      },
    );
  }, [id, busy, live, setting, speech.status, address, type, bridge]);

  return useMemo(
    () => ({ canTry, busy, error, result, start }),
    [canTry, busy, error, result, start],
  );
}
