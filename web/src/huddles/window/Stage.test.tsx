import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { HuddleMedia } from "../media/HuddleMedia";
import type { VideoFeed } from "../media/view";
import { Stage, type StageProps } from "./Stage";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const screenOf = (memberId: string, sid: string, local = false): VideoFeed => ({
  memberId,
  source: "screen",
  sid,
  local,
});
const FIRST: Record<string, string> = { "m-ana": "Ana", "m-bo": "Bo" };

function mount(videos: VideoFeed[]) {
  const props: StageProps = {
    layout: "floating",
    media: { track: () => undefined } as unknown as HuddleMedia,
    videos,
    tiles: { count: 2, render: (compact) => <span>{compact ? "strip" : "grid"}</span> },
    firstNameOf: (id) => FIRST[id] ?? "?",
  };
  const view = render(<Stage {...props} />);
  return (next: VideoFeed[]) => view.rerender(<Stage {...props} videos={next} />);
}

const bigLabels = () =>
  [...document.querySelectorAll(".hw-screen__label")].map((label) => label.textContent);

describe("Stage", () => {
  it("is a grid of tiles while nobody shares", () => {
    mount([]);
    expect(screen.getByText("grid")).toBeInTheDocument();
  });

  it("shows the newest remote screen big, picks another, and goes side by side", () => {
    const update = mount([screenOf("m-ana", "a"), screenOf("m-me", "mine", true)]);
    update([screenOf("m-ana", "a"), screenOf("m-me", "mine", true), screenOf("m-bo", "b")]);
    expect(screen.getByText("strip")).toBeInTheDocument();
    expect(bigLabels()).toEqual(["Bo's screen"]);

    fireEvent.click(screen.getByRole("button", { name: "Show your screen big" }));
    expect(bigLabels()).toEqual(["You're sharing your screen"]);

    fireEvent.click(screen.getByRole("button", { name: "Show the shared screens side by side" }));
    expect(bigLabels()).toEqual(["Ana's screen", "You're sharing your screen", "Bo's screen"]);
    fireEvent.click(screen.getByRole("button", { name: "Show Ana's screen big" }));
    expect(bigLabels()).toEqual(["Ana's screen"]);

    // The picked screen stops: back to the newest remote one.
    update([screenOf("m-me", "mine", true), screenOf("m-bo", "b")]);
    expect(bigLabels()).toEqual(["Bo's screen"]);
  });

  it("offers full screen only where the document allows it", () => {
    let allowed = false;
    Object.defineProperty(document, "fullscreenEnabled", {
      configurable: true,
      get: () => allowed,
    });
    const update = mount([screenOf("m-bo", "b")]);
    expect(screen.queryByRole("button", { name: /Fill the screen/ })).toBeNull();
    allowed = true;
    update([screenOf("m-bo", "b")]);
    expect(
      screen.getByRole("button", { name: "Fill the screen with Bo's screen" }),
    ).toBeInTheDocument();
    Reflect.deleteProperty(document, "fullscreenEnabled");
  });
});
