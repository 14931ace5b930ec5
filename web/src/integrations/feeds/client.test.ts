import { describe, expect, it, vi } from "vitest";
import { feedsClient, unsubscribeRemoved, type FeedsClient, type FeedUnsubscribed } from "./client";

function recording(answer: unknown = {}) {
  const call = vi.fn(async (..._args: unknown[]) => answer);
  return { call, client: feedsClient({ call: call as never }) };
}

describe("the feeds client", () => {
  // A room id or service that would change the path if sent as typed.
  const room = "r/1?x#y";
  const enc = "r%2F1%3Fx%23y";
  const service = "jira/../x" as never;
  const svc = "jira%2F..%2Fx";
  const body = { service: "linear" as const, scope: "eng" };
  const cases: [string, (c: FeedsClient) => Promise<unknown>, unknown[]][] = [
    ["sources", (c) => c.sources(), ["GET", "/api/workspace/feeds"]],
    ["makeUrl", (c) => c.makeUrl(service), ["POST", `/api/workspace/feeds/${svc}/url`, {}]],
    [
      "update",
      (c) => c.update(service, { token: "" }),
      ["PUT", `/api/workspace/feeds/${svc}`, { token: "" }],
    ],
    ["remove", (c) => c.remove(service), ["DELETE", `/api/workspace/feeds/${svc}`]],
    ["subscriptions", (c) => c.subscriptions(room), ["GET", `/api/rooms/${enc}/feeds`]],
    ["subscribe", (c) => c.subscribe(room, body), ["POST", `/api/rooms/${enc}/feeds`, body]],
    [
      "unsubscribe",
      (c) => c.unsubscribe(room, body),
      ["POST", `/api/rooms/${enc}/feeds/unsubscribe`, body],
    ],
    ["bitbucketMe", (c) => c.bitbucketMe(), ["GET", "/api/me/bitbucket"]],
    [
      "bitbucketSignIn",
      (c) => c.bitbucketSignIn(true),
      ["POST", "/api/me/bitbucket/sign-in", { act: true }],
    ],
    ["bitbucketStopActing", (c) => c.bitbucketStopActing(), ["DELETE", "/api/me/bitbucket/act"]],
    ["bitbucketUnlink", (c) => c.bitbucketUnlink(), ["DELETE", "/api/me/bitbucket"]],
  ];
  it.each(cases)("%s sends its call with ids encoded", async (_name, send, expected) => {
    const { call, client } = recording();
    await send(client);
    expect(call).toHaveBeenCalledWith(...expected);
  });

  it.each([
    ["a list", [{ service: "jira" }]],
    ["{sources}", { sources: [{ service: "jira" }] }],
  ])("reads sources answered as %s", async (_name, answer) => {
    const { client } = recording(answer);
    expect(await client.sources()).toEqual([{ service: "jira" }]);
  });
});

describe("unsubscribeRemoved", () => {
  const base = { service: "linear", scope: "eng", features: [] };
  it.each<[string, Partial<FeedUnsubscribed>, boolean]>([
    ["removed", { removed: true }, true],
    ["a null subscription", { subscription: null }, true],
    ["features left", { removed: false, features: ["issues"] }, false],
    [
      "the subscription left",
      { subscription: { service: "linear", scope: "eng", features: ["issues"] } },
      false,
    ],
  ])("%s → %s", (_name, answer, removed) => {
    expect(unsubscribeRemoved({ ...base, ...answer })).toBe(removed);
  });
});
