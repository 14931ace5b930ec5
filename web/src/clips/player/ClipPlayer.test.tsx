import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { arrowStep } from "../../files/viewer/keys";
import type { FileRecord } from "../../messages";
import type { ClipTranscription } from "../transcribe";
import { ClipPlayerView } from "./ClipPlayer";

vi.setConfig({ testTimeout: 15_000 });

const VOICE: FileRecord = {
  id: "f-1",
  name: "Voice message 2026-10-14 09.05.m4a",
  contentType: "audio/mp4",
  url: "https://files.example.com/f-1?sig=abc",
  clip: {
    kind: "audio_clip",
    durationMs: 42_000,
    waveform: Array.from({ length: 64 }, (_, i) => 4 + i),
  } as FileRecord["clip"],
};

function transcription(fields: Partial<ClipTranscription> = {}): ClipTranscription {
  return { canTry: true, busy: false, error: null, result: null, start: vi.fn(), ...fields };
}

/** A media element the test drives: jsdom plays nothing. */
function drive(el: HTMLMediaElement) {
  let paused = true;
  const media = {
    play: vi.fn(() => {
      paused = false;
      el.dispatchEvent(new Event("play"));
      return Promise.resolve();
    }),
    pause: vi.fn(() => {
      paused = true;
      el.dispatchEvent(new Event("pause"));
    }),
    load: vi.fn(),
  };
  Object.assign(el, media);
  Object.defineProperty(el, "paused", { get: () => paused });
  Object.defineProperty(el, "readyState", { value: 0 });
  let time = 0;
  Object.defineProperty(el, "currentTime", {
    get: () => time,
    set: (t: number) => void (time = t),
  });
  const fire = (name: string) => act(() => void el.dispatchEvent(new Event(name)));
  return { ...media, fire, at: (t: number) => ((time = t), fire("timeupdate")) };
}

function mount(file: FileRecord = VOICE, t = transcription(), title?: string) {
  const view = render(
    <ClipPlayerView file={file} title={title} src={file.url as string} transcription={t} />,
  );
  const el = view.container.querySelector<HTMLMediaElement>("audio, video")!;
  return { ...view, el, media: drive(el), t };
}

const PLAY_NAMES = ["Play", "Pause", "Loading…", "Couldn't load this clip. Try again"];
const playButton = () => screen.getByRole("button", { name: (name) => PLAY_NAMES.includes(name) });

describe("the voice clip", () => {
  it("plays, shows the elapsed time and changes speed", async () => {
    const { el, media } = mount(VOICE, transcription(), "Your voice clip");
    expect(screen.getByRole("group", { name: "Your voice clip" })).toBeInTheDocument();
    expect(screen.getByText("0:42")).toBeInTheDocument();
    expect(el.preload).toBe("none");

    fireEvent.pointerEnter(playButton());
    expect(el.preload).toBe("auto");

    await userEvent.click(playButton());
    expect(media.play).toHaveBeenCalled();
    expect(playButton()).toHaveAccessibleName("Loading…");
    media.fire("playing");
    expect(playButton()).toHaveAccessibleName("Pause");
    media.at(12.6);
    expect(screen.getByText("0:12")).toBeInTheDocument();
    // 64 values drawn as 48 bars over 42 s: 14 middles lie before 12.6 s.
    expect(document.querySelectorAll(".pm-clip-wave__bar[data-played]")).toHaveLength(14);

    const speed = screen.getByRole("button", { name: "Playback speed 1×" });
    await userEvent.click(speed);
    expect(speed).toHaveAccessibleName("Playback speed 1.5×");
    expect(speed).toHaveTextContent("1.5×");
    expect(el.playbackRate).toBe(1.5);
    await userEvent.click(speed);
    expect(el.playbackRate).toBe(2);
    await userEvent.click(speed);
    expect(el.playbackRate).toBe(1);

    await userEvent.click(playButton());
    expect(media.pause).toHaveBeenCalled();
    expect(playButton()).toHaveAccessibleName("Play");
    // Once started, the time stays the elapsed one.
    expect(screen.getByText("0:12")).toBeInTheDocument();
  });

  it("offers to try again after a load failure, reloading first", async () => {
    const { media } = mount();
    await userEvent.click(playButton());
    media.fire("error");
    expect(playButton()).toHaveAccessibleName("Couldn't load this clip. Try again");
    expect(screen.getByText("Couldn't load")).toBeInTheDocument();
    await userEvent.click(playButton());
    expect(media.load).toHaveBeenCalledTimes(1);
    expect(media.play).toHaveBeenCalledTimes(2);
    expect(playButton()).toHaveAccessibleName("Loading…");
  });

  it("answers its keys, seeking within the clip's own length", async () => {
    const { el, media } = mount();
    // A recorder's WebM reports no end: the clip's metadata gives the length.
    Object.defineProperty(el, "duration", { value: Infinity });
    screen.getByRole("slider", { name: "Position" }).focus();
    await userEvent.keyboard("{ArrowRight}");
    expect(el.currentTime).toBe(5);
    await userEvent.keyboard("{End}");
    expect(el.currentTime).toBe(42);
    await userEvent.keyboard("{ArrowRight}");
    expect(el.currentTime).toBe(42);
    await userEvent.keyboard("{Home}{ArrowLeft}");
    expect(el.currentTime).toBe(0);
    await userEvent.keyboard("k");
    expect(media.play).toHaveBeenCalledTimes(1);
    await userEvent.keyboard(" ");
    expect(media.pause).toHaveBeenCalledTimes(1);

    // Space on another button presses that button only.
    screen.getByRole("button", { name: "Playback speed 1×" }).focus();
    await userEvent.keyboard(" ");
    expect(media.play).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("button", { name: "Playback speed 1.5×" })).toBeInTheDocument();
  });

  it("seeks where the waveform is pressed and dragged", () => {
    const { el } = mount();
    const wave = screen.getByRole("slider", { name: "Position" });
    wave.getBoundingClientRect = () => ({ left: 100, width: 200 }) as DOMRect;
    fireEvent.pointerDown(wave, { clientX: 200, button: 0, pointerId: 1 });
    expect(el.currentTime).toBe(21);
    fireEvent.pointerMove(wave, { clientX: 350, pointerId: 1 });
    expect(el.currentTime).toBe(42);
    fireEvent.pointerUp(wave, { pointerId: 1 });
    fireEvent.pointerMove(wave, { clientX: 100, pointerId: 1 });
    expect(el.currentTime).toBe(42);
    expect(wave).toHaveAttribute("aria-valuenow", "42");
  });
});

describe("the transcript", () => {
  const withTranscript = (clip: Record<string, unknown>): FileRecord => ({
    ...VOICE,
    clip: { ...VOICE.clip, ...clip } as FileRecord["clip"],
  });

  it("shows and hides a transcript with where it came from", async () => {
    mount(
      withTranscript({ transcript: "Ship it on Friday.", transcriptEngine: "whisper.cpp:base" }),
    );
    expect(screen.queryByText("No transcript")).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Show transcript" }));
    expect(screen.getByText("Ship it on Friday.")).toBeInTheDocument();
    expect(screen.getByText("Whisper (base) on the sender's computer")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Hide transcript" }));
    expect(screen.queryByText("Ship it on Friday.")).not.toBeInTheDocument();
  });

  it("starts transcribing, shows the result, and keeps a failure in an alert line", async () => {
    const t = transcription();
    const { rerender } = mount(VOICE, t);
    expect(screen.getByText("No transcript")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Transcribe" }));
    expect(t.start).toHaveBeenCalledTimes(1);

    const show = (next: ClipTranscription) =>
      rerender(<ClipPlayerView file={VOICE} src="x" transcription={next} />);
    show(transcription({ busy: true }));
    expect(screen.getByRole("button", { name: "Transcribing…" })).toBeDisabled();
    expect(screen.getAllByText("Transcribing…")).toHaveLength(1);

    show(transcription({ error: "No speech was found in it." }));
    expect(screen.getByRole("alert")).toHaveTextContent("No speech was found in it.");
    expect(screen.getByRole("button", { name: "Transcribe" })).toBeEnabled();
    expect(playButton()).toBeEnabled();

    show(transcription({ result: { text: "Hello", engine: "whisper.cpp:small" } }));
    expect(screen.getByText("Hello")).toBeInTheDocument();
    expect(screen.getByText("Whisper (small) on the sender's computer")).toBeInTheDocument();
  });

  it("waits for a provider that answered without the text", () => {
    mount(VOICE, transcription({ result: { text: null, engine: null } }));
    expect(screen.getByRole("button", { name: "Transcribing…" })).toBeDisabled();
  });

  it("says when the clip couldn't be transcribed, and when nothing here can try", () => {
    mount(withTranscript({ transcriptStatus: "failed" }), transcription({ canTry: false }));
    expect(
      screen.getByRole("button", { name: "Couldn't be transcribed: try again" }),
    ).toBeDisabled();
  });
});

describe("the video clip", () => {
  it("plays in its own controls with the clip's poster, length and speed", async () => {
    const video: FileRecord = {
      ...VOICE,
      contentType: "video/mp4",
      clip: { kind: "video_clip", durationMs: 3_723_000 } as FileRecord["clip"],
    };
    const view = render(
      <ClipPlayerView
        file={video}
        src="https://f/v.mp4"
        poster="https://f/p.jpg"
        transcription={transcription({ canTry: false })}
      />,
    );
    const el = view.container.querySelector("video")!;
    expect(el).toHaveAttribute("poster", "https://f/p.jpg");
    expect(el).toHaveAttribute("controls");
    expect(el).toHaveAttribute("playsinline");
    expect(screen.getByText("1:02:03")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "No transcript" })).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "Playback speed 1×" }));
    expect(el.playbackRate).toBe(1.5);
  });
});

describe("inside the file viewer", () => {
  // The viewer steps through files with Left and Right; in a clip those keys are the clip's.
  it.each([
    ["voice", VOICE],
    ["video", { ...VOICE, clip: { kind: "video_clip", durationMs: 3_000 } } as FileRecord],
  ])("leaves the arrow keys to a %s clip", (_, file) => {
    mount(file, transcription());
    const speed = screen.getByRole("button", { name: /^Playback speed/ });
    for (const key of ["ArrowLeft", "ArrowRight"]) {
      const event = new KeyboardEvent("keydown", { key, bubbles: true });
      speed.dispatchEvent(event);
      expect(arrowStep(event)).toBeNull();
    }
    const outside = document.createElement("button");
    document.body.append(outside);
    const event = new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true });
    outside.dispatchEvent(event);
    expect(arrowStep(event)).toBe(1);
    outside.remove();
  });
});
