// One audio or video element's playback as the player shows it. The clip's length comes from
// its metadata: a recorder's WebM reports an endless duration.
import { useCallback, useEffect, useState, type RefObject } from "react";
import { clampTime, nextSpeed } from "./rules";

export type PlayState = "idle" | "loading" | "playing" | "paused" | "error";

export interface Media {
  state: PlayState;
  /** Seconds played. */
  position: number;
  /** Played, or moved, at least once. */
  started: boolean;
  speed: number;
  toggle(): void;
  seek(seconds: number): void;
  cycleSpeed(): void;
  /** Asks the browser to fetch the clip ahead of a likely play. */
  preload(): void;
}

const HAVE_FUTURE_DATA = 3;

export function useMedia(ref: RefObject<HTMLMediaElement | null>, length: number): Media {
  const [state, setState] = useState<PlayState>("idle");
  const [position, setPosition] = useState(0);
  const [started, setStarted] = useState(false);
  const [speed, setSpeed] = useState(1);

  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const on: Record<string, () => void> = {
      play: () => setState(el.readyState >= HAVE_FUTURE_DATA ? "playing" : "loading"),
      playing: () => setState("playing"),
      waiting: () => setState("loading"),
      pause: () => setState((s) => (s === "error" ? s : "paused")),
      ended: () => {
        setState("paused");
        setPosition(length);
      },
      error: () => setState("error"),
      timeupdate: () => setPosition(clampTime(el.currentTime, length)),
    };
    for (const [name, fn] of Object.entries(on)) el.addEventListener(name, fn);
    return () => {
      for (const [name, fn] of Object.entries(on)) el.removeEventListener(name, fn);
    };
  }, [ref, length]);

  const toggle = useCallback(() => {
    const el = ref.current;
    if (!el) return;
    if (!el.paused && state !== "error") {
      el.pause();
      return;
    }
    // After a failure the element keeps its error until it loads again.
    if (state === "error" || el.error) el.load();
    setStarted(true);
    setState("loading");
    el.play()?.catch?.(() => {
      if (el.error) setState("error");
      else if (el.paused) setState((s) => (s === "loading" ? "paused" : s));
    });
  }, [ref, state]);

  const seek = useCallback(
    (seconds: number) => {
      const el = ref.current;
      const at = clampTime(seconds, length);
      setPosition(at);
      setStarted(true);
      if (!el) return;
      try {
        el.currentTime = at;
      } catch {
        // Not seekable yet: the position is shown and taken when it plays.
      }
    },
    [ref, length],
  );

  const cycleSpeed = useCallback(() => {
    const el = ref.current;
    const next = nextSpeed(speed);
    setSpeed(next);
    if (el) {
      el.defaultPlaybackRate = next;
      el.playbackRate = next;
    }
  }, [ref, speed]);

  const preload = useCallback(() => {
    const el = ref.current;
    if (el && el.preload === "none") el.preload = "auto";
  }, [ref]);

  return { state, position, started, speed, toggle, seek, cycleSpeed, preload };
}
