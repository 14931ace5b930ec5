import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DesktopHost } from "../../desktop";
import { ScreenMarksShell, type Display } from "./displays";
import {
  MarksOverlay,
  WATCH_MS,
  marksOverlayOffered,
  marksTexts,
  type MarksStatus,
} from "./overlay";
import { FakeNet, hubOn } from "./testing";

const MAC = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15";
const LINUX = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15";

const display = (id: number, name: string): Display => ({
  id,
  name,
  x: 0,
  y: 0,
  width: 1440,
  height: 900,
  scale: 2,
});

function shellHost(answers: { displays: Display[]; show: boolean }) {
  const calls: string[] = [];
  const host: DesktopHost = {
    inShell: true,
    userAgent: MAC,
    listen: () => () => {},
    invoke: async (cmd, args) => {
      calls.push(args ? `${cmd} ${JSON.stringify(args)}` : cmd);
      if (cmd === "screen_marks_displays") return { displays: answers.displays, cursor: null };
      if (cmd === "screen_marks_show") return answers.show;
      return null;
    },
  };
  return { host, calls };
}

function fakePopupWindow() {
  const popup = document.implementation.createHTMLDocument("");
  const opened: { url: string; name: string; features: string; closed: boolean }[] = [];
  const win = {
    open: vi.fn((url: string, name: string, features: string) => {
      const entry = { url, name, features, closed: false };
      opened.push(entry);
      return {
        document: popup,
        get closed() {
          return entry.closed;
        },
        close: () => (entry.closed = true),
        requestAnimationFrame: () => 0,
        cancelAnimationFrame: () => {},
        addEventListener: () => {},
        removeEventListener: () => {},
      } as unknown as Window;
    }),
  } as unknown as Window;
  return { win, opened, popup };
}

async function watch(
  answers: { displays: Display[]; show: boolean },
  settings: { width: number; height: number; displaySurface?: string },
) {
  const { host, calls } = shellHost(answers);
  const { win, opened, popup } = fakePopupWindow();
  const statuses: MarksStatus[] = [];
  const overlay = new MarksOverlay({
    hub: hubOn(new FakeNet(), "me"),
    board: "screen:TR_1",
    track: { getSettings: () => settings },
    shell: new ScreenMarksShell(host),
    win,
    onStatus: (status) => statuses.push(status),
  });
  overlay.start();
  await vi.advanceTimersByTimeAsync(0);
  return { overlay, calls, opened, popup, statuses };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the marks overlay", () => {
  it("is offered only in the desktop program under macOS", () => {
    expect(marksOverlayOffered(MAC, true)).toBe(true);
    expect(marksOverlayOffered(MAC, false)).toBe(false);
    expect(marksOverlayOffered(LINUX, true)).toBe(false);
  });

  it("opens over the matched display, announced first, and closes when sharing stops", async () => {
    const { overlay, calls, opened, popup, statuses } = await watch(
      {
        displays: [display(7, "Studio Display"), { ...display(8, "Side"), width: 800 }],
        show: true,
      },
      { width: 2880, height: 1800, displaySurface: "monitor" },
    );
    expect(calls).toEqual([
      "screen_marks_displays",
      "screen_marks_expect",
      'screen_marks_show {"id":7}',
    ]);
    expect(opened).toEqual([
      {
        url: "about:blank",
        name: expect.stringMatching(/^pellmora-screen-marks-\d+$/),
        features: "popup=yes",
        closed: false,
      },
    ]);
    expect(popup.title).toBe("Drawings on your screen");
    expect(popup.querySelector(".hd-marks-root canvas")).not.toBeNull();
    expect(statuses.at(-1)).toEqual({ kind: "on", name: "Studio Display", several: true });
    expect(marksTexts(statuses.at(-1)!).note).toBe("Marks show on Studio Display too");

    // Watched every second: the open overlay is reused.
    await vi.advanceTimersByTimeAsync(WATCH_MS);
    expect(opened).toHaveLength(1);

    overlay.stop();
    expect(calls.at(-1)).toBe("screen_marks_close");
    expect(statuses.at(-1)).toEqual({ kind: "off" });
  });

  const main = [display(1, "Main")];
  const full = { width: 2880, height: 1800, displaySurface: "monitor" };
  it.each([
    ["a shared window", main, true, { ...full, displaySurface: "window" }, "window", 0],
    ["no display of the share's shape", main, true, { ...full, width: 1000 }, "unknown", 0],
    ["a shell that won't show it", main, false, full, "unknown", 1],
  ])(
    "for %s leaves the marks in the huddle window",
    async (_name, displays, show, settings, status, opens) => {
      const { opened, statuses, calls } = await watch({ displays, show }, settings);
      expect(statuses.at(-1)?.kind).toBe(status);
      expect(opened).toHaveLength(opens);
      // A pop-up that was opened is closed again.
      expect(opened.every((o) => calls.includes("screen_marks_close") || o.closed)).toBe(true);
    },
  );
});
