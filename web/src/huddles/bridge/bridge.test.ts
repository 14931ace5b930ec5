import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../../lib/api/errors";
import type { VoiceApi } from "../../agents/voice/client";
import type { VoiceLink } from "../../agents/voice/link";
import type { HuddlesApi } from "../client";
import type { BridgeAction, BridgeParams } from "../extensions";
import type { HuddleMedia } from "../media/HuddleMedia";
import type { AudioSource } from "../media/view";
import type { AddAgentAnswer, Huddle } from "../types";
import { HuddleAgentBridge, type AgentRoom, type BridgeEnv, type Mixer } from "./bridge";
import { realClock } from "./browser";
import { MINUTE_LEFT, NO_MIX } from "./texts";

const AGENT = "0f3c9a52-8e1d-4b7a-9c2e-5d6f7a8b9c01";
const OTHER = "1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d";
const TOKEN = "media-token-secret";
const SECRET = "voice-client-secret";
const NAMES: Record<string, string> = { "m-mira": "Mira", "m-tomas": "Tomás" };

function huddle(over: Partial<Huddle> = {}): Huddle {
  return {
    id: "h-1",
    roomId: "r-1",
    status: "live",
    startedBy: "m-mira",
    startedAt: "2026-01-01T00:00:00Z",
    endedAt: null,
    participants: [{ memberId: "m-mira" }, { memberId: "m-tomas" }],
    ringing: [],
    guests: [],
    agents: [{ agentId: AGENT, addedBy: "m-mira", connected: true }],
    ...over,
  };
}

class FakeMedia {
  audioSources: AudioSource[] = [];
  speaking: string[] = [];
  private audio = new Set<() => void>();
  private views = new Set<() => void>();
  private data = new Map<string, (data: unknown, sender: string) => void>();
  onAudio = (fn: () => void) => (this.audio.add(fn), () => void this.audio.delete(fn));
  subscribe = (fn: () => void) => (this.views.add(fn), () => void this.views.delete(fn));
  snapshot = () => ({ speaking: this.speaking });
  onData = (topic: string, fn: (data: unknown, sender: string) => void) => {
    this.data.set(topic, fn);
    return () => void this.data.delete(topic);
  };
  speak(ids: string[]): void {
    this.speaking = ids;
    for (const fn of [...this.views]) fn();
  }
  sources(list: { identity: string; agent?: boolean; ended?: boolean }[]): void {
    this.audioSources = list.map(({ identity, agent = false, ended = false }) => ({
      identity,
      agent,
      local: identity === "m-mira",
      track: {
        sid: `TR_${identity}`,
        mediaStreamTrack: { id: identity, readyState: ended ? "ended" : "live" },
      } as unknown as AudioSource["track"],
    }));
    for (const fn of [...this.audio]) fn();
  }
  send(topic: string, data: unknown, sender: string): void {
    this.data.get(topic)?.(data, sender);
  }
}

function setup(
  over: { mixer?: Mixer | null; refusal?: string; maxSeconds?: number; voiceEarly?: boolean } = {},
) {
  const sent: unknown[] = [];
  const link: VoiceLink = {
    providerCallId: "pc-1",
    send: (event) => sent.push(event),
    setMuted: () => {},
    levels: () => ({ caller: 0, agent: 0 }),
    close: vi.fn(),
  };
  const mixes: string[][] = [];
  const mixer: Mixer = {
    stream: { id: "mix" } as MediaStream,
    resume: vi.fn(async () => {}),
    set: (tracks) => void mixes.push([...tracks.keys()]),
    route: vi.fn(() => ({ id: "voice-out" }) as MediaStreamTrack),
    close: vi.fn(),
  };
  let disconnected: (gone: boolean) => void = () => {};
  const room = {
    connect: vi.fn(async () => {}),
    publishVoice: vi.fn(async () => {}),
    onDisconnected: (fn: (gone: boolean) => void) => void (disconnected = fn),
    disconnect: vi.fn(),
  } satisfies AgentRoom;
  const opened: {
    onEvent: (e: unknown) => void;
    onFail: (m: string) => void;
    onVoice: (s: MediaStream) => void;
    voice: unknown;
  }[] = [];
  const logs: string[] = [];
  const env: BridgeEnv = {
    refusal: () => over.refusal ?? null,
    createMixer: () => ("mixer" in over ? over.mixer! : mixer),
    openLink: async (voice, _mix, onEvent, onFail, onVoice) => {
      opened.push({ voice, onEvent, onFail, onVoice });
      if (over.voiceEarly) onVoice({ id: "early" } as MediaStream);
      return link;
    },
    createRoom: async () => room,
    clock: realClock,
    log: (m) => logs.push(m),
  };
  const answer: AddAgentAnswer = {
    huddle: huddle(),
    call: { id: "c-1", maxSeconds: over.maxSeconds ?? 900, actions: [] },
    voice: { url: "https://voice.test/calls", clientSecret: SECRET },
    media: { url: "wss://media.test", token: TOKEN },
  };
  const huddles = {
    addAgent: vi.fn(async () => answer),
    get: vi.fn(async () => huddle()),
  };
  const voice = {
    connected: vi.fn(async () => ({})),
    transcript: vi.fn(
      async (): Promise<{ id: string; status: string; actions: BridgeAction[] }> => ({
        id: "c-1",
        status: "live",
        actions: [],
      }),
    ),
    work: vi.fn(async (_id: string, request: string) => ({
      id: "w-1",
      request,
      status: "working",
    })),
    end: vi.fn(async () => ({})),
    readNotes: vi.fn(async () => ({ notes: [{ id: 1, text: "hello" }] })),
    suggestNotes: vi.fn(async () => ({ message: "Suggested." })),
  };
  const upserts: Huddle[] = [];
  const params: BridgeParams = {
    api: huddles as unknown as HuddlesApi,
    voice: voice as unknown as VoiceApi,
    huddle: huddle(),
    agent: { id: AGENT, name: "Ada", handle: "ada" },
    nameOf: (id) => NAMES[id] ?? null,
    onHuddle: (h) => void upserts.push(h),
    maxSeconds: 900,
    others: [{ name: "Bo", handle: "bo" }],
  };
  const media = new FakeMedia();
  const bridge = new HuddleAgentBridge(params, env);

  const texts = () =>
    sent.flatMap((e) => {
      const item = (e as { item?: { role?: string; content?: { text: string }[] } }).item;
      return item?.role === "system" ? [item.content![0]!.text] : [];
    });
  const responses = () => sent.filter((e) => (e as { type: string }).type === "response.create");
  const outputs = () =>
    sent.flatMap((e) => {
      const item = (e as { item?: { type: string; call_id: string; output: string } }).item;
      return item?.type === "function_call_output"
        ? [{ id: item.call_id, output: JSON.parse(item.output) as Record<string, unknown> }]
        : [];
    });
  const event = (e: Record<string, unknown>) => opened.at(-1)!.onEvent(e);

  async function goLive() {
    bridge.start(media as unknown as HuddleMedia);
    await vi.advanceTimersByTimeAsync(0);
    opened.at(-1)!.onVoice({ id: "voice" } as MediaStream);
    await vi.advanceTimersByTimeAsync(0);
    expect(bridge.view().phase).toBe("live");
  }

  /** A caller turn: speech starts, then its transcript arrives `ms` later. */
  async function say(id: string, words: string, ms = 500) {
    event({ type: "input_audio_buffer.speech_started", item_id: id });
    await vi.advanceTimersByTimeAsync(ms);
    event({
      type: "conversation.item.input_audio_transcription.completed",
      item_id: id,
      transcript: words,
    });
  }

  async function tool(callId: string, name: string, args: unknown = {}) {
    event({
      type: "response.function_call_arguments.done",
      call_id: callId,
      name,
      arguments: JSON.stringify(args),
    });
    await vi.advanceTimersByTimeAsync(0);
  }

  return {
    bridge,
    media,
    link,
    mixer,
    mixes,
    room,
    voice,
    huddles,
    answer,
    upserts,
    logs,
    sent,
    texts,
    responses,
    outputs,
    event,
    goLive,
    say,
    tool,
    disconnect: (gone: boolean) => disconnected(gone),
    opened,
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-03-02T10:00:00Z"));
});
afterEach(() => vi.useRealTimers());

describe("starting", () => {
  it("adds the agent, connects the link, publishes its voice, and keeps the secrets out of sight", async () => {
    const s = setup();
    await s.goLive();
    expect(s.huddles.addAgent).toHaveBeenCalledWith("h-1", AGENT);
    expect(s.upserts).toHaveLength(1);
    expect(s.voice.connected).toHaveBeenCalledWith("c-1", "pc-1");
    expect(s.opened[0]!.voice).toEqual(s.answer.voice);
    expect(s.room.connect).toHaveBeenCalledWith("wss://media.test", TOKEN);
    expect(s.room.publishVoice).toHaveBeenCalledWith({ id: "voice-out" });
    expect(s.bridge.view()).toMatchObject({ status: "live", callId: "c-1", maxSeconds: 900 });
    const shown = JSON.stringify(s.bridge.view());
    expect(shown).not.toContain(TOKEN);
    expect(shown).not.toContain(SECRET);
  });

  it("mixes only the people's live microphones", async () => {
    const s = setup();
    await s.goLive();
    s.media.sources([
      { identity: "m-mira" },
      { identity: "m-tomas" },
      { identity: AGENT },
      { identity: OTHER, agent: true },
      { identity: "m-gone", ended: true },
    ]);
    expect(s.mixes.at(-1)).toEqual(["TR_m-mira", "TR_m-tomas"]);
  });

  it.each([
    ["the web view has no WebRTC", { refusal: "No WebRTC here." }, "No WebRTC here."],
    ["no audio context", { mixer: null }, NO_MIX],
  ])("fails before asking the server when %s", async (_, over, message) => {
    const s = setup(over);
    s.bridge.start(s.media as unknown as HuddleMedia);
    await vi.advanceTimersByTimeAsync(0);
    expect(s.bridge.view()).toMatchObject({ phase: "failed", error: message });
    expect(s.huddles.addAgent).not.toHaveBeenCalled();
    expect(s.voice.end).not.toHaveBeenCalled();
  });

  it("fails as never connected when the voice doesn't arrive in 10 s", async () => {
    const s = setup();
    s.bridge.start(s.media as unknown as HuddleMedia);
    await vi.advanceTimersByTimeAsync(9_999);
    expect(s.bridge.view().phase).toBe("connecting");
    await vi.advanceTimersByTimeAsync(1);
    expect(s.bridge.view()).toMatchObject({
      phase: "failed",
      error: "Ada's voice didn't arrive from the voice service.",
    });
    expect(s.voice.end).toHaveBeenCalledWith("c-1", "never_connected", []);
    expect(s.link.close).toHaveBeenCalled();
    expect(s.mixer.close).toHaveBeenCalled();
  });

  it("takes a voice that came with the link's answer, before the link was open", async () => {
    const s = setup({ voiceEarly: true });
    s.bridge.start(s.media as unknown as HuddleMedia);
    await vi.advanceTimersByTimeAsync(0);
    expect(s.bridge.view().phase).toBe("live");
    expect(s.mixer.route).toHaveBeenCalledWith({ id: "early" });
  });

  it("keeps the media token out of a refused join's message", async () => {
    const s = setup();
    s.room.connect.mockRejectedValueOnce(new Error(`bad token ${TOKEN} for wss://media.test`));
    s.bridge.start(s.media as unknown as HuddleMedia);
    await vi.advanceTimersByTimeAsync(0);
    s.opened[0]!.onVoice({ id: "voice" } as MediaStream);
    await vi.advanceTimersByTimeAsync(0);
    expect(s.bridge.view().phase).toBe("failed");
    expect(s.voice.end).toHaveBeenCalledWith("c-1", "never_connected", []);
    expect(s.bridge.view().error).toBe("bad token … for wss://media.test");
  });

  it("ends the call quietly when hung up while the server was still adding the agent", async () => {
    const s = setup();
    let answer: (a: AddAgentAnswer) => void = () => {};
    s.huddles.addAgent.mockImplementationOnce(() => new Promise((done) => (answer = done)));
    s.bridge.start(s.media as unknown as HuddleMedia);
    await vi.advanceTimersByTimeAsync(0);
    s.bridge.hangUp();
    expect(s.bridge.view().phase).toBe("ended");
    answer(s.answer);
    await vi.advanceTimersByTimeAsync(0);
    expect(s.voice.end).toHaveBeenCalledWith("c-1", "hung_up", []);
    expect(s.opened).toHaveLength(0);
  });

  it("hangs up when removed from the room, and fails on any other lost connection", async () => {
    const removed = setup();
    await removed.goLive();
    removed.disconnect(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(removed.bridge.view().phase).toBe("ended");
    expect(removed.voice.end).toHaveBeenCalledWith("c-1", "hung_up", []);

    const lost = setup();
    await lost.goLive();
    lost.disconnect(false);
    expect(lost.bridge.view()).toMatchObject({
      phase: "failed",
      error: "Ada lost its connection to the huddle.",
    });
    expect(lost.voice.end).toHaveBeenCalledWith("c-1", "failed", []);
  });
});

describe("who the agent answers", () => {
  it("tells the agent who named it, by the speaker trail, and asks for a response", async () => {
    const s = setup();
    await s.goLive();
    s.media.speak(["m-tomas"]);
    await s.say("i-1", "Ada, what's the status?");
    expect(s.texts()).toEqual([
      "That was Tomás. They said your name: answer if they're talking to you, otherwise call stay_quiet.",
    ]);
    expect(s.responses()).toHaveLength(1);
  });

  it("answers after Ask even when another agent is named, from a packet of the huddle", async () => {
    const s = setup();
    await s.goLive();
    s.media.send("huddle.agent.ask", { agentId: "not-an-id" }, "m-tomas");
    s.media.send("huddle.agent.ask", { agentId: AGENT }, "m-tomas");
    expect(s.bridge.view().askedBy).toBe("m-tomas");
    await s.say("i-1", "Bo, you there?");
    expect(s.texts()).toEqual(["Tomás pressed Ask: that was meant for you. Answer them."]);
    expect(s.bridge.view().askedBy).toBe(null);
    await s.say("i-2", "Bo, you there?");
    expect(s.texts()).toHaveLength(1);
  });

  it("counts speech within 8 s of its voice stopping as a follow-up", async () => {
    const s = setup();
    await s.goLive();
    s.event({ type: "output_audio_buffer.started" });
    s.event({ type: "output_audio_buffer.stopped" });
    await vi.advanceTimersByTimeAsync(7_000);
    await s.say("i-1", "and the other one?");
    expect(s.texts()).toEqual([
      "That was someone in the huddle, right after you spoke. Answer only if it was meant for you; otherwise call stay_quiet.",
    ]);
    await vi.advanceTimersByTimeAsync(10_000);
    await s.say("i-2", "lunch anyone?");
    expect(s.texts()).toHaveLength(1);
  });

  it("holds its response while another agent speaks", async () => {
    const s = setup();
    await s.goLive();
    s.media.speak([OTHER]);
    s.media.sources([{ identity: OTHER, agent: true }]);
    await s.say("i-1", "Ada?");
    expect(s.texts()).toHaveLength(1);
    expect(s.responses()).toHaveLength(0);
    s.media.speak([]);
    expect(s.responses()).toHaveLength(1);
  });

  it("waits for a response in progress, and gives it up after 20 s of silence", async () => {
    const s = setup();
    await s.goLive();
    s.event({ type: "response.created" });
    await s.say("i-1", "Ada?");
    expect(s.responses()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(21_000);
    expect(s.responses()).toHaveLength(1);
  });

  it("logs the service's errors with its prefix", async () => {
    const s = setup();
    await s.goLive();
    s.event({ type: "error", error: { message: "rate limited" } });
    expect(s.logs).toEqual(["voice provider (huddle): rate limited"]);
  });
});

describe("tools", () => {
  it("answers each call once, with errors as answers", async () => {
    const s = setup();
    await s.goLive();
    await s.tool("t-1", "ask_agent_work", { request: "  summarise the thread " });
    await s.tool("t-1", "ask_agent_work", { request: "again" });
    await s.tool("t-2", "ask_agent_work", { request: " " });
    await s.tool("t-3", "no_such_tool");
    await s.tool("t-4", "read_notes", { after: 3.7 });
    await s.tool("t-5", "suggest_notes_fix", { correction: " Tomás, not Thomas ", line: 2.2 });
    s.voice.readNotes.mockRejectedValueOnce(new Error("The notes are off."));
    await s.tool("t-6", "read_notes");
    expect(s.voice.work).toHaveBeenCalledTimes(1);
    expect(s.voice.work).toHaveBeenCalledWith("c-1", "summarise the thread");
    expect(s.voice.readNotes).toHaveBeenCalledWith("c-1", 3);
    expect(s.voice.suggestNotes).toHaveBeenCalledWith("c-1", {
      correction: "Tomás, not Thomas",
      line: 2,
    });
    expect(s.outputs()).toEqual([
      {
        id: "t-1",
        output: {
          status: "started",
          note: "Ada is on it; the request is in the huddle's thread. Say so in a few words, then stay quiet until spoken to. Its answer comes as a system message.",
        },
      },
      { id: "t-2", output: { error: "Say what to ask it." } },
      { id: "t-3", output: { error: "There's no tool called no_such_tool." } },
      { id: "t-4", output: { notes: [{ id: 1, text: "hello" }] } },
      {
        id: "t-5",
        output: { ok: true, note: "Suggested. Say in a few words that you suggested it." },
      },
      { id: "t-6", output: { error: "The notes are off." } },
    ]);
    expect(s.bridge.view().phase).toBe("live");
  });

  it("stays quiet without asking for a response", async () => {
    const s = setup();
    await s.goLive();
    await s.tool("t-1", "stay_quiet");
    expect(s.outputs()).toEqual([{ id: "t-1", output: { ok: true } }]);
    expect(s.responses()).toHaveLength(0);
  });

  it("reports the work it handed on, with done ones' answers", async () => {
    const s = setup();
    await s.goLive();
    s.voice.work.mockResolvedValueOnce({
      id: "w-9",
      request: "deploy",
      status: "approval",
    });
    await s.tool("t-1", "ask_agent_work", { request: "deploy" });
    expect(s.outputs()[0]!.output).toEqual({
      status: "waiting_for_approval",
      note: "Ada's owner approves this first. Say it's waiting for approval.",
    });
    s.voice.transcript.mockResolvedValueOnce({
      id: "c-1",
      status: "live",
      actions: [{ id: "w-9", request: "deploy", status: "done", result: "x".repeat(700) }],
    });
    await vi.advanceTimersByTimeAsync(3_000);
    await s.tool("t-2", "check_agent_work");
    expect(s.outputs()[1]!.output).toEqual({
      requests: [{ request: "deploy", status: "done", answer: "x".repeat(600) }],
    });
  });
});

describe("the call's updates", () => {
  it("doesn't announce a first move to approval, but does a later change", async () => {
    const s = setup();
    await s.goLive();
    const record = (status: string, more: object = {}) => ({
      id: "c-1",
      status: "live",
      actions: [{ id: "w-1", request: "check the logs", status, ...more }],
    });
    s.voice.transcript
      .mockResolvedValueOnce(record("working"))
      .mockResolvedValueOnce(record("approval"))
      .mockResolvedValueOnce(record("approval"))
      .mockResolvedValueOnce(record("failed", { error: "" }));
    await vi.advanceTimersByTimeAsync(20_000);
    await vi.advanceTimersByTimeAsync(3_000);
    await vi.advanceTimersByTimeAsync(3_000);
    await vi.advanceTimersByTimeAsync(3_000);
    expect(s.texts()).toEqual([
      '"check the logs" is waiting for approval before Ada starts. Say so briefly.',
      'Ada couldn\'t finish "check the logs": it stopped. Say so briefly.',
    ]);
  });

  it("tells who joined and left, without asking for a response, and leaves an ended huddle", async () => {
    const s = setup();
    await s.goLive();
    s.bridge.setHuddle(huddle({ participants: [{ memberId: "m-mira" }, { memberId: "m-ana" }] }));
    expect(s.texts()).toEqual(["Someone joined the huddle. Tomás left. In it now: Mira, Someone."]);
    s.bridge.setHuddle(huddle({ participants: [] }));
    expect(s.texts()[1]).toBe("Mira, Someone left. Nobody else is in it now.");
    expect(s.responses()).toHaveLength(0);
    s.bridge.setHuddle(huddle({ status: "ended" }));
    await vi.advanceTimersByTimeAsync(0);
    expect(s.bridge.view().phase).toBe("ended");
  });

  it("asks the server once when the agent seems gone, and hangs up when it is", async () => {
    const s = setup();
    await s.goLive();
    let reply: (h: Huddle) => void = () => {};
    s.huddles.get.mockImplementationOnce(() => new Promise((done) => (reply = done)));
    s.bridge.setHuddle(huddle({ agents: [] }));
    s.bridge.setHuddle(huddle({ agents: [] }));
    expect(s.huddles.get).toHaveBeenCalledTimes(1);
    reply(huddle({ agents: [] }));
    await vi.advanceTimersByTimeAsync(0);
    expect(s.bridge.view().phase).toBe("ended");
  });

  it("tells each permission request once, saying who decides", async () => {
    const s = setup();
    await s.goLive();
    const request = { id: "p-1", summary: "read the repo", deciderIds: ["m-mira"] };
    s.bridge.onPermission(request, true);
    s.bridge.onPermission(request, true);
    s.bridge.onPermission({ ...request, id: "p-2" }, false);
    expect(s.texts()).toEqual([
      "Ada is asking permission to: read the repo. The person who added you can allow or deny it on their screen: say so.",
      "Ada is asking permission to: read the repo. Its owner decides; say it's waiting for them.",
    ]);
  });
});

describe("limits and leaving", () => {
  it.each([
    ["the day's minutes ran short", 120, "daily_limit"],
    ["the per-call limit", 900, "time_limit"],
  ])("warns once a minute before %s, then ends with its reason", async (_, max, reason) => {
    const s = setup({ maxSeconds: max });
    await s.goLive();
    await vi.advanceTimersByTimeAsync((max - 61) * 1000);
    expect(s.texts()).not.toContain(MINUTE_LEFT);
    await vi.advanceTimersByTimeAsync(2_000);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(s.texts().filter((t) => t === MINUTE_LEFT)).toHaveLength(1);
    expect(s.bridge.view().phase).toBe("live");
    await vi.advanceTimersByTimeAsync(30_000);
    expect(s.voice.end).toHaveBeenCalledWith("c-1", reason, []);
  });

  it("leaves 600 ms after its goodbye stops, or after 6 s of talking", async () => {
    const s = setup();
    await s.goLive();
    s.event({ type: "output_audio_buffer.started" });
    await s.tool("t-1", "leave_huddle");
    expect(s.responses()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(2_000);
    s.event({ type: "output_audio_buffer.stopped" });
    await vi.advanceTimersByTimeAsync(599);
    expect(s.bridge.view().phase).toBe("live");
    await vi.advanceTimersByTimeAsync(1);
    expect(s.bridge.view().phase).not.toBe("live");

    const long = setup();
    await long.goLive();
    long.event({ type: "output_audio_buffer.started" });
    await long.tool("t-1", "leave_huddle");
    await vi.advanceTimersByTimeAsync(5_999);
    expect(long.bridge.view().phase).toBe("live");
    await vi.advanceTimersByTimeAsync(1);
    expect(long.voice.end).toHaveBeenCalledWith("c-1", "hung_up", []);

    const quiet = setup();
    await quiet.goLive();
    await quiet.tool("t-1", "leave_huddle");
    await vi.advanceTimersByTimeAsync(1_500);
    expect(quiet.voice.end).toHaveBeenCalled();
  });
});

describe("the transcript", () => {
  it("sends final turns with their speaker, keeps them after a failed flush, and hangs up on 409", async () => {
    const s = setup();
    await s.goLive();
    s.media.speak(["m-tomas"]);
    s.voice.transcript.mockRejectedValueOnce(new ApiError("offline", 0));
    await s.say("i-1", "hello there");
    await vi.advanceTimersByTimeAsync(2_000);
    await vi.advanceTimersByTimeAsync(2_000);
    const sends = s.voice.transcript.mock.calls as unknown as [string, unknown[]][];
    expect(sends.map(([, turns]) => turns)).toEqual([
      [expect.objectContaining({ id: "i-1", text: "hello there", speaker: "m-tomas" })],
      [expect.objectContaining({ id: "i-1", text: "hello there", speaker: "m-tomas" })],
    ]);
    s.voice.transcript.mockRejectedValueOnce(new ApiError("over", 409));
    await vi.advanceTimersByTimeAsync(20_000);
    expect(s.voice.end).toHaveBeenCalledWith("c-1", "hung_up", [
      expect.objectContaining({ id: "i-1" }),
    ]);
    expect(s.bridge.view().phase).toBe("ended");
  });

  it("ends with keep-alive on unload, carrying only unsent turns within 64 KiB", async () => {
    const s = setup();
    await s.goLive();
    await s.say("i-1", "first");
    await vi.advanceTimersByTimeAsync(2_000);
    for (let i = 2; i < 8; i++) await s.say(`i-${i}`, "y".repeat(20_000), 10);
    s.bridge.unload();
    expect(s.bridge.view().phase).toBe("ended");
    const [callId, reason, turns, keepalive] = s.voice.end.mock.calls[0] as unknown as [
      string,
      string,
      { id: string }[],
      boolean,
    ];
    expect([callId, reason, keepalive]).toEqual(["c-1", "hung_up", true]);
    // Three of the six 20 kB turns fit; the one already sent isn't sent again.
    expect(turns.map((t) => t.id)).toEqual(["i-2", "i-3", "i-4"]);
    expect(new TextEncoder().encode(JSON.stringify({ reason, turns })).length).toBeLessThan(
      64 * 1024,
    );
  });
});
