// Agent administration: the admin seed, making and changing agents (handles, names, computers,
// who may change what), removing them, the catalogue and rules, computer setup, statistics and
// check-backs.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { EVERYTHING, suggestedHandle } from "./agentSettings.ts";
import { freshStandin, type Who } from "./testing.ts";
const { control, as, listen } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

async function seeded(body: Record<string, unknown> = {}) {
  const seed = await control("POST", "/_control/agents/admin-seed", body);
  return { seed, mira: await as(MIRA), tomas: await as(TOMAS), nelka: await as(NELKA) };
}

const member = async (who: Who, id: string) =>
  (await who.call("GET", "/api/members")).body.find((m: any) => m.id === id);

describe("admin seed", () => {
  it("lays out Scout, Quill and the computers, and again afresh", async () => {
    const { seed, mira, tomas, nelka } = await seeded({ hostname: "build-box" });
    const scout = await member(mira, seed.agentId);
    assert.equal(scout.handle, "scout");
    assert.deepEqual(
      [
        scout.agent.permissionMode,
        scout.agent.accessLevel,
        scout.agent.template,
        scout.agent.shareMode,
        scout.agent.starters,
        scout.agent.gatewayId,
      ],
      [
        "deny",
        "read_only",
        "researcher",
        "people",
        ["What changed in the API this week?"],
        seed.gateways.laptop,
      ],
    );
    assert.equal((await member(mira, seed.quillId)).agent.shareMode, "private");
    const gateways = (await mira.call("GET", "/api/gateways")).body;
    const laptop = gateways.find((g: any) => g.id === seed.gateways.laptop);
    assert.deepEqual(
      laptop.info.runtimes.map((r: any) => r.runtime),
      ["claude-code", "codex", "acp"],
    );
    assert.equal(laptop.info.workRoot, null);
    const desk = gateways.find((g: any) => g.id === seed.gateways.nelka);
    assert.deepEqual(
      [desk.ownerMemberId, desk.online, desk.info.hostname],
      [nelka.memberId, true, "build-box"],
    );
    assert.ok(!gateways.some((g: any) => g.ownerMemberId === tomas.memberId));

    // What a test makes goes with the next seed.
    const made = await mira.call("POST", "/api/agents", { name: "Helper" });
    const extra = await tomas.call("POST", "/api/gateways", { name: "Tomás's box" });
    await mira.call("PATCH", `/api/agents/${seed.agentId}`, { name: "Renamed", handle: "renamed" });
    await mira.call("POST", `/api/agents/${seed.agentId}/permission-rules`, { rule: "Bash(ls:*)" });
    const again = await control("POST", "/_control/agents/admin-seed", {});
    assert.equal(again.agentId, seed.agentId);
    assert.equal(again.gateways.nelka, seed.gateways.nelka);
    assert.equal((await member(mira, seed.agentId)).handle, "scout");
    assert.equal((await member(mira, made.body.id)).removedAt !== null, true);
    const now = (await mira.call("GET", "/api/gateways")).body.map((g: any) => g.id);
    assert.ok(!now.includes(extra.body.gateway.id));
    const rules = (await mira.call("GET", `/api/agents/${seed.agentId}/permission-rules`)).body;
    assert.deepEqual(
      rules.filter((r: any) => r.source !== "group").map((r: any) => [r.rule, r.source]),
      [["WebFetch(domain:docs.github.com)", "approval"]],
    );
  });

  it("gives Scout's numbers with its memory, and its check-backs", async () => {
    const { seed, mira, tomas, nelka } = await seeded();
    const stats = (await mira.call("GET", `/api/agents/${seed.agentId}/stats`)).body;
    assert.deepEqual(
      [stats.runsThisWeek, stats.averageSeconds, stats.successRate, stats.recent.length],
      [23, 84, 0.92, 2],
    );
    assert.equal(typeof stats.memory.pinned, "number");

    const list = async (who: Who) =>
      (await who.call("GET", `/api/agents/${seed.agentId}/followups`)).body;
    const mine = await list(mira);
    assert.deepEqual(
      mine.map((f: any) => [f.id === seed.followupId, f.status, f.canCancel]),
      [
        [true, "pending", true],
        [false, "done", false],
      ],
    );
    assert.equal(mine[0].where, "#general");
    // Tomás uses Scout but neither asked for the pending one nor manages it.
    assert.deepEqual(
      (await list(tomas)).map((f: any) => f.canCancel),
      [false, false],
    );
    assert.equal((await nelka.call("GET", `/api/agents/${seed.agentId}/followups`)).status, 403);
    assert.equal(
      (await tomas.call("POST", `/api/followups/${seed.followupId}/cancel`, {})).status,
      403,
    );
    assert.equal(
      (await mira.call("POST", `/api/followups/${seed.followupId}/cancel`, {})).status,
      200,
    );
    const cancelled = (await list(mira)).find((f: any) => f.id === seed.followupId);
    assert.deepEqual([cancelled.status, cancelled.canCancel], ["cancelled", false]);

    await control("PUT", `/_control/agents/${seed.agentId}/stats`, {
      runsThisWeek: 5,
      successRate: null,
    });
    const after = (await mira.call("GET", `/api/agents/${seed.agentId}/stats`)).body;
    assert.deepEqual([after.runsThisWeek, after.successRate], [5, null]);
  });
});

describe("handles", () => {
  it("suggests handles as people expect", () => {
    const cases: [string, string[], string][] = [
      ["Ünïcode Bot!", [], "unicode-bot"],
      ["Q", [], "member-q"],
      ["Ünïcode Bot!", ["unicode-bot"], "unicode-bot-2"],
      ["Ünïcode Bot!", ["unicode-bot", "unicode-bot-2"], "unicode-bot-3"],
      ["A very long agent name that goes on", [], "a-very-long-agent-name-t"],
      ["abcdefghijklmnopqrstuvw-x", [], "abcdefghijklmnopqrstuvw"],
      ["abcdefghijklmnopqrstuvwx", ["abcdefghijklmnopqrstuvwx"], "abcdefghijklmnopqrstuv-2"],
      ["研究助手", [], "member"],
      ["__build__", [], "build"],
    ];
    for (const [name, taken, handle] of cases) {
      assert.equal(suggestedHandle(name, taken), handle, name);
    }
  });

  it("refuses malformed and taken handles when making and changing agents", async () => {
    const { seed, mira } = await seeded();
    const made = await mira.call("POST", "/api/agents", { name: "Ünïcode Bot!" });
    assert.equal(made.body.handle, "unicode-bot");
    const cases: [string, unknown, number, RegExp][] = [
      ["POST", { name: "Other", handle: "scout" }, 409, /^Another member already uses/],
      ["POST", { name: "Other", handle: "Bad Handle" }, 400, /^handle: /],
      ["POST", { name: "Other", handle: "x" }, 400, /^handle: /],
      ["POST", { name: " " }, 400, /^name: /],
      ["PATCH", { handle: "unicode-bot" }, 409, /^Another member already uses/],
      ["PATCH", { handle: "mira-okafor" }, 409, /^Another member/],
      ["PATCH", { handle: "-lead" }, 400, /^handle: /],
      ["PATCH", { name: "" }, 400, /^name: /],
      ["PATCH", { gatewayId: seed.gateways.nelka }, 400, /computer/],
    ];
    for (const [method, body, status, error] of cases) {
      const path = method === "POST" ? "/api/agents" : `/api/agents/${seed.agentId}`;
      const reply = await mira.call(method, path, body);
      assert.equal(reply.status, status, JSON.stringify(body));
      assert.match(reply.body.error, error);
    }
    // Its own handle again is no clash.
    assert.equal(
      (await mira.call("PATCH", `/api/agents/${seed.agentId}`, { handle: "scout" })).status,
      200,
    );
  });
});

describe("changing agents", () => {
  it("takes every setting of a new agent and answers the member", async () => {
    const { seed, mira } = await seeded();
    const hears = await listen(mira);
    const settings = {
      name: "Builder",
      handle: "builder-one",
      purpose: "Fix bugs in our API",
      instructions: "Small commits.\n",
      gatewayId: seed.gateways.laptop,
      workdir: "~/code/api",
      accessLevel: "edit",
      model: "gpt-5",
      sessionMode: "headless",
      sessionAccess: false,
      starters: [],
      runtime: "codex",
      acp: null,
      permissionMode: "ask",
      template: "builder",
      commandGroups: ["git-read", "git-write", "gh-read", "test-build"],
      web: true,
      inherit: { ...EVERYTHING, skills: ["release-notes"], mcpServers: ["linear"] },
    };
    const made = await mira.call("POST", "/api/agents", settings);
    assert.equal(made.status, 200, JSON.stringify(made.body));
    const { name: _n, handle, ...rest } = settings;
    assert.equal(made.body.handle, handle);
    assert.deepEqual(pick(made.body.agent, Object.keys(rest)), rest);
    assert.equal(made.body.agent.ownerMemberId, mira.memberId);
    await hears.settle();
    assert.ok(
      hears.events.some((e) => e.type === "member.updated" && e.member.id === made.body.id),
    );
    hears.close();
  });

  it("changes only what is sent, and keeps owner-only settings to the owner", async () => {
    const { seed, mira, tomas, nelka } = await seeded();
    const path = `/api/agents/${seed.agentId}`;
    const hears = await listen(tomas);
    const changed = await mira.call("PATCH", path, { purpose: "  Releases ", verbose: true });
    assert.deepEqual(
      [changed.body.agent.purpose, changed.body.agent.verbose, changed.body.agent.template],
      ["Releases", true, "researcher"],
    );
    await hears.settle();
    assert.ok(
      hears.events.some((e) => e.type === "member.updated" && e.member.id === seed.agentId),
    );
    hears.close();

    // Nelka doesn't manage it; Tomás only uses it.
    for (const who of [nelka, tomas]) {
      assert.equal((await who.call("PATCH", path, { purpose: "Mine" })).status, 403);
    }
    // Shared with Tomás to manage: he may change what it does, but not where or how it runs.
    await shareWith(mira, seed.agentId, tomas.memberId, "manage");
    assert.equal((await tomas.call("PATCH", path, { accessLevel: "edit" })).status, 200);
    const ownerOnly: Record<string, unknown>[] = [
      { gatewayId: seed.gateways.desktop },
      { acp: { preset: null, command: "my-agent", args: ["--acp"] } },
      { sessionAccess: true },
      { sharedProfile: "owner_environment" },
      { sharedTools: true },
      { inherit: { ...EVERYTHING, commands: false } },
    ];
    for (const body of ownerOnly) {
      const reply = await tomas.call("PATCH", path, body);
      assert.equal(reply.status, 403, JSON.stringify(body));
      assert.match(reply.body.error, /^Only Mira can change/);
    }
    // Sending the saved value again changes nothing and is fine.
    assert.equal((await tomas.call("PATCH", path, { sessionAccess: false })).status, 200);
    for (const body of ownerOnly) {
      assert.equal((await mira.call("PATCH", path, body)).status, 200, JSON.stringify(body));
    }
  });

  it("removes an agent for its owner only, and forgets it", async () => {
    const { seed, mira, tomas } = await seeded();
    const path = `/api/agents/${seed.agentId}`;
    await shareWith(mira, seed.agentId, tomas.memberId, "manage");
    assert.equal((await tomas.call("DELETE", path)).status, 403);
    const hears = await listen(tomas);
    assert.equal((await mira.call("DELETE", path)).status, 200);
    await hears.settle();
    assert.ok(hears.events.some((e) => e.type === "member.removed" && e.memberId === seed.agentId));
    hears.close();
    const gone = await member(mira, seed.agentId);
    assert.ok(gone.removedAt && gone.hidden);
    assert.equal((await mira.call("PATCH", path, { purpose: "x" })).status, 404);
  });
});

describe("catalogue and rules", () => {
  it("answers templates and groups, and rules from the groups and template", async () => {
    const { seed, mira } = await seeded();
    const { templates, groups } = (await mira.call("GET", "/api/capabilities")).body;
    assert.ok(templates.some((t: any) => t.id === "custom"));
    assert.ok(groups.every((g: any) => !("rules" in g)));
    const path = `/api/agents/${seed.agentId}/permission-rules`;
    const rules = async () => (await mira.call("GET", path)).body as any[];
    const first = await rules();
    const groupIds = first.filter((r) => r.source === "group").map((r) => r.id.split(":")[1]);
    assert.deepEqual([...new Set(groupIds)], ["git-read", "gh-read"]);
    assert.ok(first.some((r) => r.rule === "Bash(git log:*)" && r.id === "group:git-read:0"));
    assert.deepEqual(first.at(-1).source, "approval");

    await mira.call("PATCH", `/api/agents/${seed.agentId}`, {
      template: "repo_helper",
      accessLevel: "edit",
    });
    const withTemplate = await rules();
    assert.deepEqual(
      withTemplate.filter((r) => r.source === "template").map((r) => r.id.split(":")[1]),
      ["template", "template"],
    );

    const added = await mira.call("POST", path, { rule: "  Bash(npm run lint:*) " });
    const manual = added.body.find((r: any) => r.source === "manual");
    assert.deepEqual([manual.rule, manual.createdBy], ["Bash(npm run lint:*)", mira.memberId]);
    for (const rule of ["Bash", "Bash(*)", "Bash(:*)", "not a rule", ""]) {
      assert.equal((await mira.call("POST", path, { rule })).status, 400, rule);
    }
    assert.equal(
      (await mira.call("DELETE", `${path}/${encodeURIComponent("group:git-read:0")}`)).status,
      400,
    );
    const left = (await mira.call("DELETE", `${path}/${manual.id}`)).body;
    assert.ok(!left.some((r: any) => r.id === manual.id));
  });
});

describe("computer setup", () => {
  it("shows a computer's setup to its owner only, and saves its defaults", async () => {
    const { seed, mira, tomas, nelka } = await seeded();
    const path = `/api/gateways/${seed.gateways.laptop}`;
    assert.deepEqual((await mira.call("GET", `${path}/setup`)).body, {
      defaults: null,
      inventory: null,
    });
    for (const who of [tomas, nelka]) {
      assert.equal((await who.call("GET", `${path}/setup`)).status, 403);
      assert.equal((await who.call("PUT", `${path}/agent-defaults`, defaults())).status, 403);
    }
    const inventory = { claude: { instructions: true, allowRules: 2, denyRules: 0 }, codex: null };
    await control("PUT", `/_control/gateways/${seed.gateways.laptop}/inventory`, { inventory });
    const saved = await mira.call("PUT", `${path}/agent-defaults`, defaults());
    assert.deepEqual(saved.body, { defaults: defaults(), inventory });
    assert.equal(
      (await mira.call("PUT", `${path}/agent-defaults`, { ...defaults(), template: "nope" }))
        .status,
      400,
    );

    const hears = await listen(tomas);
    await control("PUT", `/_control/gateways/${seed.gateways.laptop}/info`, {
      workRoot: "/srv/agents",
    });
    await hears.settle();
    const told = hears.events.find((e) => e.type === "gateway.updated");
    assert.deepEqual(
      [told.gateway.info.workRoot, told.gateway.info.hostname],
      ["/srv/agents", "mira-laptop"],
    );
    hears.close();
  });
});

function defaults() {
  return {
    template: "repo_helper",
    accessLevel: "edit",
    commandGroups: ["git-read", "gh-read"],
    web: true,
    inherit: { ...EVERYTHING, plugins: "none" },
  };
}

function pick(rec: Record<string, unknown>, keys: string[]) {
  return Object.fromEntries(keys.map((k) => [k, rec[k]]));
}

async function shareWith(owner: Who, agentId: string, memberId: string, permission: string) {
  const agent = await member(owner, agentId);
  await control("PUT", `/_control/agents/${agentId}/settings`, {
    shareMode: "people",
    shares: [
      ...agent.agent.shares.filter((s: any) => s.memberId !== memberId),
      { memberId, permission },
    ],
  });
}
