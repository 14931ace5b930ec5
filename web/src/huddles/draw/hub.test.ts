import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DrawHub, FADE_AFTER_MS, FADE_FOR_MS, FLUSH_MS } from "./hub";
import { WHITEBOARD, type Stroke } from "./model";
import { FakeNet, hubOn, testClock } from "./testing";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-03-02T10:00:00Z"));
});
afterEach(() => vi.useRealTimers());

const wb = WHITEBOARD;
const SCREEN = "screen:TR_abc";

/** What a board holds, comparable between pages. */
function picture(strokes: Stroke[]) {
  return strokes.map(({ id, by, kind, color, size, points, text, done, rev }) => ({
    id,
    by,
    kind,
    color,
    size,
    points,
    text,
    done,
    rev,
  }));
}

function pen(net: FakeNet, hub: ReturnType<typeof hubOn>, board: string, points: number[][]) {
  const [first, ...rest] = points;
  const id = hub.begin(board, 1, 48, first![0]!, first![1]!)!;
  for (const [x, y] of rest) hub.extend(id, x!, y!);
  hub.end(id);
  net.deliver();
  return id;
}

describe("receiving hostile messages", () => {
  const seg = { t: "seg", b: wb, id: "s1", c: 0, w: 48, at: 0, p: [10, 10, 20, 20] };
  it.each([
    ["not an object", "seg"],
    ["an array", [seg]],
    ["unknown type", { ...seg, t: "draw" }],
    ["bad board", { ...seg, b: "screen:" }],
    ["board with a slash", { ...seg, b: "screen:a/b" }],
    ["id too long", { ...seg, id: "x".repeat(65) }],
    ["id with a space", { ...seg, id: "a b" }],
    ["kind out of range", { ...seg, k: 6 }],
    ["colour out of range", { ...seg, c: 8 }],
    ["size not offered", { ...seg, w: 50 }],
    ["odd offset", { ...seg, at: 1 }],
    ["offset at the pen limit", { ...seg, at: 80_000 }],
    ["odd number count", { ...seg, p: [1, 2, 3] }],
    ["number off the grid", { ...seg, p: [10_001, 0] }],
    ["fractional number", { ...seg, p: [1.5, 0] }],
    ["numbers as strings", { ...seg, p: ["1", "2"] }],
    ["piece too long", { ...seg, p: new Array(2_402).fill(1) }],
    ["two-point kind past four numbers", { ...seg, k: 1, at: 2, p: [1, 2, 3, 4] }],
    ["text without text", { ...seg, k: 5, p: [1, 2] }],
    ["text that is blank", { ...seg, k: 5, s: " \u200b\t ", p: [1, 2] }],
    ["text with four numbers", { ...seg, k: 5, s: "hi", p: [1, 2, 3, 4] }],
    ["move on a screen", { t: "move", b: SCREEN, id: "s1", v: 1, p: [1, 2] }],
    ["move with both", { t: "move", b: wb, id: "s1", v: 1, p: [1, 2], m: [1, 1, 0, 0] }],
    ["move with neither", { t: "move", b: wb, id: "s1", v: 1 }],
    ["move version 0", { t: "move", b: wb, id: "s1", v: 0, m: [1, 1, 0, 0] }],
    ["move version too high", { t: "move", b: wb, id: "s1", v: 1e9 + 1, m: [1, 1, 0, 0] }],
    ["scale too small", { t: "move", b: wb, id: "s1", v: 1, m: [0.01, 1, 0, 0] }],
    ["scale too large", { t: "move", b: wb, id: "s1", v: 1, m: [1, 51, 0, 0] }],
    ["offset too far", { t: "move", b: wb, id: "s1", v: 1, m: [1, 1, 1_000_001, 0] }],
    ["erase of too many", { t: "erase", b: wb, ids: new Array(501).fill("s1") }],
    ["erase with a bad id", { t: "erase", b: wb, ids: ["s1", 7] }],
    ["board not a bool", { t: "board", open: "yes" }],
  ])("drops %s", (_name, data) => {
    const net = new FakeNet();
    const hub = hubOn(net, "me");
    // A finished stroke for the moves and erases to aim at.
    hub.receive({ ...seg, end: true }, "ann");
    const before = JSON.stringify(picture(hub.strokes(wb)));
    const version = hub.version;
    hub.receive(data, "ann");
    expect(JSON.stringify(picture(hub.strokes(wb)))).toBe(before);
    expect(hub.version).toBe(version);
  });

  it("drops a message without a sender and a piece beyond the stored numbers", () => {
    const hub = hubOn(new FakeNet(), "me");
    hub.receive(seg, "");
    expect(hub.strokes(wb)).toEqual([]);
    hub.receive({ ...seg, at: 2 }, "ann");
    expect(hub.strokes(wb)).toEqual([]);
    hub.receive(seg, "ann");
    hub.receive({ ...seg, at: 6, p: [1, 1] }, "ann");
    expect(hub.stroke(wb, "s1")!.points).toEqual([10, 10, 20, 20]);
  });

  it("normalises received text and keeps a piece's author", () => {
    const hub = hubOn(new FakeNet(), "me");
    const lines = Array.from({ length: 25 }, (_, i) => `line ${i}\r`).join("\n");
    hub.receive(
      {
        t: "seg",
        b: wb,
        id: "t1",
        k: 5,
        s: `\u202e${lines}`,
        c: 2,
        w: 24,
        at: 0,
        p: [5, 5],
        end: true,
      },
      "ann",
    );
    const text = hub.stroke(wb, "t1")!;
    expect(text.by).toBe("ann");
    expect(text.text!.split("\n")).toHaveLength(20);
    expect(text.text!.startsWith("line 0\nline 1")).toBe(true);
  });
});

describe("two pages", () => {
  it("converge while a pen stroke is drawn, in 45 ms batches, with long strokes in pieces", () => {
    const net = new FakeNet();
    const a = hubOn(net, "ann");
    const b = hubOn(net, "bo");
    net.deliver();
    net.clearLog();
    const id = a.begin(wb, 3, 24, 0, 0)!;
    for (let i = 1; i <= 3_000; i++) a.extend(id, i % 10_000, i % 7);
    a.extend(id, 3_000, 3_000 % 7); // equal to the last point: not stored
    expect(net.sent).toHaveLength(0);
    vi.advanceTimersByTime(FLUSH_MS);
    net.deliver();
    expect(net.sent.map((m) => m.data.at)).toEqual([0, 2_400, 4_800]);
    expect(b.stroke(wb, id)!.done).toBe(false);
    a.extend(id, 1, 1);
    a.end(id);
    net.deliver();
    expect(net.sent.at(-1)!.data).toMatchObject({ at: 6_002, p: [1, 1], end: true });
    expect(picture(b.strokes(wb))).toEqual(picture(a.strokes(wb)));
    expect(b.stroke(wb, id)!.points).toHaveLength(6_004);
  });

  it("carry a reshaped two-point stroke's end and erase and clear on both", () => {
    const net = new FakeNet();
    const a = hubOn(net, "ann");
    const b = hubOn(net, "bo");
    const id = a.begin(wb, 0, 48, 100, 100, "arrow")!;
    vi.advanceTimersByTime(FLUSH_MS);
    net.deliver();
    a.reshape(id, 500, 900);
    a.end(id);
    net.deliver();
    expect(b.stroke(wb, id)).toMatchObject({
      kind: "arrow",
      points: [100, 100, 500, 900],
      done: true,
    });
    const other = pen(net, b, wb, [
      [1, 1],
      [2, 2],
    ]);
    a.erase(wb, [id]);
    net.deliver();
    expect(b.strokes(wb).map((s) => s.id)).toEqual([other]);
    b.clear(wb);
    net.deliver();
    expect(a.strokes(wb)).toEqual([]);
  });

  it("settle equal move versions on the placement whose text sorts higher", () => {
    const net = new FakeNet();
    const a = hubOn(net, "ann");
    const b = hubOn(net, "bo");
    const id = pen(net, a, wb, [
      [100, 100],
      [200, 200],
    ]);
    for (let v = 0; v < 4; v++) {
      a.place(id, { m: [1, 1, v + 1, 0] });
      a.endPlace(id);
    }
    net.deliver();
    expect(b.stroke(wb, id)!.rev).toBe(4);
    // Both move it to version 5 at once.
    a.place(id, { m: [1, 1, 300, 0] });
    b.place(id, { m: [1, 1, 40, 0] });
    a.endPlace(id);
    b.endPlace(id);
    net.deliver();
    for (const hub of [a, b]) {
      expect(hub.stroke(wb, id)).toMatchObject({
        rev: 5,
        m: [1, 1, 40, 0],
        points: [140, 100, 240, 200],
      });
    }
    // An older version changes nothing.
    b.receive({ t: "move", b: wb, id, v: 4, m: [1, 1, 0, 0] }, "ann");
    expect(b.stroke(wb, id)!.m).toEqual([1, 1, 40, 0]);
  });

  it("let only the author write a stroke, except a whole re-send on the whiteboard", () => {
    const hub = hubOn(new FakeNet(), "me");
    const piece = { t: "seg", b: SCREEN, id: "s1", c: 1, w: 48, at: 0, p: [1, 1] };
    hub.receive(piece, "ann");
    hub.receive({ ...piece, at: 2, p: [5, 5] }, "bo");
    hub.receive({ ...piece, at: 0, p: [9, 9] }, "bo");
    expect(hub.stroke(SCREEN, "s1")!.points).toEqual([1, 1]);
    hub.receive({ ...piece, b: wb }, "ann");
    hub.receive({ ...piece, b: wb, at: 2, p: [5, 5] }, "bo");
    hub.receive({ ...piece, b: wb, at: 0, p: [9, 9, 8, 8], end: true }, "bo");
    expect(hub.stroke(wb, "s1")).toMatchObject({ by: "ann", points: [9, 9, 8, 8], done: true });
    // Finished strokes take no more pieces, and a piece of another kind is dropped.
    hub.receive({ ...piece, b: wb, p: [0, 0] }, "ann");
    hub.receive({ ...piece, id: "s2", b: wb }, "ann");
    hub.receive({ ...piece, id: "s2", b: wb, k: 1, at: 2, p: [3, 3] }, "ann");
    expect(hub.stroke(wb, "s1")!.points).toEqual([9, 9, 8, 8]);
    expect(hub.stroke(wb, "s2")!.points).toEqual([1, 1]);
  });

  it("answer a late joiner once: the first answer's board message cancels the others", () => {
    const net = new FakeNet();
    const a = hubOn(net, "ann", () => 0);
    const b = hubOn(net, "bo", () => 0.9);
    a.setOpen(true);
    const id = pen(net, a, wb, [
      [10, 10],
      [20, 30],
    ]);
    a.place(id, { m: [2, 2, 5, 5] });
    a.endPlace(id);
    net.deliver();
    expect(b.open).toBe(true);
    net.clearLog();
    // The late joiner's page comes up on the same huddle and asks.
    const c = hubOn(net, "cy");
    net.deliver();
    // Each answer reaches the others as soon as it is sent.
    for (let ms = 0; ms < 1_000; ms += 10) {
      vi.advanceTimersByTime(10);
      net.deliver();
    }
    const answers = net.sent.filter((m) => m.data.t === "board");
    expect(answers.map((m) => m.from)).toEqual(["ann"]);
    expect(c.open).toBe(true);
    expect(c.openedBy).toBe("ann");
    expect(picture(c.strokes(wb))).toEqual(picture(a.strokes(wb)));
    expect(c.stroke(wb, id)!.points).toEqual([25, 25, 45, 65]);
  });

  it("send nothing before the connection is live, and ask for the board once when it is", () => {
    const net = new FakeNet();
    const link = net.link("ann", "connecting");
    const hub = new DrawHub(link, testClock());
    hub.me = "ann";
    hub.setOpen(true);
    expect(net.sent).toEqual([]);
    link.setPhase("live");
    link.setPhase("reconnecting");
    link.setPhase("live");
    expect(net.sent.map((m) => m.data)).toEqual([{ t: "sync?" }]);
  });

  it("ignore a board request while the whiteboard is put away and empty", () => {
    const net = new FakeNet();
    hubOn(net, "ann");
    hubOn(net, "bo");
    net.deliver();
    vi.advanceTimersByTime(1_000);
    expect(net.deliver()).toBe(0);
  });
});

describe("undo", () => {
  it("skips an entry someone else already undid and undoes the next older one", () => {
    const net = new FakeNet();
    const a = hubOn(net, "ann");
    const b = hubOn(net, "bo");
    const first = pen(net, a, wb, [
      [1, 1],
      [2, 2],
    ]);
    const second = pen(net, a, wb, [
      [3, 3],
      [4, 4],
    ]);
    b.erase(wb, [second]);
    net.deliver();
    a.undo(wb);
    net.deliver();
    expect(a.strokes(wb)).toEqual([]);
    expect(b.strokes(wb)).toEqual([]);
    expect(a.canUndo(wb)).toBe(false);
    expect(first).not.toBe(second);
  });

  it("puts erased strokes back for everyone, placement included, and moves back", () => {
    const net = new FakeNet();
    const a = hubOn(net, "ann");
    const b = hubOn(net, "bo");
    const id = pen(net, b, wb, [
      [100, 100],
      [200, 200],
    ]);
    a.place(id, { m: [1, 1, 50, 0] });
    a.endPlace(id);
    a.erase(wb, [id]);
    net.deliver();
    expect(b.strokes(wb)).toEqual([]);
    a.undo(wb);
    net.deliver();
    expect(b.stroke(wb, id)).toMatchObject({ points: [150, 100, 250, 200], rev: 1, done: true });
    a.undo(wb);
    net.deliver();
    for (const hub of [a, b])
      expect(hub.stroke(wb, id)).toMatchObject({ points: [100, 100, 200, 200], rev: 2 });
  });

  it("rewrites text as one step, removes text rewritten blank, and ignores no-op rewrites", () => {
    const net = new FakeNet();
    const a = hubOn(net, "ann");
    const b = hubOn(net, "bo");
    const id = a.write(wb, 0, 48, 10, 20, "hello")!;
    net.deliver();
    net.clearLog();
    a.rewrite(wb, id, 0, 48, "hello\u200b");
    expect(net.sent).toEqual([]);
    a.rewrite(wb, id, 2, 48, "bye");
    net.deliver();
    expect(b.strokes(wb).map((s) => [s.text, s.color, s.points])).toEqual([["bye", 2, [10, 20]]]);
    a.undo(wb);
    net.deliver();
    expect(b.strokes(wb).map((s) => s.text)).toEqual(["hello"]);
    a.rewrite(wb, id, 0, 48, " \u0007 ");
    net.deliver();
    expect(b.strokes(wb)).toEqual([]);
    expect(a.write(wb, 0, 48, 1, 1, "\u0000\u0001 ")).toBeNull();
  });

  it("keeps no history for screen marks and drops a cleared board's history", () => {
    const net = new FakeNet();
    const a = hubOn(net, "ann");
    pen(net, a, SCREEN, [[1, 1]]);
    expect(a.canUndo(SCREEN)).toBe(false);
    pen(net, a, wb, [[1, 1]]);
    a.clear(wb);
    expect(a.canUndo(wb)).toBe(false);
  });

  it("keeps the newest 200 entries", () => {
    const net = new FakeNet();
    const a = hubOn(net, "ann");
    for (let i = 0; i < 205; i++) a.write(wb, 0, 24, i, i, `t${i}`);
    for (let i = 0; i < 205; i++) a.undo(wb);
    expect(a.strokes(wb).map((s) => s.text)).toEqual(["t0", "t1", "t2", "t3", "t4"]);
  });
});

describe("limits", () => {
  it("starts, accepts and restores no stroke past 3,000 on a board", () => {
    const net = new FakeNet();
    const a = hubOn(net, "ann");
    for (let i = 0; i < 3_000; i++)
      a.receive({ t: "seg", b: wb, id: `s${i}`, c: 0, w: 24, at: 0, p: [1, 1], end: true }, "bo");
    expect(a.begin(wb, 0, 24, 5, 5)).toBeNull();
    expect(a.write(wb, 0, 24, 5, 5, "hi")).toBeNull();
    a.receive({ t: "seg", b: wb, id: "more", c: 0, w: 24, at: 0, p: [1, 1] }, "bo");
    expect(a.stroke(wb, "more")).toBeUndefined();
    // Another board has room.
    expect(a.begin(SCREEN, 0, 24, 5, 5)).not.toBeNull();
    a.erase(wb, ["s0"]);
    a.receive({ t: "seg", b: wb, id: "late", c: 0, w: 24, at: 0, p: [1, 1], end: true }, "bo");
    a.undo(wb);
    expect(a.stroke(wb, "s0")).toBeUndefined();
    expect(a.strokes(wb)).toHaveLength(3_000);
  });

  it("stops a pen stroke at 80,000 numbers and clamps points onto the grid", () => {
    const net = new FakeNet();
    const a = hubOn(net, "ann");
    const id = a.begin(wb, 0, 24, -50, 12_000.4)!;
    for (let i = 0; i < 40_100; i++) a.extend(id, i % 2, i);
    const points = a.stroke(wb, id)!.points;
    expect(points).toHaveLength(80_000);
    expect(points.slice(0, 2)).toEqual([0, 10_000]);
    const b = hubOn(net, "bo");
    a.end(id);
    net.deliver();
    expect(b.stroke(wb, id)!.points).toEqual(points);
  });
});

describe("fading screen marks", () => {
  it("shows a mark fully for 3 s, fades it over 0.7 s and then prunes it; whiteboard strokes stay", () => {
    const net = new FakeNet();
    const a = hubOn(net, "ann");
    const mark = pen(net, a, SCREEN, [
      [1, 1],
      [2, 2],
    ]);
    const kept = pen(net, a, wb, [
      [1, 1],
      [2, 2],
    ]);
    const drawing = a.begin(SCREEN, 1, 48, 5, 5)!;
    const start = Date.now();
    const alpha = (ms: number) => a.alpha(SCREEN, a.stroke(SCREEN, mark)!, start + ms);
    expect([alpha(0), alpha(FADE_AFTER_MS - 1), alpha(FADE_AFTER_MS + FADE_FOR_MS / 2)]).toEqual([
      1, 1, 0.5,
    ]);
    vi.advanceTimersByTime(FADE_AFTER_MS + FADE_FOR_MS - 1);
    expect(a.prune(Date.now())).toBe(true);
    expect(a.stroke(SCREEN, mark)).toBeDefined();
    vi.advanceTimersByTime(1);
    a.prune(Date.now());
    expect(a.stroke(SCREEN, mark)).toBeUndefined();
    expect(a.stroke(SCREEN, drawing)).toBeDefined();
    a.end(drawing);
    vi.advanceTimersByTime(FADE_AFTER_MS + FADE_FOR_MS);
    expect(a.prune(Date.now())).toBe(false);
    expect(a.strokes(SCREEN)).toEqual([]);
    expect(a.alpha(wb, a.stroke(wb, kept)!, Date.now() + 60_000)).toBe(1);
  });
});
