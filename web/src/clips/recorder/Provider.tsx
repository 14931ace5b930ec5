// Lends the composer its recorder (the composer's RecorderSlot) and shows the recorder dialog
// while one is asked for.
import { useMemo, useState, type ReactNode } from "react";
import { RecorderSlot, type ClipMode, type Recorder } from "../../composer/attachments/context";
import { useLive } from "../../lib/live";
import { useToast } from "../../ui";
import { ClipRecorder } from "../lazy";

interface Asked {
  id: number;
  mode: ClipMode;
  done: (clip: File) => void;
}

let asks = 0;

export const RECORDER_UNREACHABLE =
  "The recorder couldn't be loaded. Check your connection, then try again.";

export function ClipRecorderProvider({ children }: { children: ReactNode }) {
  const maxUploadBytes = useLive((s) => s.workspace?.capabilities?.maxUploadBytes ?? 0);
  const [asked, setAsked] = useState<Asked | null>(null);
  const toast = useToast();
  const recorder = useMemo<Recorder>(
    () => ({
      record: (mode, done) => {
        const id = ++asks;
        // Shown once its chunk is here, so the dialog comes whole rather than after a gap.
        ClipRecorder.preload().then(
          () => setAsked({ id, mode, done }),
          () => toast(RECORDER_UNREACHABLE, { tone: "danger" }),
        );
      },
    }),
    [toast],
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
