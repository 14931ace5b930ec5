// @vitest-environment node
import type { Account } from "./store";
import { memoryStore } from "./storage";
import {
  DIRECTORY_KEY,
  readDirectoryCache,
  refreshDirectoryEntries,
  seedDirectory,
  writeDirectoryCache,
  type DirectoryEntry,
} from "./directory";

const account = (server: string): Account => ({
  server,
  token: "t",
  userId: "u",
  name: "N",
  email: "e",
});
const A = account("https://a.example.com");
const B = account("https://b.example.com");
const ws = (id: string) => ({ id, name: id.toUpperCase(), logoUrl: null, unread: 0, mentions: 0 });
const NOW = new Date("2025-03-01T10:00:00.000Z");

it("seeds from the cache as unreachable and survives a damaged cache", () => {
  const storage = memoryStore({
    [DIRECTORY_KEY]: JSON.stringify({
      [A.server]: { workspaces: [ws("a1")], lastSeenAt: "2025-01-01T00:00:00.000Z" },
      junk: 5,
    }),
  });
  expect(seedDirectory([A, B], readDirectoryCache(storage))).toEqual([
    {
      account: A,
      workspaces: [ws("a1")],
      reachable: false,
      lastSeenAt: "2025-01-01T00:00:00.000Z",
    },
    { account: B, workspaces: [], reachable: false, lastSeenAt: null },
  ]);
  expect(readDirectoryCache(memoryStore({ [DIRECTORY_KEY]: "{not json" }))).toEqual({});
});

it("takes every answer, keeps what was last seen of a server that fails, and rewrites the cache", async () => {
  const previous: DirectoryEntry[] = [
    { account: B, workspaces: [ws("b1")], reachable: true, lastSeenAt: "2025-02-01T00:00:00.000Z" },
  ];
  const cache = { [B.server]: { workspaces: [ws("old")], lastSeenAt: "2024-12-01T00:00:00.000Z" } };
  const result = await refreshDirectoryEntries(
    [A, B],
    previous,
    cache,
    async (a) => {
      if (a === B) throw new Error("down");
      return [ws("a1"), ws("a2")];
    },
    () => NOW,
  );
  expect(result.entries).toEqual([
    {
      account: A,
      workspaces: [ws("a1"), ws("a2")],
      reachable: true,
      lastSeenAt: NOW.toISOString(),
    },
    {
      account: B,
      workspaces: [ws("b1")],
      reachable: false,
      lastSeenAt: "2025-02-01T00:00:00.000Z",
    },
  ]);
  expect(result.cache).toEqual({
    [A.server]: { workspaces: [ws("a1"), ws("a2")], lastSeenAt: NOW.toISOString() },
    [B.server]: cache[B.server],
  });
  const storage = memoryStore();
  writeDirectoryCache(result.cache, storage);
  expect(readDirectoryCache(storage)).toEqual(result.cache);
});

it.each([
  {
    name: "an empty previous list falls back to the cache",
    previous: [ws("x")].slice(0, 0),
    cached: [ws("c1")],
    lastSeen: "2024-12-01T00:00:00.000Z",
    expected: [ws("c1")],
  },
  {
    name: "nothing known gives an empty list",
    previous: null,
    cached: null,
    lastSeen: null,
    expected: [],
  },
])("$name", async ({ previous, cached, lastSeen, expected }) => {
  const prev: DirectoryEntry[] = previous
    ? [{ account: A, workspaces: previous, reachable: true, lastSeenAt: null }]
    : [];
  const cache = cached ? { [A.server]: { workspaces: cached, lastSeenAt: lastSeen } } : {};
  const { entries } = await refreshDirectoryEntries(
    [A],
    prev,
    cache,
    () => Promise.reject(new Error("x")),
    () => NOW,
  );
  expect(entries[0]).toEqual({
    account: A,
    workspaces: expected,
    reachable: false,
    lastSeenAt: lastSeen,
  });
});
