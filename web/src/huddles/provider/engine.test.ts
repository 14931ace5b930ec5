import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LOST_CONNECTION, OTHER_DEVICE } from "../media/HuddleMedia";
import type { HuddleLeftEvent } from "../types";
import type { BridgeParams } from "../extensions";
import { ALONE_LEFT_TEXT, NO_WEBRTC } from "./engine";
import { FakeBridge, FakeMedia, ME, huddle, joinAnswer, rig, type Rig } from "./testing";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

const flush = () => vi.advanceTimersByTimeAsync(0);

/** A rig already in huddle "h-1" of #general, connected. */
async function inHuddle(r: Rig = rig(), h = huddle()) {
  r.api.join.mockResolvedValueOnce(joinAnswer(h));
  await r.engine.join(h.id);
  return r;
}

/** The next media controller fails to connect; later ones connect. */
function failNextMedia(r: Rig, message: string) {
  const make = r.deps.createMedia;
  r.deps.createMedia = () => {
    r.deps.createMedia = make;
    const media = new FakeMedia();
    media.failWith = message;
    r.medias.push(media);
    return media;
  };
}

function first<T>(list: readonly T[]): T {
  const [item] = list;
  if (item === undefined) throw new Error("Empty list");
  return item;
}

function apiError(message: string, status: number) {
  return Object.assign(new Error(message), { status });
}

describe("live records and events", () => {
  it("keeps a huddle live only while it is live and concerns the viewer", () => {
    const { engine } = rig();
    engine.upsert(huddle());
    engine.upsert(huddle({ id: "h-elsewhere", roomId: "x-other" }));
    engine.upsert(huddle({ id: "h-rung", roomId: "x-other", ringing: [ME] }));
    engine.upsert(huddle({ id: "h-in", roomId: "x-other", participants: [{ memberId: ME }] }));
    expect([...engine.getState().live.keys()]).toEqual(["h-1", "h-rung", "h-in"]);
    engine.upsert(huddle({ status: "ended" }));
    expect(engine.getState().live.has("h-1")).toBe(false);
  });

  it("loads the list on coming online, keeping who invited and dropping a late answer", async () => {
    const r = rig();
    r.engine.onRinging({ huddle: huddle({ ringing: [ME] }), invitedBy: "m-ana" });
    r.api.list.mockResolvedValueOnce({
      live: [huddle(), huddle({ id: "h-2" })],
      ringing: [huddle({ ringing: [ME] }), huddle({ id: "h-2", ringing: [ME] })],
    });
    await r.engine.load();
    const rings = r.engine.ringing().map((e) => [e.huddle.id, e.invitedBy]);
    expect(rings).toEqual([
      ["h-1", "m-ana"],
      ["h-2", null],
    ]);

    let answer!: (list: { live: []; ringing: [] }) => void;
    r.api.list.mockReturnValueOnce(new Promise((done) => (answer = done)));
    const loading = r.engine.load();
    r.engine.cancelLoad();
    answer({ live: [], ringing: [] });
    await loading;
    expect(r.engine.getState().live.size).toBe(2);
  });

  it("tears the current huddle down when the list no longer has it", async () => {
    const r = await inHuddle();
    await r.engine.load();
    expect(r.engine.getState().current).toBeNull();
    expect(r.media(0).disconnect).toHaveBeenCalled();
    expect(r.api.leave).not.toHaveBeenCalled();
  });

  it("rings, notifies only without focus, and drops the ring when no longer rung", () => {
    let focused = true;
    const r = rig({ focused: () => focused });
    r.engine.onRinging({ huddle: huddle({ ringing: [ME] }), invitedBy: "m-ana" });
    expect(r.deps.ringNotice).not.toHaveBeenCalled();
    focused = false;
    r.engine.onRinging({ huddle: huddle({ id: "h-2", ringing: [ME] }), invitedBy: null });
    expect(r.deps.ringNotice).toHaveBeenCalledWith(expect.objectContaining({ id: "h-2" }), null);

    r.engine.onUpdated(huddle({ ringing: [ME], participants: [{ memberId: "m-bo" }] }));
    expect(r.engine.getState().rings.get("h-1")?.huddle.participants).toEqual([
      { memberId: "m-bo" },
    ]);
    r.engine.onUpdated(huddle({ ringing: [] }));
    r.engine.onRingStopped("h-2");
    expect(r.engine.ringing()).toEqual([]);
  });

  it("doesn't ring for the huddle the user is in", async () => {
    const r = await inHuddle();
    r.engine.onRinging({ huddle: huddle({ ringing: [ME] }), invitedBy: "m-ana" });
    expect(r.engine.getState().rings.size).toBe(0);
  });

  it.each<[HuddleLeftEvent["reason"], { message: string; tone?: string }[]]>([
    ["replaced", [{ message: OTHER_DEVICE }]],
    [
      "removed",
      [{ message: "You were taken out of the huddle: you're no longer in its conversation." }],
    ],
    ["dropped", [{ message: LOST_CONNECTION }]],
    ["ended", []],
    ["left", []],
  ])("a left event with reason %s tears down without a leave request", async (reason, toasts) => {
    const r = await inHuddle();
    r.engine.onLeft({ huddleId: "h-1", participantId: "p-other", reason });
    expect(r.engine.getState().current).not.toBeNull();
    r.engine.onLeft({ huddleId: "h-1", participantId: "p-h-1", reason });
    expect(r.engine.getState()).toMatchObject({ current: null, windowOpen: false });
    expect(r.toasts).toEqual(toasts);
    expect(r.api.leave).not.toHaveBeenCalled();
  });

  it("follows a move to another huddle with the same media", async () => {
    const r = await inHuddle();
    r.api.get.mockResolvedValueOnce(huddle({ id: "h-9", roomId: "r-design" }));
    r.engine.onLeft({
      huddleId: "h-1",
      participantId: "p-h-1",
      reason: "moved",
      movedTo: { huddleId: "h-9", participantId: "p-9", roomId: "r-design" },
    });
    await flush();
    const { current, live } = r.engine.getState();
    expect(current).toMatchObject({ huddleId: "h-9", participantId: "p-9", roomId: "r-design" });
    expect(current?.media).toBe(r.media(0));
    expect(live.has("h-9")).toBe(true);
    expect(r.media(0).disconnect).not.toHaveBeenCalled();
  });

  it("empties everything and tears down when huddles are turned off", async () => {
    const r = await inHuddle();
    r.engine.onRinging({ huddle: huddle({ id: "h-2", ringing: [ME] }), invitedBy: null });
    r.engine.setEnabled(false);
    expect(r.engine.getState()).toMatchObject({ current: null });
    expect(r.engine.getState().live.size + r.engine.getState().rings.size).toBe(0);
  });
});

describe("starting and joining", () => {
  it("enters with a join answer: window, live record, ring gone, join-muted connect", async () => {
    const r = rig({ joinMuted: () => true });
    r.engine.onRinging({ huddle: huddle({ ringing: [ME] }), invitedBy: "m-ana" });
    await inHuddle(r);
    const state = r.engine.getState();
    expect(state).toMatchObject({ windowOpen: true, busy: false, current: { huddleId: "h-1" } });
    expect(state.rings.size).toBe(0);
    expect(r.media(0).connected).toEqual({
      url: "wss://media.example",
      token: "secret-p-h-1",
      muted: true,
    });
    // The join token stays with the media controller.
    const seen = JSON.stringify({ ...state, current: { ...state.current, media: null } });
    expect(seen).not.toContain("secret");
  });

  it("shows the window instead of joining the huddle the user is in", async () => {
    const focusOwnWindow = vi.fn();
    const r = await inHuddle(rig({ focusOwnWindow }));
    r.engine.hideWindow();
    await r.engine.start("r-general");
    await r.engine.join("h-1");
    expect(r.engine.getState().windowOpen).toBe(true);
    expect(r.api.start).not.toHaveBeenCalled();
    expect(r.api.join).toHaveBeenCalledTimes(1);
    // A pop-out of its own is brought forward each time.
    expect(focusOwnWindow).toHaveBeenCalledTimes(2);
  });

  it("asks before leaving a huddle elsewhere, and confirming sends no leave for it", async () => {
    const r = await inHuddle();
    r.answer = false;
    await r.engine.start("r-design");
    expect(r.asks).toEqual([
      "Leave the huddle in #general? | You can be in one huddle at a time. | Leave and join",
    ]);
    expect(r.api.start).not.toHaveBeenCalled();

    r.answer = true;
    await r.engine.start("r-design");
    expect(r.api.start).toHaveBeenCalledWith("r-design");
    expect(r.media(0).disconnect).toHaveBeenCalled();
    expect(r.api.leave).not.toHaveBeenCalled();
    expect(r.engine.getState().current).toMatchObject({ roomId: "r-design", media: r.media(1) });
    expect(r.toasts).toEqual([]);
  });

  it("names the other conversation when the old huddle is no longer live", async () => {
    const r = await inHuddle();
    r.engine.upsert(huddle({ status: "ended" }));
    r.answer = false;
    await r.engine.start("r-design");
    expect(r.asks[0]).toMatch(/^Leave the huddle in the other conversation\?/);
  });

  it("asks to end a call with an agent, hanging it up before joining", async () => {
    const r = rig({ voiceCallOpen: () => true });
    r.answer = false;
    await r.engine.join("h-1");
    expect(r.deps.hangUpVoice).not.toHaveBeenCalled();
    expect(r.api.join).not.toHaveBeenCalled();
    r.answer = true;
    await r.engine.join("h-1");
    expect(r.asks[0]).toBe(
      "End your call with the agent? | You can be on one call at a time. Joining the huddle ends the call. | End call and join",
    );
    expect(r.deps.hangUpVoice).toHaveBeenCalled();
    expect(r.api.join).toHaveBeenCalled();
  });

  it("sends nothing without WebRTC", async () => {
    const r = rig({ webrtc: () => false });
    await r.engine.start("r-general");
    await r.engine.join("h-1");
    await r.engine.joinMeeting("mt-1", "r-general");
    expect(r.api.start).not.toHaveBeenCalled();
    expect(r.api.join).not.toHaveBeenCalled();
    expect(r.toasts).toEqual(Array(3).fill({ message: NO_WEBRTC, tone: "danger" }));
  });

  it("is busy during the request and shows a refusal as a danger toast", async () => {
    const r = rig();
    let refuse!: (error: Error) => void;
    r.api.start.mockReturnValueOnce(new Promise((_, fail) => (refuse = fail)));
    const starting = r.engine.start("r-general");
    await flush();
    expect(r.engine.getState().busy).toBe(true);
    refuse(new Error("This huddle is locked."));
    await starting;
    expect(r.engine.getState().busy).toBe(false);
    expect(r.toasts).toEqual([{ message: "This huddle is locked.", tone: "danger" }]);
  });

  it("a failed connect clears the huddle, closes the window and sends leave", async () => {
    const r = rig();
    failNextMedia(r, "Couldn't connect to the huddle: refused.");
    await r.engine.join("h-1");
    expect(r.engine.getState()).toMatchObject({ current: null, windowOpen: false, busy: false });
    expect(r.media(0).disconnect).toHaveBeenCalled();
    expect(r.api.leave).toHaveBeenCalledWith("h-1");
    expect(r.toasts).toEqual([
      { message: "Couldn't connect to the huddle: refused.", tone: "danger" },
    ]);
  });
});

describe("leaving", () => {
  it("plays the leave sound, tears down, then sends leave; a failure is a danger toast", async () => {
    const r = await inHuddle();
    r.sounds.length = 0;
    r.api.leave.mockRejectedValueOnce(new Error("The server answered 500."));
    expect(r.engine.leave()).toBe(true);
    expect(r.sounds).toEqual(["huddle-leave"]);
    expect(r.engine.getState()).toMatchObject({ current: null, windowOpen: false });
    expect(r.media(0).disconnect).toHaveBeenCalled();
    await flush();
    expect(r.api.leave).toHaveBeenCalledWith("h-1");
    expect(r.toasts).toEqual([{ message: "The server answered 500.", tone: "danger" }]);
    expect(r.engine.leave()).toBe(false);
  });

  it("sends the keep-alive leave on unload only while in a huddle", async () => {
    const r = rig();
    r.engine.unload();
    expect(r.deps.leaveOnUnload).not.toHaveBeenCalled();
    await inHuddle(r);
    r.engine.unload();
    expect(r.deps.leaveOnUnload).toHaveBeenCalledWith("h-1");
  });
});

describe("when the media ends", () => {
  it("another device: a plain toast and no leave request", async () => {
    const r = await inHuddle();
    r.media(0).set({ phase: "ended", error: OTHER_DEVICE });
    expect(r.engine.getState().current).toBeNull();
    expect(r.toasts).toEqual([{ message: OTHER_DEVICE }]);
    expect(r.api.leave).not.toHaveBeenCalled();
  });

  it.each([
    ["an error", "The microphone broke.", [{ message: "The microphone broke.", tone: "danger" }]],
    ["no error", null, []],
  ])("with %s: tear down and send leave", async (_, error, toasts) => {
    const r = await inHuddle();
    r.media(0).set({ phase: "ended", error });
    expect(r.engine.getState().current).toBeNull();
    expect(r.toasts).toEqual(toasts);
    expect(r.api.leave).toHaveBeenCalledWith("h-1");
  });
});

describe("rejoining", () => {
  const lose = (r: Rig) => r.media(0).set({ phase: "ended", error: LOST_CONNECTION });

  it("asks again 4 s after the loss and swaps in new media with the old mute", async () => {
    const r = await inHuddle();
    r.media(0).set({ muted: true });
    r.api.join.mockResolvedValueOnce(joinAnswer(huddle(), "p-again"));
    lose(r);
    expect(r.engine.getState().rejoining).toBe(true);
    await vi.advanceTimersByTimeAsync(3_999);
    expect(r.api.join).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.api.join).toHaveBeenCalledTimes(2);
    const { current, rejoining } = r.engine.getState();
    expect(rejoining).toBe(false);
    expect(current).toMatchObject({ participantId: "p-again", media: r.media(1) });
    expect(r.media(1).connected?.muted).toBe(true);
    expect(r.media(0).disconnect).toHaveBeenCalled();
    expect(r.api.leave).not.toHaveBeenCalled();
  });

  it("keeps trying through server faults every 4 s until 60 s, then leaves", async () => {
    const r = await inHuddle();
    r.api.join.mockRejectedValue(apiError("The server answered 503.", 503));
    lose(r);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(r.api.join).toHaveBeenCalledTimes(1 + 15);
    expect(r.engine.getState()).toMatchObject({ current: null, rejoining: false });
    expect(r.toasts).toEqual([{ message: LOST_CONNECTION, tone: "danger" }]);
    expect(r.api.leave).toHaveBeenCalledWith("h-1");
  });

  it("stops at once on a 4xx answer", async () => {
    const r = await inHuddle();
    r.api.join.mockRejectedValue(apiError("You can't join this huddle.", 403));
    lose(r);
    await vi.advanceTimersByTimeAsync(4_000);
    expect(r.api.join).toHaveBeenCalledTimes(2);
    expect(r.engine.getState().current).toBeNull();
    expect(r.toasts).toEqual([{ message: LOST_CONNECTION, tone: "danger" }]);
    expect(r.api.leave).toHaveBeenCalledWith("h-1");
  });

  it("tries again when the new media doesn't connect", async () => {
    const r = await inHuddle();
    lose(r);
    failNextMedia(r, "Couldn't connect to the huddle: no.");
    await vi.advanceTimersByTimeAsync(8_000);
    expect(r.media(1).disconnect).toHaveBeenCalled();
    expect(r.engine.getState().current?.media).toBe(r.media(2));
  });

  it("ignores a replaced event for the huddle it is rejoining", async () => {
    const r = await inHuddle();
    lose(r);
    r.engine.onLeft({ huddleId: "h-1", participantId: "p-h-1", reason: "replaced" });
    expect(r.engine.getState().current).not.toBeNull();
    expect(r.toasts).toEqual([]);
  });

  it("drops the new media when the user moved on meanwhile", async () => {
    const r = await inHuddle();
    let answer!: (a: ReturnType<typeof joinAnswer>) => void;
    r.api.join.mockReturnValueOnce(new Promise((done) => (answer = done)));
    lose(r);
    await vi.advanceTimersByTimeAsync(4_000);
    await r.engine.start("r-design");
    answer(joinAnswer(huddle(), "p-late"));
    await flush();
    expect(r.engine.getState().current).toMatchObject({ roomId: "r-design", media: r.media(1) });
    expect(r.medias).toHaveLength(2);
  });

  it("runs one rejoin at a time", async () => {
    const r = await inHuddle();
    lose(r);
    void r.engine.rejoin();
    await vi.advanceTimersByTimeAsync(4_000);
    expect(r.api.join).toHaveBeenCalledTimes(2);
  });
});

describe("the alone timer", () => {
  it("counts down after 300 s alone, then leaves with a toast", async () => {
    const r = await inHuddle();
    await vi.advanceTimersByTimeAsync(299_999);
    expect(r.engine.getState().aloneLeft).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(r.engine.getState().aloneLeft).toBe(30);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(r.engine.getState().aloneLeft).toBe(29);
    await vi.advanceTimersByTimeAsync(29_000);
    expect(r.engine.getState()).toMatchObject({ current: null, aloneLeft: null });
    expect(r.toasts).toEqual([{ message: ALONE_LEFT_TEXT }]);
    expect(r.api.leave).toHaveBeenCalledWith("h-1");
  });

  it("'Stay' restarts the full 300 s", async () => {
    const r = await inHuddle();
    await vi.advanceTimersByTimeAsync(310_000);
    expect(r.engine.getState().aloneLeft).toBe(20);
    r.engine.stayAlone();
    expect(r.engine.getState().aloneLeft).toBeNull();
    await vi.advanceTimersByTimeAsync(299_999);
    expect(r.engine.getState().aloneLeft).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(r.engine.getState().aloneLeft).toBe(30);
  });

  it.each([
    ["someone is rung", huddle({ ringing: ["m-bo"] })],
    ["a guest waits", huddle({ waiting: [{ id: "g-1", name: "Lu", email: "lu@example.com" }] })],
    ["someone else is present", huddle()],
  ])("doesn't start while %s", async (what, h) => {
    const r = await inHuddle(rig(), h);
    if (what === "someone else is present") r.media(0).set({ present: [ME, "m-ana"] });
    await vi.advanceTimersByTimeAsync(400_000);
    expect(r.engine.getState().aloneLeft).toBeNull();
    expect(r.engine.getState().current).not.toBeNull();
  });

  it("counts the huddle's agents as nobody, and resets when someone comes", async () => {
    const r = await inHuddle(
      rig(),
      huddle({ agents: [{ agentId: "a-ada", addedBy: ME, connected: true }] }),
    );
    r.media(0).set({ present: ["a-ada", ME] });
    await vi.advanceTimersByTimeAsync(305_000);
    expect(r.engine.getState().aloneLeft).toBe(25);
    r.media(0).set({ present: ["a-ada", ME, "m-bo"] });
    expect(r.engine.getState().aloneLeft).toBeNull();
    await vi.advanceTimersByTimeAsync(400_000);
    expect(r.engine.getState().current).not.toBeNull();
  });
});

describe("sounds", () => {
  it("rings at once and every 3.2 s until 32 s have passed", async () => {
    const r = rig();
    r.engine.onRinging({ huddle: huddle({ ringing: [ME] }), invitedBy: null });
    expect(r.sounds).toEqual(["huddle-ring"]);
    await vi.advanceTimersByTimeAsync(3_200);
    expect(r.sounds).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(r.sounds).toEqual(Array(10).fill("huddle-ring"));
  });

  it("starts again for a new ring, stops when the rings go, and is silent while paused", async () => {
    let paused = false;
    const r = rig({ paused: () => paused });
    r.engine.onRinging({ huddle: huddle({ ringing: [ME] }), invitedBy: null });
    await vi.advanceTimersByTimeAsync(20_000);
    r.engine.onRinging({ huddle: huddle({ id: "h-2", ringing: [ME] }), invitedBy: null });
    r.sounds.length = 0;
    await vi.advanceTimersByTimeAsync(30_000);
    expect(r.sounds).toHaveLength(9);
    r.engine.onRingStopped("h-1");
    r.engine.onRingStopped("h-2");
    paused = true;
    r.engine.onRinging({ huddle: huddle({ id: "h-3", ringing: [ME] }), invitedBy: null });
    r.sounds.length = 0;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(r.sounds).toEqual([]);
  });

  it("plays join for someone new (and on going live) and leave for someone gone", async () => {
    const r = await inHuddle();
    r.media(0).set({ present: [ME, "m-ana"] });
    r.media(0).set({ present: [ME, "m-ana"], muted: true });
    r.media(0).set({ present: [ME] });
    r.media(0).set({ present: ["m-bo", ME] });
    expect(r.sounds).toEqual(["huddle-join", "huddle-join", "huddle-leave", "huddle-join"]);
  });

  it("knocks for a newly waiting guest, not for those already there", async () => {
    const waiting = (...ids: string[]) => ids.map((id) => ({ id, name: id, email: "" }));
    const r = await inHuddle(rig(), huddle({ waiting: waiting("g-1") }));
    r.engine.onUpdated(huddle({ waiting: waiting("g-1", "g-2") }));
    r.engine.onUpdated(huddle({ waiting: waiting("g-2") }));
    expect(r.sounds.filter((s) => s === "needsYou")).toHaveLength(1);
  });
});

describe("agents", () => {
  function withBridges(over: Partial<Parameters<typeof rig>[0]> = {}) {
    const made: FakeBridge[] = [];
    const r = rig(over, {
      createBridge: ({ agent, huddle: h }) => {
        const bridge = new FakeBridge(agent.id, h.id);
        made.push(bridge);
        return bridge;
      },
    });
    return { r, made };
  }

  it("starts a bridge with the media, the call limit and the other agents", async () => {
    const create = vi.fn(({ agent, huddle: h }) => new FakeBridge(agent.id, h.id));
    const r = rig({}, { createBridge: create });
    await inHuddle(r, huddle({ agents: [{ agentId: "a-bo", addedBy: "m-ana", connected: true }] }));
    r.engine.addAgent("a-ada");
    expect(create).toHaveBeenCalledWith(
      expect.objectContaining({
        agent: { id: "a-ada", name: "Ada", handle: "ada" },
        maxSeconds: 900,
        others: [{ name: "Bo", handle: "bo" }],
      }),
    );
    const bridge = first(create.mock.results).value as FakeBridge;
    expect(bridge.start).toHaveBeenCalledWith(r.media(0));
    expect(bridge.attach).not.toHaveBeenCalled();
    expect(r.engine.getState().bridgeViews).toEqual([bridge.view()]);
  });

  it("refuses an agent already bridged, and a fourth counting bridges still starting", async () => {
    const { r } = withBridges();
    await inHuddle(
      r,
      huddle({
        agents: [
          { agentId: "a-ada", addedBy: ME, connected: true },
          { agentId: "a-bo", addedBy: "m-ana", connected: true },
        ],
      }),
    );
    r.engine.addAgent("a-cy");
    r.engine.addAgent("a-cy");
    r.engine.addAgent("a-dee");
    expect(r.toasts).toEqual([
      { message: "Cy is already in the huddle.", tone: "danger" },
      {
        message:
          "Ada, Bo and Cy are in this huddle. A huddle has up to 3 agents at a time: remove one to add another.",
        tone: "danger",
      },
    ]);
    expect(r.engine.getState().bridges).toHaveLength(1);
  });

  it("drops a failed bridge with its message and refreshes the voice status", async () => {
    const { r, made } = withBridges();
    await inHuddle(r);
    r.engine.addAgent("a-ada");
    first(made).finish("failed", "Ada couldn't join.");
    expect(r.engine.getState().bridges).toEqual([]);
    expect(r.toasts).toEqual([{ message: "Ada couldn't join.", tone: "danger" }]);
    expect(r.deps.refreshVoice).toHaveBeenCalled();
  });

  it("re-attaches rejoined media, hands over records, and hangs up on leaving", async () => {
    const { r, made } = withBridges();
    await inHuddle(r);
    r.engine.addAgent("a-ada");
    r.engine.onUpdated(huddle({ participants: [{ memberId: "m-bo" }] }));
    expect(first(made).setHuddle).toHaveBeenLastCalledWith(
      expect.objectContaining({ participants: [{ memberId: "m-bo" }] }),
    );
    r.media(0).set({ phase: "ended", error: LOST_CONNECTION });
    await vi.advanceTimersByTimeAsync(4_000);
    expect(first(made).attach).toHaveBeenCalledWith(r.media(1));
    r.engine.leave();
    expect(first(made).hangUp).toHaveBeenCalled();
  });

  it("hangs up bridges of another huddle when entering one, not on a move", async () => {
    const { r, made } = withBridges();
    await inHuddle(r);
    r.engine.addAgent("a-ada");
    r.engine.onLeft({
      huddleId: "h-1",
      participantId: "p-h-1",
      reason: "moved",
      movedTo: { huddleId: "h-1", participantId: "p-moved", roomId: "r-general" },
    });
    expect(first(made).hangUp).not.toHaveBeenCalled();
    await r.engine.start("r-design");
    expect(first(made).hangUp).toHaveBeenCalled();
    expect(first(made).attach).not.toHaveBeenCalledWith(r.media(1));
  });

  it("asks through an open bridge, else over the data channel", async () => {
    const { r, made } = withBridges();
    await inHuddle(r);
    r.engine.addAgent("a-ada");
    r.engine.askAgent("a-ada");
    r.engine.askAgent("a-bo");
    expect(first(made).markAsk).toHaveBeenCalledTimes(1);
    expect(first(made).markAsk).toHaveBeenCalledWith(ME);
    expect(r.media(0).sendData).toHaveBeenCalledWith("huddle.agent.ask", { agentId: "a-bo" });
  });

  it("lets a bridge update the record, tells it permission requests, and unloads it with the page", async () => {
    const create = vi.fn(({ agent, huddle: h }) => new FakeBridge(agent.id, h.id));
    const r = rig({}, { createBridge: create });
    await inHuddle(r);
    r.engine.addAgent("a-ada");
    const bridge = first(create.mock.results).value as FakeBridge;
    const params = first(create.mock.calls)[0] as BridgeParams;
    params.onHuddle(huddle({ participants: [{ memberId: "m-bo" }] }));
    expect(r.engine.currentHuddle()?.participants).toEqual([{ memberId: "m-bo" }]);
    const request = { id: "p-1", summary: "read", deciderIds: [ME] };
    r.engine.bridgePermission("a-ada", request);
    r.engine.bridgePermission("a-ada", { ...request, deciderIds: ["m-bo"] });
    expect(bridge.onPermission.mock.calls.map(([, decides]) => decides)).toEqual([true, false]);
    r.engine.unload();
    expect(bridge.unload).toHaveBeenCalled();
  });

  it("removes an agent and hangs up its bridge even when the server refuses", async () => {
    const { r, made } = withBridges();
    await inHuddle(r);
    r.engine.addAgent("a-ada");
    r.api.removeAgent.mockRejectedValueOnce(new Error("Not allowed."));
    await r.engine.removeAgent("a-ada");
    expect(r.toasts).toEqual([{ message: "Not allowed.", tone: "danger" }]);
    expect(first(made).hangUp).toHaveBeenCalled();
  });
});

describe("notes", () => {
  function withCaptures() {
    const notes = { stop: vi.fn() };
    const screen = { stop: vi.fn() };
    const notesCapture = vi.fn(() => notes);
    const screenCapture = vi.fn(() => screen);
    const r = rig({}, { notesCapture, screenCapture });
    return { r, notes, screen, notesCapture, screenCapture };
  }
  const on = (by = ME) => ({ status: "on" as const, by, lines: 0, version: 1 });

  it("switches notes and reports success; a refusal is a danger toast", async () => {
    const r = await inHuddle();
    r.api.notesOn.mockResolvedValueOnce(huddle({ notes: on() }));
    expect(await r.engine.notesOn()).toBe(true);
    expect(r.engine.currentHuddle()?.notes?.status).toBe("on");
    r.api.notesOff.mockRejectedValueOnce(new Error("Only the host can."));
    expect(await r.engine.notesOff()).toBe(false);
    expect(r.toasts).toEqual([{ message: "Only the host can.", tone: "danger" }]);
  });

  it("runs the capture only while this user takes the notes, and the screen one while sharing", async () => {
    const { r, notes, screen, notesCapture, screenCapture } = withCaptures();
    await inHuddle(r);
    r.engine.setNotesAllowed(true);
    r.engine.onUpdated(huddle({ notes: on("m-ana") }));
    expect(notesCapture).not.toHaveBeenCalled();
    r.engine.onUpdated(huddle({ notes: on() }));
    expect(notesCapture).toHaveBeenCalledTimes(1);
    r.media(0).set({ sharing: true });
    expect(screenCapture).toHaveBeenCalledTimes(1);
    r.media(0).set({ sharing: false });
    expect(screen.stop).toHaveBeenCalled();
    r.engine.onUpdated(huddle({ notes: { ...on(), status: "off" } }));
    expect(notes.stop).toHaveBeenCalled();
  });

  it("shows a capture's stop message and stops captures on leaving", async () => {
    const { r, notes, notesCapture } = withCaptures();
    await inHuddle(r, huddle({ notes: on() }));
    r.engine.setNotesAllowed(true);
    const [params] = notesCapture.mock.calls[0] as unknown as [{ onStop(m: string): void }];
    params.onStop("The voice service stopped.");
    expect(r.toasts).toEqual([{ message: "The voice service stopped.", tone: "danger" }]);
    r.engine.leave();
    expect(notes.stop).toHaveBeenCalled();
  });
});

describe("ring answers and ending", () => {
  it("declines by dropping the ring first, ignoring a refusal", async () => {
    const r = rig();
    r.engine.onRinging({ huddle: huddle({ ringing: [ME] }), invitedBy: null });
    r.api.decline.mockRejectedValueOnce(new Error("Gone."));
    r.engine.decline("h-1");
    expect(r.engine.ringing()).toEqual([]);
    await flush();
    expect(r.api.decline).toHaveBeenCalledWith("h-1");
    expect(r.toasts).toEqual([]);
  });

  it("invites into the current huddle and ends with the answer upserted", async () => {
    const r = await inHuddle();
    r.api.invite.mockResolvedValueOnce(huddle({ ringing: ["m-bo"] }));
    await r.engine.invite(["m-bo"]);
    expect(r.api.invite).toHaveBeenCalledWith("h-1", ["m-bo"]);
    expect(r.engine.currentHuddle()?.ringing).toEqual(["m-bo"]);
    await r.engine.end("h-1");
    expect(r.engine.getState().live.has("h-1")).toBe(false);
    r.api.end.mockRejectedValueOnce(new Error("Only the host can end it."));
    await r.engine.end("h-1");
    expect(r.toasts).toEqual([{ message: "Only the host can end it.", tone: "danger" }]);
  });
});
