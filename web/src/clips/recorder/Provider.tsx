// Lends the composer its recorder (the composer's RecorderSlot) and shows the recorder dialog
// while one is asked for.
import { useMemo, useState, type ReactNode } from "react";
import { RecorderSlot, type ClipMode, type Recorder } from "../../composer/attachments/context";
import { useLive } from "../../lib/live";
import { ClipRecorder } from "../lazy";

interface Asked {
  id: number;
  mode: ClipMode;
  done: (clip: File) => void;
}

let asks = 0;

export function ClipRecorderProvider({ children }: { children: ReactNode }) {
  const maxUploadBytes = useLive((s) => s.workspace?.capabilities?.maxUploadBytes ?? 0);
  const [asked, setAsked] = useState<Asked | null>(null);
  const recorder = useMemo<Recorder>(
    () => ({ record: (mode, done) => setAsked({ id: ++asks, mode, done }) }),
    [],
  );
  return (
    <RecorderSlot.Provider value={recorder}>
      {children}
      {asked && (
        <ClipRecorder
          key={asked.id}
          kind={asked.mode === "voice" ? "audio" : "video"}
          maxUploadBytes={maxUploadBytes}
          onDone={(file) => {
            setAsked(null);
            asked.done(file);
          }}
          onCancel={() => setAsked(null)}
        />
      )}
    </RecorderSlot.Provider>
  );
}
