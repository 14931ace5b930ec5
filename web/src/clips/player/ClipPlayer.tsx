import { useRef, useState, type KeyboardEvent, type ReactNode, type RefObject } from "react";
import { clockDuration } from "../../lib/dates";
import { useLiveWorkspace } from "../../lib/live";
import type { FileRecord } from "../../messages";
import { CLIP_VIDEO, boxStyle } from "../../messages/files/box";
import { Icon, IconButton } from "../../ui";
import { fileAddress } from "../../files/rules";
import { useClipTranscription, type ClipTranscription } from "../transcribe";
import {
  clipKey,
  speedText,
  transcriptButton,
  transcriptSource,
  transcriptStatus,
  type TranscriptFacts,
} from "./rules";
import { useMedia, type Media, type PlayState } from "./useMedia";
import { Waveform } from "./Waveform";
import "./player.css";

export interface ClipPlayerProps {
  file: FileRecord;
  /** The audio player's title: "Voice message" by default. */
  title?: string;
}

/** What a sent file's `clip` may carry. */
interface ClipInfo {
  kind?: string;
  durationMs?: number;
  waveform?: number[] | null;
  posterUrl?: string | null;
  transcript?: string | null;
  transcriptStatus?: string | null;
  transcriptEngine?: string | null;
}

/** A voice or video clip, with its speed, transcript and source line. */
export function ClipPlayer({ file, title }: ClipPlayerProps) {
  const server = useLiveWorkspace().account.server;
  const transcription = useClipTranscription(file);
  return (
    <ClipPlayerView
      file={file}
      title={title}
      src={fileAddress(file.url, server)}
      poster={fileAddress((file.clip as ClipInfo | null | undefined)?.posterUrl, server)}
      transcription={transcription}
    />
  );
}

export interface ClipPlayerViewProps extends ClipPlayerProps {
  src: string | null;
  poster?: string | null;
  transcription: ClipTranscription;
}

const PLAY_LABEL: Record<PlayState, string> = {
  idle: "Play",
  paused: "Play",
  playing: "Pause",
  loading: "Loading…",
  error: "Couldn't load this clip. Try again",
};

const PLAY_ICON = {
  idle: "play",
  paused: "play",
  playing: "pause",
  loading: "loader",
  error: "rotate-ccw",
} as const;

export function ClipPlayerView({ file, title, src, poster, transcription }: ClipPlayerViewProps) {
  const clip = (file.clip ?? {}) as ClipInfo;
  const video = clip.kind === "video_clip";
  const length = Math.max(0, (clip.durationMs ?? 0) / 1000);
  const ref = useRef<HTMLMediaElement | null>(null);
  const media = useMedia(ref, length);
  const [shown, setShown] = useState(false);

  const fileText =
    typeof clip.transcript === "string" && clip.transcript.trim() ? clip.transcript : null;
  const mine = transcription.result;
  const text = fileText ?? mine?.text ?? null;
  const engine = fileText ? clip.transcriptEngine : mine?.engine;
  // A provider that answered without the text sends it with the file's change.
  const waiting = !text && !!mine && mine.text === null;
  const facts: TranscriptFacts = {
    hasTranscript: !!text,
    shown,
    busy: transcription.busy || waiting,
    status: clip.transcriptStatus,
    canTry: transcription.canTry,
  };
  const button = transcriptButton(facts);
  const status = transcriptStatus(facts);
  const source = transcriptSource(engine);

  const speed = (
    <button
      type="button"
      className="pm-clip__speed"
      aria-label={`Playback speed ${media.speed}×`}
      title={`Playback speed ${media.speed}×`}
      onClick={media.cycleSpeed}
    >
      {speedText(media.speed)}
    </button>
  );
  const transcriptControls = (
    <>
      {status && status !== button.label && <span className="pm-clip__status">{status}</span>}
      <button
        type="button"
        className="pm-clip__transcript-btn"
        disabled={!button.action}
        aria-expanded={button.action === "toggle" ? shown : undefined}
        onClick={() => {
          if (button.action === "toggle") setShown((s) => !s);
          else if (button.action === "transcribe") {
            setShown(true);
            transcription.start();
          }
        }}
      >
        {button.label}
      </button>
    </>
  );
  const below: ReactNode = (
    <>
      {text && shown && (
        <div className="pm-clip__transcript">
          <p className="pm-clip__text">{text}</p>
          {source && <p className="pm-clip__source">{source}</p>}
        </div>
      )}
      {transcription.error && (
        <p className="pm-clip__error" role="alert">
          {transcription.error}
        </p>
      )}
    </>
  );

  if (video) {
    return (
      <div className="pm-clip pm-clip--video" data-state={media.state} data-clip-player="">
        <video
          ref={ref as RefObject<HTMLVideoElement | null>}
          className="pm-clip__video"
          src={src ?? undefined}
          poster={poster ?? undefined}
          // Its box is set before the metadata says the video's size.
          style={boxStyle(CLIP_VIDEO)}
          controls
          playsInline
          preload="metadata"
        />
        <div className="pm-clip__row">
          <span className="pm-clip__time">{clockDuration(length)}</span>
          {transcriptControls}
          <span className="pm-clip__grow" />
          {speed}
        </div>
        {below}
      </div>
    );
  }

  return (
    <AudioClip
      title={title ?? "Voice message"}
      src={src}
      media={media}
      length={length}
      mediaRef={ref}
      waveform={clip.waveform}
      speed={speed}
      controls={transcriptControls}
      below={below}
    />
  );
}

interface AudioClipProps {
  title: string;
  src: string | null;
  media: Media;
  length: number;
  mediaRef: RefObject<HTMLMediaElement | null>;
  waveform: number[] | null | undefined;
  speed: ReactNode;
  controls: ReactNode;
  below: ReactNode;
}

function AudioClip({
  title,
  src,
  media,
  length,
  mediaRef,
  waveform,
  speed,
  controls,
  below,
}: AudioClipProps) {
  const playing = media.state === "playing" || media.state === "loading";
  const time =
    media.state === "error"
      ? "Couldn't load"
      : clockDuration(playing || media.started ? Math.floor(media.position) : length);

  const onKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    // Space on a button presses that button.
    if (e.key === " " && e.target instanceof HTMLButtonElement) return;
    const action = clipKey(e.key, media.position, length);
    if (!action) return;
    e.preventDefault();
    if ("toggle" in action) media.toggle();
    else media.seek(action.seek);
  };

  return (
    <div
      className="pm-clip pm-clip--audio"
      data-state={media.state}
      data-clip-player=""
      role="group"
      aria-label={title}
      onKeyDown={onKey}
    >
      <audio
        ref={mediaRef as RefObject<HTMLAudioElement | null>}
        src={src ?? undefined}
        preload="none"
      />
      <div className="pm-clip__row">
        <IconButton
          className="pm-clip__play"
          icon={PLAY_ICON[media.state]}
          label={PLAY_LABEL[media.state]}
          onClick={media.toggle}
          onPointerEnter={media.preload}
          onFocus={media.preload}
        />
        <div className="pm-clip__body">
          <div className="pm-clip__title">
            <Icon name="mic" size={12} />
            {title}
          </div>
          <Waveform
            values={waveform}
            length={length}
            position={media.position}
            onSeek={media.seek}
          />
        </div>
        <span className="pm-clip__time" data-error={media.state === "error" || undefined}>
          {time}
        </span>
        {speed}
      </div>
      <div className="pm-clip__foot">{controls}</div>
      {below}
    </div>
  );
}
