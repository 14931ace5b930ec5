// Status reporters and the job log: making one, its update groups, looks and notes files, who
// sees what, and paging the log.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin, type Who } from "./testing.ts";
const { control, as } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

async function withReporter() {
  const seed = await control("POST", "/_control/agents/admin-seed", {});
  const mira = await as(MIRA);
  const tomas = await as(TOMAS);
  const nelka = await as(NELKA);
  const made = await mira.call("POST", "/api/status-reporters", {
    ...reporterBody(seed.gateways.laptop),
    askerMembers: [tomas.memberId],
  });
  assert.equal(made.status, 200, JSON.stringify(made.body));
  const id = made.body.member.id;
  return {
    seed,
    mira,
    tomas,
    nelka,
    member: made.body.member,
    path: `/api/status-reporters/${id}`,
  };
}

function reporterBody(gatewayId: string) {
  return {
    name: "Status",
    gatewayId,
    projects: [{ name: "", path: "~/code/api/", notes: ["TODO.md"], exclude: [] }],
    askers: "people",
    askerMembers: [],
    askerRooms: [],
    refreshMinutes: 60,
  };
}

describe("status reporters", () => {
  it("makes a reporter agent with a handle of its own, and refuses what the flow refuses", async () => {
    const { seed, mira, member } = await withReporter();
    assert.deepEqual(
      [member.handle, member.agent.job, member.agent.accessLevel, member.agent.web],
      ["status", "status_reporter", "read_only", false],
    );
    const body = reporterBody(seed.gateways.laptop);
    const cases: [Record<string, unknown>, string][] = [
      [{ name: " " }, "Give it a name."],
      [{ gatewayId: seed.gateways.nelka }, "Pick the computer whose folders it reports on."],
      [{ projects: [{ path: " " }] }, "Pick at least one folder."],
      [
        { projects: [{ path: "code/api" }] },
        "Give each folder's full path, like ~/code/hollin-api.",
      ],
      [
        {
          projects: [
            { name: "API", path: "~/a" },
            { name: "api", path: "~/b" },
          ],
        },
        "Give each folder its own name.",
      ],
      [
        { projects: [{ path: "~/a", notes: ["docs/../x.md"] }] },
        "Notes files are inside their folder: TODO.md, docs/STATUS.md.",
      ],
      [{ askers: "rooms", askerRooms: [] }, "Pick at least one room."],
    ];
    for (const [change, error] of cases) {
      const reply = await mira.call("POST", "/api/status-reporters", { ...body, ...change });
      assert.deepEqual([reply.status, reply.body.error], [400, error], JSON.stringify(change));
    }
    for (const path of ["C:\\code\\api", "~\\code"]) {
      const ok = await mira.call("POST", "/api/status-reporters", {
        ...body,
        name: `Status ${path.length}`,
        projects: [{ path }],
      });
      assert.equal(ok.status, 200, path);
    }
    // Nothing half-made was kept by the refusals.
    const names = (await mira.call("GET", "/api/members")).body
      .filter((m: any) => m.agent?.job === "status_reporter" && !m.removedAt)
      .map((m: any) => m.displayName);
    assert.deepEqual(names.sort(), ["Status", "Status 11", "Status 6"]);
  });

  it("answers the whole record to its owner only, and who may ask to everyone", async () => {
    const { mira, tomas, nelka, member, path } = await withReporter();
    const record = (await mira.call("GET", path)).body;
    assert.deepEqual(
      [record.projects[0].name, record.projects[0].notes, record.gatewayReady, record.canAsk],
      ["api", ["TODO.md"], true, true],
    );
    assert.deepEqual(record.alwaysOn, { enabled: false, computer: null });
    assert.equal((await tomas.call("GET", path)).status, 403);
    const seen = async (who: Who) =>
      (await who.call("GET", "/api/status-reporters")).body.find(
        (r: any) => r.agentId === member.id,
      );
    assert.deepEqual(await seen(tomas), {
      agentId: member.id,
      enabled: true,
      canAsk: true,
      askers: "people",
    });
    assert.equal((await seen(nelka)).canAsk, false);
  });

  it("takes one group at a time, keeps project ids by path, and looks", async () => {
    const { seed, mira, tomas, member, path } = await withReporter();
    const put = (body: unknown) => mira.call("PUT", path, body);
    for (const body of [{ enabled: false, useAlwaysOn: true }, { refreshMinutes: 30 }, {}]) {
      assert.equal((await put(body)).status, 400, JSON.stringify(body));
    }
    assert.equal((await put({ enabled: false })).body.enabled, false);
    assert.equal((await put({ useAlwaysOn: true })).body.useAlwaysOn, true);
    assert.equal(
      (await put({ projects: [{ path: "~/code/api" }], refreshMinutes: 45 })).status,
      400,
    );
    const first = (await mira.call("GET", path)).body.projects[0];

    // Looking now asks its online computer, which looks at once.
    const asked = await mira.call("POST", `${path}/refresh`);
    assert.deepEqual(asked.body, { asked: true });
    const snap = (await mira.call("GET", path)).body.snapshots[0];
    assert.equal(snap.projectId, first.id);
    assert.equal(snap.snapshot.repos[0].branch, "main");
    assert.deepEqual(
      snap.snapshot.notes.map((n: any) => [n.file, n.auto]),
      [
        ["TODO.md", false],
        ["PLAN.md", true],
      ],
    );

    // Excluding the found file and pinning another in one update: the look follows.
    const updated = await put({
      projects: [
        {
          name: "api",
          path: "~/code/api/",
          notes: ["TODO.md", "docs/STATUS.md"],
          exclude: ["PLAN.md"],
        },
        { name: "web", path: "~/code/web", notes: [], exclude: [] },
      ],
    });
    assert.equal(updated.body.projects[0].id, first.id);
    assert.equal(updated.body.refreshMinutes, 60);
    const looked = await control("POST", `/_control/status-reporters/${member.id}/look`, {});
    assert.deepEqual(
      looked.snapshots[0].snapshot.notes.map((n: any) => n.file),
      ["TODO.md", "docs/STATUS.md"],
    );
    assert.equal(looked.snapshots.length, 2);
    const failed = await control("POST", `/_control/status-reporters/${member.id}/look`, {
      error: "The folder is gone.",
    });
    assert.deepEqual(
      [failed.snapshots[0].snapshot, failed.snapshots[0].error],
      [undefined, "The folder is gone."],
    );

    const askers = await put({
      askers: "rooms",
      askerMembers: [],
      askerRooms: [await roomId(mira, "general")],
    });
    assert.equal(askers.body.askers, "rooms");
    assert.equal((await put({ askers: "rooms", askerMembers: [], askerRooms: [] })).status, 400);
    // Tomás is in #general, so now he may ask.
    const his = (await tomas.call("GET", "/api/status-reporters")).body[0];
    assert.equal(his.canAsk, true);

    // An offline computer isn't asked.
    await control("POST", "/_control/gateways/offline", { id: seed.gateways.laptop });
    assert.deepEqual((await mira.call("POST", `${path}/refresh`)).body, { asked: false });
  });
});

describe("job log", () => {
  it("pages 50 at a time, newest first, before a time, for the owner only", async () => {
    const { mira, tomas, member } = await withReporter();
    const log = `/api/agents/${member.id}/job-log`;
    assert.deepEqual((await mira.call("GET", log)).body, []);
    await control("POST", `/_control/agents/${member.id}/job-log`, { count: 120 });
    const first = (await mira.call("GET", log)).body;
    assert.equal(first.length, 50);
    assert.equal(first[0].question, "Question 1");
    const times = first.map((e: any) => Date.parse(e.createdAt));
    assert.deepEqual(
      times,
      [...times].sort((a, b) => b - a),
    );
    const second = (
      await mira.call("GET", `${log}?before=${encodeURIComponent(first.at(-1).createdAt)}`)
    ).body;
    assert.deepEqual([second.length, second[0].question], [50, "Question 51"]);
    const last = (
      await mira.call("GET", `${log}?before=${encodeURIComponent(second.at(-1).createdAt)}`)
    ).body;
    assert.deepEqual([last.length, last.at(-1).question], [20, "Question 120"]);
    // Times compare as times, whatever their form.
    const offset = new Date(Date.parse(first.at(-1).createdAt))
      .toISOString()
      .replace("Z", "+00:00");
    assert.equal(
      (await mira.call("GET", `${log}?before=${encodeURIComponent(offset)}`)).body[0].question,
      "Question 51",
    );
    assert.equal((await mira.call("GET", `${log}?before=soon`)).status, 400);
    assert.equal((await tomas.call("GET", log)).status, 403);

    const given = await control("POST", `/_control/agents/${member.id}/job-log`, {
      entries: [{ outcome: "skipped", note: "It was a greeting.", askedBy: "nelka", roomId: null }],
    });
    assert.deepEqual(
      [given.added[0].outcome, given.added[0].roomId, given.added[0].answer],
      ["skipped", null, null],
    );
    assert.equal((await mira.call("GET", log)).body[0].id, given.added[0].id);
  });
});

async function roomId(who: Who, name: string): Promise<string> {
  const list = (await who.call("GET", "/api/conversations")).body;
  return list.find((c: any) => c.name === name).id;
}
