// The recorder's browser pieces: devices, MediaRecorder, the level meter, the screen + camera
// canvas and the poster frame.
import { platformOf } from "../../desktop/host";
import { displayMediaOf, userMediaOf } from "../../lib/media";
import {
  COMPOSITE_FALLBACK,
  bubbleRect,
  fitInside,
  levelOf,
  middleSquare,
  posterSize,
} from "../rules";
import type { ClipMediaRecorder, Composite, Meter, RecorderEnv } from "./session";

const FRAME_MS = 1000 / 30;
const POSTER_WAIT_MS = 5000;

function meter(microphone: MediaStream): Meter {
  const Context =
    window.AudioContext ??
    (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  if (!Context) return { read: () => 0, close: () => {} };
  const context = new Context();
  const analyser = context.createAnalyser();
  analyser.fftSize = 512;
  const source = context.createMediaStreamSource(microphone);
  source.connect(analyser);
  const samples = new Uint8Array(analyser.fftSize);
  // A context made before a user gesture can start suspended.
  void context.resume().catch(() => {});
  return {
    read() {
      analyser.getByteTimeDomainData(samples);
      return levelOf(samples);
    },
    close() {
      source.disconnect();
      void context.close().catch(() => {});
    },
  };
}

/** Starts a muted picture; one that won't start just shows nothing. */
export function playQuietly(video: HTMLVideoElement): void {
  try {
    const started = video.play() as Promise<void> | undefined;
    started?.catch(() => {});
  } catch {
    // Not playable here.
  }
}

function playing(stream: MediaStream): HTMLVideoElement {
  const video = document.createElement("video");
  video.muted = true;
  video.playsInline = true;
  video.srcObject = stream;
  playQuietly(video);
  return video;
}

function composite(
  screen: MediaStream,
  camera: MediaStream,
  size: { width: number; height: number },
): Composite {
  const frame = size.width > 0 && size.height > 0 ? size : COMPOSITE_FALLBACK;
  const canvas = document.createElement("canvas");
  canvas.width = frame.width;
  canvas.height = frame.height;
  const context = canvas.getContext("2d");
  const screenVideo = playing(screen);
  const cameraVideo = playing(camera);
  const bubble = bubbleRect(frame);
  const draw = () => {
    if (!context) return;
    context.fillStyle = "#000";
    context.fillRect(0, 0, frame.width, frame.height);
    const shown = { width: screenVideo.videoWidth, height: screenVideo.videoHeight };
    const at = fitInside(shown, frame);
    if (at.width > 0) context.drawImage(screenVideo, at.x, at.y, at.width, at.height);
    const face = { width: cameraVideo.videoWidth, height: cameraVideo.videoHeight };
    if (face.width > 0 && face.height > 0) {
      const crop = middleSquare(face);
      context.save();
      context.beginPath();
      context.arc(
        bubble.x + bubble.width / 2,
        bubble.y + bubble.height / 2,
        bubble.width / 2,
        0,
        Math.PI * 2,
      );
      context.clip();
      // Mirrored, as people expect to see themselves.
      context.translate(bubble.x + bubble.width, bubble.y);
      context.scale(-1, 1);
      context.drawImage(
        cameraVideo,
        crop.x,
        crop.y,
        crop.width,
        crop.height,
        0,
        0,
        bubble.width,
        bubble.height,
      );
      context.restore();
    }
  };
  draw();
  // A timer rather than animation frames: those stop while the window is hidden.
  const timer = setInterval(draw, FRAME_MS);
  const stream = canvas.captureStream(30);
  return {
    stream,
    stop() {
      clearInterval(timer);
      for (const track of stream.getTracks()) track.stop();
      screenVideo.srcObject = null;
      cameraVideo.srcObject = null;
    },
  };
}

/** The first frame as a JPEG, or null after 5 s or on any failure. */
function poster(recording: Blob): Promise<Blob | null> {
  return new Promise((resolve) => {
    const url = URL.createObjectURL(recording);
    const video = document.createElement("video");
    let settled = false;
    const done = (result: Blob | null) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      video.removeAttribute("src");
      video.load();
      URL.revokeObjectURL(url);
      resolve(result);
    };
    const timer = setTimeout(() => done(null), POSTER_WAIT_MS);
    video.muted = true;
    video.playsInline = true;
    video.preload = "auto";
    video.addEventListener("error", () => done(null));
    video.addEventListener("loadeddata", () => {
      try {
        const size = posterSize({ width: video.videoWidth, height: video.videoHeight });
        const canvas = document.createElement("canvas");
        canvas.width = size.width;
        canvas.height = size.height;
        const context = canvas.getContext("2d");
        if (!context) return done(null);
        context.drawImage(video, 0, 0, size.width, size.height);
        canvas.toBlob((blob) => done(blob), "image/jpeg", 0.8);
      } catch {
        done(null);
      }
    });
    video.src = url;
  });
}

export function browserEnv(): RecorderEnv {
  const Recorder = typeof MediaRecorder === "undefined" ? undefined : MediaRecorder;
  return {
    getUserMedia: userMediaOf(),
    getDisplayMedia: displayMediaOf(),
    isTypeSupported: Recorder?.isTypeSupported ? (t) => Recorder.isTypeSupported(t) : undefined,
    createRecorder: (stream, options) =>
      new Recorder!(stream, options) as unknown as ClipMediaRecorder,
    combine: (tracks) => new MediaStream(tracks),
    meter,
    composite,
    poster,
    now: () => performance.now(),
    date: () => new Date(),
    mac: platformOf(typeof navigator === "undefined" ? "" : navigator.userAgent) === "macos",
  };
}
