// The sharer's own view of everyone's marks: a transparent pop-up the shell lays over the
// shared monitor. Only the desktop program on macOS can place it; elsewhere it stays off, and
// every failed step leaves the marks in the huddle window only.
import { platformOf } from "../../desktop";
import { matchDisplay, type ScreenMarksShell } from "./displays";
import type { DrawHub } from "./hub";
import { drawBoard, fitCanvas } from "./render";

export type MarksStatus =
  | { kind: "off" }
  | { kind: "window" }
  | { kind: "unknown" }
  | { kind: "on"; name: string; several: boolean };

export const OFF: MarksStatus = { kind: "off" };
export const WATCH_MS = 1_000;

/** The feature is there only in the desktop program under a macOS user agent. */
export function marksOverlayOffered(userAgent: string, inShell: boolean): boolean {
  return inShell && platformOf(userAgent) === "macos";
}

export interface MarksTexts {
  label: string;
  note: string | null;
  hint: string | null;
}

export function marksTexts(status: MarksStatus): MarksTexts {
  if (status.kind === "on") {
    return {
      label: "You're sharing your screen",
      note: status.several ? `Marks show on ${status.name} too` : "Marks show on it too",
      hint: "Everyone's marks show over your screen as well, and fade there too. They're left out of what you share.",
    };
  }
  if (status.kind === "window") {
    return {
      label: "You're sharing a window",
      note: "Marks show only here",
      hint: "Marks show over your own screen when you share a whole screen. A window can move, so they stay here.",
    };
  }
  return { label: "You're sharing your screen", note: null, hint: null };
}

let opened = 0;

interface SharedTrack {
  getSettings(): MediaTrackSettings & { displaySurface?: string };
}

/** Watches one shared track and keeps the overlay in step with it. */
export class MarksOverlay {
  private popup: Window | null = null;
  private timer: ReturnType<typeof setInterval> | null = null;
  private busy = false;
  private stopped = false;
  private stopDrawing: (() => void) | null = null;

  constructor(
    private readonly opts: {
      hub: DrawHub;
      board: string;
      track: SharedTrack;
      shell: ScreenMarksShell;
      win: Window;
      onStatus(status: MarksStatus): void;
    },
  ) {}

  start(): void {
    this.timer = setInterval(() => void this.check(), WATCH_MS);
    void this.check();
  }

  /** The shared video reported a new size. */
  resized(): void {
    void this.check();
  }

  stop(): void {
    this.stopped = true;
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
    this.closePopup();
    this.opts.onStatus(OFF);
  }

  private async check(): Promise<void> {
    if (this.busy || this.stopped) return;
    this.busy = true;
    try {
      await this.step();
    } finally {
      this.busy = false;
    }
  }

  private async step(): Promise<void> {
    const { shell, track, onStatus } = this.opts;
    const settings = track.getSettings();
    if (settings.displaySurface && settings.displaySurface !== "monitor") {
      this.closePopup();
      onStatus({ kind: "window" });
      return;
    }
    const share = { width: settings.width ?? 0, height: settings.height ?? 0 };
    const displays = await shell.displays(share);
    if (this.stopped) return;
    const match = matchDisplay(share, displays);
    if (!match) {
      this.closePopup();
      onStatus({ kind: "unknown" });
      return;
    }
    if (!this.popup || this.popup.closed) this.openPopup();
    if (!this.popup) {
      onStatus({ kind: "unknown" });
      return;
    }
    const shown = await shell.show(match.display.id);
    if (this.stopped) return;
    if (!shown) {
      this.closePopup();
      onStatus({ kind: "unknown" });
      return;
    }
    onStatus({ kind: "on", name: match.display.name, several: displays.displays.length > 1 });
  }

  private openPopup(): void {
    const { shell, win } = this.opts;
    void shell.expect();
    opened += 1;
    const features = shell.inShell ? "popup=yes" : "popup=yes,width=640,height=360";
    let popup: Window | null;
    try {
      popup = win.open("about:blank", `pellmora-screen-marks-${opened}`, features);
    } catch {
      popup = null;
    }
    if (!popup) return;
    this.popup = popup;
    const doc = popup.document;
    doc.title = "Drawings on your screen";
    const style = doc.createElement("style");
    style.textContent =
      "html,body{margin:0;padding:0;overflow:hidden;background:transparent;width:100%;height:100%}" +
      ".hd-marks-root{position:fixed;inset:0}.hd-marks-root canvas{width:100%;height:100%;display:block}";
    doc.head.append(style);
    const root = doc.createElement("div");
    root.className = "hd-marks-root";
    const canvas = doc.createElement("canvas");
    root.append(canvas);
    doc.body.append(root);
    this.stopDrawing = drawInto(popup, canvas, this.opts.hub, this.opts.board);
  }

  private closePopup(): void {
    this.stopDrawing?.();
    this.stopDrawing = null;
    const popup = this.popup;
    this.popup = null;
    if (!popup) return;
    if (this.opts.shell.inShell) void this.opts.shell.close();
    else popup.close();
  }
}

/** Draws a screen board read-only into a canvas, frame by frame while marks fade. */
function drawInto(win: Window, canvas: HTMLCanvasElement, hub: DrawHub, board: string): () => void {
  let frame = 0;
  const draw = () => {
    frame = 0;
    const now = Date.now();
    const more = hub.prune(now);
    const { ctx, width, height } = fitCanvas(canvas);
    if (!ctx) return;
    drawBoard(ctx, hub.strokes(board), { width, height, alpha: (s) => hub.alpha(board, s, now) });
    if (more) frame = win.requestAnimationFrame(draw);
  };
  const request = () => {
    if (!frame) frame = win.requestAnimationFrame(draw);
  };
  const stop = hub.subscribe(request);
  win.addEventListener("resize", request);
  request();
  return () => {
    stop();
    win.removeEventListener("resize", request);
    if (frame) win.cancelAnimationFrame(frame);
  };
}
