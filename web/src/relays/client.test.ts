// @vitest-environment node
import { createRelaysClient } from "./client";
import { makeRelay } from "./testing";

function recorder(answer: unknown = {}) {
  const calls: [string, string, unknown][] = [];
  const call = <T>(method: string, path: string, body?: unknown) => {
    calls.push([method, path, body]);
    return Promise.resolve(answer as T);
  };
  return { calls, client: createRelaysClient({ call: call as never }) };
}

describe("relays client", () => {
  it.each([
    ["list", (c: Client) => c.list(), "GET", "/api/workspace/bots?understands=message-actions"],
    [
      "update",
      (c: Client) => c.update("a/b", { disabled: true }),
      "PATCH",
      "/api/workspace/bots/a%2Fb?understands=message-actions",
    ],
    [
      "previewInstall",
      (c: Client) => c.previewInstall("x?y#z/.."),
      "GET",
      "/api/workspace/relays/install/x%3Fy%23z%2F..?understands=message-actions",
    ],
    [
      "install",
      (c: Client) => c.install("../bots", ["post"]),
      "POST",
      "/api/workspace/relays/install/..%2Fbots?understands=message-actions",
    ],
    [
      "create",
      (c: Client) => c.create({ name: "CI", description: "" }),
      "POST",
      "/api/workspace/bots",
    ],
    [
      "setEvents",
      (c: Client) => c.setEvents("b 1", null, []),
      "PUT",
      "/api/workspace/bots/b%201/events",
    ],
    [
      "rotateSigning",
      (c: Client) => c.rotateSigning("b1"),
      "POST",
      "/api/workspace/bots/b1/signing-secret",
    ],
    [
      "setCommands",
      (c: Client) => c.setCommands("b1", []),
      "PUT",
      "/api/workspace/bots/b1/commands",
    ],
    [
      "setMessageActions",
      (c: Client) => c.setMessageActions("b1", []),
      "PUT",
      "/api/workspace/bots/b1/message-actions",
    ],
    ["remove", (c: Client) => c.remove("b1"), "DELETE", "/api/workspace/bots/b1"],
    ["rotateToken", (c: Client) => c.rotateToken("b1"), "POST", "/api/workspace/bots/b1/token"],
    ["revokeToken", (c: Client) => c.revokeToken("b1"), "DELETE", "/api/workspace/bots/b1/token"],
    ["setRooms", (c: Client) => c.setRooms("b1", ["r1"]), "PUT", "/api/workspace/bots/b1/rooms"],
    [
      "createWebhook",
      (c: Client) => c.createWebhook("b1", "r1", "Grafana"),
      "POST",
      "/api/workspace/bots/b1/webhooks",
    ],
    [
      "deleteWebhook",
      (c: Client) => c.deleteWebhook("b1", "w/1"),
      "DELETE",
      "/api/workspace/bots/b1/webhooks/w%2F1",
    ],
    ["activity", (c: Client) => c.activity("b1"), "GET", "/api/workspace/bots/b1/activity"],
  ])("%s goes to its path, ids and codes encoded", async (_name, run, method, path) => {
    const { calls, client } = recorder();
    await run(client);
    expect(calls.map(([m, p]) => [m, p])).toEqual([[method, path]]);
  });

  it("sends the bodies the server reads", async () => {
    const { calls, client } = recorder();
    await client.setEvents("b1", "https://ci.example.com/hook", ["mention"]);
    await client.install("abcdefgh", ["post", "read"]);
    await client.setRooms("b1", ["r1", "r2"]);
    await client.createWebhook("b1", "r1", "Grafana");
    await client.setMessageActions("b1", [{ id: "file", label: "File an issue" }]);
    expect(calls.map(([, , body]) => body)).toEqual([
      { eventUrl: "https://ci.example.com/hook", events: ["mention"] },
      { permissions: ["post", "read"] },
      { roomIds: ["r1", "r2"] },
      { roomId: "r1", name: "Grafana" },
      { actions: [{ id: "file", label: "File an issue" }] },
    ]);
  });

  it("reads lists bare or wrapped, and a secret that may be missing", async () => {
    const relay = makeRelay();
    expect(await recorder([relay]).client.list()).toEqual([relay]);
    expect(await recorder({ bots: [relay] }).client.list()).toEqual([relay]);
    expect(await recorder(null).client.activity("b1")).toEqual([]);
    expect(await recorder({ bot: relay }).client.setEvents("b1", null, [])).toEqual({
      bot: relay,
      secret: null,
    });
    expect(await recorder({ bot: relay, secret: "s3cr3t" }).client.rotateToken("b1")).toEqual({
      bot: relay,
      secret: "s3cr3t",
    });
  });
});

type Client = ReturnType<typeof createRelaysClient>;
