// Usage reports, budgets, prices, notices and the export, over HTTP.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin } from "./testing.ts";
const { url, control, as, listen } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

const report = (q: Record<string, string>) =>
  `/api/usage/report?${new URLSearchParams({ scope: "workspace", ...q })}`;

/** Runs around midnight UTC on 10–11 March 2025, and two in the week before. */
async function seedRuns() {
  await control("POST", "/_control/usage/runs", {
    runs: [
      // 23:30 UTC on the 10th is already the 11th in Kolkata (+5:30).
      {
        agent: "scout",
        requestedBy: "tomas",
        room: "general",
        startedAt: "2025-03-10T23:30:00Z",
        seconds: 90,
        costUsd: 1.5,
        model: "claude-sonnet-4-5",
        inputTokens: 1000,
        outputTokens: 500,
        toolCalls: 4,
      },
      {
        agent: "quill",
        requestedBy: "nelka",
        room: "design",
        startedAt: "2025-03-11T10:00:00Z",
        seconds: 30,
        costUsd: null,
        model: "gpt-5-codex",
        inputTokens: 2_000_000,
        outputTokens: 100_000,
        toolCalls: 2,
        status: "failed",
      },
      {
        agent: "scout",
        requestedBy: "mira",
        room: "general",
        startedAt: "2025-03-04T12:00:00Z",
        seconds: 60,
        costUsd: 2,
        model: "claude-sonnet-4-5",
      },
    ],
  });
}

describe("usage report", () => {
  it("counts runs by local day in the asker's zone, with the previous range and breakdowns", async () => {
    await seedRuns();
    const mira = await as(MIRA);
    const utc = await mira.call("GET", report({ from: "2025-03-10", to: "2025-03-11", tz: "UTC" }));
    assert.equal(utc.status, 200);
    assert.deepEqual(
      utc.body.days.map((d: any) => [d.day, d.runs]),
      [
        ["2025-03-10", 1],
        ["2025-03-11", 1],
      ],
    );
    const kolkata = await mira.call(
      "GET",
      report({ from: "2025-03-10", to: "2025-03-11", tz: "Asia/Kolkata" }),
    );
    assert.deepEqual(
      kolkata.body.days.map((d: any) => [d.day, d.runs]),
      [
        ["2025-03-10", 0],
        ["2025-03-11", 2],
      ],
    );
    assert.equal(kolkata.body.timeZone, "Asia/Kolkata");
    const t = utc.body.totals;
    assert.deepEqual(
      [t.runs, t.failed, t.seconds, t.toolCalls, t.costUsd, t.unpriced],
      [2, 1, 120, 6, 1.5, 1],
    );
    // The two days before: 8–9 March hold nothing; a 7-day range reaches the 4th.
    assert.equal(utc.body.previous.runs, 0);
    const week = await mira.call(
      "GET",
      report({ from: "2025-03-08", to: "2025-03-14", tz: "UTC" }),
    );
    assert.equal(week.body.previous.costUsd, 2);
    assert.deepEqual(
      utc.body.agents.map((l: any) => [l.label, l.runs, l.costUsd, l.unpriced]),
      [
        ["Scout", 1, 1.5, 0],
        ["Quill", 1, 0, 1],
      ],
    );
    assert.deepEqual(
      utc.body.models.map((l: any) => [l.id, l.label]),
      [
        [null, "claude-sonnet-4-5"],
        [null, "gpt-5-codex"],
      ],
    );
    assert.equal(utc.body.top[0].costUsd, 1.5);
    assert.equal(utc.body.top[1].costUsd, null);
    assert.equal(utc.body.top[1].status, "failed");
  });

  it("scopes: mine is the viewer's requests, a private room is named only to its members, the workspace is for owners", async () => {
    await seedRuns();
    const [tomas, nelka] = [await as(TOMAS), await as(NELKA)];
    const range = { from: "2025-03-01", to: "2025-03-31", tz: "UTC" };
    const mine = await tomas.call("GET", report({ ...range, scope: "mine" }));
    assert.equal(mine.body.totals.runs, 1);
    assert.equal((await tomas.call("GET", report(range))).status, 403);
    // Nelka's run in a private room she has since left: the place isn't named to her.
    await control("POST", "/_control/conversation/seed", {});
    await control("POST", "/_control/usage/runs", {
      runs: [
        {
          agent: "scout",
          requestedBy: "nelka",
          room: "secret-plans",
          startedAt: "2025-03-12T09:00:00Z",
        },
      ],
    });
    const nelkaMine = await nelka.call("GET", report({ ...range, scope: "mine" }));
    const places = nelkaMine.body.places.map((l: any) => [l.id, l.label]).sort();
    const design = (await nelka.call("GET", "/api/conversations")).body.find(
      (c: any) => c.name === "design",
    );
    assert.deepEqual(places, [
      [null, "A private room"],
      [design.id, "#design"],
    ]);
    const cases: [Record<string, string>, number][] = [
      [{ from: "2025-03-10", to: "2025-03-01" }, 400],
      [{ from: "2025-3-1", to: "2025-03-02" }, 400],
      [{ tz: "Mars/Olympus" }, 400],
      [{ scope: "everyone" }, 400],
      [{ scope: "agent", agentId: "m-nope" }, 404],
    ];
    for (const [q, status] of cases) {
      assert.equal(
        (await tomas.call("GET", report({ ...range, scope: "mine", ...q }))).status,
        status,
        JSON.stringify(q),
      );
    }
    const members = (await tomas.call("GET", "/api/members")).body;
    const scout = members.find((m: any) => m.handle === "scout");
    assert.equal(
      (await tomas.call("GET", report({ ...range, scope: "agent", agentId: scout.id }))).status,
      403,
    );
  });

  it("prices runs without a cost by the longest model name they start with, * for the rest", async () => {
    await seedRuns();
    const [mira, tomas] = [await as(MIRA), await as(TOMAS)];
    const refused: [unknown, string][] = [
      [[{ model: "gpt-*", input: 1, output: 2 }], "gpt-*"],
      [
        [
          { model: "gpt-5", input: 1, output: 2 },
          { model: " GPT-5 ", input: 1, output: 2 },
        ],
        "twice",
      ],
      [[{ model: "", input: 1, output: 2 }], "needs a model"],
      [[{ model: "gpt-5", input: -1, output: 2 }], "input"],
      [[{ model: "gpt-5", input: 1, output: 2, cacheRead: "x" }], "cacheRead"],
    ];
    for (const [prices, says] of refused) {
      const r = await mira.call("PUT", "/api/usage/prices", { prices });
      assert.equal(r.status, 400);
      assert.match(r.body.error, new RegExp(says.replace("*", "\\*")));
    }
    assert.equal((await tomas.call("PUT", "/api/usage/prices", { prices: [] })).status, 403);
    const saved = await mira.call("PUT", "/api/usage/prices", {
      prices: [
        { model: "*", input: 100, output: 100, cacheRead: null, cacheWrite: "" },
        { model: "gpt-5", input: 1.25, output: 10, cacheRead: 0.125, cacheWrite: null },
      ],
    });
    assert.equal(saved.status, 200);
    assert.deepEqual(saved.body[0], {
      model: "*",
      input: 100,
      output: 100,
      cacheRead: null,
      cacheWrite: null,
    });
    assert.deepEqual((await tomas.call("GET", "/api/usage/prices")).body, saved.body);
    const r = await mira.call("GET", report({ from: "2025-03-11", to: "2025-03-11", tz: "UTC" }));
    // 2M in at $1.25 and 100K out at $10 per million.
    assert.equal(r.body.top[0].costUsd, 3.5);
    assert.equal(r.body.top[0].costSource, "prices");
    assert.equal(r.body.totals.unpriced, 0);
  });
});

describe("budgets", () => {
  it("validates what the editor sends and who may set it", async () => {
    const [mira, tomas] = [await as(MIRA), await as(TOMAS)];
    const members = (await mira.call("GET", "/api/members")).body;
    const scout = members.find((m: any) => m.handle === "scout");
    const base = {
      timeZone: "UTC",
      scope: "agent",
      agentId: scout.id,
      appliesTo: "all",
      memberId: null,
      period: "day",
      metric: "usd",
      limit: 10,
      onExceed: "pause",
    };
    const cases: [Record<string, unknown>, number, string?][] = [
      [{ limit: 0 }, 400, "More than nothing"],
      [{ limit: "ten" }, 400, "More than nothing"],
      [{ metric: "runs", limit: 5.5 }, 400, "A whole number of runs"],
      [{ appliesTo: "member", memberId: null }, 400, "Pick someone"],
      [{ period: "year" }, 400],
      [{ scope: "workspace", agentId: null }, 200],
    ];
    for (const [change, status, error] of cases) {
      const r = await mira.call("POST", "/api/usage/budgets", { ...base, ...change });
      assert.equal(r.status, status, JSON.stringify(change));
      if (error) assert.equal(r.body.error, error);
    }
    assert.equal((await tomas.call("POST", "/api/usage/budgets", base)).status, 403);
    assert.equal(
      (await tomas.call("POST", "/api/usage/budgets", { ...base, scope: "workspace" })).status,
      403,
    );
  });

  it("reports what each budget used this period, its state, its people and the runs it holds", async () => {
    const mira = await as(MIRA);
    const hears = await listen(mira);
    const members = (await mira.call("GET", "/api/members")).body;
    const scout = members.find((m: any) => m.handle === "scout");
    const now = Date.now();
    const recent = (minutes: number) => new Date(now - minutes * 60_000).toISOString();
    const made = await mira.call("POST", "/api/usage/budgets", {
      timeZone: "UTC",
      scope: "agent",
      agentId: scout.id,
      appliesTo: "each",
      memberId: null,
      period: "day",
      metric: "runs",
      limit: 5,
      onExceed: "pause",
    });
    assert.equal(made.status, 200);
    const budgetId = made.body.id;
    const runs = [
      ...Array.from({ length: 4 }, () => ({
        agent: "scout",
        requestedBy: "tomas",
        startedAt: recent(1),
      })),
      { agent: "scout", requestedBy: "nelka", startedAt: recent(1) },
      { agent: "quill", requestedBy: "nelka", startedAt: recent(1) },
    ];
    await control("POST", "/_control/usage/runs", { runs });
    // A queued run held by it.
    const tomas = await as(TOMAS);
    const room = (await tomas.call("GET", "/api/conversations")).body.find(
      (c: any) => c.name === "general",
    ).id;
    await tomas.call("POST", `/api/rooms/${room}/messages`, { body: "@scout one more" });
    const run = (await control("GET", "/_control/runs")).runs.at(-1);
    await control("PATCH", `/_control/runs/${run.id}`, {
      waitReason: "budget",
      budget: { budgetId, scope: "agent" },
    });

    const today = new Date(now).toISOString().slice(0, 10);
    const r = await mira.call(
      "GET",
      report({ scope: "agent", agentId: scout.id, from: today, to: today, tz: "UTC" }),
    );
    const b = r.body.budgets[0];
    assert.deepEqual(
      [
        b.used,
        b.state,
        b.held,
        b.canManage,
        b.people.map((p: any) => [p.memberId, p.used, p.state]),
      ],
      [
        4,
        "warning",
        1,
        true,
        [
          [tomas.memberId, 4, "warning"],
          [members.find((m: any) => m.handle === "nelka-dev").id, 1, "ok"],
        ],
      ],
    );
    assert.ok(Date.parse(b.resetsAt) > now && Date.parse(b.resetsAt) <= now + 86_400_000);
    const tomasMine = await tomas.call(
      "GET",
      report({ scope: "mine", from: today, to: today, tz: "UTC" }),
    );
    assert.equal(tomasMine.body.budgets[0].canManage, false);

    const raised = await mira.call("PATCH", `/api/usage/budgets/${budgetId}`, { limit: 10 });
    assert.equal(raised.body.limit, 10);
    assert.equal(raised.body.appliesTo, "each");
    assert.equal(
      (await tomas.call("PATCH", `/api/usage/budgets/${budgetId}`, { limit: 20 })).status,
      403,
    );
    assert.equal((await mira.call("DELETE", `/api/usage/budgets/${budgetId}`)).status, 200);
    assert.equal((await mira.call("DELETE", `/api/usage/budgets/${budgetId}`)).status, 404);
    await hears.settle();
    assert.ok(hears.events.filter((e) => e.type === "usage.changed").length >= 3);
    hears.close();
  });
});

describe("notices and export", () => {
  it("sends a notice to the agent's managers, lists it until they dismiss it", async () => {
    const [mira, tomas] = [await as(MIRA), await as(TOMAS)];
    const [miraHears, tomasHears] = [await listen(mira), await listen(tomas)];
    const { notice } = await control("POST", "/_control/usage/notice", {
      agentId: "scout",
      level: "reached",
      metric: "usd",
      used: 10,
      limit: 10,
      onExceed: "pause",
      period: "day",
    });
    await Promise.all([miraHears.settle(), tomasHears.settle()]);
    assert.deepEqual(miraHears.events.find((e) => e.type === "usage.notice").notice, notice);
    assert.ok(!tomasHears.events.some((e) => e.type === "usage.notice"));
    const q = { scope: "mine", from: "2025-03-01", to: "2025-03-02", tz: "UTC" };
    assert.deepEqual(
      (await mira.call("GET", report(q))).body.notices.map((n: any) => n.id),
      [notice.id],
    );
    assert.equal(
      (await tomas.call("POST", `/api/usage/notices/${notice.id}/dismiss`, {})).status,
      404,
    );
    assert.equal(
      (await mira.call("POST", `/api/usage/notices/${notice.id}/dismiss`, {})).status,
      200,
    );
    assert.deepEqual((await mira.call("GET", report(q))).body.notices, []);
    miraHears.close();
    tomasHears.close();
  });

  it("exports by a link that serves the CSV, and by export.csv only with the token", async () => {
    await seedRuns();
    const mira = await as(MIRA);
    const q = { scope: "workspace", from: "2025-03-10", to: "2025-03-11", tz: "UTC" };
    const link = await mira.call("POST", "/api/usage/export", q);
    assert.equal(link.body.filename, "pellmora-usage-2025-03-10-to-2025-03-11.csv");
    assert.equal(link.body.runs, 2);
    const served = await fetch(link.body.url);
    assert.equal(served.status, 200);
    assert.match(served.headers.get("content-type")!, /^text\/csv/);
    const lines = (await served.text()).trim().split("\r\n");
    assert.equal(lines.length, 3);
    assert.match(
      lines[1]!,
      /,Scout,Tomás Berg,#general,claude-sonnet-4-5,succeeded,90,1000,500,4,1.5000,runtime$/,
    );

    const direct = `${url()}/api/usage/export.csv?${new URLSearchParams(q)}`;
    assert.equal((await fetch(direct, { headers: { "X-Workspace-Id": "w-atlas" } })).status, 401);
    const ok = await fetch(direct, {
      headers: { Authorization: `Bearer ${mira.token}`, "X-Workspace-Id": "w-atlas" },
    });
    assert.equal(ok.status, 200);
    assert.match(
      ok.headers.get("content-disposition")!,
      /pellmora-usage-2025-03-10-to-2025-03-11\.csv/,
    );
    assert.equal((await ok.text()).trim().split("\r\n").length, 3);
    assert.equal((await fetch(`${url()}/api/usage/export/not-a-token`)).status, 404);
  });
});
