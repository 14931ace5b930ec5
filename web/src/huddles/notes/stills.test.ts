import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../../lib/api";
import type { MediaTrack } from "../media/livekit";
import type { VideoFeed } from "../media/view";
import { ScreenConsent } from "./consent";
import { ScreenStills, encodeStill, greyLevels, thumbChange, type Frame } from "./stills";

/** A screen whose picture is one grey level everywhere; `level` changes it. */
function fakeScreen(width = 1920, height = 1080) {
  const screen = { level: 0, width, height, released: 0 };
  const play = vi.fn((): Frame => ({
    size: () => ({ width: screen.width, height: screen.height }),
    pixels: (w, h) => new Uint8ClampedArray(w * h * 4).fill(screen.level),
    jpeg: (w, h, q) => `data:image/jpeg;${w}x${h}@${q}`,
    release: () => void screen.released++,
  }));
  return { screen, play };
}

function rig() {
  const { screen, play } = fakeScreen();
  const track = { readyState: "live" } as MediaStreamTrack;
  let videos: VideoFeed[] = [{ memberId: "m-me", source: "screen", sid: "TR_1", local: true }];
  const media = {
    snapshot: () => ({ videos }),
    track: (sid: string) =>
      videos.some((v) => v.sid === sid)
        ? ({ mediaStreamTrack: track } as unknown as MediaTrack)
        : undefined,
  };
  const consent = new ScreenConsent();
  const api = { noteScreen: vi.fn(async (_id: string, _image: string) => undefined) };
  const stills = new ScreenStills({ api, huddleId: "h1", media, consent, play });
  return {
    screen,
    play,
    consent,
    api,
    stills,
    share: (next: VideoFeed[]) => (videos = next),
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-01-01T10:00:00Z"));
});
afterEach(() => vi.useRealTimers());

describe("screen stills", () => {
  it("looks nowhere until the sharer was told, then first 4 s after the notice showed", async () => {
    const r = rig();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(r.play).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1000);
    r.consent.shown("TR_1");
    await vi.advanceTimersByTimeAsync(3999);
    expect(r.api.noteScreen).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(r.api.noteScreen).toHaveBeenCalledWith("h1", "data:image/jpeg;1600x900@0.7");
    r.stills.stop();
  });

  it("sends nothing for an unchanged screen, and a change at most 20 s after the last still", async () => {
    const r = rig();
    r.consent.shown("TR_1");
    await vi.advanceTimersByTimeAsync(4000);
    expect(r.api.noteScreen).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(r.api.noteScreen).toHaveBeenCalledTimes(1);
    // A change under 3 % of the range is noise.
    r.screen.level = 7;
    await vi.advanceTimersByTimeAsync(8000);
    expect(r.api.noteScreen).toHaveBeenCalledTimes(1);
    r.screen.level = 40;
    await vi.advanceTimersByTimeAsync(4000);
    expect(r.api.noteScreen).toHaveBeenCalledTimes(2);
    const sentAt = Date.now();
    r.screen.level = 200;
    await vi.advanceTimersByTimeAsync(16_000);
    expect(r.api.noteScreen).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(4000);
    expect(r.api.noteScreen).toHaveBeenCalledTimes(3);
    expect(Date.now() - sentAt).toBe(20_000);
    r.stills.stop();
  });

  it("keeps a screen out while the sharer says so, and asks again for a new share", async () => {
    const r = rig();
    r.consent.shown("TR_1");
    r.consent.setOut("TR_1", true);
    await vi.advanceTimersByTimeAsync(40_000);
    expect(r.api.noteScreen).not.toHaveBeenCalled();
    r.consent.setOut("TR_1", false);
    await vi.advanceTimersByTimeAsync(4000);
    expect(r.api.noteScreen).toHaveBeenCalledTimes(1);

    r.share([{ memberId: "m-me", source: "screen", sid: "TR_2", local: true }]);
    r.screen.level = 255;
    await vi.advanceTimersByTimeAsync(40_000);
    expect(r.api.noteScreen).toHaveBeenCalledTimes(1);
    r.consent.shown("TR_2");
    await vi.advanceTimersByTimeAsync(4000);
    expect(r.api.noteScreen).toHaveBeenCalledTimes(2);
    r.stills.stop();
  });

  it("lets go of the hidden video when the share ends", async () => {
    const r = rig();
    r.consent.shown("TR_1");
    await vi.advanceTimersByTimeAsync(4000);
    r.share([{ memberId: "m-bo", source: "screen", sid: "TR_9", local: false }]);
    await vi.advanceTimersByTimeAsync(4000);
    expect(r.screen.released).toBe(1);
    r.stills.stop();
  });

  it.each([
    [409, true, 0],
    [403, true, 0],
    [404, true, 0],
    [429, false, 0],
    [500, false, 1],
  ])("on answer %i stops: %s, logs: %i", async (status, stops, logs) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const r = rig();
    r.api.noteScreen.mockRejectedValueOnce(new ApiError("No.", status));
    r.consent.shown("TR_1");
    await vi.advanceTimersByTimeAsync(4000);
    r.screen.level = 255;
    await vi.advanceTimersByTimeAsync(24_000);
    expect(r.api.noteScreen).toHaveBeenCalledTimes(stops ? 1 : 2);
    expect(warn.mock.calls.filter((c) => c[0] === "screen notes:")).toHaveLength(logs);
    warn.mockRestore();
    r.stills.stop();
  });
});

describe("still pictures", () => {
  const frameAnswering = (answer: (w: number, q: number) => string): Frame => ({
    size: () => null,
    pixels: () => new Uint8ClampedArray(0),
    jpeg: (w, _h, q) => answer(w, q),
    release: () => {},
  });

  it.each([
    ["the first step fits", () => "data:image/jpeg;small", "data:image/jpeg;small"],
    [
      "too big at 1,600 and 1,280",
      (w: number) => (w > 960 ? "data:image/jpeg;".padEnd(1_900_001, "x") : `data:image/jpeg;${w}`),
      "data:image/jpeg;960",
    ],
    ["nothing fits", () => "data:image/jpeg;".padEnd(1_900_001, "x"), null],
    ["not a JPEG", () => "data:image/png;base64,", null],
  ])("%s", (_, answer, expected) => {
    const url = encodeStill(frameAnswering(answer), { width: 3000, height: 2000 });
    expect(url).toBe(expected);
  });

  it("keeps a narrower video's size and the height in proportion", () => {
    const sizes: string[] = [];
    encodeStill(
      {
        ...frameAnswering(() => ""),
        jpeg: (w, h) => (sizes.push(`${w}x${h}`), ""),
      },
      { width: 1100, height: 700 },
    );
    expect(sizes).toEqual(["1100x700", "1100x700", "960x611"]);
  });

  it("grades change by mean grey difference", () => {
    expect(greyLevels([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255])).toEqual([76, 150, 29]);
    expect(thumbChange([0, 0], [0, 255])).toBe(0.5);
    expect(thumbChange([10], [10])).toBe(0);
  });
});
