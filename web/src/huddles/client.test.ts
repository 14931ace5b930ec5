import { createApi } from "../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../lib/api/testing";
import { createHuddlesApi, type HuddlesApi } from "./client";

const SERVER = "https://team.example.com";
let fake: FakeFetch;

beforeEach(() => {
  fake = installFakeFetch();
});
afterEach(() => fake.restore());

const huddles = () => createHuddlesApi(createApi(SERVER, "tok", "w1"));

type Row = [string, (api: HuddlesApi) => Promise<unknown>, string, string, unknown];

// Ids with a slash show that every id goes into the path as one segment.
it.each<Row>([
  ["list", (a) => a.list(), "GET", "/api/huddles", undefined],
  ["history", (a) => a.history(), "GET", "/api/huddles/history", undefined],
  [
    "history, paging",
    (a) => a.history("c/2 x"),
    "GET",
    "/api/huddles/history?before=c%2F2+x",
    undefined,
  ],
  ["get", (a) => a.get("h/1"), "GET", "/api/huddles/h%2F1", undefined],
  ["start", (a) => a.start("r/1"), "POST", "/api/huddles", { roomId: "r/1", client: "desktop" }],
  ["join", (a) => a.join("h/1"), "POST", "/api/huddles/h%2F1/join", { client: "desktop" }],
  ["leave", (a) => a.leave("h/1"), "POST", "/api/huddles/h%2F1/leave", {}],
  ["decline", (a) => a.decline("h1"), "POST", "/api/huddles/h1/decline", {}],
  [
    "invite",
    (a) => a.invite("h1", ["m1", "m2"]),
    "POST",
    "/api/huddles/h1/people",
    { memberIds: ["m1", "m2"] },
  ],
  ["end", (a) => a.end("h1"), "POST", "/api/huddles/h1/end", {}],
  [
    "add an agent",
    (a) => a.addAgent("h1", "a/1"),
    "POST",
    "/api/huddles/h1/agents",
    { agentId: "a/1" },
  ],
  [
    "remove an agent",
    (a) => a.removeAgent("h1", "a/1"),
    "DELETE",
    "/api/huddles/h1/agents/a%2F1",
    undefined,
  ],
  ["notes on", (a) => a.notesOn("h1"), "POST", "/api/huddles/h1/notes", {}],
  ["notes off", (a) => a.notesOff("h1"), "DELETE", "/api/huddles/h1/notes", undefined],
  ["notes from the start", (a) => a.notes("h1", 0), "GET", "/api/huddles/h1/notes", undefined],
  [
    "notes after a line",
    (a) => a.notes("h1", 42),
    "GET",
    "/api/huddles/h1/notes?after=42",
    undefined,
  ],
  ["listen", (a) => a.listen("h1"), "POST", "/api/huddles/h1/notes/listen", {}],
  [
    "note lines",
    (a) =>
      a.noteLines("h1", [
        { id: "s1:i1", speaker: "m1", text: "Hi", startedAt: "t0", endedAt: "t1" },
      ]),
    "POST",
    "/api/huddles/h1/notes/lines",
    { lines: [{ id: "s1:i1", speaker: "m1", text: "Hi", startedAt: "t0", endedAt: "t1" }] },
  ],
  [
    "note a screen",
    (a) => a.noteScreen("h1", "data:image/jpeg;base64,AA"),
    "POST",
    "/api/huddles/h1/notes/screen",
    { image: "data:image/jpeg;base64,AA" },
  ],
  [
    "decide a suggestion",
    (a) => a.decideSuggestion("h1", "s/9", "accepted"),
    "POST",
    "/api/huddles/h1/notes/suggestions/s%2F9",
    { status: "accepted" },
  ],
  ["admit", (a) => a.admitGuest("h1", "g/1"), "POST", "/api/huddles/h1/guests/g%2F1/admit", {}],
  ["deny", (a) => a.denyGuest("h1", "g1"), "POST", "/api/huddles/h1/guests/g1/deny", {}],
  [
    "remove a guest",
    (a) => a.removeGuest("h1", "g1"),
    "POST",
    "/api/huddles/h1/guests/g1/remove",
    {},
  ],
  ["lock", (a) => a.lock("h1", true), "POST", "/api/huddles/h1/lock", { locked: true }],
  ["unlock", (a) => a.lock("h1", false), "POST", "/api/huddles/h1/lock", { locked: false }],
  ["settings", (a) => a.settings(), "GET", "/api/workspace/settings/huddles", undefined],
  [
    "save settings",
    (a) => a.saveSettings({ linkGuests: true }),
    "PUT",
    "/api/workspace/settings/huddles",
    { linkGuests: true },
  ],
])("%s", async (_name, act, method, path, body) => {
  fake.routes[`${method} ${path}`] = { json: {} };
  await act(huddles());
  const req = fake.requests.at(-1)!;
  expect([req.method, req.url.slice(SERVER.length), req.body]).toEqual([method, path, body]);
  expect(req.headers.authorization).toBe("Bearer tok");
  expect(req.headers["x-workspace-id"]).toBe("w1");
});

it("passes the server's refusal on with its message", async () => {
  fake.routes["POST /api/huddles/h1/join"] = {
    status: 409,
    json: { error: "The huddle is locked." },
  };
  await expect(huddles().join("h1")).rejects.toMatchObject({
    status: 409,
    message: "The huddle is locked.",
  });
});
