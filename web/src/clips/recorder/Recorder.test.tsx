import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { RecorderSlot, type Recorder } from "../../composer/attachments/context";
import { useAttachments } from "../../composer/attachments/useAttachments";
import { clipFile, clipMeta, type ClipFile } from "../rules";
import { fakeEnv } from "./fakeEnv";
import { ClipRecorder } from "./Recorder";

// The player is its own part; here it only has to be placed.
vi.mock("../player", () => ({ ClipPlayer: () => null }));

beforeEach(() => {
  vi.useFakeTimers({ now: 5_000_000 });
  vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

function mount(kind: "audio" | "video", fake = fakeEnv()) {
  const onDone = vi.fn<(file: ClipFile) => void>();
  const onCancel = vi.fn();
  render(<ClipRecorder kind={kind} env={fake.env} onDone={onDone} onCancel={onCancel} />);
  return { onDone, onCancel, fake };
}

describe("the recorder dialog", () => {
  it("offers the sources, counts down, pauses, and Escape throws it all away", async () => {
    const { onCancel, onDone, fake } = mount("video");
    await advance(0);
    expect(screen.getByRole("dialog", { name: "Record a video clip" })).toBeTruthy();
    expect(screen.getByText("Up to 4:35")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Screen" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Screen + camera" })).toHaveProperty(
      "disabled",
      true,
    );
    expect(
      screen.getByText("This computer's webview can't record the screen yet. Camera clips work."),
    ).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Camera" }));
    await advance(0);
    expect(screen.getByText("Get ready")).toBeTruthy();
    expect(screen.getByText("3")).toBeTruthy();
    await advance(3_000);
    await advance(1_000);
    expect(screen.getByText("0:01 / 4:35")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Pause" }));
    expect(screen.getByText("Paused")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Resume" })).toBeTruthy();

    fireEvent.keyDown(window, { key: "Escape" });
    expect(onCancel).toHaveBeenCalledOnce();
    await advance(0);
    expect(fake.tracks.every((t) => t.stopped)).toBe(true);
    expect(onDone).not.toHaveBeenCalled();
  });

  it("records a voice clip at once and hands it over on Done", async () => {
    const { onDone, onCancel } = mount("audio");
    await advance(0);
    expect(screen.getByRole("dialog", { name: "Record a voice clip" })).toBeTruthy();
    await advance(2_000);
    expect(screen.getByText("0:02 / 5:00")).toBeTruthy();
    // A stray press beside the dialog keeps the recording.
    fireEvent.pointerDown(document.querySelector(".pm-modal-scrim")!);
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(screen.getByText("Saving…")).toBeTruthy();
    await advance(0);
    expect(onDone).toHaveBeenCalledOnce();
    expect(onDone.mock.calls[0]![0].clip.durationMs).toBe(2_000);
  });

  it("shows a failure with Close, which leaves", async () => {
    const fake = fakeEnv();
    fake.refuse("microphone", Object.assign(new Error(""), { name: "NotFoundError" }));
    const { onCancel } = mount("audio", fake);
    await advance(0);
    expect(screen.getByRole("alert").textContent).toBe("No microphone was found.");
    fireEvent.click(screen.getAllByRole("button", { name: "Close" }).at(-1)!);
    expect(onCancel).toHaveBeenCalledOnce();
  });
});

describe("the recorded clip in the composer", () => {
  it("records again in the clip's own mode and discards", () => {
    URL.createObjectURL = vi.fn(() => "blob:clip");
    URL.revokeObjectURL = vi.fn();
    const record = vi.fn<Recorder["record"]>();
    const wrapper = ({ children }: { children: ReactNode }) => (
      <RecorderSlot.Provider value={{ record }}>{children}</RecorderSlot.Provider>
    );
    const { result } = renderHook(() => useAttachments({ allowAttach: true, maxUploadBytes: 0 }), {
      wrapper,
    });
    const meta = clipMeta("video", 12_400, [0.5]);
    const clip = clipFile(
      new Blob(["v"], { type: "video/webm" }),
      meta,
      new Date(2026, 0, 1, 8, 30),
    );
    act(() => result.current.setClip(clip));
    const chips = render(<>{result.current.chips}</>);
    expect(chips.getByText("Video message 2026-01-01 08.30.webm")).toBeTruthy();
    expect(chips.getByText("0:12 · 1 B")).toBeTruthy();

    fireEvent.click(chips.getByRole("button", { name: "Record again" }));
    expect(record).toHaveBeenCalledWith("video", expect.any(Function));
    fireEvent.click(chips.getByRole("button", { name: "Discard clip" }));
    expect(result.current.clip).toBeNull();
  });
});
