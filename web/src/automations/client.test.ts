// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { ApiError } from "../lib/api/errors";
import { asAutomation, automationsClient, listError, type AutomationsClient } from "./client";
import { makeAutomation } from "./testing";
import type { AutomationDefinition } from "./types";

function recording(answer: unknown = {}) {
  const call = vi.fn(async (..._args: unknown[]) => answer);
  return { call, client: automationsClient({ call: call as never }) };
}

describe("the automations client", () => {
  const id = "a/1?x#y";
  const enc = "a%2F1%3Fx%23y";
  const automation = makeAutomation();
  const definition: AutomationDefinition = {
    name: "Digest",
    agentId: "g",
    instructions: "Sum it up.",
    destination: "main",
    schedule: { kind: "interval", minutes: 60 },
    timeZone: "UTC",
    webhook: true,
    keepSession: false,
    failureLimit: 3,
    budget: null,
  };
  const cases: [string, (c: AutomationsClient) => Promise<unknown>, unknown[]][] = [
    ["list of every room", (c) => c.list(), ["GET", "/api/automations"]],
    ["list of a room", (c) => c.list("r 1&x"), ["GET", "/api/automations?roomId=r+1%26x"]],
    ["get", (c) => c.get(id), ["GET", `/api/automations/${enc}`]],
    [
      "preview",
      (c) => c.preview({ ...definition, roomId: "r1", authoringThreadId: null }),
      [
        "POST",
        "/api/automations/preview",
        { ...definition, roomId: "r1", authoringThreadId: null },
      ],
    ],
    ["remove", (c) => c.remove(id), ["DELETE", `/api/automations/${enc}`]],
    ["run", (c) => c.run(id, true), ["POST", `/api/automations/${enc}/run`, { tryOnce: true }]],
    ["pause", (c) => c.pause(id), ["POST", `/api/automations/${enc}/pause`, {}]],
    ["resume", (c) => c.resume(id), ["POST", `/api/automations/${enc}/resume`, {}]],
    [
      "runs, empty keys left out",
      (c) => c.runs({ automationId: id, status: "", trigger: "webhook", limit: 20 }),
      ["GET", `/api/automations/runs?automationId=${enc}&trigger=webhook&limit=20`],
    ],
    [
      "older runs",
      (c) => c.runs({ automationId: "a1", before: "2026-03-02T08:00:00Z" }),
      ["GET", "/api/automations/runs?automationId=a1&before=2026-03-02T08%3A00%3A00Z"],
    ],
    ["runRecord", (c) => c.runRecord("r/1"), ["GET", "/api/automations/runs/r%2F1"]],
    ["revisions", (c) => c.revisions(id), ["GET", `/api/automations/${enc}/revisions`]],
    [
      "restore",
      (c) => c.restore(id, 3),
      ["POST", `/api/automations/${enc}/revisions/3/restore`, {}],
    ],
    [
      "rotateWebhook",
      (c) => c.rotateWebhook(id, false),
      ["POST", `/api/automations/${enc}/webhook`, { signed: false }],
    ],
    ["revokeWebhook", (c) => c.revokeWebhook(id), ["DELETE", `/api/automations/${enc}/webhook`]],
    [
      "held calls",
      (c) => c.deliveries(id),
      ["GET", `/api/automations/${enc}/deliveries?status=held`],
    ],
    [
      "replay the oldest",
      (c) => c.decideDeliveries(id, "replay"),
      ["POST", `/api/automations/${enc}/deliveries`, { action: "replay" }],
    ],
    [
      "discard some",
      (c) => c.decideDeliveries(id, "discard", ["d1", "d2"]),
      ["POST", `/api/automations/${enc}/deliveries`, { action: "discard", ids: ["d1", "d2"] }],
    ],
    ["proposal", (c) => c.proposal("p/1"), ["GET", "/api/automation-proposals/p%2F1"]],
    [
      "dismissProposal",
      (c) => c.dismissProposal("p/1"),
      ["POST", "/api/automation-proposals/p%2F1/dismiss", {}],
    ],
  ];

  it.each(cases)("%s", async (_name, run, expected) => {
    const { call, client } = recording();
    await run(client);
    expect(call).toHaveBeenCalledWith(...expected);
  });

  it("creates with the placement and fills what the answer leaves out", async () => {
    const body = {
      ...definition,
      roomId: "r1",
      authoringThreadId: "t1",
      signed: true,
      tryOnce: false,
      proposalId: "p1",
    };
    const { call, client } = recording({ automation });
    expect(await client.create(body)).toEqual({
      automation,
      secrets: null,
      trial: null,
    });
    expect(call).toHaveBeenCalledWith("POST", "/api/automations", body);
  });

  it("updates and keeps the secrets the answer carries", async () => {
    const secrets = { url: "https://h/x", signingSecret: "s" };
    const { call, client } = recording({ automation, secrets });
    expect(await client.update("a1", { ...definition, signed: true })).toEqual({
      automation,
      secrets,
    });
    expect(call.mock.calls[0]!.slice(0, 2)).toEqual(["PATCH", "/api/automations/a1"]);
  });

  it.each([
    ["a bare list", [automation]],
    ["a wrapped list", { automations: [automation] }],
  ])("reads %s of automations", async (_name, answer) => {
    expect(await recording(answer).client.list()).toEqual([automation]);
  });

  it.each([null, {}, { automations: "x" }])("reads %j as no automations", async (answer) => {
    expect(await recording(answer).client.list()).toEqual([]);
  });

  it("reads runs with whether more are left", async () => {
    const { client } = recording({ runs: [{ id: "r1" }], more: true });
    expect(await client.runs({})).toEqual({ runs: [{ id: "r1" }], more: true });
    expect(await recording(null).client.runs({})).toEqual({ runs: [], more: false });
  });
});

describe("a failed list", () => {
  const older = { workspace: { name: "Acme" }, capabilities: { features: ["knowledge"] } };
  const current = { workspace: { name: "Acme" }, capabilities: { features: ["automations"] } };

  it.each([
    [
      "a 404 from a server without automations",
      new ApiError("Not found.", 404),
      older,
      "This needs a newer Pellmora server (Acme's is out of date).",
    ],
    ["a 404 from one with them", new ApiError("Not found.", 404), current, "Not found."],
    ["another failure", new ApiError("Database is down.", 500), older, "Database is down."],
  ])("%s", (_name, error, workspace, text) => {
    expect(listError(error, workspace)).toBe(text);
  });
});

describe("asAutomation", () => {
  it("takes an automation and leaves anything else", () => {
    const one = makeAutomation();
    expect(asAutomation(one)).toBe(one);
    expect(asAutomation({ ok: true })).toBeNull();
    expect(asAutomation(null)).toBeNull();
  });
});
