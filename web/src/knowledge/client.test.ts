import { describe, expect, it, vi } from "vitest";
import { ApiError } from "../lib/api/errors";
import { isVersionConflict, knowledgeClient, overviewError } from "./client";

function recording(answer: unknown = {}) {
  const call = vi.fn(async (..._args: unknown[]) => answer);
  return { call, client: knowledgeClient({ call: call as never }) };
}

describe("the knowledge client", () => {
  const id = "p/1?x#y";
  const cases: [string, (c: ReturnType<typeof knowledgeClient>) => Promise<unknown>, unknown[]][] =
    [
      [
        "search",
        (c) => c.search("deploy & roll"),
        ["GET", "/api/knowledge/search?q=deploy+%26+roll&limit=20"],
      ],
      [
        "settings",
        (c) => c.settings({ reviewDays: 30 }),
        ["PUT", "/api/knowledge/settings", { reviewDays: 30 }],
      ],
      ["page", (c) => c.page(id), ["GET", "/api/knowledge/pages/p%2F1%3Fx%23y"]],
      ["bySlug", (c) => c.bySlug("q3/plan"), ["GET", "/api/knowledge/slugs/q3%2Fplan"]],
      [
        "create",
        (c) => c.create({ title: "T", tags: [], editPolicy: "members" }),
        ["POST", "/api/knowledge/pages", { title: "T", tags: [], editPolicy: "members" }],
      ],
      [
        "update",
        (c) => c.update(id, { tags: ["a"], body: "b", baseVersion: 3 }),
        ["PATCH", "/api/knowledge/pages/p%2F1%3Fx%23y", { tags: ["a"], body: "b", baseVersion: 3 }],
      ],
      [
        "pageSettings",
        (c) => c.pageSettings(id, { ownerId: null }),
        ["PUT", "/api/knowledge/pages/p%2F1%3Fx%23y/settings", { ownerId: null }],
      ],
      ["remove", (c) => c.remove(id), ["DELETE", "/api/knowledge/pages/p%2F1%3Fx%23y"]],
      ["history", (c) => c.history(id), ["GET", "/api/knowledge/pages/p%2F1%3Fx%23y/history"]],
      [
        "revision",
        (c) => c.revision(id, 4),
        ["GET", "/api/knowledge/pages/p%2F1%3Fx%23y/history/4"],
      ],
      [
        "restore",
        (c) => c.restore(id, 2),
        ["POST", "/api/knowledge/pages/p%2F1%3Fx%23y/restore", { version: 2 }],
      ],
      [
        "addEntry",
        (c) => c.addEntry(id, { text: "t", ownerId: null }),
        ["POST", "/api/knowledge/pages/p%2F1%3Fx%23y/entries", { text: "t", ownerId: null }],
      ],
      [
        "editEntry",
        (c) => c.editEntry("e/1", { text: "t", ownerId: "m1" }),
        ["PATCH", "/api/knowledge/entries/e%2F1", { text: "t", ownerId: "m1" }],
      ],
      [
        "review",
        (c) => c.review("e/1", { action: "update", evidence: "ops", text: "new" }),
        [
          "POST",
          "/api/knowledge/entries/e%2F1/review",
          { action: "update", evidence: "ops", text: "new" },
        ],
      ],
      ["reviews", (c) => c.reviews("e/1"), ["GET", "/api/knowledge/entries/e%2F1/reviews"]],
      ["bio", (c) => c.bio("m/1"), ["GET", "/api/knowledge/bios/m%2F1"]],
      [
        "saveBio",
        (c) => c.saveBio("m/1", { responsibilities: "r", goals: "g", more: "" }),
        ["PUT", "/api/knowledge/bios/m%2F1", { responsibilities: "r", goals: "g", more: "" }],
      ],
      [
        "approve as proposed",
        (c) => c.approve("x/1"),
        ["POST", "/api/knowledge/proposals/x%2F1/approve", {}],
      ],
      [
        "approve with changes",
        (c) => c.approve("x/1", { body: "b", title: "t" }),
        ["POST", "/api/knowledge/proposals/x%2F1/approve", { body: "b", title: "t" }],
      ],
      [
        "reject",
        (c) => c.reject("x/1", "dup"),
        ["POST", "/api/knowledge/proposals/x%2F1/reject", { note: "dup" }],
      ],
    ];
  it.each(cases)("%s asks the right path with ids encoded", async (_, run, expected) => {
    const { call, client } = recording({ page: {}, entries: [], proposals: [] });
    await run(client);
    expect(call).toHaveBeenCalledTimes(1);
    expect(call.mock.calls[0]).toEqual(expected);
  });

  it("fills in what an older or partial answer leaves out", async () => {
    const { client } = recording(null);
    await expect(client.overview()).resolves.toEqual({
      index: null,
      pages: [],
      proposals: [],
      needsYou: 0,
      dueForYou: 0,
      settings: { reviewDays: 90, trustedAgentIds: [] },
    });
    await expect(client.search("x")).resolves.toEqual([]);
    await expect(client.history("p")).resolves.toEqual([]);
    await expect(client.reviews("e")).resolves.toEqual([]);
    const partial = recording({ page: { id: "p" } });
    await expect(partial.client.page("p")).resolves.toEqual({
      page: { id: "p" },
      entries: [],
      proposals: [],
    });
  });

  it("tells a save conflict from other failures", () => {
    expect(isVersionConflict(new ApiError("Someone saved a newer version.", 409))).toBe(true);
    expect(isVersionConflict(new ApiError("Nope.", 403))).toBe(false);
    expect(isVersionConflict(new Error("409"))).toBe(false);
  });

  it("words a failed overview by whether the server has Knowledge", () => {
    const missing = new ApiError("Not found.", 404);
    const old = { name: "Acme", capabilities: { features: [] } };
    const current = { name: "Acme", capabilities: { features: ["knowledge"] } };
    expect(overviewError(missing, old)).toBe(
      "This needs a newer Pellmora server (Acme's is out of date).",
    );
    expect(overviewError(missing, current)).toBe("Not found.");
    expect(overviewError(new ApiError("Server error.", 500), old)).toBe("Server error.");
  });
});
