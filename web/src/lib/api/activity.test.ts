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
