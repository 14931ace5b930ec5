// @vitest-environment node
import {
  applyTypingEvent,
  createTypingTracker,
  sweepTyping,
  typingPhrase,
  type TypingMap,
  type TypingScope,
} from "./typing";

describe("the typing tracker (sending)", () => {
  beforeEach(() => vi.useFakeTimers({ now: 0 }));
  afterEach(() => vi.useRealTimers());

  const tracked = () => {
    const sent: [number, boolean][] = [];
    const tracker = createTypingTracker((typing) => sent.push([Date.now(), typing]));
    return { sent, tracker };
  };

  it("sends true at 0, 2 and 4 s while typing for 5 s, and false 3 s after the last key", () => {
    const { sent, tracker } = tracked();
    let text = "";
    for (let t = 0; t <= 5_000; t += 250) {
      vi.setSystemTime(t);
      text += "a";
      tracker.edit(text);
      vi.advanceTimersByTime(t === 5_000 ? 0 : 250);
    }
    vi.advanceTimersByTime(2_999);
    expect(sent).toEqual([
      [0, true],
      [2_000, true],
      [4_000, true],
    ]);
    vi.advanceTimersByTime(1);
    expect(sent.at(-1)).toEqual([8_000, false]);
    expect(sent).toHaveLength(4);
  });

  it("stops at once on an empty text, and only when a true was sent", () => {
    const { sent, tracker } = tracked();
    tracker.edit("");
    tracker.stop();
    expect(sent).toEqual([]);

    tracker.edit("hi");
    vi.advanceTimersByTime(500);
    tracker.edit("");
    expect(sent).toEqual([
      [0, true],
      [500, false],
    ]);
    // The idle timer was disarmed: nothing more is sent.
    vi.advanceTimersByTime(10_000);
    expect(sent).toHaveLength(2);
  });

  it("stops at once on blur, a hidden page or leaving, and starts afresh after", () => {
    const { sent, tracker } = tracked();
    tracker.edit("h");
    vi.advanceTimersByTime(1_000);
    tracker.stop();
    vi.advanceTimersByTime(500);
    // Typing again within 2 s of the last true still reports: the server was told false.
    tracker.edit("he");
    tracker.dispose();
    vi.advanceTimersByTime(10_000);
    expect(sent).toEqual([
      [0, true],
      [1_000, false],
      [1_500, true],
      [1_500, false],
    ]);
  });
});

describe("who else is typing (receiving)", () => {
  const scope = (now: number, parentId: string | null = null): TypingScope => ({
    roomId: "r-1",
    parentId,
    meId: "m-me",
    now,
  });
  const typing = (memberId: string, fields: Record<string, unknown> = {}) => ({
    type: "conversation.typing",
    roomId: "r-1",
    parentId: null,
    memberId,
    typing: true,
    ...fields,
  });
  const empty: TypingMap = new Map();

  it("drops a typist who never stops after 7 s, and at once when their message arrives", () => {
    let map = applyTypingEvent(empty, typing("m-nelka"), scope(1_000));
    map = applyTypingEvent(map, typing("m-bo"), scope(3_000));
    expect(sweepTyping(map, 7_999)).toBe(map);
    map = sweepTyping(map, 8_000);
    expect([...map.keys()]).toEqual(["m-bo"]);

    const created = {
      type: "message.created",
      message: { roomId: "r-1", parentId: null, authorMemberId: "m-bo" },
    };
    expect(applyTypingEvent(map, created, scope(3_500)).size).toBe(0);
  });

  it("renews the expiry on each report and removes on a false", () => {
    let map = applyTypingEvent(empty, typing("m-nelka"), scope(0));
    map = applyTypingEvent(map, typing("m-nelka"), scope(5_000));
    expect(sweepTyping(map, 11_000).has("m-nelka")).toBe(true);
    expect(applyTypingEvent(map, typing("m-nelka", { typing: false }), scope(5_100)).size).toBe(0);
  });

  it.each([
    ["the user's own report", typing("m-me")],
    ["another room", typing("m-nelka", { roomId: "r-2" })],
    ["a thread of this room", typing("m-nelka", { parentId: "root-1" })],
    ["a report without a member", typing("m-x", { memberId: 7 })],
  ])("ignores %s", (_, event) => {
    expect(applyTypingEvent(empty, event, scope(0))).toBe(empty);
  });

  it("keeps a thread's typists apart from the main stream's, messages included", () => {
    let map = applyTypingEvent(
      empty,
      typing("m-nelka", { parentId: "root-1" }),
      scope(0, "root-1"),
    );
    const mainMessage = {
      type: "message.created",
      message: { roomId: "r-1", parentId: null, authorMemberId: "m-nelka" },
    };
    expect(applyTypingEvent(map, mainMessage, scope(1, "root-1"))).toBe(map);
    const reply = { ...mainMessage, message: { ...mainMessage.message, parentId: "root-1" } };
    map = applyTypingEvent(map, reply, scope(1, "root-1"));
    expect(map.size).toBe(0);
  });

  it.each([
    [[], ""],
    [["Ada"], "Ada is typing"],
    [["Ada", "Bo"], "Ada and Bo are typing"],
    [["Ada", "Bo", "Cy"], "Ada, Bo and Cy are typing"],
    [["Ada", "Bo", "Cy", "Di"], "Ada, Bo and 2 others are typing"],
    [["Ada", "Bo", "Cy", "Di", "Ed"], "Ada, Bo and 3 others are typing"],
  ])("names %j as %j", (names, phrase) => {
    expect(typingPhrase(names)).toBe(phrase);
  });
});
