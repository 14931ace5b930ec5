import { contextReads, getRenderContext, renderBody, setRenderContext } from "../../lib/markdown";
import { BodyCache } from "./bodyCache";

function cacheOf(limit: number) {
  const calls: string[] = [];
  let context = { id: 1 };
  const cache = new BodyCache(
    limit,
    (body, options) => {
      calls.push(body);
      return `<p>${body}${options.roomMention ? " @room" : ""}${(options.rooms ?? []).map((r) => ` #${r.name}`).join("")}</p>`;
    },
    () => context,
  );
  return { cache, calls, newContext: () => (context = { id: context.id + 1 }) };
}

describe("rendered bodies kept across mounts", () => {
  it("renders a body once for the same inputs, and again for any input that changes the result", () => {
    const { cache, calls } = cacheOf(10);
    const first = cache.html("Ship it", {});
    expect(cache.html("Ship it")).toBe(first);
    expect(calls).toEqual(["Ship it"]);

    const variants = [
      { roomMention: true },
      { rooms: [{ id: "r1", name: "design" }] },
      { rooms: [{ id: "r2", name: "design" }] },
    ];
    for (const options of variants) cache.html("Ship it", options);
    expect(calls).toHaveLength(4);
    // A body can't pass itself off as another's options and text.
    cache.html('1[{"id":"r1","name":"design"}]\u0000Ship it');
    expect(calls).toHaveLength(5);
  });

  it("renders again once the workspace's look-ups change", () => {
    const { cache, calls, newContext } = cacheOf(10);
    cache.html("@rina hello");
    newContext();
    cache.html("@rina hello");
    expect(calls).toEqual(["@rina hello", "@rina hello"]);
  });

  it("keeps the most recently used bodies up to its limit", () => {
    const { cache, calls } = cacheOf(2);
    cache.html("a");
    cache.html("b");
    cache.html("a"); // used again: "b" is now the oldest
    cache.html("c");
    calls.length = 0;
    cache.html("a");
    cache.html("c");
    expect(calls).toEqual([]);
    cache.html("b");
    expect(calls).toEqual(["b"]);
  });
});

describe("bodies checked against the look-ups they made", () => {
  const people: Record<string, { kind: string; name: string }> = {};
  const rooms: Record<string, { id: string; name: string; private: boolean; joined: boolean }> = {};
  // A fresh context each time, as the live workspace makes one for every member or room change.
  const newContext = () =>
    setRenderContext({
      kindOf: (h) => people[h]?.kind ?? null,
      nameOf: (h) => people[h]?.name ?? null,
      meHandle: "mira",
      room: ({ name }) => rooms[name] ?? null,
    });
  let calls: string[] = [];
  const cache = () =>
    new BodyCache(
      10,
      (body, options) => {
        calls.push(body);
        return renderBody(body, options);
      },
      getRenderContext,
      contextReads,
    );

  beforeEach(() => {
    calls = [];
    people.rina = { kind: "human", name: "Rina Das" };
    delete people.omar;
    rooms.design = { id: "r1", name: "design", private: false, joined: true };
    newContext();
  });
  afterEach(() => setRenderContext(null));

  it("keeps a body through look-up changes it never asked about", () => {
    const c = cache();
    const first = c.html("@rina look at #design");
    people.sam = { kind: "human", name: "Sam" };
    rooms.ops = { id: "r2", name: "ops", private: false, joined: true };
    newContext();
    expect(c.html("@rina look at #design")).toBe(first);
    expect(calls).toHaveLength(1);
  });

  it.each<[string, string, () => void, string]>([
    ["a renamed member", "@rina hi", () => (people.rina!.name = "Rina D."), "Rina D."],
    [
      "a member it took for text",
      "@omar hi",
      () => (people.omar = { kind: "human", name: "Omar" }),
      "Omar",
    ],
    ["a room that went private", "see #design", () => (rooms.design!.private = true), "design"],
    ["a room that was deleted", "see #design", () => delete rooms.design, "#design"],
  ])("renders again after %s", (_what, body, change, shows) => {
    const c = cache();
    const before = c.html(body);
    change();
    newContext();
    const after = c.html(body);
    expect(calls).toEqual([body, body]);
    expect(after).not.toBe(before);
    expect(after).toContain(shows);
  });
});
