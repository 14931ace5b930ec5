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
