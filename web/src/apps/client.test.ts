// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { createAppsClient, type AppsClient } from "./client";

function recording(answer: unknown = {}) {
  const call = vi.fn(async (..._args: unknown[]) => answer);
  return { call, client: createAppsClient(call as never) };
}

describe("the apps client", () => {
  const id = "a/1?x#y";
  const enc = "a%2F1%3Fx%23y";
  const view = { entity: "task", name: "Open", kind: "table" as const, config: { filter: [] } };
  const cases: [string, (c: AppsClient) => Promise<unknown>, unknown[]][] = [
    ["list", (c) => c.list(), ["GET", "/api/apps"]],
    [
      "list of a room's archived",
      (c) => c.list({ roomId: "r&1", archived: true }),
      ["GET", "/api/apps?roomId=r%261&archived=1"],
    ],
    ["get", (c) => c.get(id), ["GET", `/api/apps/${enc}`]],
    [
      "create",
      (c) => c.create({ roomId: "r", name: "N", icon: "chart", template: "blank" }),
      ["POST", "/api/apps", { roomId: "r", name: "N", icon: "chart", template: "blank" }],
    ],
    [
      "update",
      (c) => c.update(id, { visibility: "workspace" }),
      ["PATCH", `/api/apps/${enc}`, { visibility: "workspace" }],
    ],
    ["archive", (c) => c.archive(id), ["POST", `/api/apps/${enc}/archive`, {}]],
    ["restore", (c) => c.restore(id), ["POST", `/api/apps/${enc}/restore`, {}]],
    ["pin", (c) => c.pin(id, true), ["PUT", `/api/apps/${enc}/pin`]],
    ["unpin", (c) => c.pin(id, false), ["DELETE", `/api/apps/${enc}/pin`]],
    [
      "launch",
      (c) => c.launch(id, { draft: true, versionId: null }),
      ["POST", `/api/apps/${enc}/launch`, { draft: true, versionId: null }],
    ],
    [
      "token",
      (c) => c.token(id, "preview"),
      ["POST", `/api/apps/${enc}/token`, { env: "preview" }],
    ],
    ["publish", (c) => c.publish(id, "Fix"), ["POST", `/api/apps/${enc}/publish`, { note: "Fix" }]],
    [
      "rollback",
      (c) => c.rollback(id, "v/2"),
      ["POST", `/api/apps/${enc}/rollback`, { versionId: "v/2" }],
    ],
    [
      "decide",
      (c) => c.decide("q/1", "publish", "24h"),
      ["POST", "/api/app-publish-requests/q%2F1/decide", { action: "publish", standing: "24h" }],
    ],
    ["movePreview", (c) => c.movePreview(id, "r 2"), ["GET", `/api/apps/${enc}/move?to=r+2`]],
    ["move", (c) => c.move(id, "r2"), ["POST", `/api/apps/${enc}/move`, { to: "r2" }]],
    [
      "decideMove",
      (c) => c.decideMove("m/1", "cancel"),
      ["POST", "/api/app-move-requests/m%2F1/decide", { action: "cancel" }],
    ],
    [
      "grant",
      (c) => c.grant(id, "g", "always"),
      ["POST", `/api/apps/${enc}/grants`, { agentId: "g", standing: "always" }],
    ],
    ["revoke", (c) => c.revoke(id, "g/1"), ["DELETE", `/api/apps/${enc}/grants/g%2F1`]],
    ["data", (c) => c.data(id), ["GET", `/api/apps/${enc}/data`]],
    [
      "records without a search",
      (c) =>
        c.records(id, {
          env: "live",
          entity: "task",
          filter: [],
          search: "",
          limit: 50,
          cursor: null,
        }),
      [
        "POST",
        `/api/apps/${enc}/records/search`,
        { env: "live", entity: "task", filter: [], limit: 50, cursor: null },
      ],
    ],
    [
      "addRecord",
      (c) => c.addRecord(id, "preview", "task", { title: "A" }),
      [
        "POST",
        `/api/apps/${enc}/records`,
        { env: "preview", entity: "task", data: { title: "A" } },
      ],
    ],
    [
      "updateRecord",
      (c) => c.updateRecord(id, "x/1", "live", { done: true }),
      ["PATCH", `/api/apps/${enc}/records/x%2F1`, { env: "live", data: { done: true } }],
    ],
    [
      "deleteRecord",
      (c) => c.deleteRecord(id, "x/1", "preview"),
      ["DELETE", `/api/apps/${enc}/records/x%2F1?env=preview`],
    ],
    [
      "comments",
      (c) => c.comments(id, "x", "live"),
      ["GET", `/api/apps/${enc}/records/x/comments?env=live`],
    ],
    [
      "comment",
      (c) => c.comment(id, "x", "live", "Hi"),
      ["POST", `/api/apps/${enc}/records/x/comments`, { env: "live", body: "Hi" }],
    ],
    ["saveView new", (c) => c.saveView(id, view), ["POST", `/api/apps/${enc}/views`, view]],
    [
      "saveView existing",
      (c) => c.saveView(id, { ...view, id: "w/1" }),
      ["PUT", `/api/apps/${enc}/views/w%2F1`, { ...view, id: "w/1" }],
    ],
    ["deleteView", (c) => c.deleteView(id, "w/1"), ["DELETE", `/api/apps/${enc}/views/w%2F1`]],
  ];

  it.each(cases)("%s asks the right path with ids as one segment", async (_name, run, args) => {
    const { call, client } = recording({ record: {}, comments: [] });
    await run(client);
    expect(call).toHaveBeenCalledWith(...args);
  });

  it("reads lists answered bare or wrapped, and fills a sparse data answer", async () => {
    expect(await recording([{ id: "a" }]).client.list()).toEqual([{ id: "a" }]);
    expect(await recording({ apps: [{ id: "b" }] }).client.list()).toEqual([{ id: "b" }]);
    expect(await recording({}).client.data("a")).toEqual({
      views: [],
      counts: { live: {}, preview: {} },
    });
    const page = await recording({ records: [{ id: "r" }] }).client.records("a", {
      env: "live",
      entity: "t",
      filter: [],
      limit: 10,
      cursor: null,
    });
    expect(page).toEqual({ records: [{ id: "r" }], total: 1, nextCursor: null });
  });
});
