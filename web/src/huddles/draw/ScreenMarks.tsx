// The sharer's side of screen marks: the host that keeps the overlay over the shared monitor
// (desktop program on macOS only), and the note on the sharer's own screen tile.
import { useEffect, useSyncExternalStore } from "react";
import { nativeHost } from "../../desktop";
import { useHuddlesMaybe } from "../provider";
import { ScreenMarksShell } from "./displays";
import type { DrawHub } from "./hub";
import { screenBoard } from "./model";
import { MarksOverlay, OFF, marksOverlayOffered, marksTexts, type MarksStatus } from "./overlay";
import { useDraw } from "./useDraw";
import "./draw.css";

const statuses = new WeakMap<DrawHub, MarksStatus>();
const listeners = new Set<() => void>();

function setStatus(hub: DrawHub, status: MarksStatus): void {
  const old = statuses.get(hub) ?? OFF;
  if (JSON.stringify(old) === JSON.stringify(status)) return;
  statuses.set(hub, status);
  for (const listener of [...listeners]) listener();
}

/** The overlay's state for the current huddle: "off" unless the host has it on. */
export function useMarksStatus(hub: DrawHub | null): MarksStatus {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => (hub && statuses.get(hub)) ?? OFF,
  );
}

/** Mounted once with the huddle window; renders nothing. */
export function ScreenMarksHost() {
  const huddles = useHuddlesMaybe();
  const { hub, mayDraw } = useDraw();
  const media = huddles?.media ?? null;
  const own = huddles?.view?.videos.find((v) => v.local && v.source === "screen") ?? null;
  const offered = marksOverlayOffered(nativeHost.userAgent, nativeHost.inShell);
  const sid = offered && mayDraw && huddles?.view?.sharing ? (own?.sid ?? null) : null;

  useEffect(() => {
    if (!hub || !media || !sid) return;
    const track = media.track(sid)?.mediaStreamTrack;
    if (!track || typeof track.getSettings !== "function") return;
    const overlay = new MarksOverlay({
      hub,
      board: screenBoard(sid),
      track,
      shell: new ScreenMarksShell(),
      win: window,
      onStatus: (status) => setStatus(hub, status),
    });
    overlay.start();
    return () => overlay.stop();
  }, [hub, media, sid]);
  return null;
}

/** The note and hint on the sharer's own screen tile. */
export function SharerNote() {
  const { hub } = useDraw();
  const texts = marksTexts(useMarksStatus(hub));
  if (!texts.note) return null;
  return (
    <span className="hd-sharer" title={texts.hint ?? undefined}>
      {texts.note}
    </span>
  );
}

/** The label of the sharer's own screen, after the overlay's state. */
export function useOwnScreenLabel(): string {
  const { hub } = useDraw();
  return marksTexts(useMarksStatus(hub)).label;
}
