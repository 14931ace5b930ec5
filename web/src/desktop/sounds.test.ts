import { describe, expect, it, vi } from "vitest";
import { NOTES, QUIET_MS, SoundPlayer } from "./sounds";
import { fakeHost } from "./testing";

function fakeContext(state: AudioContextState = "running") {
  const started: string[] = [];
  const param = () => ({
    value: 0,
    setValueAtTime: vi.fn(),
    linearRampToValueAtTime: vi.fn(),
    exponentialRampToValueAtTime: vi.fn(),
  });
  const node = () => ({ connect: vi.fn((next: unknown) => next), gain: param() });
  const ctx = {
    state,
    currentTime: 0,
    destination: {},
    resume: vi.fn(() => Promise.resolve()),
    suspend: vi.fn(() => {
      ctx.state = "suspended";
      return Promise.resolve();
    }),
    decodeAudioData: vi.fn((b: ArrayBuffer) => Promise.resolve({ length: b.byteLength })),
    createGain: node,
    createBiquadFilter: () => ({ ...node(), type: "", frequency: param() }),
    createOscillator: () => ({
      ...node(),
      type: "",
      frequency: param(),
      start: () => started.push("osc"),
      stop: vi.fn(),
    }),
    createBufferSource: () => ({ ...node(), buffer: null, start: () => started.push("file") }),
  };
  return { ctx: ctx as unknown as AudioContext, started, raw: ctx };
}

describe("SoundPlayer", () => {
  it("plays nothing at volume 0", async () => {
    const { ctx, started } = fakeContext();
    const player = new SoundPlayer({ host: fakeHost(false), createContext: () => ctx });
    expect(await player.playSound("message", 0)).toBe(false);
    expect(started).toEqual([]);
  });

  it("asks the shell first and caps the volume at 1", async () => {
    const host = fakeHost();
    host.answers.set("play_sound", () => true);
    const player = new SoundPlayer({ host, createContext: () => null });
    expect(await player.playSound("needsYou", 3)).toBe(true);
    expect(host.calls).toEqual([{ cmd: "play_sound", args: { name: "needs-you", volume: 1 } }]);
  });

  it("fetches and decodes each file once", async () => {
    const { ctx, started, raw } = fakeContext();
    const fetchFile = vi.fn(() => Promise.resolve(new ArrayBuffer(8)));
    const host = fakeHost();
    host.answers.set("play_sound", () => false);
    const player = new SoundPlayer({ host, createContext: () => ctx, fetchFile });
    expect(await player.playNamedSound("huddle-join", 0.5)).toBe(true);
    expect(await player.playNamedSound("huddle-join", 0.5)).toBe(true);
    expect(fetchFile).toHaveBeenCalledTimes(1);
    expect(fetchFile).toHaveBeenCalledWith("/sounds/huddle-join.wav");
    expect(raw.decodeAudioData).toHaveBeenCalledTimes(1);
    expect(started).toEqual(["file", "file"]);
  });

  it("falls back to synthesised notes for a kind, and forgets a failed fetch", async () => {
    const { ctx, started } = fakeContext();
    const fetchFile = vi.fn(() => Promise.reject(new Error("404")));
    const player = new SoundPlayer({ host: fakeHost(false), createContext: () => ctx, fetchFile });
    expect(await player.playSound("agent", 0.8)).toBe(true);
    // Three notes of three partials each.
    expect(started).toEqual(Array(NOTES.agent.length * 3).fill("osc"));
    expect(await player.playNamedSound("huddle-ring", 0.8)).toBe(false);
    await player.playSound("agent", 0.8);
    expect(fetchFile).toHaveBeenCalledTimes(3);
  });

  it("stays silent before the audio output runs, and without audio support", async () => {
    const { ctx, started } = fakeContext("suspended");
    const player = new SoundPlayer({ host: fakeHost(false), createContext: () => ctx });
    expect(player.audioReady).toBe(false);
    expect(await player.playSound("error", 1)).toBe(false);
    expect(started).toEqual([]);
    const none = new SoundPlayer({ host: fakeHost(false), createContext: () => null });
    expect(await none.playSound("error", 1)).toBe(false);
  });

  it("unlocks on the first key press and then stops listening", async () => {
    const { ctx, raw } = fakeContext("suspended");
    const player = new SoundPlayer({ host: fakeHost(false), createContext: () => ctx });
    const remove = vi.spyOn(window, "removeEventListener");
    player.unlock();
    expect(raw.resume).toHaveBeenCalledTimes(1);
    await Promise.resolve();
    raw.state = "running";
    window.dispatchEvent(new KeyboardEvent("keydown"));
    await Promise.resolve();
    await Promise.resolve();
    expect(raw.resume).toHaveBeenCalledTimes(2);
    expect(remove).toHaveBeenCalledWith("keydown", expect.any(Function), true);
    window.dispatchEvent(new KeyboardEvent("keydown"));
    expect(raw.resume).toHaveBeenCalledTimes(2);
  });

  it("rests the output once quiet, still counts it ready, and wakes it for the next sound", async () => {
    vi.useFakeTimers();
    try {
      const { ctx, raw, started } = fakeContext();
      raw.resume.mockImplementation(() => {
        raw.state = "running";
        return Promise.resolve();
      });
      const player = new SoundPlayer({
        host: fakeHost(false),
        createContext: () => ctx,
        fetchFile: () => Promise.reject(new Error("no files here")),
      });
      expect(await player.playSound("message", 1)).toBe(true);
      vi.advanceTimersByTime(QUIET_MS - 1);
      expect(raw.suspend).not.toHaveBeenCalled();
      // A second sound puts the rest off again.
      expect(await player.playSound("message", 1)).toBe(true);
      vi.advanceTimersByTime(QUIET_MS - 1);
      expect(raw.suspend).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      expect(raw.state).toBe("suspended");
      expect(player.audioReady).toBe(true);
      expect(await player.playSound("mention", 1)).toBe(true);
      expect(raw.resume).toHaveBeenCalledTimes(1);
      expect(started).toHaveLength(NOTES.message.length * 3 * 2 + NOTES.mention.length * 3);
    } finally {
      vi.useRealTimers();
    }
  });

  it("rests an output that runs from the start with nothing played", () => {
    vi.useFakeTimers();
    try {
      const { ctx, raw } = fakeContext();
      const player = new SoundPlayer({ host: fakeHost(false), createContext: () => ctx });
      player.unlock();
      expect(player.audioReady).toBe(true);
      vi.advanceTimersByTime(QUIET_MS);
      expect(raw.suspend).toHaveBeenCalledTimes(1);
      expect(player.audioReady).toBe(true);
    } finally {
      vi.useRealTimers();
    }
  });
});
