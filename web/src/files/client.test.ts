// @vitest-environment node
import { createApi } from "../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../lib/api/testing";
import { filesClient, type FilesClient } from "./client";

const SERVER = "https://team.example.com";
let fake: FakeFetch;

beforeEach(() => {
  fake = installFakeFetch();
});
afterEach(() => fake.restore());

const files = () => filesClient(createApi(SERVER, "tok", "w1"));

function last() {
  const req = fake.requests.at(-1)!;
  return { method: req.method, path: req.url.slice(SERVER.length), body: req.body };
}

it.each<[string, (c: FilesClient) => Promise<unknown>, string, string, unknown]>([
  ["list with nothing chosen", (c) => c.list(), "GET", "/api/files", undefined],
  [
    "list with every filter; newest is the default sort",
    (c) =>
      c.list({
        q: "  road map ",
        scope: "private",
        agents: true,
        uploaderId: "m/1",
        roomId: "r1",
        type: ["image", "video"],
        sort: "newest",
        cursor: "c2",
        limit: 50,
      }),
    "GET",
    "/api/files?q=road+map&scope=private&agents=1&uploaderId=m%2F1&roomId=r1&type=image%2Cvideo&cursor=c2&limit=50",
    undefined,
  ],
  [
    "finder list: blank search, owner, category and another sort",
    (c) => c.list({ q: "   ", owner: "me", category: "pdf", agents: false, sort: "viewed" }),
    "GET",
    "/api/files?owner=me&category=pdf&sort=viewed",
    undefined,
  ],
  ["preview", (c) => c.preview("f/1"), "GET", "/api/files/f%2F1/preview", undefined],
  [
    "longer preview of a version",
    (c) => c.preview("f1", { more: true, version: 3 }),
    "GET",
    "/api/files/f1/preview?more=1&version=3",
    undefined,
  ],
  ["remove", (c) => c.remove("f/1"), "DELETE", "/api/files/f%2F1", undefined],
  ["view", (c) => c.view("f1"), "POST", "/api/files/f1/view", {}],
  ["usage", (c) => c.usage(), "GET", "/api/workspace/settings/storage/usage", undefined],
])("%s", async (_, run, method, path, body) => {
  await run(files()).catch(() => {});
  expect(last()).toEqual({ method, path, body });
});

it("lists with an empty answer as no files and no next page", async () => {
  fake.routes["GET /api/files"] = { json: { counts: { all: 0, private: 0 } } };
  await expect(files().list()).resolves.toEqual({
    files: [],
    next: null,
    counts: { all: 0, private: 0 },
  });
});

it("answers info with the file, null when it's gone, and throws other failures", async () => {
  fake.routes["GET /api/files/f1/info"] = { json: { file: { id: "f1", name: "a.txt" } } };
  await expect(files().info("f1")).resolves.toEqual({ id: "f1", name: "a.txt" });
  fake.routes["GET /api/files/f1/info"] = { status: 404, json: { error: "No such file." } };
  await expect(files().info("f1")).resolves.toBeNull();
  fake.routes["GET /api/files/f1/info"] = { status: 403, json: { error: "Not yours." } };
  await expect(files().info("f1")).rejects.toMatchObject({ status: 403, message: "Not yours." });
});

it("records views without ever failing", async () => {
  fake.routes["POST /api/files/f1/view"] = "network-error";
  await expect(files().view("f1")).resolves.toBeUndefined();
  fake.routes["POST /api/files/f1/view"] = { status: 500 };
  await expect(files().view("f1")).resolves.toBeUndefined();
});
