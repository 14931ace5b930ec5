// Governing agents: sharing and who sees it, approvals in advance taken back, grants in words,
// publishing behind the evaluation gate, going back, copies following their source's newest
// version, hand-overs, and the admin seed laying all of it out afresh.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { checkPasses } from "./governanceEvals.ts";
import { freshStandin, type Who } from "./testing.ts";
const { control, as, listen } = freshStandin();

async function seeded() {
  const seed = await control("POST", "/_control/agents/admin-seed", {});
  return {
    seed,
    mira: await as("mira@example.com"),
    tomas: await as("tomas@example.com"),
    nelka: await as("nelka@example.com"),
  };
}

const member = async (who: Who, id: string) =>
  (await who.call("GET", "/api/members")).body.find((m: any) => m.id === id);

const tomorrow = () => new Date(Date.now() + 86_400_000).toISOString();

/** 200 with a body, or the status and error. */
async function ok(reply: Promise<{ status: number; body: any }>) {
  const r = await reply;
  assert.equal(r.status, 200, JSON.stringify(r.body));
  return r.body;
}

describe("sharing", () => {
  it("saves the body, tells everyone, and only the owner may change it", async () => {
    const { seed, mira, tomas, nelka } = await seeded();
    const path = `/api/agents/${seed.agentId}/sharing`;
    const hears = await listen(nelka);
    const saved = await ok(
      mira.call("PUT", path, {
        mode: "people",
        people: [
          { memberId: nelka.memberId, permission: "manage" },
          { memberId: tomas.memberId, permission: "use" },
          // The owner is never one of its shares.
          { memberId: mira.memberId, permission: "use" },
        ],
        requireApproval: true,
      }),
    );
    assert.deepEqual(
      [saved.agent.shareMode, saved.agent.shares, saved.agent.requireApproval],
      [
        "people",
        [
          { memberId: nelka.memberId, permission: "manage" },
          { memberId: tomas.memberId, permission: "use" },
        ],
        true,
      ],
    );
    // Nelka's client sees Scout appear for her.
    await hears.settle();
    const seen = hears.events.findLast(
      (e) => e.type === "member.updated" && e.member.id === seed.agentId,
    );
    assert.ok(seen.member.agent.shares.some((s: any) => s.memberId === nelka.memberId));
    hears.close();

    // "Only me" drops the people and keeps the approval choice as it was.
    const mine = await ok(mira.call("PUT", path, { mode: "private", people: [] }));
    assert.deepEqual(
      [mine.agent.shareMode, mine.agent.shares, mine.agent.requireApproval],
      ["private", [], true],
    );

    const refused: [Who, unknown, number, RegExp][] = [
      [nelka, { mode: "everyone", people: [] }, 403, /^Only Mira can/],
      [mira, { mode: "team", people: [] }, 400, /Choose who can mention it/],
      [
        mira,
        { mode: "people", people: [{ memberId: seed.quillId, permission: "use" }] },
        400,
        /Choose/,
      ],
      [
        mira,
        { mode: "people", people: [{ memberId: tomas.memberId, permission: "own" }] },
        400,
        /Tomás/,
      ],
      [mira, { mode: "everyone", people: [], requireApproval: "yes" }, 400, /true or false/],
    ];
    for (const [who, body, status, error] of refused) {
      const r = await who.call("PUT", path, body);
      assert.equal(r.status, status, JSON.stringify(body));
      assert.match(r.body.error, error);
    }
    assert.equal((await member(mira, seed.agentId)).agent.shareMode, "private");
  });

  it("keeps a stand-in its person's alone", async () => {
    const { seed, mira, tomas } = await seeded();
    // Shared with everyone as a control may leave it, it still isn't listed for anyone else.
    await control("PUT", "/_control/agents/quill", { job: "stand_in", shareMode: "everyone" });
    const shared = await tomas.call("PUT", `/api/agents/${seed.quillId}/sharing`, {
      mode: "everyone",
      people: [],
    });
    assert.equal(shared.status, 400);
    for (const path of ["access", "grants", "config-versions", "evals"]) {
      assert.equal((await mira.call("GET", `/api/agents/${seed.quillId}/${path}`)).status, 404);
    }
    const listed = await ok(mira.call("GET", "/api/agent-directory"));
    assert.ok(!listed.some((e: any) => e.agentId === seed.quillId));
  });

  it("pauses, and keeps backup approvers to people not yet listed", async () => {
    const { seed, mira, tomas } = await seeded();
    const id = seed.agentId;
    assert.equal(
      (await tomas.call("POST", `/api/agents/${id}/pause`, { paused: true })).status,
      403,
    );
    await ok(mira.call("POST", `/api/agents/${id}/pause`, { paused: true }));
    const since = (await member(mira, id)).agent.pausedAt;
    assert.ok(since);
    // Pausing again keeps when it began.
    await ok(mira.call("POST", `/api/agents/${id}/pause`, { paused: true }));
    assert.equal((await member(mira, id)).agent.pausedAt, since);
    await ok(mira.call("POST", `/api/agents/${id}/pause`, { paused: false }));
    assert.equal((await member(mira, id)).agent.pausedAt, null);

    const approvers = `/api/agents/${id}/backup-approvers`;
    const added = await ok(
      mira.call("POST", approvers, { approverId: tomas.memberId, expiresAt: tomorrow() }),
    );
    const again = await mira.call("POST", approvers, {
      approverId: tomas.memberId,
      expiresAt: tomorrow(),
    });
    assert.equal(again.status, 409);
    const past = await mira.call("POST", approvers, {
      approverId: tomas.memberId,
      expiresAt: "2020-01-01T00:00:00Z",
    });
    assert.equal(past.status, 400);
    assert.deepEqual(
      (await ok(mira.call("GET", approvers))).map((a: any) => a.approverId),
      [tomas.memberId],
    );
    await ok(mira.call("DELETE", `${approvers}/${added.id}`));
    assert.deepEqual(await ok(mira.call("GET", approvers)), []);
  });
});

describe("approvals in advance", () => {
  it("takes one back, sending its waiting runs back for approval", async () => {
    const { seed, mira, tomas, nelka } = await seeded();
    const path = `/api/agents/${seed.agentId}/access-policies`;
    const body = {
      requesterId: tomas.memberId,
      expiresAt: tomorrow(),
      maxRunsPerDay: 5,
      roomIds: null,
    };
    // Scout isn't shared with Nelka.
    const notShared = await mira.call("POST", path, { ...body, requesterId: nelka.memberId });
    assert.equal(notShared.status, 400);
    assert.match(notShared.body.error, /share it with them first/);
    assert.equal((await tomas.call("POST", path, body)).status, 403);

    const policy = await ok(mira.call("POST", path, body));
    assert.deepEqual(policy.allows, {
      edits: true,
      commands: true,
      web: true,
      draftPr: false,
      repositories: null,
    });
    await control("POST", `/_control/agents/scout/access-policies/tomas/waiting`, { count: 2 });
    assert.equal((await tomas.call("DELETE", `${path}/${policy.id}`)).status, 403);
    assert.deepEqual(await ok(mira.call("DELETE", `${path}/${policy.id}`)), {
      sentBackForApproval: 2,
    });
    // Nothing is left to send back the second time.
    assert.deepEqual(await ok(mira.call("DELETE", `${path}/${policy.id}`)), {
      sentBackForApproval: 0,
    });
    const [listed] = await ok(mira.call("GET", path));
    assert.ok(listed.revokedAt);
  });
});

describe("owner access", () => {
  it("keeps access an owner ask allowed until it's taken back, by editors or answering managers", async () => {
    const { seed, mira, tomas, nelka } = await seeded();
    const id = seed.agentId;
    await ok(
      mira.call("PUT", `/api/agents/${id}/sharing`, {
        mode: "people",
        people: [
          { memberId: tomas.memberId, permission: "manage" },
          { memberId: nelka.memberId, permission: "use" },
        ],
        requireApproval: false,
      }),
    );
    const { ask } = await control("POST", "/_control/owner-asks", {
      requester: "nelka",
      access: { folders: [{ path: "docs", edit: true }], commands: [], web: [] },
    });
    const access = { folders: [{ path: "docs", edit: true }], commands: [], web: [] };
    await ok(
      mira.call("POST", `/api/owner-asks/${ask.id}/decide`, {
        action: "allow",
        access,
        scope: "always",
      }),
    );
    const given = await ok(tomas.call("GET", `/api/agents/${id}/access`));
    assert.equal(given.canEdit, false);
    assert.deepEqual(
      given.grants.map((g: any) => [g.requesterId, g.scope, g.access.folders[0].path]),
      [[nelka.memberId, "always", "docs"]],
    );
    const grant = given.grants[0].id;
    assert.equal((await nelka.call("GET", `/api/agents/${id}/access`)).status, 403);
    // A manager takes back only once managers answer too.
    assert.equal(
      (await tomas.call("DELETE", `/api/agents/${id}/access-grants/${grant}`)).status,
      403,
    );
    assert.equal(
      (await tomas.call("PUT", `/api/agents/${id}/access`, { managersAnswer: true })).status,
      403,
    );
    const saved = await ok(mira.call("PUT", `/api/agents/${id}/access`, { managersAnswer: true }));
    assert.deepEqual(saved.settings, {
      othersReach: "folder",
      managersAnswer: true,
      messageTeammates: "confirm",
      postElsewhere: "confirm",
    });
    assert.equal(
      (await mira.call("PUT", `/api/agents/${id}/access`, { othersReach: "disk" })).status,
      400,
    );
    const after = await ok(tomas.call("DELETE", `/api/agents/${id}/access-grants/${grant}`));
    assert.deepEqual(after.grants, []);
  });
});

describe("grants in words", () => {
  it("lets managers keep them, with ended ones marked", async () => {
    const { seed, mira, tomas } = await seeded();
    const path = `/api/agents/${seed.agentId}/grants`;
    const endOfToday = new Date();
    endOfToday.setHours(23, 59, 59, 0);
    const grant = await ok(
      mira.call("POST", path, {
        text: "  You may push to staging.  ",
        expiresAt: endOfToday.toISOString(),
      }),
    );
    assert.deepEqual(
      [grant.text, grant.expired, grant.createdBy],
      ["You may push to staging.", false, mira.memberId],
    );
    const refused: [Who, unknown, number][] = [
      [tomas, { text: "Anything", expiresAt: null }, 403],
      [mira, { text: "  ", expiresAt: null }, 400],
      [mira, { text: "x".repeat(501), expiresAt: null }, 400],
      [mira, { text: "Too late", expiresAt: "2020-01-01T23:59:59Z" }, 400],
    ];
    for (const [who, body, status] of refused) {
      assert.equal((await who.call("POST", path, body)).status, status, JSON.stringify(body));
    }
    // Tomás uses Scout: he reads them.
    const listed = await ok(tomas.call("GET", path));
    assert.deepEqual(
      listed.map((g: any) => g.id),
      [grant.id],
    );
    const edited = await ok(
      mira.call("PUT", `${path}/${grant.id}`, { text: "Push to staging only.", expiresAt: null }),
    );
    assert.deepEqual([edited.text, edited.expiresAt], ["Push to staging only.", null]);
    await ok(mira.call("DELETE", `${path}/${grant.id}`));
    assert.deepEqual(await ok(mira.call("GET", path)), []);
  });
});

/** Mira's Scout managed by Tomás too, with one case that passes on an answer naming "deploy". */
async function gated() {
  const s = await seeded();
  const { seed, mira, tomas } = s;
  const id = seed.agentId;
  await ok(
    mira.call("PUT", `/api/agents/${id}/sharing`, {
      mode: "people",
      people: [{ memberId: tomas.memberId, permission: "manage" }],
      requireApproval: false,
    }),
  );
  const kase = await ok(
    tomas.call("POST", `/api/agents/${id}/eval-cases`, {
      name: "Names deploys",
      prompt: "What shipped yesterday?",
      checks: [
        { kind: "includes", value: "deploy" },
        { kind: "max_words", value: "" },
      ],
    }),
  );
  return { ...s, id, kase };
}

describe("versions", () => {
  it("publishes behind the gate: managers once it passes, past it only the owner with a reason", async () => {
    const { mira, tomas, id, kase } = await gated();
    // An empty check is dropped, and a case is required unless said.
    assert.deepEqual([kase.checks, kase.required], [[{ kind: "includes", value: "deploy" }], true]);
    assert.equal(
      (await tomas.call("PUT", `/api/agents/${id}/eval-gate`, { on: true })).status,
      403,
    );
    const gate = await ok(mira.call("PUT", `/api/agents/${id}/eval-gate`, { on: true }));
    assert.equal(gate.agent.evalGate, true);

    const publish = (who: Who, body: unknown) =>
      who.call("POST", `/api/agents/${id}/config-versions`, body);
    const blocked = await ok(tomas.call("GET", `/api/agents/${id}/evals`));
    assert.equal(blocked.promotion.allowed, false);
    const byManager = await publish(tomas, { summary: "First", override: "Urgent" });
    assert.equal(byManager.status, 403);
    const noReason = await publish(mira, { summary: "First" });
    assert.equal(noReason.status, 400);
    assert.equal(noReason.body.error, "Say why you're publishing without a passing evaluation.");
    assert.equal((await publish(mira, { summary: " ", override: "x" })).status, 400);
    const v1 = await ok(publish(mira, { summary: "First", override: "Needed for the demo" }));
    assert.deepEqual(
      [v1.version, v1.evaluation],
      [1, { passed: 0, total: 0, override: "Needed for the demo" }],
    );
    assert.equal((await member(mira, id)).agent.configVersion, 1);
    assert.equal((await publish(mira, { summary: "Again", override: "x" })).status, 409);

    // A change makes something to publish; a run on it that passes lets a manager publish.
    await ok(mira.call("PATCH", `/api/agents/${id}`, { instructions: "Say what deploys did." }));
    const versions = await ok(tomas.call("GET", `/api/agents/${id}/config-versions`));
    assert.deepEqual(
      [versions.unpublished, versions.current.instructions],
      [["instructions"], "Say what deploys did."],
    );
    const run = await ok(tomas.call("POST", `/api/agents/${id}/evals`, {}));
    assert.deepEqual(
      run.results.map((r: any) => r.status),
      ["pending"],
    );
    assert.equal((await tomas.call("POST", `/api/agents/${id}/evals`, {})).status, 409);
    await control("POST", `/_control/agents/scout/evals/${run.id}/advance`, {
      results: [{ caseId: kase.id, output: "Two deploys went out." }],
    });
    const passed = await ok(tomas.call("GET", `/api/agents/${id}/evals`));
    assert.deepEqual(
      [passed.runs[0].status, passed.runs[0].passed, passed.runs[0].current, passed.promotion],
      ["done", 1, true, { allowed: true, reason: null }],
    );
    const v2 = await ok(publish(tomas, { summary: "Names deploys" }));
    assert.deepEqual(
      [v2.version, v2.changes, v2.evaluation],
      [2, ["instructions"], { passed: 1, total: 1, override: null }],
    );

    // Changing the settings again leaves that run behind.
    await ok(mira.call("PATCH", `/api/agents/${id}`, { model: "opus" }));
    const stale = await ok(tomas.call("GET", `/api/agents/${id}/evals`));
    assert.equal(stale.runs[0].current, false);
    assert.match(stale.promotion.reason, /changed since/);
  });

  it("goes back to a version for the owner only", async () => {
    const { seed, mira, tomas } = await gated();
    const id = seed.agentId;
    const v1 = await ok(mira.call("POST", `/api/agents/${id}/config-versions`, { summary: "One" }));
    await ok(mira.call("PATCH", `/api/agents/${id}`, { instructions: "Changed.", model: "opus" }));
    await ok(mira.call("POST", `/api/agents/${id}/config-versions`, { summary: "Two" }));
    const apply = (who: Who) =>
      who.call("POST", `/api/agents/${id}/config-versions/${v1.id}/apply`, {});
    const refused = await apply(tomas);
    assert.equal(refused.status, 403);
    assert.match(refused.body.error, /^Only Mira can/);
    const back = await ok(apply(mira));
    assert.deepEqual(
      [
        back.agent.agent.instructions,
        back.agent.agent.model,
        back.agent.agent.configVersion,
        back.missing,
      ],
      [v1.config.instructions, "", 1, []],
    );
  });

  it("checks a case's answer as its checks say", () => {
    const table: [string, string, string, boolean][] = [
      ["includes", "Deploy", "two deploys went out", true],
      ["excludes", "sorry", "Sorry, I can't", false],
      ["max_words", "3", "one two three", true],
      ["max_words", "3", "one two three four", false],
      ["has_block", "table", "| a | b |\n|---|---|\n| 1 | 2 |", true],
      ["has_block", "chart", "```chart\n{}\n```", true],
      ["has_block", "any", "plain words", false],
      ["no_block", "any", "```poll\n{}\n```", false],
    ];
    for (const [kind, value, output, passes] of table) {
      assert.equal(checkPasses({ kind, value }, output), passes, `${kind} ${value}`);
    }
  });

  it("stops a run and takes reviews of finished answers only", async () => {
    const { mira, id, kase } = await gated();
    await ok(
      mira.call("POST", `/api/agents/${id}/eval-cases`, {
        name: "Tone",
        prompt: "Say hi",
        checks: [],
      }),
    );
    const run = await ok(mira.call("POST", `/api/agents/${id}/evals`, {}));
    const review = (runId: string, caseId: string) =>
      mira.call("POST", `/api/agents/${id}/evals/${runId}/results/${caseId}/review`, {
        passed: true,
        note: "Fine",
      });
    assert.equal((await review(run.id, kase.id)).status, 409);
    await control("POST", "/_control/agents/scout/evals/latest/advance", {});
    const evaluation = await ok(mira.call("GET", `/api/agents/${id}/evals`));
    // "Here's my answer…" doesn't say deploy; a case without checks waits for a person.
    assert.deepEqual(
      evaluation.runs[0].results.map((r: any) => r.status),
      ["failed", "review"],
    );
    const reviewed = await ok(review(run.id, evaluation.cases[1].id));
    const result = reviewed.runs[0].results[1];
    assert.deepEqual(
      [result.status, result.reviewedBy, result.reviewNote],
      ["passed", mira.memberId, "Fine"],
    );

    const second = await ok(mira.call("POST", `/api/agents/${id}/evals`, {}));
    const stopped = await ok(mira.call("POST", `/api/agents/${id}/evals/${second.id}/cancel`, {}));
    assert.deepEqual(
      [stopped.status, stopped.results.map((r: any) => r.status)],
      ["cancelled", ["error", "error"]],
    );
    assert.equal((await review(second.id, kase.id)).status, 409);
  });
});

describe("copies", () => {
  it("copies a shared version to the viewer's computer and follows its source's newest version", async () => {
    const { seed, mira, tomas, nelka } = await seeded();
    const id = seed.agentId;
    await ok(
      mira.call("POST", `/api/agents/${id}/mcp-servers`, {
        name: "github",
        transport: "stdio",
        command: "npx",
      }),
    );
    const v1 = await ok(
      mira.call("POST", `/api/agents/${id}/config-versions`, { summary: "First" }),
    );
    const entries = async (who: Who) => await ok(who.call("GET", "/api/agent-directory"));
    // Nelka can't use Scout, and it isn't shared for copying yet.
    assert.deepEqual(await entries(nelka), []);
    assert.equal(
      (
        await nelka.call("POST", `/api/agent-configs/${v1.id}/copy`, {
          name: "Mine",
          gatewayId: null,
        })
      ).status,
      403,
    );
    assert.equal(
      (await tomas.call("PUT", `/api/agents/${id}/config-sharing`, { shared: true })).status,
      403,
    );
    await ok(mira.call("PUT", `/api/agents/${id}/config-sharing`, { shared: true }));
    const [entry] = await entries(nelka);
    assert.deepEqual(
      [entry.agentId, entry.canUse, entry.canCopy, entry.latestVersion.version, entry.runsOn],
      [id, false, true, 1, "Mira's laptop"],
    );
    assert.equal((await entries(tomas))[0].canUse, true);

    const check = await ok(
      nelka.call("GET", `/api/agent-configs/${v1.id}/check?gatewayId=${seed.gateways.nelka}`),
    );
    assert.deepEqual(
      check.map((m: any) => [m.kind, m.name]),
      [["mcp_server", "github"]],
    );
    const theirs = await nelka.call("POST", `/api/agent-configs/${v1.id}/copy`, {
      name: "My Scout",
      gatewayId: seed.gateways.laptop,
    });
    assert.equal(theirs.status, 400);
    assert.match(theirs.body.error, /computer/);
    const copy = await ok(
      nelka.call("POST", `/api/agent-configs/${v1.id}/copy`, {
        name: "My Scout",
        gatewayId: seed.gateways.nelka,
      }),
    );
    const made = copy.agent;
    assert.deepEqual(
      [
        made.displayName,
        made.handle,
        made.agent.ownerMemberId,
        made.agent.shareMode,
        made.agent.gatewayId,
      ],
      ["My Scout", "my-scout", nelka.memberId, "private", seed.gateways.nelka],
    );
    assert.equal(made.agent.instructions, v1.config.instructions);
    assert.deepEqual(made.agent.copiedFrom, {
      agentId: id,
      versionId: v1.id,
      version: 1,
      latestVersion: 1,
    });
    assert.deepEqual(
      copy.missing.map((m: any) => m.kind),
      ["mcp_server"],
    );

    // Version 2 reaches the copy's record, over realtime too.
    const hears = await listen(nelka);
    await ok(mira.call("PATCH", `/api/agents/${id}`, { instructions: "Shorter notes." }));
    const v2 = await ok(
      mira.call("POST", `/api/agents/${id}/config-versions`, { summary: "Shorter" }),
    );
    await hears.settle();
    const told = hears.events.findLast(
      (e) => e.type === "member.updated" && e.member.id === made.id,
    );
    assert.equal(told.member.agent.copiedFrom.latestVersion, 2);
    hears.close();
    assert.equal((await member(nelka, made.id)).agent.copiedFrom.latestVersion, 2);
    // Nelka sees what was published of Scout, not what Mira is working on.
    const source = await ok(nelka.call("GET", `/api/agents/${id}/config-versions`));
    assert.deepEqual([source.versions.map((v: any) => v.version), source.current], [[2, 1], null]);

    const use = (who: Who) =>
      who.call("POST", `/api/agents/${made.id}/config-versions/${v2.id}/apply`, {});
    assert.equal(
      (await tomas.call("POST", `/api/agents/${made.id}/config-versions/${v2.id}/apply`, {}))
        .status,
      403,
    );
    const used = await ok(use(nelka));
    assert.deepEqual(
      [used.agent.agent.copiedFrom.version, used.agent.agent.instructions],
      [2, "Shorter notes."],
    );
    await ok(mira.call("PUT", `/api/agents/${id}/config-sharing`, { shared: false }));
    assert.equal((await nelka.call("GET", `/api/agents/${id}/config-versions`)).status, 403);
    assert.equal((await use(nelka)).status, 403);
  });
});

describe("ownership", () => {
  it("hands an agent to a person: only they take it over, and the owner's things stay behind", async () => {
    const { seed, mira, tomas, nelka } = await seeded();
    const id = seed.agentId;
    assert.equal(
      (await tomas.call("POST", `/api/agents/${id}/maintainers`, { memberId: tomas.memberId }))
        .status,
      403,
    );
    await ok(mira.call("POST", `/api/agents/${id}/maintainers`, { memberId: nelka.memberId }));
    // A maintainer may step down.
    const left = await ok(nelka.call("DELETE", `/api/agents/${id}/maintainers/${nelka.memberId}`));
    assert.deepEqual(left.agent.maintainers, []);

    await ok(
      mira.call("POST", `/api/agents/${id}/mcp-servers`, {
        name: "linear",
        transport: "stdio",
        command: "npx",
      }),
    );
    await control("POST", "/_control/memories", {
      agentId: id,
      content: "Mira's deploy key is in 1Password",
      scope: "owner",
    });
    const memories = async () =>
      (await ok(mira.call("GET", `/api/agents/${id}/memories`))) as any[];
    const privateOnes = (await memories()).filter(
      (m) => m.scope === "owner" || (m.scope === "conversation" && m.requesterId === mira.memberId),
    ).length;
    await ok(
      mira.call("POST", `/api/agents/${id}/grants`, { text: "Push to staging.", expiresAt: null }),
    );

    assert.equal(
      (await tomas.call("POST", `/api/agents/${id}/transfers`, { to: tomas.memberId })).status,
      403,
    );
    const transfer = await ok(
      mira.call("POST", `/api/agents/${id}/transfers`, { to: tomas.memberId }),
    );
    assert.equal(
      (await mira.call("POST", `/api/agents/${id}/transfers`, { to: nelka.memberId })).status,
      409,
    );
    const listed = async (who: Who) =>
      (await ok(who.call("GET", "/api/agent-transfers"))).map((t: any) => [t.id, t.canAccept]);
    assert.deepEqual(await listed(tomas), [[transfer.id, true]]);
    assert.deepEqual(await listed(mira), [[transfer.id, false]]);
    assert.deepEqual(await listed(nelka), []);

    const accept = (who: Who, body: unknown) =>
      who.call("POST", `/api/agent-transfers/${transfer.id}/accept`, body);
    assert.equal((await accept(nelka, { gatewayId: null })).status, 403);
    assert.equal((await accept(tomas, { gatewayId: seed.gateways.laptop })).status, 400);
    const taken = await ok(accept(tomas, { gatewayId: null }));
    assert.deepEqual(
      [
        taken.agent.agent.ownerMemberId,
        taken.agent.agent.gatewayId,
        taken.droppedServers,
        taken.retiredMemories,
      ],
      [tomas.memberId, null, ["linear"], privateOnes],
    );
    assert.ok(!(await memories()).some((m) => m.content.includes("deploy key")));
    assert.deepEqual(await ok(tomas.call("GET", `/api/agents/${id}/grants`)), []);
    assert.equal((await accept(tomas, { gatewayId: null })).status, 409);
  });

  it("takes one over for the workspace on a workspace computer, paid for as said", async () => {
    const { seed, mira, tomas, nelka } = await seeded();
    const offered = await control("POST", "/_control/agent-transfers", {
      agentId: "quill",
      to: "workspace",
    });
    assert.equal(offered.fromMemberId, tomas.memberId);
    const path = `/api/agent-transfers/${offered.id}/accept`;
    assert.equal((await tomas.call("POST", path, { gatewayId: null })).status, 403);
    const noComputer = await mira.call("POST", path, {
      gatewayId: null,
      funding: "The office key",
    });
    assert.equal(noComputer.status, 400);
    // Nelka's desktop becomes the workspace's: her choice alone.
    const lend = `/api/gateways/${seed.gateways.nelka}/workspace`;
    assert.equal((await mira.call("PUT", lend, { on: true })).status, 403);
    assert.equal((await ok(nelka.call("PUT", lend, { on: true }))).workspace, true);
    assert.equal((await mira.call("POST", path, { gatewayId: seed.gateways.nelka })).status, 400);
    const taken = await ok(
      mira.call("POST", path, { gatewayId: seed.gateways.nelka, funding: "The office key" }),
    );
    assert.deepEqual(
      [taken.agent.agent.ownership, taken.agent.agent.funding, taken.agent.agent.gatewayId],
      ["workspace", "The office key", seed.gateways.nelka],
    );
  });
});

describe("admin seed", () => {
  it("lays governance out afresh", async () => {
    const { seed, mira, nelka } = await seeded();
    const id = seed.agentId;
    await ok(
      mira.call("PATCH", `/api/agents/${id}`, {
        examples: [{ request: "Notes for 0.7", outcome: "A draft" }],
      }),
    );
    const v1 = await ok(mira.call("POST", `/api/agents/${id}/config-versions`, { summary: "One" }));
    await ok(mira.call("PUT", `/api/agents/${id}/config-sharing`, { shared: true }));
    await ok(mira.call("PUT", `/api/agents/${id}/eval-gate`, { on: true }));
    await ok(
      mira.call("POST", `/api/agents/${id}/grants`, { text: "Push to staging.", expiresAt: null }),
    );
    await ok(mira.call("POST", `/api/agents/${id}/maintainers`, { memberId: nelka.memberId }));
    const copy = await ok(
      nelka.call("POST", `/api/agent-configs/${v1.id}/copy`, { name: "Mine", gatewayId: null }),
    );
    await ok(nelka.call("PUT", `/api/gateways/${seed.gateways.nelka}/workspace`, { on: true }));
    await control("POST", "/_control/agent-transfers", { agentId: "scout", to: "tomas" });

    await control("POST", "/_control/agents/admin-seed", {});
    const scout = (await member(mira, id)).agent;
    assert.deepEqual(
      [scout.configVersion, scout.configShared, scout.evalGate, scout.examples, scout.maintainers],
      [null, false, false, [], []],
    );
    const versions = await ok(mira.call("GET", `/api/agents/${id}/config-versions`));
    assert.deepEqual(versions.versions, []);
    assert.deepEqual(await ok(mira.call("GET", `/api/agents/${id}/grants`)), []);
    assert.deepEqual(await ok(mira.call("GET", "/api/agent-transfers")), []);
    assert.ok((await member(mira, copy.agent.id)).removedAt);
    const desk = (await ok(nelka.call("GET", "/api/gateways"))).find(
      (g: any) => g.id === seed.gateways.nelka,
    );
    assert.notEqual(desk.workspace, true);
  });
});
