// Which of the computer's displays a shared monitor is, and the shell's commands for the
// transparent window that shows the marks over it.
import { nativeHost, type DesktopHost } from "../../desktop";

export interface Display {
  id: number;
  name: string;
  x: number;
  y: number;
  width: number;
  height: number;
  scale: number;
}

export interface Displays {
  displays: Display[];
  cursor: { x: number; y: number } | null;
}

export interface DisplayMatch {
  display: Display;
  /** False when several fitted and none stood out. */
  sure: boolean;
}

const pixels = (d: Display) => ({
  width: Math.round(d.width * d.scale),
  height: Math.round(d.height * d.scale),
});

/** The display a shared monitor of `share` pixels shows, or null when none can be it. */
export function matchDisplay(
  share: { width: number; height: number },
  { displays, cursor }: Displays,
): DisplayMatch | null {
  if (share.width <= 0 || share.height <= 0) return null;
  const aspect = share.width / share.height;
  const fits = displays.filter((d) => {
    const px = pixels(d);
    if (px.height <= 0) return false;
    return (
      Math.abs(px.width / px.height - aspect) <= aspect * 0.01 &&
      px.width >= share.width - 2 &&
      px.height >= share.height - 2
    );
  });
  if (fits.length === 0) return null;
  if (fits.length === 1) return { display: fits[0]!, sure: true };
  const under = cursor
    ? fits.find(
        (d) =>
          cursor.x >= d.x &&
          cursor.x < d.x + d.width &&
          cursor.y >= d.y &&
          cursor.y < d.y + d.height,
      )
    : undefined;
  if (under) return { display: under, sure: true };
  const exact = fits.filter((d) => {
    const px = pixels(d);
    return px.width === share.width && px.height === share.height;
  });
  if (exact.length === 1) return { display: exact[0]!, sure: true };
  return { display: fits[0]!, sure: false };
}

function isDisplay(value: unknown): value is Display {
  if (typeof value !== "object" || value === null) return false;
  const d = value as Record<string, unknown>;
  return (
    typeof d.id === "number" &&
    typeof d.name === "string" &&
    ["x", "y", "width", "height", "scale"].every(
      (k) => typeof d[k] === "number" && Number.isFinite(d[k]),
    )
  );
}

/** The shell's overlay commands; outside the desktop program, one display of the share's size. */
export class ScreenMarksShell {
  constructor(private readonly host: DesktopHost = nativeHost) {}

  get inShell(): boolean {
    return this.host.inShell;
  }

  async displays(share: { width: number; height: number }): Promise<Displays> {
    if (!this.host.inShell) {
      return {
        displays: [
          {
            id: 0,
            name: "This screen",
            x: 0,
            y: 0,
            width: share.width,
            height: share.height,
            scale: 1,
          },
        ],
        cursor: null,
      };
    }
    try {
      const answer = (await this.host.invoke("screen_marks_displays")) as Partial<Displays> | null;
      const displays = Array.isArray(answer?.displays) ? answer.displays.filter(isDisplay) : [];
      const c = answer?.cursor;
      const cursor =
        c && typeof c.x === "number" && typeof c.y === "number" ? { x: c.x, y: c.y } : null;
      return { displays, cursor };
    } catch {
      return { displays: [], cursor: null };
    }
  }

  async expect(): Promise<void> {
    if (this.host.inShell) await this.host.invoke("screen_marks_expect").catch(() => {});
  }

  async show(id: number): Promise<boolean> {
    if (!this.host.inShell) return true;
    try {
      return (await this.host.invoke("screen_marks_show", { id })) === true;
    } catch {
      return false;
    }
  }

  async close(): Promise<void> {
    if (this.host.inShell) await this.host.invoke("screen_marks_close").catch(() => {});
  }
}
