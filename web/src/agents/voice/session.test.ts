import { describe, expect, it, vi } from "vitest";
import { ApiError } from "../../lib/api/errors";
import { NO_WEBRTC_WEBKITGTK_TEXT } from "../../lib/media";
import { MINUTE_LEFT, NO_AGENT_TO_ASK, SAY_WHAT, FORM_CLOSED } from "./phrases";
import { CallSession, type CallSetup } from "./session";
import { FakeClock, FakeLink, fakeStream } from "./testing";
import type { CallAction, CallPhase } from "./types";

interface Options {
  maxSeconds?: number;
  refusal?: string | null;
  micError?: string;
  linkError?: string;
  setup?: Partial<CallSetup>;
}

const flush = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function harness(options: Options = {}) {
  const clock = new FakeClock();
  const link = new FakeLink();
  const mic = fakeStream();
  const api = {
    start: vi.fn(async (_body: unknown) => ({
      call: {
        id: "call-1",
        cardMessageId: "m-card",
        maxSeconds: options.maxSeconds ?? 900,
        actions: [],
      },
      connect: { url: "https://voice.example.com/calls", clientSecret: "ek_secret" },
    })),
    get: vi.fn(async (_id: string) => ({
      id: "call-1",
      status: "ended" as const,
      endReason: "voice_off" as const,
    })),
    connected: vi.fn(async (_id: string, _provider: string) => ({})),
    transcript: vi.fn(async (_id: string, _turns: readonly unknown[]) => ({
      id: "call-1",
      status: "live" as const,
    })),
    work: vi.fn(async (_id: string, request: string): Promise<CallAction> => ({
      id: "act-1",
      request,
      status: "queued",
    })),
    end: vi.fn(
      async (_id: string, reason: string, _turns: readonly unknown[], _keepalive?: boolean) => ({
        endReason: reason as never,
        actions: [],
        durationSeconds: 42,
      }),
    ),
  };
  const openMicrophone = vi.fn(async () => {
    if (options.micError) throw new Error(options.micError);
    return mic;
  });
  let linkGate: Promise<void> = Promise.resolve();
  const session = new CallSession(
    {
      purpose: "chat",
      roomId: "r-chat",
      agentId: "m-scout",
      agentName: "Scout",
      callerName: "Nelka Dev",
      callerId: "m-me",
      perCallSeconds: 900,
      ...options.setup,
    },
    {
      api,
      refusal: () => options.refusal ?? null,
      openMicrophone,
      openLink: async (_connect, _mic, onEvent, onFail) => {
        await linkGate;
        if (options.linkError) throw new Error(options.linkError);
        link.onEvent = onEvent;
        link.onFail = onFail;
        return link;
      },
      clock,
      log: () => {},
    },
  );
  const phases: CallPhase[] = [];
  session.subscribe(() => {
    const phase = session.getSnapshot().phase;
    if (phases.at(-1) !== phase) phases.push(phase);
  });
  return {
    session,
    api,
    link,
    mic,
    clock,
    phases,
    openMicrophone,
    view: () => session.getSnapshot(),
    holdLink() {
      let release = () => {};
      linkGate = new Promise<void>((resolve) => (release = resolve));
      return release;
    },
    async live() {
      expect(await session.start()).toBeNull();
      expect(session.getSnapshot().phase).toBe("live");
    },
    /** The service plays an event, then pending answers settle. */
    async event(event: Record<string, unknown>) {
      link.event(event);
      await flush();
    },
  };
}

const said = (role: "caller" | "agent", id: string, text: string) =>
  role === "caller"
    ? {
        type: "conversation.item.input_audio_transcription.completed",
        item_id: id,
        transcript: text,
      }
    : { type: "response.output_audio_transcript.done", item_id: id, transcript: text };
const tool = (callId: string, name: string, args: unknown = {}) => ({
  type: "response.function_call_arguments.done",
  call_id: callId,
  name,
  arguments: JSON.stringify(args),
});

describe("starting a call", () => {
  it("makes the call, connects the link and goes live, keeping the secret to itself", async () => {
    const h = harness();
    await h.live();
    expect(h.phases).toEqual(["connecting", "live"]);
    expect(h.api.start).toHaveBeenCalledWith({ purpose: "chat", roomId: "r-chat" });
    expect(h.api.connected).toHaveBeenCalledWith("call-1", "rtc_1");
    expect(h.view()).toMatchObject({
      callId: "call-1",
      cardMessageId: "m-card",
      maxSeconds: 900,
      connectedAt: h.clock.time,
    });
    expect(JSON.stringify(h.view())).not.toContain("ek_secret");
  });

  it("starts a setup call without a room", async () => {
    const h = harness({
      setup: { purpose: "setup", roomId: null, agentId: null, agentName: "Guide" },
    });
    await h.live();
    expect(h.api.start).toHaveBeenCalledWith({ purpose: "setup" });
  });

  it.each([
    [
      "no WebRTC (WebKitGTK)",
      { refusal: NO_WEBRTC_WEBKITGTK_TEXT },
      NO_WEBRTC_WEBKITGTK_TEXT,
      "failed",
      false,
    ],
    [
      "a refused microphone",
      { micError: "Pellmora can't use the microphone." },
      "Pellmora can't use the microphone.",
      "failed",
      false,
    ],
    [
      "a link that won't open",
      { linkError: "The voice service didn't answer in time." },
      "The voice service didn't answer in time.",
      "never_connected",
      true,
    ],
  ] as const)("fails on %s", async (_name, options, message, reason, told) => {
    const h = harness(options);
    expect(await h.session.start()).toBe(message);
    expect(h.view()).toMatchObject({ phase: "failed", error: message, endReason: reason });
    expect(h.api.start).toHaveBeenCalledTimes(told ? 1 : 0);
    expect(h.api.end).toHaveBeenCalledTimes(told ? 1 : 0);
    if (told) expect(h.api.end.mock.calls[0]!.slice(0, 2)).toEqual(["call-1", "never_connected"]);
    // A microphone that opened is let go.
    if ("linkError" in options) expect(h.mic.track.stopped).toBe(true);
  });

  it("a hang-up while the microphone opens makes no call at all", async () => {
    const h = harness();
    const starting = h.session.start();
    await h.session.hangUp();
    expect(await starting).toBeNull();
    expect(h.api.start).not.toHaveBeenCalled();
    expect(h.mic.track.stopped).toBe(true);
    expect(h.view()).toMatchObject({ phase: "ended", endReason: "hung_up" });
  });

  it("doesn't even open the microphone where WebRTC is missing", async () => {
    const h = harness({ refusal: NO_WEBRTC_WEBKITGTK_TEXT });
    await h.session.start();
    expect(h.openMicrophone).not.toHaveBeenCalled();
  });

  it("a hang-up before the server answers ends the new call at once without turns", async () => {
    const h = harness();
    let answer = () => {};
    const held = new Promise<void>((resolve) => (answer = resolve));
    const made = h.api.start.getMockImplementation()!;
    h.api.start.mockImplementationOnce(async (body) => {
      await held;
      return made(body);
    });
    const starting = h.session.start();
    await vi.waitFor(() => expect(h.api.start).toHaveBeenCalled());
    await h.session.hangUp();
    answer();
    expect(h.view()).toMatchObject({ phase: "ended", endReason: "hung_up" });
    expect(await starting).toBeNull();
    expect(h.api.end).toHaveBeenCalledWith("call-1", "hung_up", []);
    expect(h.api.connected).not.toHaveBeenCalled();
    expect(h.mic.track.stopped).toBe(true);
  });

  it("a hang-up while the link opens tells the server once and closes the link", async () => {
    const h = harness();
    const release = h.holdLink();
    const starting = h.session.start();
    await vi.waitFor(() => expect(h.view().phase).toBe("connecting"));
    await h.session.hangUp();
    release();
    await starting;
    expect(h.api.end).toHaveBeenCalledTimes(1);
    expect(h.link.closes).toBe(1);
    expect(h.api.connected).not.toHaveBeenCalled();
    expect(h.view().phase).toBe("ended");
  });
});

describe("time on a call", () => {
  it.each([
    ["today's allowance ran short", 540, "daily_limit"],
    ["the per-call maximum", 900, "time_limit"],
  ])("ends when %s (%s s)", async (_name, maxSeconds, reason) => {
    const h = harness({ maxSeconds });
    await h.live();
    h.clock.advance((maxSeconds - 61) * 1000);
    expect(h.link.systemTexts()).toEqual([]);
    h.clock.advance(1000);
    expect(h.link.systemTexts()).toEqual([MINUTE_LEFT]);
    h.clock.advance(59_000);
    expect(h.view().phase).toBe("live");
    h.clock.advance(1000);
    await flush();
    expect(h.api.end).toHaveBeenCalledWith("call-1", reason, []);
    expect(h.view()).toMatchObject({ phase: "ended", endReason: reason });
    expect(h.link.systemTexts()).toEqual([MINUTE_LEFT]);
  });
});

describe("tools", () => {
  it("answers a tool call id once though it comes twice", async () => {
    const h = harness();
    await h.live();
    await h.event(tool("c1", "check_agent_work"));
    await h.event({
      type: "response.done",
      response: {
        output: [
          { type: "function_call", call_id: "c1", name: "check_agent_work", arguments: "{}" },
        ],
      },
    });
    expect(h.link.toolOutputs()).toEqual([{ callId: "c1", output: { requests: [] } }]);
  });

  it("hands work to the agent and reports on it", async () => {
    const h = harness();
    await h.live();
    await h.event(tool("c1", "ask_agent_work", { request: "  Check the build  " }));
    expect(h.api.work).toHaveBeenCalledWith("call-1", "Check the build");
    expect(h.view().actions).toEqual([
      { id: "act-1", request: "Check the build", status: "queued" },
    ]);
    h.session.update({
      status: "live",
      actions: [
        { id: "act-1", request: "Check the build", status: "done", result: "x".repeat(700) },
      ],
    });
    await h.event(tool("c2", "check_agent_work"));
    expect(h.link.toolOutputs()).toEqual([
      {
        callId: "c1",
        output: {
          status: "started",
          note: "Scout is on it. Keep talking; its answer comes as a system message.",
        },
      },
      {
        callId: "c2",
        output: {
          requests: [{ request: "Check the build", status: "done", answer: "x".repeat(600) }],
        },
      },
    ]);
  });

  it.each<[string, Partial<CallSetup>, Record<string, unknown>, unknown]>([
    ["an empty request", {}, { request: "   " }, { error: SAY_WHAT }],
    [
      "a setup call",
      { purpose: "setup", roomId: null },
      { request: "Do it" },
      { error: NO_AGENT_TO_ASK },
    ],
  ])("refuses work on %s", async (_name, setup, args, output) => {
    const h = harness({ setup });
    await h.live();
    await h.event(tool("c1", "ask_agent_work", args));
    expect(h.link.toolOutputs()).toEqual([{ callId: "c1", output }]);
    expect(h.api.work).not.toHaveBeenCalled();
  });

  it("says when work waits for approval, and turns a failure into an error answer", async () => {
    const h = harness();
    await h.live();
    h.api.work.mockResolvedValueOnce({ id: "act-1", request: "Deploy", status: "approval" });
    h.api.work.mockRejectedValueOnce(new Error("The agent is offline."));
    await h.event(tool("c1", "ask_agent_work", { request: "Deploy" }));
    await h.event(tool("c2", "ask_agent_work", { request: "Again" }));
    expect(h.link.toolOutputs()).toEqual([
      {
        callId: "c1",
        output: {
          status: "waiting_for_approval",
          note: "Scout's owner approves this first. Tell the caller it's waiting for approval.",
        },
      },
      { callId: "c2", output: { error: "The agent is offline." } },
    ]);
  });

  it("fills the setup form, and says when there is none", async () => {
    const fill = vi.fn(() => ({ form: "Name: Scout", problems: [] }));
    const review = () => ({ form: "Name: Scout", ready: true, missing: [] });
    const h = harness({ setup: { purpose: "setup", form: { fill, review } } });
    await h.live();
    await h.event(tool("c1", "fill_agent_setup", { name: "Scout" }));
    await h.event(tool("c2", "show_review"));
    await h.event(tool("c3", "no_such_tool"));
    expect(fill).toHaveBeenCalledWith({ name: "Scout" });
    expect(h.link.toolOutputs().map((o) => o.output)).toEqual([
      { form: "Name: Scout", problems: [] },
      { form: "Name: Scout", ready: true, missing: [] },
      { error: "There's no tool called no_such_tool." },
    ]);
    const bare = harness({ setup: { purpose: "setup" } });
    await bare.live();
    await bare.event(tool("c1", "show_review"));
    expect(bare.link.toolOutputs()).toEqual([{ callId: "c1", output: { error: FORM_CLOSED } }]);
  });

  it.each([
    ["while the agent speaks: 6 s", true, null, 6_000],
    ["while the agent speaks, 600 ms after it stops", true, 2_000, 2_600],
    ["in silence: 1.5 s", false, null, 1_500],
  ])("says goodbye %s", async (_name, speaking, stopsAt, endsAt) => {
    const h = harness();
    await h.live();
    if (speaking) await h.event({ type: "output_audio_buffer.started" });
    await h.event(tool("c1", "end_call"));
    expect(h.link.toolOutputs()).toEqual([{ callId: "c1", output: { ok: true } }]);
    expect(h.link.responses()).toBe(0);
    if (stopsAt !== null) {
      h.clock.advance(stopsAt);
      await h.event({ type: "output_audio_buffer.stopped" });
      h.clock.advance(endsAt - stopsAt - 1);
    } else h.clock.advance(endsAt - 1);
    expect(h.view().phase).toBe("live");
    h.clock.advance(1);
    await flush();
    expect(h.view()).toMatchObject({ phase: "ended", endReason: "hung_up" });
  });
});

describe("telling the service", () => {
  it("asks for a response only while none is active", async () => {
    const h = harness();
    await h.live();
    await h.event({ type: "response.created" });
    await h.event(tool("c1", "check_agent_work"));
    expect(h.link.responses()).toBe(0);
    await h.event({ type: "response.done", response: { output: [] } });
    expect(h.link.responses()).toBe(1);
    // That request counts as active until the service is done with it.
    await h.event(tool("c2", "check_agent_work"));
    expect(h.link.responses()).toBe(1);
  });

  it("takes a response active for over 20 s in silence as finished", async () => {
    const h = harness();
    await h.live();
    await h.event({ type: "response.created" });
    await h.event(tool("c1", "check_agent_work"));
    h.clock.advance(20_000);
    expect(h.link.responses()).toBe(0);
    h.clock.advance(1_000);
    expect(h.link.responses()).toBe(1);
  });

  it.each<[string, CallAction["status"][], string[]]>([
    [
      "queued, then approval",
      ["queued", "approval"],
      ['"Deploy" is waiting for approval before Scout starts. Say so briefly.'],
    ],
    ["approval when first heard of", ["approval"], []],
    [
      "done",
      ["working", "done"],
      [
        'Scout finished "Deploy". Its answer: Shipped\nTell Nelka Dev the gist in a sentence or two of plain speech, and offer more detail. The full answer is in their chat.',
      ],
    ],
    [
      "failed",
      ["working", "failed"],
      ['Scout couldn\'t finish "Deploy": Disk full. Tell Nelka Dev briefly.'],
    ],
    ["the same status twice", ["working", "working"], []],
  ])("tells about actions: %s", async (_name, statuses, told) => {
    const h = harness();
    await h.live();
    for (const status of statuses)
      h.session.update({
        status: "live",
        actions: [{ id: "a1", request: "Deploy", status, result: "Shipped", error: "Disk full" }],
      });
    expect(h.link.systemTexts()).toEqual(told);
    expect(h.view().actions[0]!.status).toBe(statuses.at(-1));
  });

  it("tells about each permission request once, naming who decides", async () => {
    const h = harness();
    await h.live();
    h.session.permission({ id: "p1", summary: "run npm test", deciderIds: ["m-me"] });
    h.session.permission({ id: "p1", summary: "run npm test", deciderIds: ["m-me"] });
    h.session.permission({ id: "p2", summary: "push to main", deciderIds: ["m-owner"] });
    expect(h.link.systemTexts()).toEqual([
      "Scout is asking permission to: run npm test. Nelka Dev can allow or deny it on their screen: ask them to.",
      "Scout is asking permission to: push to main. Its owner decides; say it's waiting for them.",
    ]);
  });

  it("finishes when the server's record says the call ended", async () => {
    const h = harness();
    await h.live();
    h.clock.advance(5_400);
    h.session.update({ status: "ended", endReason: "voice_off", actions: [] });
    expect(h.view()).toMatchObject({ phase: "ended", endReason: "voice_off", durationSeconds: 5 });
    expect(h.link.closes).toBe(1);
    expect(h.api.end).not.toHaveBeenCalled();
  });
});

describe("transcript uploads", () => {
  it("uploads final turns 1.5 s on, keeps them on a failure, and finishes on a 409", async () => {
    const h = harness();
    await h.live();
    await h.event(said("caller", "c1", "Hello"));
    h.api.transcript.mockRejectedValueOnce(new ApiError("offline", 0));
    h.clock.advance(2_000);
    await flush();
    h.clock.advance(2_000);
    await flush();
    expect(
      h.api.transcript.mock.calls.map((c) => (c[1] as { id: string }[]).map((t) => t.id)),
    ).toEqual([["c1"], ["c1"]]);
    // Nothing new: the next upload waits 20 s, and brings the actions anyway.
    h.clock.advance(18_000);
    await flush();
    expect(h.api.transcript).toHaveBeenCalledTimes(2);
    h.api.transcript.mockRejectedValueOnce(new ApiError("Call is over", 409));
    h.clock.advance(2_000);
    await flush();
    expect(h.api.transcript).toHaveBeenLastCalledWith("call-1", []);
    expect(h.api.get).toHaveBeenCalledWith("call-1");
    expect(h.view()).toMatchObject({ phase: "ended", endReason: "voice_off" });
  });

  it("ends with every turn on hang-up, and ends locally when the server can't be told", async () => {
    const h = harness();
    await h.live();
    await h.event(said("caller", "c1", "Hi"));
    await h.event({
      type: "response.output_item.added",
      item: { type: "message", role: "assistant", id: "a1" },
    });
    h.api.end.mockRejectedValueOnce(new Error("offline"));
    await h.session.hangUp();
    expect(h.api.end.mock.calls[0]![2]).toEqual([
      expect.objectContaining({ id: "c1", text: "Hi" }),
      expect.objectContaining({ id: "a1", text: "" }),
    ]);
    expect(h.view()).toMatchObject({ phase: "ended", endReason: "hung_up" });
    await h.session.hangUp();
    expect(h.api.end).toHaveBeenCalledTimes(1);
  });
});

describe("leaving the page", () => {
  it("ends with keep-alive, carrying only the turns the server hasn't had", async () => {
    const h = harness();
    await h.live();
    await h.event(said("caller", "c1", "Sent already"));
    h.clock.advance(2_000);
    await flush();
    await h.event(said("agent", "a1", "Not yet sent"));
    h.session.unload();
    expect(h.api.end).toHaveBeenCalledWith(
      "call-1",
      "hung_up",
      [expect.objectContaining({ id: "a1", text: "Not yet sent" })],
      true,
    );
    expect(h.view().phase).toBe("ended");
    expect(h.link.closes).toBe(1);
    h.session.unload();
    expect(h.api.end).toHaveBeenCalledTimes(1);
  });

  it("counts the turns of an upload still on its way as not had", async () => {
    const h = harness();
    await h.live();
    await h.event(said("caller", "c1", "In flight"));
    h.api.transcript.mockReturnValueOnce(new Promise(() => {}));
    h.clock.advance(2_000);
    h.session.unload();
    expect(h.api.end.mock.calls[0]![2]).toEqual([expect.objectContaining({ id: "c1" })]);
  });
});

describe("mute", () => {
  it("turns the link's microphone off and shows it", async () => {
    const h = harness();
    await h.live();
    h.session.setMuted(true);
    expect(h.link.muted).toBe(true);
    expect(h.view().muted).toBe(true);
  });
});
