// Automations over REST: the feature gate, webhooks and their signatures, runs and their
// pages, held calls, pausing, proposals and the server's review.
import assert from "node:assert/strict";
import { createHmac } from "node:crypto";
import { describe, it } from "node:test";
import { freshStandin, type Who } from "./testing.ts";
const { url, control, as, listen } = freshStandin();

const MIRA = "mira@example.com";
const NELKA = "nelka@example.com";

async function roomId(who: Who, name: string): Promise<string> {
  const list = await who.call("GET", "/api/conversations");
  return list.body.find((c: any) => c.name === name).id;
}

async function agentId(who: Who, handle: string): Promise<string> {
  const list = await who.call("GET", "/api/members");
  return list.body.find((m: any) => m.handle === handle).id;
}

/** What the editor sends for a new automation in #general run by Scout. */
async function draft(who: Who, fields: Record<string, unknown> = {}) {
  return {
    name: "Deploy digest",
    agentId: await agentId(who, "scout"),
    instructions: "Say what was deployed.",
    destination: "main",
    schedule: null,
    timeZone: "Europe/Berlin",
    webhook: false,
    keepSession: false,
    failureLimit: 3,
    budget: null,
    roomId: await roomId(who, "general"),
    authoringThreadId: null,
    signed: false,
    tryOnce: false,
    ...fields,
  };
}

async function make(who: Who, fields: Record<string, unknown> = {}) {
  const made = await who.call("POST", "/api/automations", await draft(who, fields));
  assert.equal(made.status, 200, JSON.stringify(made.body));
  return made.body;
}

/** A call to a webhook URL, signed with `secret` when given. */
async function callHook(
  hookUrl: string,
  body: string,
  headers: Record<string, string> = {},
  secret?: string,
) {
  const signature: Record<string, string> = secret
    ? {
        "X-Pellmora-Signature": `sha256=${createHmac("sha256", secret).update(body).digest("hex")}`,
      }
    : {};
  const res = await fetch(hookUrl, {
    method: "POST",
    headers: { "Content-Type": "application/json", ...signature, ...headers },
    body,
  });
  return { status: res.status, body: (await res.json()) as any };
}

/** The stand-in's address in place of the one the URL was made with (the same server). */
const here = (hookUrl: string) => url() + new URL(hookUrl).pathname;

describe("automations", () => {
  it("answers as an older server without the feature, webhook URLs included", async () => {
    const mira = await as(MIRA);
    const { automation, secrets } = await make(mira, { webhook: true });
    await control("PUT", "/_control/features", {
      workspaceId: "w-atlas",
      disable: ["automations"],
    });
    for (const [method, path] of [
      ["GET", "/api/automations"],
      ["GET", `/api/automations/${automation.id}`],
      ["GET", "/api/automations/runs"],
      ["POST", `/api/automations/${automation.id}/run`],
    ]) {
      const reply = await mira.call(method!, path!, method === "POST" ? {} : undefined);
      assert.equal(reply.status, 404, `${method} ${path}`);
    }
    assert.equal((await callHook(here(secrets.url), "{}")).status, 404);
    await control("PUT", "/_control/features", { workspaceId: "w-atlas", enable: ["automations"] });
    const listed = await mira.call("GET", "/api/automations");
    assert.deepEqual(
      listed.body.map((a: any) => a.id),
      [automation.id],
    );
  });

  it("gives a signed hook's URL and secret once, and takes only calls signed with it", async () => {
    const mira = await as(MIRA);
    const made = await make(mira, { webhook: true, signed: true });
    const { url: hookUrl, signingSecret } = made.secrets;
    assert.match(hookUrl, /\/api\/automation-hooks\/[\w-]{20,}$/);
    assert.ok(signingSecret.length >= 32);
    assert.equal(made.automation.hook.url, hookUrl);
    assert.equal(made.automation.hook.signed, true);
    const later = await mira.call("GET", `/api/automations/${made.automation.id}`);
    assert.equal(later.body.hook.url, undefined);
    assert.ok(hookUrl.endsWith(later.body.hook.hint));
    assert.ok(!JSON.stringify(later.body).includes(signingSecret));

    const payload = '{"deploy":"v2.3.1","by":"ci"}';
    const refused = [
      ["unsigned", {}],
      ["signed with another secret", { "X-Pellmora-Signature": `sha256=${"0".repeat(64)}` }],
      ["a bare digest", { "X-Pellmora-Signature": "deadbeef" }],
    ] as const;
    for (const [why, headers] of refused) {
      const reply = await callHook(here(hookUrl), payload, headers);
      assert.equal(reply.status, 401, why);
    }
    // The signature of another body doesn't carry over.
    const tampered = await callHook(here(hookUrl), payload, {
      "X-Pellmora-Signature": `sha256=${createHmac("sha256", signingSecret).update("{}").digest("hex")}`,
    });
    assert.equal(tampered.status, 401);

    const accepted = await callHook(here(hookUrl), payload, {}, signingSecret);
    assert.equal(accepted.status, 202);
    // GitHub's header, signed the same way, works as is.
    const github = await callHook(here(hookUrl), "ping", {
      "X-Hub-Signature-256": `sha256=${createHmac("sha256", signingSecret).update("ping").digest("hex")}`,
    });
    assert.equal(github.status, 202);

    const page = await mira.call("GET", `/api/automations/runs?automationId=${made.automation.id}`);
    assert.deepEqual(
      page.body.runs.map((r: any) => [r.trigger, r.payload, r.status]),
      [
        ["webhook", "ping", "pending"],
        ["webhook", payload, "pending"],
      ],
    );
    assert.equal(page.body.runs[1].id, accepted.body.runRecordId);
  });

  it("takes any call to an unsigned hook, and none to a URL it never made", async () => {
    const mira = await as(MIRA);
    const { secrets } = await make(mira, { webhook: true });
    assert.equal(secrets.signingSecret, undefined);
    assert.equal((await callHook(here(secrets.url), "plain text, not JSON")).status, 202);
    const guessed = here(secrets.url).replace(/[^/]+$/, "not-a-token");
    assert.equal((await callHook(guessed, "{}")).status, 404);
  });

  it("rotating makes a new URL and secret, and the old URL stops working", async () => {
    const mira = await as(MIRA);
    const made = await make(mira, { webhook: true, signed: true });
    const rotated = await mira.call("POST", `/api/automations/${made.automation.id}/webhook`, {
      signed: true,
    });
    assert.equal(rotated.status, 200);
    const { url: newUrl, signingSecret } = rotated.body.secrets;
    assert.notEqual(newUrl, made.secrets.url);
    assert.notEqual(signingSecret, made.secrets.signingSecret);
    assert.equal(rotated.body.automation.hook.url, newUrl);

    assert.equal((await callHook(here(made.secrets.url), "{}", {}, signingSecret)).status, 404);
    assert.equal(
      (await callHook(here(newUrl), "{}", {}, made.secrets.signingSecret)).status,
      401,
      "the old secret no longer signs",
    );
    assert.equal((await callHook(here(newUrl), "{}", {}, signingSecret)).status, 202);

    // Rotated unsigned, it has no secret any more.
    const plain = await mira.call("POST", `/api/automations/${made.automation.id}/webhook`, {
      signed: false,
    });
    assert.equal(plain.body.secrets.signingSecret, undefined);
    assert.equal(plain.body.automation.hook.signed, false);
    assert.equal((await callHook(here(plain.body.secrets.url), "{}")).status, 202);

    const revoked = await mira.call("DELETE", `/api/automations/${made.automation.id}/webhook`);
    assert.equal(revoked.body.hook, null);
    assert.equal(revoked.body.webhook, false);
    assert.equal((await callHook(here(plain.body.secrets.url), "{}")).status, 404);
  });

  it("pages runs 20 at a time, newest first, before the last one shown", async () => {
    const mira = await as(MIRA);
    const { automation } = await make(mira);
    await control("POST", `/_control/automations/${automation.id}/runs`, { count: 40 });
    await control("POST", `/_control/automations/${automation.id}/runs`, {
      count: 5,
      status: "failed",
      trigger: "webhook",
    });
    const seen: any[] = [];
    let before = "";
    const pages: [number, boolean][] = [];
    for (;;) {
      const q = new URLSearchParams({ automationId: automation.id, ...(before ? { before } : {}) });
      const page = await mira.call("GET", `/api/automations/runs?${q}`);
      assert.equal(page.status, 200);
      pages.push([page.body.runs.length, page.body.more]);
      seen.push(...page.body.runs);
      if (!page.body.more) break;
      before = page.body.runs.at(-1).createdAt;
    }
    assert.deepEqual(pages, [
      [20, true],
      [20, true],
      [5, false],
    ]);
    assert.equal(new Set(seen.map((r) => r.id)).size, 45);
    const times = seen.map((r) => Date.parse(r.createdAt));
    assert.deepEqual(
      times,
      [...times].sort((a, b) => b - a),
    );

    const failed = await mira.call(
      "GET",
      `/api/automations/runs?automationId=${automation.id}&status=failed&trigger=webhook&limit=3`,
    );
    assert.equal(failed.body.runs.length, 3);
    assert.equal(failed.body.more, true);
    assert.ok(failed.body.runs.every((r: any) => r.status === "failed" && r.trigger === "webhook"));
    const bad = await mira.call("GET", "/api/automations/runs?status=done");
    assert.equal(bad.status, 400);
  });

  it("holds webhook calls while paused; they are replayed after resuming, or discarded", async () => {
    const mira = await as(MIRA);
    const { automation, secrets } = await make(mira, { webhook: true });
    const base = `/api/automations/${automation.id}`;
    await mira.call("POST", `${base}/pause`, {});
    for (const n of [1, 2, 3]) {
      const reply = await callHook(here(secrets.url), `{"n": ${n}}`);
      assert.deepEqual([reply.status, reply.body], [202, { held: true }]);
    }
    assert.equal((await mira.call("GET", base)).body.hook.held, 3);
    const held = await mira.call("GET", `${base}/deliveries?status=held`);
    assert.deepEqual(
      held.body.map((h: any) => h.preview),
      ['{"n": 1}', '{"n": 2}', '{"n": 3}'],
    );
    const whilePaused = await mira.call("POST", `${base}/deliveries`, { action: "replay" });
    assert.equal(whilePaused.status, 409);

    const discarded = await mira.call("POST", `${base}/deliveries`, {
      action: "discard",
      ids: [held.body[0].id],
    });
    assert.deepEqual(discarded.body, { count: 1 });
    await mira.call("POST", `${base}/resume`, {});
    const replayed = await mira.call("POST", `${base}/deliveries`, { action: "replay" });
    assert.deepEqual(replayed.body, { count: 2 });
    const runs = await mira.call("GET", `/api/automations/runs?automationId=${automation.id}`);
    assert.deepEqual(
      runs.body.runs.map((r: any) => [r.trigger, r.triggeredBy, r.payload]),
      [
        ["replay", mira.memberId, '{"n": 3}'],
        ["replay", mira.memberId, '{"n": 2}'],
      ],
    );
    assert.equal((await mira.call("GET", base)).body.hook.held, 0);

    // The ten oldest at a time.
    await control("POST", `/_control/automations/${automation.id}/held`, {
      payloads: Array.from({ length: 12 }, (_, i) => `call ${i}`),
    });
    assert.deepEqual((await mira.call("POST", `${base}/deliveries`, { action: "replay" })).body, {
      count: 10,
    });
    const left = await mira.call("GET", `${base}/deliveries?status=held`);
    assert.deepEqual(
      left.body.map((h: any) => h.preview),
      ["call 10", "call 11"],
    );
  });

  it("a manual pause stops runs and the schedule; only editors pause, and resuming starts it again", async () => {
    const mira = await as(MIRA);
    const nelka = await as(NELKA);
    const { automation } = await make(mira, {
      schedule: { kind: "weekly", days: [1, 2, 3, 4, 5], time: "09:00" },
    });
    const base = `/api/automations/${automation.id}`;
    assert.equal(automation.scheduleLabel, "Every weekday at 09:00");
    assert.ok(automation.nextRunAt);

    const seenByNelka = await nelka.call("GET", base);
    assert.equal(seenByNelka.body.canEdit, false);
    assert.equal((await nelka.call("POST", `${base}/pause`, {})).status, 403);

    const paused = await mira.call("POST", `${base}/pause`, {});
    assert.equal(paused.body.paused, true);
    assert.equal(paused.body.pausedReason, "manual");
    assert.equal(paused.body.pausedBy, mira.memberId);
    assert.ok(paused.body.pausedAt);
    assert.equal(paused.body.nextRunAt, null);
    assert.equal((await mira.call("POST", `${base}/run`, { tryOnce: false })).status, 409);
    const trial = await mira.call("POST", `${base}/run`, { tryOnce: true });
    assert.equal(trial.body.trigger, "trial");
    const fired = await fetch(`${url()}/_control/automations/${automation.id}/fire`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: "{}",
    });
    assert.equal(fired.status, 409);

    const resumed = await mira.call("POST", `${base}/resume`, {});
    assert.equal(resumed.body.paused, false);
    assert.equal(resumed.body.pausedReason, null);
    assert.ok(resumed.body.nextRunAt);
    assert.equal((await mira.call("POST", `${base}/run`, {})).status, 200);
  });

  it("a run posts its marker, starts the agent run on it and posts the answer as the automation's", async () => {
    const mira = await as(MIRA);
    const hears = await listen(mira);
    const { automation } = await make(mira, { destination: "thread" });
    const run = (await mira.call("POST", `/api/automations/${automation.id}/run`, {})).body;
    assert.equal(run.status, "pending");
    assert.equal(run.runStatus, "queued");
    assert.equal(run.triggeredBy, mira.memberId);

    const { runs } = await control("GET", "/_control/runs");
    const agentRun = runs.find((r: any) => r.id === run.runId);
    assert.equal(agentRun.triggerMessageId, run.threadRootId);
    assert.equal(agentRun.requestedBy, mira.memberId);
    await control("PATCH", `/_control/runs/${run.runId}`, { status: "approval" });
    const waiting = await mira.call("GET", `/api/automations/runs/${run.id}`);
    assert.equal(waiting.body.runStatus, "approval");

    const done = await control("POST", `/_control/automation-runs/${run.id}/finish`, {
      output: "Two deploys: **v2.3.0** and v2.3.1.",
      durationMs: 200_000,
      costUsd: 0.004,
    });
    assert.equal(done.run.status, "completed");
    assert.equal(done.run.durationMs, 200_000);
    await hears.settle();
    const created = hears.events.filter((e) => e.type === "message.created").map((e) => e.message);
    const marker = created.find((m) => m.system?.event === "automation_run");
    assert.equal(marker.id, run.threadRootId);
    assert.equal(marker.parentId, null);
    assert.deepEqual(
      [marker.system.automationId, marker.system.runRecordId, marker.system.trigger],
      [automation.id, run.id, "manual"],
    );
    const answer = created.find((m) => m.automation);
    assert.equal(answer.id, done.run.replyMessageId);
    assert.equal(answer.parentId, marker.id);
    assert.deepEqual(answer.automation, {
      id: automation.id,
      name: "Deploy digest",
      runRecordId: run.id,
    });
    const ended = hears.events.filter((e) => e.type === "run.updated" && e.run.id === run.runId);
    assert.equal(ended.at(-1).run.status, "succeeded");
    assert.ok(
      hears.events.some(
        (e) => e.type === "message.updated" && e.message.system?.status === "completed",
      ),
    );
    const after = await mira.call("GET", `/api/automations/${automation.id}`);
    assert.deepEqual(after.body.lastRun, {
      id: run.id,
      runId: run.runId,
      status: "completed",
      createdAt: run.createdAt,
    });
    hears.close();
  });

  it("trials and history-only runs post nothing; their answer stays in the run", async () => {
    const mira = await as(MIRA);
    const hears = await listen(mira);
    const made = await make(mira, { destination: "history", tryOnce: true });
    assert.equal(made.trial.trigger, "trial");
    const manual = (await mira.call("POST", `/api/automations/${made.automation.id}/run`, {})).body;
    for (const run of [made.trial, manual]) {
      const done = await control("POST", `/_control/automation-runs/${run.id}/finish`, {
        output: "Kept here.",
      });
      assert.deepEqual([done.run.output, done.run.replyMessageId], ["Kept here.", null]);
    }
    await hears.settle();
    assert.deepEqual(
      hears.events.filter((e) => e.type === "message.created"),
      [],
    );
    hears.close();
  });

  it("pauses after its failure limit, and skips runs over a budget that pauses", async () => {
    const mira = await as(MIRA);
    const failing = (await make(mira, { failureLimit: 2 })).automation;
    for (const n of [1, 2]) {
      const run = (await mira.call("POST", `/api/automations/${failing.id}/run`, {})).body;
      await control("POST", `/_control/automation-runs/${run.id}/fail`, { error: `Broke ${n}` });
    }
    const stopped = (await mira.call("GET", `/api/automations/${failing.id}`)).body;
    assert.deepEqual(
      [stopped.paused, stopped.pausedReason, stopped.consecutiveFailures],
      [true, "failures", 2],
    );
    const resumed = (await mira.call("POST", `/api/automations/${failing.id}/resume`, {})).body;
    assert.equal(resumed.consecutiveFailures, 0);

    const budgeted = (
      await make(mira, {
        name: "Budgeted",
        budget: { period: "week", runs: 1, minutes: null, action: "pause" },
      })
    ).automation;
    const first = (await mira.call("POST", `/api/automations/${budgeted.id}/run`, {})).body;
    assert.equal(first.status, "pending");
    const second = (await mira.call("POST", `/api/automations/${budgeted.id}/run`, {})).body;
    assert.equal(second.status, "skipped");
    assert.equal(second.skipReason, "Its budget for this week is used up.");
    const over = (await mira.call("GET", `/api/automations/${budgeted.id}`)).body;
    assert.equal(over.pausedReason, "budget");
    assert.deepEqual(over.budgetUse, { state: "over", runs: 1, minutes: 0 });
  });

  it("follows what happens around it: its agent run ended elsewhere, its room archived", async () => {
    const mira = await as(MIRA);
    const { automation } = await make(mira);
    const run = (await mira.call("POST", `/api/automations/${automation.id}/run`, {})).body;
    await control("PATCH", `/_control/runs/${run.runId}`, { status: "cancelled" });
    const ended = (await mira.call("GET", `/api/automations/runs/${run.id}`)).body;
    assert.deepEqual([ended.status, ended.error], ["failed", "It didn't finish."]);

    const general = await roomId(mira, "general");
    await mira.call("POST", `/api/rooms/${general}/archive`, {});
    const archived = (await mira.call("GET", `/api/automations/${automation.id}`)).body;
    assert.deepEqual([archived.paused, archived.pausedReason], [true, "room_archived"]);
    const resume = await mira.call("POST", `/api/automations/${automation.id}/resume`, {});
    assert.equal(resume.status, 409);
    await mira.call("POST", `/api/rooms/${general}/restore`, {});
    const restored = (await mira.call("GET", `/api/automations/${automation.id}`)).body;
    assert.equal(restored.paused, false);
  });

  it("reviews a definition: problems keep it from being saved", async () => {
    const mira = await as(MIRA);
    const secret = await mira.call("POST", "/api/rooms", { name: "secret", private: true });
    const cases: [string, Record<string, unknown>, string][] = [
      [
        "a time that has passed",
        { schedule: { kind: "once", at: "2020-03-01T09:00" } },
        "That time has passed: pick a later one.",
      ],
      [
        "answers in a thread it wasn't made in",
        { destination: "authoring" },
        "Only automations made from a thread can answer in it: pick another place for its answers.",
      ],
      [
        "an agent outside a private room",
        { roomId: secret.body.id },
        "Scout isn't in #secret: add it to the room first.",
      ],
      [
        "a budget without a limit",
        { budget: { period: "day", runs: null, minutes: null, action: "warn" } },
        "Give its budget a limit on runs or minutes.",
      ],
    ];
    for (const [why, fields, problem] of cases) {
      const body = await draft(mira, fields);
      const preview = await mira.call("POST", "/api/automations/preview", body);
      assert.equal(preview.status, 200, why);
      assert.deepEqual(preview.body.problems, [problem], why);
      const saved = await mira.call("POST", "/api/automations", body);
      assert.deepEqual([saved.status, saved.body.error], [400, problem], why);
    }
    const good = await mira.call(
      "POST",
      "/api/automations/preview",
      await draft(mira, {
        schedule: { kind: "monthly", day: 31, time: "09:00" },
        webhook: true,
      }),
    );
    assert.deepEqual(good.body.problems, []);
    assert.equal(good.body.nextRuns.length, 5);
    assert.match(good.body.summary, /^Scout works in #general on the 31st of each month/);
    assert.match(good.body.prompt, /Say what was deployed\./);
  });

  it("keeps revisions of changes and restores an old one as a new revision", async () => {
    const mira = await as(MIRA);
    const { automation } = await make(mira);
    const base = `/api/automations/${automation.id}`;
    const same = await mira.call("PATCH", base, { name: "Deploy digest" });
    assert.equal(same.body.automation.revision, 1);
    const changed = await mira.call("PATCH", base, { instructions: "List failed deploys too." });
    assert.equal(changed.body.automation.revision, 2);
    assert.equal(changed.body.secrets, null);
    const restored = await mira.call("POST", `${base}/revisions/1/restore`, {});
    assert.equal(restored.body.revision, 3);
    assert.equal(restored.body.instructions, "Say what was deployed.");
    const revisions = await mira.call("GET", `${base}/revisions`);
    assert.deepEqual(
      revisions.body.map((v: any) => [v.revision, v.note, v.definition.instructions]),
      [
        [3, "Restored revision 1", "Say what was deployed."],
        [2, null, "List failed deploys too."],
        [1, null, "Say what was deployed."],
      ],
    );
    // Turning on the webhook with signing gives its URL and secret.
    const hooked = await mira.call("PATCH", base, { webhook: true, signed: true });
    assert.ok(hooked.body.secrets.url && hooked.body.secrets.signingSecret);
  });

  it("saves an agent's proposal from its card, which then reads saved and can't be dismissed", async () => {
    const mira = await as(MIRA);
    const hears = await listen(mira);
    const { proposal, message } = await control("POST", "/_control/automations/proposals", {
      name: "Standup nudge",
      schedule: { kind: "weekly", days: [1, 2, 3, 4, 5], time: "09:30" },
    });
    assert.deepEqual(message.system, {
      event: "automation_proposal",
      proposalId: proposal.id,
      proposalStatus: "open",
    });
    const read = await mira.call("GET", `/api/automation-proposals/${proposal.id}`);
    assert.equal(read.body.definition.name, "Standup nudge");
    assert.equal(read.body.authoringThreadId, message.id);

    const saved = await mira.call("POST", "/api/automations", {
      ...read.body.definition,
      roomId: read.body.roomId,
      authoringThreadId: read.body.authoringThreadId,
      proposalId: proposal.id,
    });
    assert.equal(saved.status, 200, JSON.stringify(saved.body));
    assert.equal(saved.body.automation.destination, "authoring");
    const after = await mira.call("GET", `/api/automation-proposals/${proposal.id}`);
    assert.deepEqual(
      [after.body.status, after.body.decidedBy, after.body.automationId],
      ["saved", mira.memberId, saved.body.automation.id],
    );
    await hears.settle();
    assert.ok(
      hears.events.some(
        (e) => e.type === "message.updated" && e.message.system?.proposalStatus === "saved",
      ),
    );
    const dismiss = await mira.call("POST", `/api/automation-proposals/${proposal.id}/dismiss`, {});
    assert.equal(dismiss.status, 409);

    // Its runs answer in the thread it was proposed in.
    const run = (await mira.call("POST", `/api/automations/${saved.body.automation.id}/run`, {}))
      .body;
    assert.equal(run.threadRootId, message.id);
    hears.close();
  });
});
