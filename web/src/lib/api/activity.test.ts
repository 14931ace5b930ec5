// @vitest-environment node
import { createActivityApi } from "./activity";
import { createApi } from "./client";
import { installFakeFetch, type FakeFetch } from "./testing";

const SERVER = "https://team.example.com";
let fake: FakeFetch;

beforeEach(() => {
  fake = installFakeFetch();
});
afterEach(() => fake.restore());

const activity = () => createActivityApi(createApi(SERVER, "tok", "w1"));

function last() {
  const req = fake.requests.at(-1)!;
  return { method: req.method, path: req.url.slice(SERVER.length), body: req.body };
}

it.each([
  ["unread", (a) => a.unread("m/1"), "POST", "/api/inbox/unread", { messageId: "m/1" }],
  ["follow state", (a) => a.followState("r/1"), "GET", "/api/inbox/threads/r%2F1", undefined],
  [
    "follow",
    (a) => a.follow("r1", { following: false }),
    "PUT",
    "/api/inbox/threads/r1",
    { following: false },
  ],
  ["mute", (a) => a.follow("r1", { muted: true }), "PUT", "/api/inbox/threads/r1", { muted: true }],
  ["save", (a) => a.save("m/1"), "PUT", "/api/inbox/saved/m%2F1", {}],
  [
    "save with a reminder",
    (a) => a.save("m1", "2025-02-01T09:00:00.000Z"),
    "PUT",
    "/api/inbox/saved/m1",
    { remindAt: "2025-02-01T09:00:00.000Z" },
  ],
  ["unsave", (a) => a.unsave("m1"), "DELETE", "/api/inbox/saved/m1", undefined],
  [
    "list, empty fields left out",
    (a) => a.list("all", ""),
    "GET",
    "/api/inbox?filter=all&limit=50",
    undefined,
  ],
  [
    "an older page",
    (a) => a.list("me", "c/2", 100),
    "GET",
    "/api/inbox?filter=me&before=c%2F2&limit=100",
    undefined,
  ],
  ["counts", (a) => a.counts(), "GET", "/api/inbox/counts", undefined],
  ["read", (a) => a.read(["m1", "m2"]), "POST", "/api/inbox/read", { messageIds: ["m1", "m2"] }],
  ["read all", (a) => a.readAll("threads"), "POST", "/api/inbox/read-all", { filter: "threads" }],
  ["threads", (a) => a.threads(null), "GET", "/api/inbox/threads?limit=20", undefined],
  [
    "older threads",
    (a) => a.threads("t9"),
    "GET",
    "/api/inbox/threads?before=t9&limit=20",
    undefined,
  ],
  ["read thread", (a) => a.readThread("r/1"), "POST", "/api/inbox/threads/r%2F1/read", {}],
  ["saved", (a) => a.saved(), "GET", "/api/inbox/saved?done=0", undefined],
  ["done", (a) => a.saved(true), "GET", "/api/inbox/saved?done=1", undefined],
  ["saved ids", (a) => a.savedIds(), "GET", "/api/inbox/saved/ids", undefined],
  [
    "mark done",
    (a) => a.updateSaved("m/1", { done: true }),
    "PATCH",
    "/api/inbox/saved/m%2F1",
    { done: true },
  ],
  [
    "clear a reminder",
    (a) => a.updateSaved("m1", { remindAt: null }),
    "PATCH",
    "/api/inbox/saved/m1",
    { remindAt: null },
  ],
] as [string, (a: ReturnType<typeof activity>) => Promise<unknown>, string, string, unknown][])(
  "%s is %s %s",
  async (_name, call, method, path, body) => {
    fake.routes = new Proxy({}, { get: () => ({ json: {} }) });
    await call(activity());
    expect(last()).toEqual({ method, path, body });
    expect(fake.requests[0]!.headers).toMatchObject({
      authorization: "Bearer tok",
      "x-workspace-id": "w1",
    });
  },
);

it("reads a follow state as two booleans, whatever the server leaves out", async () => {
  fake.routes["GET /api/inbox/threads/r1"] = { json: { following: true } };
  fake.routes["PUT /api/inbox/threads/r1"] = { json: { following: "yes", muted: true } };
  await expect(activity().followState("r1")).resolves.toEqual({ following: true, muted: false });
  await expect(activity().follow("r1", { muted: true })).resolves.toEqual({
    following: false,
    muted: true,
  });
});

it("rejects with the server's message", async () => {
  fake.routes["POST /api/inbox/unread"] = { status: 404, json: { error: "No such message." } };
  await expect(activity().unread("m1")).rejects.toMatchObject({
    status: 404,
    message: "No such message.",
  });
});

it("reads counts and lists whatever the server left out", async () => {
  fake.routes["GET /api/inbox/counts"] = { json: { all: 3, me: "2", threads: -1 } };
  fake.routes["GET /api/inbox?filter=all&limit=50"] = { json: { items: null } };
  fake.routes["GET /api/inbox/saved/ids"] = { json: { ids: ["m1", 7, null, "m2"] } };
  await expect(activity().counts()).resolves.toEqual({
    all: 3,
    me: 0,
    threads: 0,
    saved: 0,
    agents: 0,
  });
  await expect(activity().list("all")).resolves.toEqual({ items: [], next: null });
  await expect(activity().savedIds()).resolves.toEqual(["m1", "m2"]);
});
