import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setFetch } from "../../lib/api/http";
import { INITIAL_VIEW } from "../media/view";
import { HuddleBar, barShown, screenButton } from "./HuddleBar";
import type { MediaView, VideoFeed } from "../media/view";
import { huddle, mountHuddles, type MountOptions } from "./testing";

afterEach(() => {
  cleanup();
  setFetch(null);
});

describe("barShown", () => {
  const current = huddle();
  const media = {} as never;
  const popout = { focus: () => {} };
  it.each([
    ["no huddle", { current: null, media: null, windowOpen: false, ownWindow: null }, false],
    ["a huddle without media", { current, media: null, windowOpen: false, ownWindow: null }, false],
    ["the window floating open", { current, media, windowOpen: true, ownWindow: null }, false],
    ["the window hidden", { current, media, windowOpen: false, ownWindow: null }, true],
    ["the window in its pop-out", { current, media, windowOpen: true, ownWindow: popout }, true],
  ])("%s", (_name, state, shown) => {
    expect(barShown(state)).toBe(shown);
  });
});

describe("screenButton", () => {
  const screenOf = (memberId: string, local = false): VideoFeed => ({
    memberId,
    source: "screen",
    sid: `s-${memberId}`,
    local,
  });
  const live = (change: Partial<MediaView>): MediaView => ({
    ...INITIAL_VIEW,
    phase: "live",
    ...change,
  });
  it.each([
    ["nothing shared", live({}), "Share your screen", false],
    ["not live yet", { ...INITIAL_VIEW }, "Share your screen", true],
    ["one remote screen", live({ videos: [screenOf("m-ana")] }), "Share your screen", false],
    [
      "two remote screens",
      live({ videos: [screenOf("m-ana"), screenOf("m-bo")] }),
      "Two people are sharing already",
      true,
    ],
    [
      "two remote screens and the user's own",
      live({
        sharing: true,
        videos: [screenOf("m-ana"), screenOf("m-bo"), screenOf("m-me", true)],
      }),
      "Stop sharing your screen",
      false,
    ],
    [
      "a server that doesn't allow it",
      live({ allowed: { ...INITIAL_VIEW.allowed, screen: false } }),
      "Screen sharing needs a newer Pellmora server. Ask whoever runs yours to update it.",
      true,
    ],
  ])("%s", (_name, view, label, disabled) => {
    expect(screenButton(view)).toEqual({ label, disabled });
  });
});

async function inBar(rail = false, options: MountOptions = {}) {
  const m = mountHuddles(<HuddleBar rail={rail} />, options);
  await m.join();
  act(() => m.huddles().hideWindow());
  return m;
}

describe("HuddleBar", () => {
  it("stays out of the way while the window floats open, and brings it back", async () => {
    const m = mountHuddles(<HuddleBar rail={false} />);
    await m.join();
    expect(screen.queryByRole("region", { name: "Huddle in #general" })).toBeNull();
    act(() => m.huddles().hideWindow());
    const place = screen.getByRole("button", { name: /#general/ });
    expect(place.title).toBe("Open the huddle window");
    fireEvent.click(place);
    expect(m.huddles().windowOpen).toBe(true);
    expect(screen.queryByRole("region", { name: "Huddle in #general" })).toBeNull();
  });

  it("stays while the window has its own window, and focuses it", async () => {
    const m = await inBar();
    const focus = vi.fn();
    act(() => m.huddles().attachOwnWindow({ focus }));
    act(() => m.huddles().showWindow());
    expect(focus).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "Show the huddle window" }));
    expect(focus).toHaveBeenCalledTimes(2);
  });

  it.each([
    [[{ id: "g1", identity: "guest:1", name: "Kim" }], "+1 guest", "Through the link: Kim"],
    [
      [
        { id: "g1", identity: "guest:1", name: "Kim" },
        { id: "g2", identity: "guest:2", name: "Lee" },
      ],
      "+2 guests",
      "Through the link: Kim and Lee",
    ],
  ])("counts link guests", async (webGuests, text, title) => {
    await inBar(false, { huddle: { webGuests } });
    expect(screen.getByText(text).getAttribute("title")).toBe(title);
  });

  it("mutes and leaves from its small controls", async () => {
    const m = await inBar();
    fireEvent.click(screen.getByRole("button", { name: "Mute (Ctrl+Shift+Space)" }));
    expect(m.huddles().view?.muted).toBe(true);
    expect(screen.getByRole("button", { name: "Unmute (Ctrl+Shift+Space)" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Leave" }));
    await act(async () => {});
    expect(m.huddles().current).toBeNull();
    expect(screen.queryByRole("button", { name: "Leave" })).toBeNull();
  });

  it("turns the camera on only while live and off whenever it is on", async () => {
    const m = await inBar();
    const media = m.medias[0]!;
    act(() => media.set({ phase: "connecting" }));
    expect(screen.getByRole("button", { name: "Turn on your camera" })).toHaveProperty(
      "disabled",
      true,
    );
    act(() => media.set({ phase: "reconnecting", cameraOn: true }));
    expect(screen.getByRole("button", { name: "Turn off your camera" })).toHaveProperty(
      "disabled",
      false,
    );
    act(() =>
      media.set({
        phase: "live",
        cameraOn: false,
        allowed: { ...INITIAL_VIEW.allowed, camera: false },
      }),
    );
    expect(
      screen.getByRole("button", {
        name: "Cameras need a newer Pellmora server. Ask whoever runs yours to update it.",
      }),
    ).toHaveProperty("disabled", true);
  });

  it("folded into the rail: one button that tells when someone speaks, and the microphone", async () => {
    const m = await inBar(true);
    expect(screen.getByRole("button", { name: "Huddle in #general" })).toBeTruthy();
    act(() => m.medias[0]!.set({ speaking: ["m-ana"] }));
    const button = screen.getByRole("button", { name: "Huddle in #general, someone is speaking" });
    expect(button.className).toContain("hw-bar__rail-button--speaking");
    expect(screen.getByRole("button", { name: /^Mute/ })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Leave" })).toBeNull();
    fireEvent.click(button);
    expect(m.huddles().windowOpen).toBe(true);
  });
});
