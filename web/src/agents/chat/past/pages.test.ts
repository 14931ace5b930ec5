// @vitest-environment node
import type { Message } from "../../../lib/api/types";
import { PAGE_SIZE, loadPages } from "./pages";

const T0 = Date.UTC(2026, 2, 1, 9, 0, 0);

/** A conversation of `total` messages, one a minute, oldest first. */
function conversation(total: number): Message[] {
  return Array.from({ length: total }, (_, i) => ({
    id: `m${i}`,
    roomId: "c-1",
    parentId: null,
    kind: "message",
    authorMemberId: "m-mira",
    body: `Message ${i}`,
    createdAt: new Date(T0 + i * 60_000).toISOString(),
  }));
}

/**
 * A server's pages, oldest first. `inclusive` repeats the message at `before` on the next page,
 * as a server comparing with <= does; `ignoresBefore` always answers the newest page.
 */
function server(all: Message[], how: { inclusive?: boolean; ignoresBefore?: boolean } = {}) {
  const asked: (string | null)[] = [];
  const fetchPage = async (before: string | null) => {
    asked.push(before);
    const cutAt = before === null || how.ignoresBefore ? Infinity : Date.parse(before);
    const older = all.filter((m) => {
      const at = Date.parse(m.createdAt);
      return how.inclusive ? at <= cutAt : at < cutAt;
    });
    return older.slice(-PAGE_SIZE);
  };
  return { fetchPage, asked };
}

describe("reading a conversation page by page", () => {
  it.each([
    ["a short first page", 12, {}, 1, 12],
    ["a short last page", 130, {}, 3, 130],
    ["a last page of exactly 60, then an empty one", 120, {}, 3, 120],
    ["a server repeating the boundary message", 130, { inclusive: true }, 3, 130],
    ["a server that ignores before", 200, { ignoresBefore: true }, 2, 60],
  ])("stops on %s", async (_, total, how, pages, held) => {
    const all = conversation(total);
    const s = server(all, how);
    const got = await loadPages(s.fetchPage, { max: 1_000 });
    expect(s.asked).toHaveLength(pages);
    expect(got).toHaveLength(held);
    // Oldest first, each message once.
    expect(got.map((m) => m.id)).toEqual(all.slice(-held).map((m) => m.id));
  });

  it("asks for each older page before the oldest message held", async () => {
    const all = conversation(150);
    const s = server(all);
    await loadPages(s.fetchPage, { max: 1_000 });
    expect(s.asked).toEqual([null, all[90]!.createdAt, all[30]!.createdAt]);
  });

  it("keeps the newest messages up to the limit and asks no further", async () => {
    const all = conversation(1_200);
    const s = server(all);
    const seen: number[] = [];
    const got = await loadPages(s.fetchPage, { max: 1_000, onPage: (h) => seen.push(h.length) });
    // 17 pages hold 1,020: the limit is reached, the 18th is never asked for.
    expect(s.asked).toHaveLength(17);
    expect(got).toHaveLength(1_000);
    expect(got[0]!.id).toBe("m200");
    expect(got.at(-1)!.id).toBe("m1199");
    expect(seen.slice(0, 3)).toEqual([60, 120, 180]);
    expect(seen.at(-1)).toBe(1_000);
  });

  it("passes a failed page on", async () => {
    const fetchPage = vi
      .fn()
      .mockResolvedValueOnce(conversation(60))
      .mockRejectedValueOnce(new Error("The server is busy."));
    await expect(loadPages(fetchPage, { max: 1_000 })).rejects.toThrow("The server is busy.");
  });
});
