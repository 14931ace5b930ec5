import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PopoutDocumentProvider } from "../../ui";
import type { HuddleMedia } from "../media/HuddleMedia";
import type { VideoFeed } from "../media/view";
import { Video } from "./Video";

const feed: VideoFeed = { memberId: "m-ana", source: "camera", sid: "TR_1", local: false };

interface Info {
  visible: boolean;
  width(): number;
  handleResize?: () => void;
  handleVisibilityChanged?: () => void;
  observe(): void;
  stopObserving(): void;
}

function fakeTrack() {
  const calls: string[] = [];
  let info: Info | null = null;
  const track = {
    attach: vi.fn((el: HTMLMediaElement) => (calls.push("attach"), el)),
    detach: vi.fn((el: HTMLMediaElement) => (calls.push("detach"), el)),
    observeElementInfo: vi.fn((given: Info) => {
      calls.push("observe");
      info = given;
      given.handleResize = vi.fn();
      given.handleVisibilityChanged = vi.fn();
      given.observe();
    }),
    stopObservingElementInfo: vi.fn((given: Info) => {
      calls.push("stop");
      given.stopObserving();
    }),
  };
  return { track, calls, info: () => info! };
}

const mediaWith = (track: unknown) =>
  ({ track: () => track, startVideo: vi.fn(async () => {}) }) as unknown as HuddleMedia;

let play: ReturnType<typeof vi.fn<() => Promise<void>>>;
beforeEach(() => {
  play = vi.fn<() => Promise<void>>(async () => {});
  vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(play);
  vi.spyOn(HTMLMediaElement.prototype, "paused", "get").mockReturnValue(true);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("Video", () => {
  it("leaves the element to the library in the main document", () => {
    const { track, calls } = fakeTrack();
    const view = render(<Video media={mediaWith(track)} feed={feed} label="x" fit="cover" />);
    view.unmount();
    expect(calls).toEqual(["attach", "detach"]);
  });

  it("in a pop-out, describes the element from the pop-out's document and window", () => {
    const { track, calls, info } = fakeTrack();
    const doc = document.implementation.createHTMLDocument("pop-out");
    let visibility: DocumentVisibilityState = "visible";
    Object.defineProperty(doc, "visibilityState", { get: () => visibility });
    const observed: Element[] = [];
    let resized: () => void = () => {};
    class PopoutResizeObserver {
      constructor(callback: () => void) {
        resized = callback;
      }
      observe(el: Element) {
        observed.push(el);
      }
      disconnect = vi.fn();
    }
    const win = { ResizeObserver: PopoutResizeObserver } as unknown as Window;
    const view = render(
      <PopoutDocumentProvider value={{ doc, win }}>
        <Video media={mediaWith(track)} feed={feed} label="x" fit="cover" />
      </PopoutDocumentProvider>,
    );
    // Observed first: attaching would otherwise give the library its own description.
    expect(calls).toEqual(["observe", "attach"]);
    expect(info().visible).toBe(true);
    expect(observed).toEqual([view.container.querySelector("video")]);
    resized();
    expect(info().handleResize).toHaveBeenCalled();

    visibility = "hidden";
    act(() => void doc.dispatchEvent(new Event("visibilitychange")));
    expect(info().visible).toBe(false);
    expect(info().handleVisibilityChanged).toHaveBeenCalled();

    view.unmount();
    expect(calls).toEqual(["observe", "attach", "stop", "detach"]);
  });

  it("offers Play when autoplay is refused, and hides it once playing", async () => {
    play.mockRejectedValueOnce(new DOMException("no", "NotAllowedError"));
    const { track } = fakeTrack();
    const media = mediaWith(track);
    render(<Video media={media} feed={feed} label="Ana's camera" fit="cover" />);
    const button = await screen.findByRole("button", { name: "Play Ana's camera" });
    fireEvent.click(button);
    expect(media.startVideo).toHaveBeenCalled();
    fireEvent(document.querySelector("video")!, new Event("playing"));
    expect(screen.queryByRole("button", { name: "Play Ana's camera" })).toBeNull();
  });

  it("tries again when the element pauses", async () => {
    const { track } = fakeTrack();
    render(<Video media={mediaWith(track)} feed={feed} label="x" fit="cover" />);
    expect(play).toHaveBeenCalledTimes(1);
    fireEvent(document.querySelector("video")!, new Event("pause"));
    expect(play).toHaveBeenCalledTimes(2);
  });
});
