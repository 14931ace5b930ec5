// A feed's track on a video element. In the pop-out the media library can't see the element
// (it watches the main document), so the track gets its own description of it there.
import { useEffect, useRef, useState } from "react";
import { usePopoutDocument } from "../../ui";
import type { HuddleMedia } from "../media/HuddleMedia";
import type { MediaTrack } from "../media/livekit";
import type { VideoFeed } from "../media/view";

/** What adaptive stream reads of an element (the library's `ElementInfo`). */
interface ElementInfo {
  element: object;
  width(): number;
  height(): number;
  visible: boolean;
  pictureInPicture: boolean;
  visibilityChangedAt: number | undefined;
  handleResize?: () => void;
  handleVisibilityChanged?: () => void;
  observe(): void;
  stopObserving(): void;
}

interface ObservableTrack extends MediaTrack {
  observeElementInfo(info: ElementInfo): void;
  stopObservingElementInfo(info: ElementInfo): void;
}

function observable(track: MediaTrack): track is ObservableTrack {
  const t = track as Partial<ObservableTrack>;
  return (
    typeof t.observeElementInfo === "function" && typeof t.stopObservingElementInfo === "function"
  );
}

/** The element as seen from its own window: visible while that document is, sized by it. */
export function popoutElementInfo(element: HTMLElement, doc: Document, win: Window): ElementInfo {
  let resize: ResizeObserver | null = null;
  const info: ElementInfo = {
    element,
    width: () => element.clientWidth,
    height: () => element.clientHeight,
    visible: doc.visibilityState === "visible",
    pictureInPicture: false,
    visibilityChangedAt: undefined,
    observe() {
      doc.addEventListener("visibilitychange", onVisibility);
      const Observer = (win as Window & { ResizeObserver?: typeof ResizeObserver }).ResizeObserver;
      if (Observer) {
        resize = new Observer(() => info.handleResize?.());
        resize.observe(element);
      }
    },
    stopObserving() {
      doc.removeEventListener("visibilitychange", onVisibility);
      resize?.disconnect();
      resize = null;
    },
  };
  function onVisibility() {
    info.visible = doc.visibilityState === "visible";
    info.visibilityChangedAt = Date.now();
    info.handleVisibilityChanged?.();
  }
  return info;
}

export interface VideoProps {
  media: HuddleMedia;
  feed: VideoFeed;
  /** Names the feed in "Play {label}". */
  label: string;
  fit: "cover" | "contain";
  className?: string;
  onDoubleClick?(): void;
}

export function Video({ media, feed, label, fit, className, onDoubleClick }: VideoProps) {
  const ref = useRef<HTMLVideoElement>(null);
  const { doc, win } = usePopoutDocument();
  const [refused, setRefused] = useState(false);
  const track = media.track(feed.sid);

  useEffect(() => {
    const element = ref.current;
    if (!element || !track) return;
    let info: ElementInfo | null = null;
    // Ours must be observed before attaching, or the library adds its own for the element.
    if (doc !== document && observable(track)) {
      info = popoutElementInfo(element, doc, win);
      track.observeElementInfo(info);
    }
    track.attach(element);
    const tryPlay = () => {
      if (!element.paused || doc.visibilityState !== "visible") return;
      element.play().then(
        () => setRefused(false),
        (error: unknown) => {
          if (error instanceof DOMException && error.name === "NotAllowedError") setRefused(true);
        },
      );
    };
    const playing = () => setRefused(false);
    element.addEventListener("pause", tryPlay);
    element.addEventListener("playing", playing);
    doc.addEventListener("visibilitychange", tryPlay);
    tryPlay();
    return () => {
      element.removeEventListener("pause", tryPlay);
      element.removeEventListener("playing", playing);
      doc.removeEventListener("visibilitychange", tryPlay);
      if (info && observable(track)) track.stopObservingElementInfo(info);
      track.detach(element);
    };
  }, [track, doc, win]);

  const classes = ["hw-video", `hw-video--${fit}`];
  if (feed.local && feed.source === "camera") classes.push("hw-video--mirror");
  if (className) classes.push(className);
  return (
    <div className={classes.join(" ")} onDoubleClick={onDoubleClick}>
      <video ref={ref} autoPlay playsInline muted />
      {refused && (
        <button
          type="button"
          className="hw-video__play"
          aria-label={`Play ${label}`}
          onClick={() => {
            void ref.current?.play().catch(() => {});
            void media.startVideo();
          }}
        >
          Play
        </button>
      )}
    </div>
  );
}
