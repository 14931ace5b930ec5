// The drawing layer over one shared screen: marks fade a few seconds after they're drawn.
// Only one screen is drawn on at a time, so the "drawing on" choice is shared by all layers.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { usePopoutDocument } from "../../ui";
import { avatarHash } from "../../ui/avatar/hashes";
import { BoardCanvas } from "./BoardCanvas";
import { Swatches } from "./Swatches";
import { PALETTE, SIZES, penColorOf, screenBoard } from "./model";
import { useDraw } from "./useDraw";
import "./draw.css";

const DEFAULT_ASPECT = 16 / 9;

let drawingOn: string | null = null;
const watchers = new Set<() => void>();
const drawingStore = {
  subscribe(listener: () => void) {
    watchers.add(listener);
    return () => watchers.delete(listener);
  },
  get: () => drawingOn,
  set(sid: string | null) {
    drawingOn = sid;
    for (const listener of [...watchers]) listener();
  },
};

/** The shown video's aspect: from the sibling video element once it knows its size. */
function useVideoAspect(anchor: React.RefObject<HTMLElement | null>): number {
  const [aspect, setAspect] = useState(DEFAULT_ASPECT);
  useEffect(() => {
    const video = anchor.current?.closest(".hw-screen")?.querySelector("video");
    if (!video) return;
    const read = () => {
      if (video.videoWidth > 0 && video.videoHeight > 0)
        setAspect(video.videoWidth / video.videoHeight);
    };
    read();
    video.addEventListener("loadedmetadata", read);
    video.addEventListener("resize", read);
    return () => {
      video.removeEventListener("loadedmetadata", read);
      video.removeEventListener("resize", read);
    };
  }, [anchor]);
  return aspect;
}

export interface ScreenDrawingProps {
  /** The screen-share track's id. */
  sid: string;
  /** Who shares it. */
  memberId: string;
  local: boolean;
}

export function ScreenDrawing({ sid, memberId, local }: ScreenDrawingProps) {
  const { hub, version, me, mayDraw, firstNameOf } = useDraw();
  const { doc } = usePopoutDocument();
  const anchor = useRef<HTMLDivElement>(null);
  const aspect = useVideoAspect(anchor);
  const active = useSyncExternalStore(drawingStore.subscribe, drawingStore.get) === sid;
  const [color, setColor] = useState(1);
  const drawing = active && mayDraw;

  useEffect(() => {
    if (!drawing) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") drawingStore.set(null);
    };
    doc.addEventListener("keydown", onKey);
    return () => doc.removeEventListener("keydown", onKey);
  }, [drawing, doc]);
  // A layer that goes away stops its drawing.
  useEffect(
    () => () => {
      if (drawingStore.get() === sid) drawingStore.set(null);
    },
    [sid],
  );

  // The whiteboard, while out, takes the place of the screens.
  if (!hub || hub.open) return null;
  const screen = local ? "your screen" : `${firstNameOf(memberId)}'s screen`;
  const label = local ? "Drawings on your screen" : `Drawings on ${firstNameOf(memberId)}'s screen`;
  const nameOf = (id: string) => (id === me ? "You" : firstNameOf(id));

  return (
    <div className="hd-screen" ref={anchor} data-drawing={drawing ? "" : undefined}>
      <div className="hd-screen__fit" style={{ "--hd-aspect": aspect } as React.CSSProperties}>
        <BoardCanvas
          hub={hub}
          board={screenBoard(sid)}
          version={version}
          tool={drawing ? "pen" : null}
          color={color}
          size={SIZES[1].units}
          nameOf={nameOf}
          label={label}
        />
      </div>
      {mayDraw && (
        <div className="hd-screen__bar">
          {drawing && <Swatches from={1} to={PALETTE.length} value={color} onPick={setColor} />}
          <button
            type="button"
            className="hd-screen__toggle"
            aria-pressed={drawing}
            title={
              drawing ? "Stop drawing (Esc)" : `Draw on ${screen}: marks fade after a few seconds`
            }
            onClick={() => {
              if (drawing) return drawingStore.set(null);
              setColor(penColorOf(me, avatarHash));
              drawingStore.set(sid);
            }}
          >
            {drawing ? "Done" : "Draw"}
          </button>
        </div>
      )}
    </div>
  );
}
