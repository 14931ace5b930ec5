import { describe, expect, it, vi } from "vitest";
import type { HuddlesApi } from "../client";
import type { HuddleMedia } from "../media/HuddleMedia";
import { createNotesExtensions } from "./index";

describe("notes extensions", () => {
  it.each([
    ["stopped before its chunk arrives never runs", true],
    ["started runs until stopped", false],
  ])("a capture %s", async (_, early) => {
    const unlisten = vi.fn();
    const media = {
      audioSources: [],
      onAudio: vi.fn(() => unlisten),
    } as unknown as HuddleMedia;
    const openLink = vi.fn();
    const extensions = createNotesExtensions({ openLink });
    const capture = extensions.notesCapture({
      api: {} as HuddlesApi,
      huddleId: "h-1",
      media,
      onStop: vi.fn(),
    });
    if (early) capture.stop();
    await vi.waitFor(() => expect(media.onAudio).toHaveBeenCalled());
    expect(unlisten).toHaveBeenCalledTimes(early ? 1 : 0);
    capture.stop();
    expect(unlisten).toHaveBeenCalledTimes(1);
  });
});
