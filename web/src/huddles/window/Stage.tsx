// The middle of the window: a grid of tiles, or, while screens are shared, the shared screens
// with a strip of the others and small tiles beside them.
import { useEffect, useState, type ComponentType, type ReactNode } from "react";
import { canFillScreen } from "../../lib/media";
import { Icon, usePopoutDocument } from "../../ui";
import type { ScreenSlots } from "../extensions";
import type { HuddleMedia } from "../media/HuddleMedia";
import type { VideoFeed } from "../media/view";
import {
  gridColumns,
  screenOrder,
  splitScreens,
  type ScreenMode,
  type WindowLayout,
} from "./rules";
import { Video } from "./Video";

export const OWN_SCREEN = "You're sharing your screen";

export interface StageProps {
  layout: WindowLayout;
  media: HuddleMedia | null;
  videos: readonly VideoFeed[];
  /** People and agent tiles, each for the grid and for the strip. */
  tiles: { count: number; render(compact: boolean): ReactNode };
  firstNameOf(memberId: string): string;
  whiteboard?: ComponentType;
  screens?: ScreenSlots;
  overlay?: ReactNode;
}

function useFullScreen(): Element | null {
  const { doc } = usePopoutDocument();
  const [element, setElement] = useState<Element | null>(doc.fullscreenElement ?? null);
  useEffect(() => {
    const onChange = () => setElement(doc.fullscreenElement ?? null);
    doc.addEventListener("fullscreenchange", onChange);
    return () => doc.removeEventListener("fullscreenchange", onChange);
  }, [doc]);
  return element;
}

export function Stage(props: StageProps) {
  const { doc } = usePopoutDocument();
  const [seen, setSeen] = useState<string[]>([]);
  const [mode, setMode] = useState<ScreenMode>({ kind: "auto" });
  const order = screenOrder(seen, props.videos);
  useEffect(() => setSeen((previous) => screenOrder(previous, props.videos)), [props.videos]);
  const full = useFullScreen();
  const canFill = canFillScreen(doc);

  const feedOf = (sid: string) => props.videos.find((v) => v.sid === sid)!;
  const shown = (feed: VideoFeed) =>
    feed.local ? OWN_SCREEN : `${props.firstNameOf(feed.memberId)}'s screen`;
  const named = (feed: VideoFeed) =>
    feed.local ? "your screen" : `${props.firstNameOf(feed.memberId)}'s screen`;

  const Whiteboard = props.whiteboard;
  const { screenMarks: ScreenMarks, screenDrawing: Drawing } = props.screens ?? {};
  const { ownScreenLabel: OwnLabel, ownScreenNotice: Notice } = props.screens ?? {};
  const { big, thumbs } = splitScreens(order, props.videos, mode);
  const sharing = big.length > 0;

  const toggleFull = (element: HTMLElement | null) => {
    if (!element || !canFill) return;
    if (doc.fullscreenElement === element) void doc.exitFullscreen().catch(() => {});
    else void element.requestFullscreen().catch(() => {});
  };

  const board = Whiteboard && (
    <div className="hw-board">
      <Whiteboard />
    </div>
  );

  if (!sharing) {
    const columns = gridColumns(props.tiles.count, props.layout);
    return (
      <div className="hw-stage" data-whiteboard={Whiteboard ? "" : undefined}>
        {board}
        <div className="hw-grid" style={{ gridTemplateColumns: `repeat(${columns}, 1fr)` }}>
          {props.tiles.render(false)}
        </div>
        {props.overlay}
      </div>
    );
  }

  return (
    <div className="hw-stage hw-stage--share">
      <div className="hw-share">
        {board}
        <div className="hw-screens" data-count={big.length}>
          {big.map((sid) => {
            const feed = feedOf(sid);
            const label = named(feed);
            const isFull = !!full && (full as HTMLElement).dataset?.sid === sid;
            return (
              <div key={sid} className="hw-screen" data-sid={sid}>
                {props.media && (
                  <Video
                    media={props.media}
                    feed={feed}
                    label={label}
                    fit="contain"
                    onDoubleClick={() =>
                      toggleFull(doc.querySelector<HTMLElement>(`.hw-screen[data-sid="${sid}"]`))
                    }
                  />
                )}
                {Drawing && <Drawing sid={sid} memberId={feed.memberId} local={feed.local} />}
                <span className="hw-screen__label">
                  {feed.local && OwnLabel ? <OwnLabel fallback={OWN_SCREEN} /> : shown(feed)}
                </span>
                {feed.local && ScreenMarks && <ScreenMarks />}
                {feed.local && Notice && <Notice />}
                <span className="hw-screen__buttons">
                  {big.length > 1 && (
                    <button
                      type="button"
                      className="hw-screen__btn"
                      onClick={() => setMode({ kind: "one", sid })}
                    >
                      Show {label} big
                    </button>
                  )}
                  {canFill && (
                    <button
                      type="button"
                      className="hw-screen__btn"
                      aria-label={
                        isFull ? "Back to the huddle (Esc)" : `Fill the screen with ${label}`
                      }
                      title={isFull ? "Back to the huddle (Esc)" : `Fill the screen with ${label}`}
                      onClick={(event) =>
                        toggleFull(event.currentTarget.closest<HTMLElement>(".hw-screen"))
                      }
                    >
                      <Icon name={isFull ? "minimize-2" : "maximize-2"} size={14} />
                    </button>
                  )}
                </span>
              </div>
            );
          })}
        </div>
        {thumbs.length > 0 && (
          <div className="hw-thumbs">
            {thumbs.map((sid) => {
              const feed = feedOf(sid);
              return (
                <div key={sid} className="hw-thumb">
                  {props.media && (
                    <Video media={props.media} feed={feed} label={named(feed)} fit="contain" />
                  )}
                  <button
                    type="button"
                    className="hw-thumb__pick"
                    aria-label={`Show ${named(feed)} big`}
                    title={`Show ${named(feed)} big`}
                    onClick={() => setMode({ kind: "one", sid })}
                  >
                    {shown(feed)}
                  </button>
                </div>
              );
            })}
            <button
              type="button"
              className="hw-thumbs__all"
              onClick={() => setMode({ kind: "all" })}
            >
              Show the shared screens side by side
            </button>
          </div>
        )}
      </div>
      <div className="hw-strip">{props.tiles.render(true)}</div>
      {props.overlay}
    </div>
  );
}
