import { createApi } from "./client";
import { installFakeFetch, type FakeFetch } from "./testing";
import { probeServer, lookUpServerVersion, resetServerVersionCache } from "./probe";

const SERVER = "https://team.example.com";
let fake: FakeFetch;
const echo = () => ({ json: { ok: true } });

beforeEach(() => {
  fake = installFakeFetch();
});
afterEach(() => fake.restore());

async function ask(call: (api: ReturnType<typeof createApi>) => Promise<unknown>) {
  fake.routes = new Proxy({}, { get: () => echo });
  await call(createApi(SERVER, "tok", "w1"));
  const req = fake.requests.at(-1)!;
  return { method: req.method, path: req.url.slice(SERVER.length), body: req.body };
}

it.each([
  ["me", (a) => a.me(), "GET", "/api/me", undefined],
  ["logout", (a) => a.logout(), "POST", "/api/auth/logout", {}],
  ["archived", (a) => a.archivedConversations(), "GET", "/api/conversations?archived=1", undefined],
  ["join room", (a) => a.joinRoom("r/1"), "POST", "/api/rooms/r%2F1/join", {}],
  [
    "role",
    (a) => a.setMemberRole("m1", "owner"),
    "PATCH",
    "/api/members/m1/role",
    { role: "owner" },
  ],
  ["free handle", (a) => a.freeHandle("ada"), "GET", "/api/handles/free?base=ada", undefined],
  ["messages page", (a) => a.messages("r1"), "GET", "/api/rooms/r1/messages", undefined],
  [
    "older messages",
    (a) => a.messages("r1", "2024-01-01T00:00:00Z"),
    "GET",
    "/api/rooms/r1/messages?before=2024-01-01T00%3A00%3A00Z",
    undefined,
  ],
  ["search", (a) => a.search("deploy plan", ""), "GET", "/api/search?q=deploy+plan", undefined],
  [
    "work",
    (a) => a.work({ projectId: "p1", agentId: null }, true),
    "GET",
    "/api/work?projectId=p1&attention=1",
    undefined,
  ],
  [
    "memories",
    (a) => a.memories("a1", true),
    "GET",
    "/api/agents/a1/memories?history=1",
    undefined,
  ],
  ["held", (a) => a.decideHeld("h1", "discard"), "POST", "/api/knowledge/held/h1/discard", {}],
  [
    "unlink",
    (a) => a.unlinkProjectRoom("p1", "r1"),
    "DELETE",
    "/api/projects/p1/rooms/r1",
    undefined,
  ],
  ["test mail", (a) => a.testMail(), "POST", "/api/workspace/settings/mail/test", {}],
  [
    "test mail to",
    (a) => a.testMail("x@y.z"),
    "POST",
    "/api/workspace/settings/mail/test",
    { to: "x@y.z" },
  ],
  [
    "invites",
    (a) => a.sendInvites(["a@b.c"]),
    "POST",
    "/api/workspace/invites",
    { emails: ["a@b.c"] },
  ],
  [
    "history preview",
    (a) => a.historyPreview("c1", "codex", "s 1", "g1"),
    "GET",
    "/api/agent-chats/c1/history/sessions/codex/s%201?gatewayId=g1",
    undefined,
  ],
  [
    "relay actions of a room",
    (a) => a.messageActions.list("r/1"),
    "GET",
    "/api/rooms/r%2F1/message-actions",
    undefined,
  ],
  [
    "run a relay action",
    (a) => a.messageActions.run("m1", "b/1", { actionId: "file", clickId: "c-1" }),
    "POST",
    "/api/messages/m1/message-actions/b%2F1",
    { actionId: "file", clickId: "c-1" },
  ],
  [
    "submit a relay form",
    (a) => a.messageActions.submit("m1", "b1", { callbackId: "cb", values: { title: "x" } }),
    "POST",
    "/api/messages/m1/message-actions/b1/submit",
    { callbackId: "cb", values: { title: "x" } },
  ],
  ["save to knowledge", (a) => a.saveToKnowledge("m1"), "POST", "/api/messages/m1/knowledge", {}],
] as [string, (a: ReturnType<typeof createApi>) => Promise<unknown>, string, string, unknown][])(
  "%s is %s %s",
  async (_name, call, method, path, body) => {
    expect(await ask(call)).toEqual({ method, path, body });
  },
);

it("carries the client's server, token and workspace on every call", async () => {
  fake.routes["GET /api/members"] = { json: [] };
  const api = createApi(SERVER, "tok", "w9");
  expect(api.server).toBe(SERVER);
  expect(api.workspaceId).toBe("w9");
  await api.members();
  expect(fake.requests[0]!.headers).toMatchObject({
    authorization: "Bearer tok",
    "x-workspace-id": "w9",
  });
});

it("resolves to-dos to the reply's list", async () => {
  fake.routes["GET /api/todos"] = {
    json: { todos: [{ id: "t1", title: "Ship", status: "open" }] },
  };
  await expect(createApi(SERVER, "t").todos()).resolves.toEqual([
    { id: "t1", title: "Ship", status: "open" },
  ]);
});

describe("probeServer", () => {
  it("asks without token or workspace and returns the server's info", async () => {
    fake.routes["GET /api/server"] = { json: { version: "0.6.9", name: "Team" } };
    await expect(probeServer(SERVER)).resolves.toEqual({ version: "0.6.9", name: "Team" });
    expect(fake.requests[0]!.headers).toEqual({
      accept: "application/json; pellmora-features=run-leases",
    });
  });

  it.each([{ json: { name: "Something else" } }, { text: "<html></html>" }])(
    "refuses a reply without a version",
    async (reply) => {
      fake.routes["GET /api/server"] = reply;
      await expect(probeServer(SERVER)).rejects.toMatchObject({
        status: 0,
        message: "That address answered, but it isn't a Pellmora server.",
      });
    },
  );

  it("looks a server's version up once per address", async () => {
    resetServerVersionCache();
    fake.routes["GET /api/server"] = { json: { version: "0.7.0" } };
    await expect(lookUpServerVersion(SERVER)).resolves.toBe("0.7.0");
    await expect(lookUpServerVersion(SERVER)).resolves.toBe("0.7.0");
    fake.routes["GET /api/server"] = "network-error";
    await expect(lookUpServerVersion("https://other.example.com")).resolves.toBeNull();
    expect(fake.requests).toHaveLength(2);
  });
});
