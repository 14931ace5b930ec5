import { fireEvent, render } from "@testing-library/react";
import type { ReactElement } from "react";
import { ClipPlayerView } from "../../clips/player/ClipPlayer";
import type { ClipTranscription } from "../../clips/transcribe";
import { PreviewCard } from "../links";
import { renderInWorkspace, type Mounted } from "../reactions/testing";
import { FilesBlock } from "./FilesBlock";

// What arrives after a row is laid out (a picture, a video's size) must not change the row's
// height: each of these carries its box from its first render.

const preview = (extra: object) => ({
  url: "https://example.com/a",
  siteName: "Example",
  title: "A page",
  description: null,
  icon: null,
  image: "https://example.com/a.png",
  imageLarge: false,
  imageOnly: false,
  color: null,
  ...extra,
});

const transcription: ClipTranscription = {
  canTry: false,
  busy: false,
  error: null,
  result: null,
  start: () => {},
};

let mounted: Mounted | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

async function shown(ui: ReactElement, inWorkspace: boolean): Promise<HTMLElement> {
  if (!inWorkspace) return render(ui).container;
  mounted = await renderInWorkspace(ui);
  return mounted.container;
}

describe("boxes set before the media loads", () => {
  it.each<[string, ReactElement, boolean, string, string, string]>([
    [
      "a link's large picture",
      <PreviewCard key="l" preview={preview({ imageLarge: true })} />,
      false,
      ".pm-link-card__picture",
      "16 / 9",
      "280px",
    ],
    [
      "a link that is only a picture",
      <PreviewCard key="o" preview={preview({ imageOnly: true, imageLarge: true })} />,
      false,
      ".pm-link-card__picture",
      "16 / 10",
      "320px",
    ],
    [
      "an attached picture",
      <FilesBlock
        key="f"
        files={[{ id: "p1", name: "harbour.png", contentType: "image/png", url: "/p1.png" }]}
      />,
      true,
      ".pm-files__thumb",
      "16 / 10",
      "",
    ],
    [
      "a video clip",
      <ClipPlayerView
        key="v"
        file={{
          id: "v1",
          name: "Clip.mp4",
          contentType: "video/mp4",
          clip: { kind: "video_clip", durationMs: 3_000 },
        }}
        src="https://f/v.mp4"
        transcription={transcription}
      />,
      false,
      "video",
      "16 / 9",
      "360px",
    ],
  ])("%s", async (_what, ui, inWorkspace, selector, ratio, maxHeight) => {
    const container = await shown(ui, inWorkspace);
    const box = container.querySelector<HTMLElement>(selector)!;
    const size = () => [box.style.aspectRatio, box.style.maxHeight];
    expect(size()).toEqual([ratio, maxHeight]);
    const media = box.matches("video") ? box : box.querySelector("img")!;
    fireEvent(media, new Event(media.tagName === "VIDEO" ? "loadedmetadata" : "load"));
    expect(size()).toEqual([ratio, maxHeight]);
  });
});
