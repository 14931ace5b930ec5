// @vitest-environment node
import { createApi } from "../../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../../lib/api/testing";
import { sendUploadForm } from "../../lib/api/upload";
import { publicLinksClient, type PublicLinksClient } from "./client";

vi.mock("../../lib/api/upload", async (original) => ({
  ...(await original<typeof import("../../lib/api/upload")>()),
  sendUploadForm: vi.fn(),
}));

const SERVER = "https://team.example.com";
let fake: FakeFetch;

beforeEach(() => {
  fake = installFakeFetch();
});
afterEach(() => fake.restore());

const links = () => publicLinksClient(createApi(SERVER, "tok", "w1"), "tok");

function last() {
  const req = fake.requests.at(-1)!;
  return { method: req.method, path: req.url.slice(SERVER.length), body: req.body };
}

it.each<[string, (c: PublicLinksClient) => Promise<unknown>, string, string, unknown]>([
  ["comments", (c) => c.comments("f/1"), "GET", "/api/files/f%2F1/comments", undefined],
  [
    "comment",
    (c) => c.comment("f1", "Looks *good*"),
    "POST",
    "/api/files/f1/comments",
    { body: "Looks *good*" },
  ],
  [
    "remove a comment",
    (c) => c.removeComment("f1", "c/9"),
    "DELETE",
    "/api/files/f1/comments/c%2F9",
    undefined,
  ],
  ["versions", (c) => c.versions("f1"), "GET", "/api/files/f1/versions", undefined],
  [
    "restore",
    (c) => c.restore("f1", 2, 4),
    "POST",
    "/api/files/f1/versions/2/restore",
    { baseVersion: 4 },
  ],
  [
    "delete a version",
    (c) => c.removeVersion("f1", 2),
    "DELETE",
    "/api/files/f1/versions/2",
    undefined,
  ],
  [
    "bring one back",
    (c) => c.undeleteVersion("f1", 2),
    "POST",
    "/api/files/f1/versions/2/undelete",
    {},
  ],
  [
    "purge",
    (c) => c.purgeVersion("f1", 2, "Had a password in it"),
    "POST",
    "/api/files/f1/versions/2/purge",
    { reason: "Had a password in it" },
  ],
  ["file links", (c) => c.fileLinks("f1"), "GET", "/api/files/f1/public-links", undefined],
  [
    "a file link from a private place, confirmed",
    (c) =>
      c.createFileLink("f1", {
        version: 3,
        expiresAt: "2026-04-01T21:59:00.000Z",
        allowDownload: false,
        confirmPrivate: true,
      }),
    "POST",
    "/api/files/f1/public-links",
    {
      version: 3,
      expiresAt: "2026-04-01T21:59:00.000Z",
      allowDownload: false,
      confirmPrivate: true,
    },
  ],
  [
    "a file link leaves out an unticked confirmation",
    (c) =>
      c.createFileLink("f1", {
        version: 1,
        expiresAt: null,
        allowDownload: true,
        confirmPrivate: false,
      }),
    "POST",
    "/api/files/f1/public-links",
    { version: 1, expiresAt: null, allowDownload: true },
  ],
  [
    "approve",
    (c) => c.approve("l/1", { expiresAt: "2026-04-01T21:59:00.000Z", allowDownload: true }),
    "POST",
    "/api/public-links/l%2F1/approve",
    { expiresAt: "2026-04-01T21:59:00.000Z", allowDownload: true },
  ],
  ["decline", (c) => c.decline("l1"), "POST", "/api/public-links/l1/decline", {}],
  ["new address", (c) => c.regenerate("l1"), "POST", "/api/public-links/l1/regenerate", {}],
  ["revoke", (c) => c.revoke("l1"), "POST", "/api/public-links/l1/revoke", {}],
  ["overview", (c) => c.overview(), "GET", "/api/workspace/settings/public-links", undefined],
  [
    "save settings",
    (c) => c.saveSettings({ enabled: false, defaultDays: 30 }),
    "PUT",
    "/api/workspace/settings/public-links",
    { enabled: false, defaultDays: 30 },
  ],
  [
    "revoke all",
    (c) => c.revokeAll(),
    "POST",
    "/api/workspace/settings/public-links/revoke-all",
    {},
  ],
])("%s", async (_, run, method, path, body) => {
  await run(links()).catch(() => {});
  expect(last()).toEqual({ method, path, body });
});

it("fills in what a partial answer leaves out", async () => {
  fake.routes["GET /api/files/f1/versions"] = { json: { current: 3 } };
  fake.routes["GET /api/files/f1/comments"] = { json: {} };
  fake.routes["POST /api/workspace/settings/public-links/revoke-all"] = {
    json: { settings: { enabled: true, defaultDays: 7, canSign: true }, revoked: 2 },
  };
  const client = links();
  await expect(client.versions("f1")).resolves.toEqual({
    current: 3,
    canAddVersion: false,
    versions: [],
    events: [],
  });
  await expect(client.comments("f1")).resolves.toEqual([]);
  await expect(client.revokeAll()).resolves.toMatchObject({ links: [], events: [], revoked: 2 });
});

it("uploads a new version through the one form sender, fields first", async () => {
  const sender = vi.mocked(sendUploadForm);
  sender.mockResolvedValueOnce({ current: 4, canAddVersion: true, versions: [], events: [] });
  const onProgress = vi.fn();
  const upload = new File(["v4"], "plan.pdf", { type: "application/pdf" });
  const answer = await links().uploadVersion(
    "f/1",
    upload,
    { baseVersion: 3, note: "Fixed the dates" },
    { onProgress },
  );
  expect(answer.current).toBe(4);
  const [target, path, form, options] = sender.mock.calls[0]!;
  expect(target).toEqual({ server: SERVER, token: "tok", workspaceId: "w1" });
  expect(path).toBe("/api/files/f%2F1/versions");
  expect([...form.keys()]).toEqual(["baseVersion", "note", "file"]);
  expect(form.get("baseVersion")).toBe("3");
  expect(form.get("note")).toBe("Fixed the dates");
  expect((form.get("file") as File).name).toBe("plan.pdf");
  expect(options).toEqual({ onProgress });
});
