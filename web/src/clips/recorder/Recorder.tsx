// The recorder dialog: source choice for video, the countdown, the picture or the level meter,
// the time against the limit, pause, discard and done; the error state with "Close".
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { clockDuration } from "../../lib/dates";
import { Button, Icon, Modal, Spinner, useWidth, type IconName } from "../../ui";
import {
  SCREEN_NOT_OFFERED,
  clipLimits,
  meterBars,
  timeText,
  type ClipFile,
  type ClipKind,
} from "../rules";
import { browserEnv, playQuietly } from "./browserEnv";
import { RecordingSession, type RecorderEnv, type VideoSource } from "./session";
import "./recorder.css";

export interface ClipRecorderProps {
  kind: ClipKind;
  /** The workspace's upload cap; 0 or missing means 50 MiB. */
  maxUploadBytes?: number | null;
  onDone(file: ClipFile): void;
  onCancel(): void;
  /** For tests. */
  env?: RecorderEnv;
}

const SOURCES: { id: VideoSource; label: string; icon: IconName }[] = [
  { id: "camera", label: "Camera", icon: "camera" },
  { id: "screen", label: "Screen", icon: "monitor" },
  { id: "screen+camera", label: "Screen + camera", icon: "screen-share" },
];

const IDLE = () => () => {};

export function ClipRecorder({ kind, maxUploadBytes, onDone, onCancel, env }: ClipRecorderProps) {
  const limits = useMemo(() => clipLimits(maxUploadBytes), [maxUploadBytes]);
  const [session, setSession] = useState<RecordingSession | null>(null);
  const latest = useRef({ onDone });
  latest.current = { onDone };

  // One session per mount; leaving stops every device and throws the recording away.
  useEffect(() => {
    const next = new RecordingSession(kind, limits, env ?? browserEnv(), (file) =>
      latest.current.onDone(file),
    );
    setSession(next);
    if (kind === "audio") void next.start();
    return () => next.discard();
  }, [kind, limits, env]);

  const snapshot = useSyncExternalStore(
    session?.subscribe ?? IDLE,
    () => session?.getSnapshot() ?? null,
  );
  const title = kind === "audio" ? "Record a voice clip" : "Record a video clip";
  const leave = () => {
    session?.discard();
    onCancel();
  };
  const phase = snapshot?.phase ?? (kind === "video" ? "choose" : "starting");
  const limitMs = kind === "audio" ? limits.voiceMs : limits.video.ms;

  let body: React.ReactNode;
  let footer: React.ReactNode = null;
  if (phase === "choose") {
    const screen = session?.screenOffered ?? false;
    body = (
      <div className="pm-recorder__choose">
        <p className="pm-recorder__note">Up to {clockDuration(Math.floor(limitMs / 1000))}</p>
        <div className="pm-recorder__sources" role="group" aria-label="What to record">
          {SOURCES.map((source) => (
            <button
              key={source.id}
              type="button"
              className="pm-recorder__source"
              disabled={source.id !== "camera" && !screen}
              onClick={() => void session?.start(source.id)}
            >
              <Icon name={source.icon} size={20} />
              {source.label}
            </button>
          ))}
        </div>
        {!screen && <p className="pm-recorder__note">{SCREEN_NOT_OFFERED}</p>}
      </div>
    );
  } else if (phase === "error") {
    body = (
      <p className="pm-recorder__error" role="alert">
        {snapshot?.error}
      </p>
    );
    footer = (
      <Button variant="secondary" onClick={leave}>
        Close
      </Button>
    );
  } else {
    const recording = phase === "recording";
    const paused = !!snapshot?.paused;
    body = (
      <div className="pm-recorder__live" data-phase={phase}>
        {kind === "video" && (
          <div className="pm-recorder__stage">
            <LivePicture stream={snapshot?.preview ?? null} />
            {phase === "countdown" && (
              <div className="pm-recorder__countdown" aria-live="assertive">
                <span>Get ready</span>
                <strong>{snapshot?.count}</strong>
              </div>
            )}
          </div>
        )}
        {kind === "audio" && <LevelMeter levels={snapshot?.levels ?? []} />}
        <div className="pm-recorder__status">
          {phase === "starting" && <Spinner size={14} />}
          {recording && (
            <span className={`pm-recorder__dot${paused ? " pm-recorder__dot--paused" : ""}`} />
          )}
          {recording && (
            <span className="pm-recorder__time" role="timer">
              {timeText(snapshot?.elapsedMs ?? 0, limitMs)}
            </span>
          )}
          {recording && paused && (
            <span className="pm-recorder__paused" role="status">
              Paused
            </span>
          )}
          {phase === "finishing" && <span>Saving…</span>}
        </div>
        {kind === "video" && recording && <LevelMeter levels={snapshot?.levels ?? []} compact />}
      </div>
    );
    footer = (
      <>
        <Button variant="ghost" onClick={leave} disabled={phase === "finishing"}>
          Discard (Esc)
        </Button>
        <span className="pm-recorder__spacer" />
        {recording && (
          <Button
            variant="secondary"
            icon={paused ? "play" : "pause"}
            onClick={() => (paused ? session?.resume() : session?.pause())}
          >
            {paused ? "Resume" : "Pause"}
          </Button>
        )}
        <Button
          variant="primary"
          icon="check"
          disabled={!recording}
          onClick={() => void session?.finish()}
        >
          Done
        </Button>
      </>
    );
  }

  return (
    <Modal
      onClose={leave}
      header={title}
      width={kind === "audio" ? 460 : 640}
      className="pm-recorder"
      footer={footer}
      closeOnScrim={false}
    >
      {body}
    </Modal>
  );
}

function LivePicture({ stream }: { stream: MediaStream | null }) {
  const ref = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    const video = ref.current;
    if (!video) return;
    video.srcObject = stream;
    if (stream) playQuietly(video);
  }, [stream]);
  return <video ref={ref} className="pm-recorder__picture" muted playsInline aria-hidden="true" />;
}

function LevelMeter({ levels, compact }: { levels: readonly number[]; compact?: boolean }) {
  const ref = useRef<HTMLDivElement>(null);
  const width = useWidth(ref, () => 0);
  const bars = meterBars(levels, width);
  return (
    <div
      ref={ref}
      className={`pm-recorder__meter${compact ? " pm-recorder__meter--compact" : ""}`}
      aria-hidden="true"
    >
      {bars.map((height, i) => (
        <span key={i} style={{ height }} />
      ))}
    </div>
  );
}
