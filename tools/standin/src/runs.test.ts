// Runs stepped by the controls, and what people may do to them over REST.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin, type Who } from "./testing.ts";
const { control, as, listen } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

async function generalId(who: Who): Promise<string> {
  const list = await who.call("GET", "/api/conversations");
  return list.body.find((c: any) => c.name === "general").id;
}

/** Tomás asks Scout (Mira's agent) in #general. */
async function tomasAsksScout(text = "@scout summarise the launch checklist") {
  const tomas = await as(TOMAS);
  const room = await generalId(tomas);
  const sent = await tomas.call("POST", `/api/rooms/${room}/messages`, { body: text });
  const { runs } = await control("GET", "/_control/runs");
  return { tomas, room, message: sent.body, run: runs.at(-1) };
}

describe("runs", () => {
  it("a mention makes a queued run on that message; a plain message or an agent outside the room makes none", async () => {
    const mira = await as(MIRA);
    const hears = await listen(mira);
    const { tomas, room, message, run } = await tomasAsksScout();
    assert.equal(run.status, "queued");
    assert.equal(run.requestedBy, tomas.memberId);
    assert.equal(run.triggerMessageId, message.id);
    assert.equal(run.threadRootId, message.id);
    assert.equal(run.position, 0);
    assert.deepEqual(run.permissions, []);
    await tomas.call("POST", `/api/rooms/${room}/messages`, { body: "no agent here, scout@x" });
    // Quill isn't in #general.
    await tomas.call("POST", `/api/rooms/${room}/messages`, { body: "@quill are you there?" });
    assert.equal((await control("GET", "/_control/runs")).runs.length, 1);
    const listed = await mira.call("GET", `/api/rooms/${room}/runs`);
    assert.deepEqual(
      listed.body.map((r: any) => r.id),
      [run.id],
    );
    await hears.settle();
    assert.ok(hears.events.some((e) => e.type === "run.updated" && e.run.id === run.id));
    hears.close();
  });

  it("steps a run through activity and its reply, with the receipt's facts", async () => {
    const { room, run, tomas } = await tomasAsksScout();
    await control("PATCH", `/_control/runs/${run.id}`, { status: "running" });
    const stepped = await control("POST", `/_control/runs/${run.id}/activity`, {
      entries: [
        { kind: "status", text: "Thinking: about the checklist" },
        { kind: "tool", text: "Reading docs/launch.md" },
      ],
    });
    assert.equal(stepped.run.activity.length, 2);
    assert.ok(stepped.run.startedAt);
    const one = await control("POST", `/_control/runs/${run.id}/activity`, {
      kind: "tool",
      text: "Running npm test",
    });
    assert.equal(one.run.activity[2].text, "Running npm test");

    const { run: done, message } = await control("POST", `/_control/runs/${run.id}/reply`, {
      body: "Three items are left.",
      usage: { toolCalls: 2, inputTokens: 1000, outputTokens: 200 },
    });
    assert.equal(done.status, "succeeded");
    assert.equal(done.replyMessageId, message.id);
    assert.deepEqual(done.usage, { toolCalls: 2, inputTokens: 1000, outputTokens: 200 });
    assert.equal(message.parentId, run.triggerMessageId);
    const thread = await tomas.call("GET", `/api/messages/${run.triggerMessageId}/thread`);
    assert.deepEqual(
      thread.body.replies.map((m: any) => m.body),
      ["Three items are left."],
    );
    assert.equal(thread.body.root.replyCount, 1);
    assert.equal((await tomas.call("GET", `/api/rooms/${room}/runs`)).body[0].status, "succeeded");
  });

  it("refuses steps it can't take", async () => {
    const { run } = await tomasAsksScout();
    const cases: [string, string, unknown][] = [
      ["PATCH", `/_control/runs/${run.id}`, { status: "sleeping" }],
      ["POST", `/_control/runs/${run.id}/activity`, { kind: "shout", text: "x" }],
      ["POST", `/_control/runs/${run.id}/activity`, { entries: [{ text: "no kind" }] }],
      ["PATCH", "/_control/runs/run-nope", { status: "running" }],
      ["POST", "/_control/runs", { messageId: run.triggerMessageId, agent: "nobody" }],
    ];
    for (const [method, path, body] of cases) {
      await assert.rejects(control(method, path, body), `${method} ${path}`);
    }
  });

  it("approval: the owner or a backup approves, a teammate may not, and the lists follow", async () => {
    const { run, tomas } = await tomasAsksScout();
    const mira = await as(MIRA);
    const nelka = await as(NELKA);
    const miraHears = await listen(mira);
    const nelkaHears = await listen(nelka);
    await control("PATCH", `/_control/runs/${run.id}`, { status: "approval" });
    await miraHears.settle();
    await nelkaHears.settle();
    assert.ok(miraHears.events.some((e) => e.type === "approvals.changed"));
    assert.ok(!nelkaHears.events.some((e) => e.type === "approvals.changed"));

    const approvals = await mira.call("GET", "/api/approvals");
    assert.equal(approvals.body.length, 1);
    assert.equal(approvals.body[0].run.id, run.id);
    assert.equal(approvals.body[0].where, "#general");
    assert.equal(approvals.body[0].text, "@scout summarise the launch checklist");
    assert.deepEqual((await tomas.call("GET", "/api/approvals")).body, []);

    const refused = await nelka.call("POST", `/api/runs/${run.id}/approve`, {});
    assert.equal(refused.status, 403);
    assert.equal(refused.body.error, "Only Mira can approve this run.");
    const backup = await control("PATCH", `/_control/runs/${run.id}`, { approverIds: ["nelka"] });
    assert.equal(backup.run.status, "approval");
    assert.equal((await nelka.call("GET", "/api/approvals")).body.length, 1);
    const ok = await nelka.call("POST", `/api/runs/${run.id}/approve`, {});
    assert.equal(ok.status, 200);
    assert.equal(ok.body.status, "queued");
    assert.deepEqual((await mira.call("GET", "/api/approvals")).body, []);
    const again = await mira.call("POST", `/api/runs/${run.id}/decline`, {});
    assert.equal(again.status, 409);
    miraHears.close();
    nelkaHears.close();
  });

  it("cancel, retry and reassign: who may, and what they make", async () => {
    const { run, tomas } = await tomasAsksScout();
    const nelka = await as(NELKA);
    assert.equal((await nelka.call("POST", `/api/runs/${run.id}/cancel`, {})).status, 403);
    // Nelka can't use Quill once Tomás shares it with nobody.
    await control("PATCH", "/_control/agents/quill", { shareMode: "private" });
    const quill = (await tomas.call("GET", "/api/members")).body.find(
      (m: any) => m.handle === "quill",
    );
    const moved = await tomas.call("POST", `/api/runs/${run.id}/reassign`, { agentId: quill.id });
    assert.equal(moved.status, 200, "Tomás owns Quill");
    assert.equal(moved.body.agentMemberId, quill.id);
    assert.equal(moved.body.runtime, "codex");

    const stopped = await tomas.call("POST", `/api/runs/${run.id}/cancel`, {});
    assert.equal(stopped.body.status, "cancelled");
    assert.ok(stopped.body.finishedAt);
    assert.equal((await tomas.call("POST", `/api/runs/${run.id}/cancel`, {})).status, 409);
    const retried = await tomas.call("POST", `/api/runs/${run.id}/retry`, {});
    assert.equal(retried.status, 200);
    assert.notEqual(retried.body.id, run.id);
    assert.equal(retried.body.status, "queued");
    assert.equal(retried.body.triggerMessageId, run.triggerMessageId);
    assert.equal(retried.body.retryOf, run.id);
  });

  it("permission requests: in the deciders' lists only, decided once, a rule needed to allow always", async () => {
    const { run } = await tomasAsksScout();
    const [mira, tomas] = [await as(MIRA), await as(TOMAS)];
    await control("PATCH", `/_control/runs/${run.id}`, { status: "running" });
    const tomasHears = await listen(tomas);
    const { request } = await control("POST", `/_control/runs/${run.id}/permissions`, {
      tool: "Bash",
      summary: "run the linter",
      input: "npm run lint -- --fix",
      cwd: "/work/app",
      suggestedRule: "Bash(npm run lint:*)",
      expiresAt: "2030-01-01T00:00:00.000Z",
    });
    assert.deepEqual(request.deciderIds, [mira.memberId]);
    assert.equal(request.where, "#general");
    const listed = await mira.call("GET", "/api/permissions");
    assert.deepEqual(
      listed.body.map((p: any) => p.id),
      [request.id],
    );
    assert.deepEqual((await tomas.call("GET", "/api/permissions")).body, []);
    const runNow = (await mira.call("GET", `/api/rooms/${run.roomId}/runs`)).body[0];
    assert.equal(runNow.permissions[0].summary, "run the linter");

    const cases: [Who, unknown, number][] = [
      [tomas, { decision: "allow" }, 403],
      [mira, { decision: "maybe" }, 400],
      [mira, { decision: "allow_always" }, 400],
      [mira, { decision: "allow_always", rule: "Bash(npm run lint:*)" }, 200],
      [mira, { decision: "deny" }, 409],
    ];
    for (const [who, body, status] of cases) {
      const reply = await who.call("POST", `/api/permissions/${request.id}/decide`, body);
      assert.equal(reply.status, status, JSON.stringify(body));
    }
    assert.deepEqual((await mira.call("GET", "/api/permissions")).body, []);
    const after = (await mira.call("GET", `/api/rooms/${run.roomId}/runs`)).body[0];
    assert.deepEqual(after.permissions, []);
    await tomasHears.settle();
    assert.ok(
      !tomasHears.events.some((e) => e.type === "permissions.changed"),
      "only deciders hear of it",
    );
    tomasHears.close();

    const { calls } = await control("GET", "/_control/recorded?prefix=/api/permissions/");
    const sent = calls.filter((c: any) => c.body?.decision === "allow_always" && c.body.rule);
    assert.deepEqual(sent.at(-1), {
      ...sent.at(-1),
      method: "POST",
      body: { decision: "allow_always", rule: "Bash(npm run lint:*)" },
      memberId: mira.memberId,
    });
  });

  it("interrupted runs: listed for the owner and the asker, restart needs acknowledging, uncertain actions block", async () => {
    const { run, tomas } = await tomasAsksScout();
    const [mira, nelka] = [await as(MIRA), await as(NELKA)];
    const { item } = await control("POST", `/_control/runs/${run.id}/interrupt`, {
      error: "Its computer restarted.",
      task: { title: "Launch checklist" },
      lastActivity: "Editing docs/launch.md",
      worktree: { branch: "scout/launch", uncommitted: 3, computerName: "Mira's laptop" },
      restartWarnings: ["It had pushed a branch."],
      sessionKept: true,
    });
    assert.equal(item.run.status, "interrupted");
    assert.equal(item.text, "@scout summarise the launch checklist");
    assert.equal(item.where, "#general");
    for (const who of [mira, tomas]) {
      assert.equal((await who.call("GET", "/api/runs/interrupted")).body[0].run.id, run.id);
    }
    assert.deepEqual((await nelka.call("GET", "/api/runs/interrupted")).body, []);
    assert.equal(
      (await nelka.call("POST", `/api/runs/${run.id}/recover`, { action: "leave" })).status,
      403,
    );
    const unconfirmed = await mira.call("POST", `/api/runs/${run.id}/recover`, {
      action: "restart",
    });
    assert.equal(unconfirmed.status, 409);
    const restarted = await mira.call("POST", `/api/runs/${run.id}/recover`, {
      action: "restart",
      acknowledge: true,
    });
    assert.equal(restarted.status, 200);
    assert.deepEqual(
      { by: restarted.body.recovery.by, action: restarted.body.recovery.action },
      { by: mira.memberId, action: "restart" },
    );
    assert.deepEqual((await mira.call("GET", "/api/runs/interrupted")).body, []);
    const { runs } = await control("GET", "/_control/runs");
    assert.equal(runs.at(-1).status, "queued");
    assert.equal(runs.at(-1).retryOf, run.id);

    const second = await tomasAsksScout("@scout again please");
    await control("POST", `/_control/runs/${second.run.id}/interrupt`, { uncertainActions: 1 });
    for (const action of ["restart", "resume"]) {
      const r = await mira.call("POST", `/api/runs/${second.run.id}/recover`, { action });
      assert.equal(r.status, 409, action);
    }
    const left = await mira.call("POST", `/api/runs/${second.run.id}/recover`, { action: "leave" });
    assert.equal(left.body.recovery.action, "leave");
    assert.equal(left.body.status, "interrupted");
  });

  it("a budget hold is let through only by those who may raise it", async () => {
    const { run, tomas } = await tomasAsksScout();
    const mira = await as(MIRA);
    await control("PATCH", `/_control/runs/${run.id}`, {
      waitReason: "budget",
      budget: { budgetId: "b-1", scope: "agent", metric: "usd", limit: 10, period: "day" },
    });
    assert.equal((await tomas.call("POST", `/api/runs/${run.id}/budget-override`, {})).status, 403);
    const through = await mira.call("POST", `/api/runs/${run.id}/budget-override`, {});
    assert.equal(through.status, 200);
    assert.equal(through.body.waitReason, null);
    assert.equal(through.body.budget, null);
  });

  it("posts system messages with any event, and links agents to computers", async () => {
    const { message } = await control("POST", "/_control/system", {
      room: "general",
      system: { event: "guideline_updated", actorId: "x" },
      body: "Guideline changed",
    });
    assert.equal(message.kind, "system");
    assert.equal(message.system.event, "guideline_updated");
    const { gateway } = await control("POST", "/_control/gateways", {
      name: "Tomás's desktop",
      owner: "tomas",
      online: true,
      agents: ["quill"],
    });
    const mira = await as(MIRA);
    const quill = (await mira.call("GET", "/api/members")).body.find(
      (m: any) => m.handle === "quill",
    );
    assert.equal(quill.agent.gatewayId, gateway.id);
    const off = await control("PATCH", `/_control/gateways/${gateway.id}`, { online: false });
    assert.equal(off.gateway.online, false);
    // Once in #general, Quill's mentions there make runs too.
    await control("PATCH", "/_control/agents/quill", { rooms: ["general"] });
    const room = await generalId(mira);
    await mira.call("POST", `/api/rooms/${room}/messages`, { body: "@quill and @scout, both" });
    const { runs } = await control("GET", "/_control/runs");
    assert.deepEqual(
      runs.map((r: any) => r.agentMemberId).sort(),
      [
        quill.id,
        (await mira.call("GET", "/api/members")).body.find((m: any) => m.handle === "scout").id,
      ].sort(),
    );
    assert.deepEqual(
      runs.map((r: any) => r.position),
      [0, 0],
    );
  });
});
