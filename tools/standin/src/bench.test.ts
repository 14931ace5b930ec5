// The benchmarks' bulk workspace: what it adds is what the viewer is then served.
import assert from "node:assert/strict";
import { afterEach, beforeEach, it } from "node:test";
import { startStandin, type Standin } from "./server.ts";
import { SEED_PASSWORD } from "./state.ts";

let standin: Standin;
beforeEach(async () => {
  standin = await startStandin();
});
afterEach(async () => {
  await standin.close();
});

const post = (path: string, body: unknown, token?: string) =>
  fetch(standin.url + path, {
    method: "POST",
    headers: {
      "Content-Type": "application/json",
      ...(token ? { Authorization: `Bearer ${token}`, "X-Workspace-Id": "w-atlas" } : {}),
    },
    body: JSON.stringify(body),
  });

it("adds people, agents, rooms and direct messages the viewer is in", async () => {
  const res = await post("/_control/bench/workspace", {
    viewer: "mira@example.com",
    people: [
      { name: "Ada Abbott", handle: "ada-abbott", title: "Engineer" },
      { name: "Bo Alves", handle: "bo-alves" },
    ],
    agents: [
      { name: "Triage Bot", handle: "triage-bot", purpose: "Sorts", ownerHandle: "ada-abbott" },
    ],
    rooms: [{ name: "design-review", topic: "Crits", members: ["bo-alves"] }],
    dms: [{ members: ["ada-abbott", "bo-alves"], agents: ["triage-bot"] }],
  });
  assert.deepEqual(await res.json(), { people: 2, agents: 1, rooms: 1, dms: 1 });

  const { token } = (await (
    await post("/api/auth/login", { email: "mira@example.com", password: SEED_PASSWORD })
  ).json()) as { token: string };
  const get = async (path: string) =>
    (await fetch(standin.url + path, {
      headers: { Authorization: `Bearer ${token}`, "X-Workspace-Id": "w-atlas" },
    }).then((r) => r.json())) as any[];
  const members = await get("/api/members");
  const agent = members.find((m) => m.handle === "triage-bot");
  const ada = members.find((m) => m.handle === "ada-abbott");
  assert.equal(agent.agent.ownerMemberId, ada.id);
  assert.equal(agent.agent.purpose, "Sorts");
  const conversations = await get("/api/conversations");
  const room = conversations.find((c) => c.name === "design-review");
  assert.equal(room.topic, "Crits");
  assert.equal(room.memberIds.length, 2);
  const group = conversations.find((c) => c.kind === "dm" && c.memberIds.includes(ada.id));
  assert.deepEqual(
    group.agents.map((a: { memberId: string }) => a.memberId),
    [agent.id],
  );
});

it("refuses a taken handle, an unknown member or an unknown viewer", async () => {
  for (const body of [
    { viewer: "mira@example.com", people: [{ name: "Mira Again", handle: "mira-okafor" }] },
    { viewer: "mira@example.com", rooms: [{ name: "x", members: ["nobody-here"] }] },
    { viewer: "nobody@example.com" },
  ]) {
    const res = await post("/_control/bench/workspace", body);
    assert.ok(
      res.status === 400 || res.status === 404,
      `${res.status} for ${JSON.stringify(body)}`,
    );
  }
});
