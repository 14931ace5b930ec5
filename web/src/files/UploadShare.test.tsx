import { render } from "@testing-library/react";
import { UploadBar, UploadText } from "./UploadShare";

function shown(share: Parameters<typeof UploadText>[0]["share"]) {
  const { container } = render(
    <div>
      <UploadText block="pm-x" name="Voice message.m4a" idle="0:05 · 80 KB" share={share} />
      <UploadBar block="pm-x" share={share} />
    </div>,
  );
  return {
    meta: container.querySelector(".pm-x__meta")?.textContent,
    name: container.querySelector(".pm-x__name")?.getAttribute("title"),
    ring: container.querySelector(".pm-progress-ring")?.getAttribute("aria-label") ?? null,
    bar: container.querySelector<HTMLElement>(".pm-x__bar > span")?.style.width ?? null,
  };
}

describe("a file's share of the upload", () => {
  it("shows the idle line, with no ring or bar, while nothing is sent", () => {
    expect(shown(null)).toEqual({
      meta: "0:05 · 80 KB",
      name: "Voice message.m4a",
      ring: null,
      bar: null,
    });
  });

  it("shows the share as words, a ring and a bar while sending", () => {
    expect(shown({ stage: "uploading", percent: 62, share: 0.625 })).toEqual({
      meta: "62%",
      name: "Voice message.m4a",
      ring: "62%",
      bar: "63%",
    });
    expect(shown({ stage: "saving", percent: 100, share: 1 })).toMatchObject({
      meta: "Saving",
      bar: "100%",
    });
  });
});
