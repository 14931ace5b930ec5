import { afterEach, beforeEach, expect, it } from "vitest";
import { createApi } from "../../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../../lib/api/testing";
import { createMeetingsApi, type MeetingsApi } from "./client";

const SERVER = "https://team.example.com";
let fake: FakeFetch;

beforeEach(() => {
  fake = installFakeFetch();
});
afterEach(() => fake.restore());

const meetings = () => createMeetingsApi(createApi(SERVER, "tok", "w1"));

type Row = [string, (api: MeetingsApi) => Promise<unknown>, string, string, unknown];

const fields = {
  title: "Sync",
  description: "",
  startsAt: "2026-12-16T10:00:00Z",
  durationMinutes: 30,
  timeZone: "UTC",
  repeat: null,
  repeatUntil: null,
  remindMinutes: 10,
  notify: true,
};

// Ids with a slash show that every id goes into the path as one segment.
it.each<Row>([
  ["list", (a) => a.list(), "GET", "/api/meetings", undefined],
  ["get", (a) => a.get("mt/1"), "GET", "/api/meetings/mt%2F1", undefined],
  [
    "create",
    (a) => a.create({ ...fields, roomId: "r1", invite: { memberIds: ["m1"] } }),
    "POST",
    "/api/meetings",
    { ...fields, roomId: "r1", invite: { memberIds: ["m1"] } },
  ],
  [
    "update",
    (a) => a.update("mt/1", { title: "New" }),
    "PATCH",
    "/api/meetings/mt%2F1",
    { title: "New" },
  ],
  ["cancel", (a) => a.cancel("mt1"), "POST", "/api/meetings/mt1/cancel", { endLive: false }],
  [
    "invite",
    (a) => a.invite("mt1", ["m1"]),
    "POST",
    "/api/meetings/mt1/invitees",
    { memberIds: ["m1"] },
  ],
  [
    "uninvite",
    (a) => a.uninvite("mt1", "m/1"),
    "DELETE",
    "/api/meetings/mt1/invitees/m%2F1",
    undefined,
  ],
  [
    "answer",
    (a) => a.answer("mt1", "maybe"),
    "POST",
    "/api/meetings/mt1/rsvp",
    { response: "maybe" },
  ],
  ["reset the link", (a) => a.resetLink("mt1"), "POST", "/api/meetings/mt1/link/reset", {}],
  ["join", (a) => a.join("mt/1"), "POST", "/api/meetings/mt%2F1/join", { client: "desktop" }],
])("%s", async (_name, act, method, path, body) => {
  fake.routes[`${method} ${path}`] = { json: {} };
  await act(meetings());
  const req = fake.requests.at(-1)!;
  expect([req.method, req.url.slice(SERVER.length), req.body]).toEqual([method, path, body]);
  expect(req.headers["x-workspace-id"]).toBe("w1");
});

it.each<[string, boolean, { title: string; access?: string }]>([
  ["sends a meeting's access with the feature", true, { title: "Sync", access: "link" }],
  ["leaves it out without", false, { title: "Sync" }],
])("%s", async (_name, links, body) => {
  fake.routes["POST /api/meetings"] = { json: {} };
  fake.routes["PATCH /api/meetings/mt1"] = { json: {} };
  const api = createMeetingsApi(createApi(SERVER, "tok", "w1"), () => links);
  await api.create({ ...fields, access: "link", invite: { memberIds: [] } });
  await api.update("mt1", { title: "Sync", access: "link" });
  const [created, updated] = fake.requests.slice(-2);
  expect((created!.body as { access?: string }).access).toBe(body.access);
  expect(updated!.body).toEqual(body);
});
