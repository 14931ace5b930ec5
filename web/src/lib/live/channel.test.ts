// @vitest-environment node
import { ACCEPTED_EVENTS, routeOf } from "./listeners";
import { RealtimeChannel, channelAddress } from "./channel";
import { presenceNow } from "./presence";
import { FakePage, fakeSockets } from "./testing";
import type { ConnectionStatus, LiveEvent } from "./types";

function open(server = "https://team.example.com") {
  const sockets = fakeSockets();
  const page = new FakePage();
  const statuses: [ConnectionStatus, number | null][] = [];
  const events: LiveEvent[] = [];
  const channel = new RealtimeChannel({
    server,
    token: "tok-1",
    workspaceId: "w-1",
    onEvent: (e) => events.push(e),
    onStatus: (s, retryIn) => statuses.push([s, retryIn]),
    socket: sockets.factory,
    page,
  });
  return { channel, sockets, page, statuses, events };
}

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2025, 0, 1, 9) });
});
afterEach(() => {
  vi.useRealTimers();
});

describe("RealtimeChannel", () => {
  it.each([
    ["https://team.example.com", "wss://team.example.com/api/ws"],
    ["http://localhost:8787", "ws://localhost:8787/api/ws"],
  ])("connects %s at %s", (server, address) => {
    expect(channelAddress(server)).toBe(address);
    expect(open(server).sockets.last().url).toBe(address);
  });

  it("signs in on open, then accepts the twelve types and goes online on ready", () => {
    const { sockets, statuses } = open();
    const socket = sockets.last();
    expect(statuses).toEqual([["connecting", null]]);
    socket.open();
    expect(socket.sent).toEqual([
      { type: "auth", token: "tok-1", workspaceId: "w-1", features: ["apps", "run-leases"] },
    ]);
    socket.frame({ type: "ready" });
    expect(socket.sent[1]).toEqual({ type: "accept", events: [...ACCEPTED_EVENTS] });
    expect(ACCEPTED_EVENTS).toHaveLength(12);
    expect(statuses.at(-1)).toEqual(["online", null]);
  });

  it("waits 1, 2, 4, 8 and 16 s after failures, then 30 s, and starts over after ready", () => {
    const { sockets, statuses } = open();
    const waits: (number | null)[] = [];
    for (let attempt = 0; attempt < 8; attempt++) {
      sockets.last().drop();
      const [status, retryIn] = statuses.at(-1)!;
      expect(status).toBe("offline");
      waits.push(retryIn);
      const count = sockets.all.length;
      vi.advanceTimersByTime(retryIn! * 1000 - 1);
      expect(sockets.all).toHaveLength(count);
      vi.advanceTimersByTime(1);
      expect(sockets.all).toHaveLength(count + 1);
      expect(statuses.at(-1)).toEqual(["connecting", null]);
    }
    expect(waits).toEqual([1, 2, 4, 8, 16, 30, 30, 30]);

    sockets.last().connect();
    sockets.last().drop();
    expect(statuses.at(-1)).toEqual(["offline", 1]);
  });

  it("handles an error followed by a close once", () => {
    const { sockets, statuses } = open();
    sockets.last().drop();
    expect(statuses.filter(([s]) => s === "offline")).toHaveLength(1);
    vi.advanceTimersByTime(1000);
    expect(sockets.all).toHaveLength(2);
  });

  it("retryNow connects at once and the next failure waits 1 s again", () => {
    const { channel, sockets, statuses } = open();
    for (let i = 0; i < 4; i++) {
      sockets.last().drop();
      vi.advanceTimersByTime(statuses.at(-1)![1]! * 1000);
    }
    sockets.last().drop();
    expect(statuses.at(-1)).toEqual(["offline", 16]);
    channel.retryNow();
    expect(sockets.all).toHaveLength(6);
    sockets.last().drop();
    expect(statuses.at(-1)).toEqual(["offline", 1]);
    // The cancelled 16 s attempt never comes.
    vi.advanceTimersByTime(1000);
    expect(sockets.all).toHaveLength(7);
    vi.advanceTimersByTime(60_000);
    expect(sockets.all).toHaveLength(7);
  });

  it("retryNow leaves an open socket alone and replaces one still connecting", () => {
    const { channel, sockets } = open();
    const first = sockets.last();
    channel.retryNow();
    expect(first.closed).toBe(true);
    expect(sockets.all).toHaveLength(2);
    sockets.last().connect();
    channel.retryNow();
    expect(sockets.all).toHaveLength(2);
  });

  it("stop closes the socket and never reconnects", () => {
    const { channel, sockets, statuses } = open();
    sockets.last().connect();
    channel.stop();
    expect(sockets.last().closed).toBe(true);
    vi.advanceTimersByTime(120_000);
    expect(sockets.all).toHaveLength(1);
    expect(statuses.at(-1)).toEqual(["online", null]);
  });

  it("sends typing only while the socket is open", () => {
    const { channel, sockets } = open();
    channel.setTyping("r-1", null, true);
    expect(sockets.last().sentOfType("typing")).toEqual([]);
    sockets.last().connect();
    channel.setTyping("r-1", "root", true);
    expect(sockets.last().sentOfType("typing")).toEqual([
      { type: "typing", roomId: "r-1", parentId: "root", typing: true },
    ]);
  });

  it("hands on every frame but ready, and drops frames that aren't JSON", () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const { sockets, events } = open();
    sockets.last().connect();
    sockets.last().frame("{not json");
    sockets.last().frame({ no: "type" });
    sockets.last().frame({ type: "message.created", message: { id: "m" } });
    expect(events).toEqual([{ type: "message.created", message: { id: "m" } }]);
    expect(errors).toHaveBeenCalledTimes(2);
    errors.mockRestore();
  });
});

describe("presence", () => {
  const presence = (frames: Record<string, unknown>[]) =>
    frames
      .filter((f) => f.type === "presence")
      .map((f) => [f.active, f.available] as [boolean, boolean]);

  it("reports at start, on change, and every 25 s", () => {
    const { sockets, page } = open();
    const socket = sockets.last();
    socket.connect();
    expect(socket.sentOfType("presence")[0]).toEqual({
      type: "presence",
      client: "desktop",
      active: true,
      available: true,
    });
    page.isFocused = false;
    page.fire("blur");
    page.fire("pointermove");
    expect(presence(socket.sent)).toEqual([
      [true, true],
      [false, true],
    ]);
    vi.advanceTimersByTime(25_000);
    expect(presence(socket.sent)).toHaveLength(3);
  });

  it("is available until 600,000 ms after the last input, not at it", () => {
    const page = new FakePage();
    const clock = { lastInput: Date.now() };
    vi.advanceTimersByTime(599_999);
    expect(presenceNow(page, clock)).toMatchObject({ active: true, available: true });
    vi.advanceTimersByTime(1);
    expect(presenceNow(page, clock)).toMatchObject({ active: false, available: false });
  });

  it("lets availability fall through the 25 s report ten minutes after the last input", () => {
    const { sockets, page } = open();
    const socket = sockets.last();
    vi.advanceTimersByTime(10_000);
    page.fire("keydown");
    socket.connect();
    vi.advanceTimersByTime(575_000);
    expect(presence(socket.sent).at(-1)).toEqual([true, true]);
    vi.advanceTimersByTime(25_000);
    expect(presence(socket.sent).at(-1)).toEqual([false, false]);
    expect(presence(socket.sent)).toHaveLength(25);
  });

  it("counts input only while the page is visible and focused", () => {
    const { sockets, page } = open();
    const socket = sockets.last();
    socket.connect();
    page.isFocused = false;
    vi.advanceTimersByTime(590_000);
    page.fire("pointerdown");
    vi.advanceTimersByTime(10_000);
    expect(presence(socket.sent).at(-1)).toEqual([false, false]);
    page.isFocused = true;
    page.fire("focus");
    expect(presence(socket.sent).at(-1)).toEqual([true, true]);
  });

  it("keeps the last input across reconnects and stops with its socket", () => {
    const { sockets, page } = open();
    sockets.last().connect();
    vi.advanceTimersByTime(400_000);
    sockets.last().drop();
    const listening = page.listenerCount();
    expect(listening).toBe(0);
    vi.advanceTimersByTime(1000);
    page.isFocused = false;
    sockets.last().connect();
    vi.advanceTimersByTime(200_000);
    // 601 s after the channel began, with no input since: away.
    expect(presence(sockets.last().sent).at(-1)).toEqual([false, false]);
  });
});

describe("routing", () => {
  it.each([
    ["app.records.changed", "app"],
    ["conversation.typing", "accepted"],
    ["message_action.answer", "accepted"],
    ["huddle.presence", "accepted"],
    ["message.created", "store"],
    ["block.answer", "store"],
    ["usage.notice", "store"],
  ])("%s goes to the %s listeners", (type, route) => {
    expect(routeOf(type)).toBe(route);
  });
});
