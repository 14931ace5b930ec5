// To-dos: one store for the API and the commands, who sees and changes what, notices only for
// those they concern, dependencies, repetition, the agent's hand-off and plan, agents planning
// a task, and the controls that play the agents' and other people's part.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin, type Who } from "./testing.ts";
import { nextOccurrence } from "./todoFields.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

type Ev = { type: string; todo?: any; notice?: any; todoId?: string };

describe("to-dos", () => {
  const s = freshStandin();

  async function seeded() {
    const seed = await s.control("POST", "/_control/work-seed");
    const [mira, tomas, nelka] = await Promise.all([s.as(MIRA), s.as(TOMAS), s.as(NELKA)]);
    return { ...seed, mira, tomas, nelka };
  }

  /** What one person heard about a to-do since listening. */
  async function heard(ear: Awaited<ReturnType<typeof s.listen>>, todoId: string) {
    await ear.settle();
    return (ear.events as Ev[]).filter((e) => (e.todo?.id ?? e.todoId) === todoId);
  }

  const make = (who: Who, body: Record<string, unknown>) => who.call("POST", "/api/todos", body);

  it("keeps one store for the API and the commands, and lets only the right people see and change", async () => {
    const { mira, tomas, nelka } = await seeded();
    const miraHears = await s.listen(mira);
    const tomasHears = await s.listen(tomas);
    const nelkaHears = await s.listen(nelka);
    const made = await make(mira, { title: "  Call the bank  ", assigneeId: tomas.memberId });
    assert.equal(made.status, 200);
    const id = made.body.id as string;
    assert.deepEqual(
      [made.body.title, made.body.ownerId, made.body.assigneeIds, made.body.status],
      ["Call the bank", mira.memberId, [tomas.memberId], "open"],
    );

    // The assignee hears it with a notice from Mira; Mira hears it bare; Nelka hears nothing.
    const toTomas = await heard(tomasHears, id);
    assert.deepEqual(toTomas.at(-1)?.notice, {
      kind: "assigned",
      actorId: mira.memberId,
      text: "Mira Okafor gave you “Call the bank”.",
    });
    assert.equal((await heard(miraHears, id)).at(-1)?.notice, undefined);
    assert.equal((await heard(nelkaHears, id)).length, 0);

    const stored = await s.control("GET", "/_control/commands/todos");
    assert.deepEqual(
      stored.map((t: { id: string }) => t.id),
      [id],
    );
    assert.equal((await tomas.call("GET", "/api/todos")).body.todos[0].id, id);
    assert.equal((await nelka.call("GET", "/api/todos")).body.todos.length, 0);
    for (const [method, path] of [
      ["GET", `/api/todos/${id}`],
      ["PATCH", `/api/todos/${id}`],
      ["POST", `/api/todos/${id}/comments`],
      ["DELETE", `/api/todos/${id}`],
    ]) {
      const body = method === "GET" ? undefined : { title: "mine", body: "hi" };
      const reply = await nelka.call(method!, path!, body);
      assert.equal(reply.status, 404, `${method} ${path}`);
    }

    // The assignee changes it: the owner gets "changed"; only the owner deletes.
    const changed = await tomas.call("PATCH", `/api/todos/${id}`, { priority: "high" });
    assert.equal(changed.body.priority, "high");
    assert.equal((await heard(miraHears, id)).at(-1)?.notice?.kind, "changed");
    const refused = await tomas.call("DELETE", `/api/todos/${id}`);
    assert.deepEqual([refused.status, refused.body.error], [403, "Only its owner can delete it."]);
    assert.equal((await mira.call("DELETE", `/api/todos/${id}`)).status, 200);
    for (const ear of [miraHears, tomasHears]) {
      assert.deepEqual((await heard(ear, id)).at(-1), { type: "todo.removed", todoId: id });
    }
    for (const ear of [miraHears, tomasHears, nelkaHears]) ear.close();
  });

  it("refuses fields that don't read", async () => {
    const { mira } = await seeded();
    const cases: [Record<string, unknown>, string][] = [
      [{ title: "   " }, "Give the to-do a title."],
      [{ title: "x".repeat(501) }, "That's long for a to-do: keep it under 500 characters."],
      [{ title: "x", priority: "urgent" }, "priority is high, normal or low."],
      [{ title: "x", labels: ["y".repeat(33)] }, "Keep labels to 32 characters."],
      [{ title: "x", dueAt: "soon" }, "dueAt must be a time."],
      [{ title: "x", visibility: "everyone" }, "visibility is private or project."],
      [
        { title: "x", recurrence: { freq: "daily" } },
        "Set a due date and time first: it repeats from there.",
      ],
      [
        { title: "x", dueAt: "2030-01-01T10:00:00Z", recurrence: { freq: "weekly", weekdays: [] } },
        "A weekly to-do needs its weekdays, 0 (Sunday) to 6 (Saturday).",
      ],
      [{ title: "x", assigneeId: "m-nobody" }, "That person isn't in this workspace."],
    ];
    for (const [body, error] of cases) {
      const reply = await make(mira, body);
      assert.equal(reply.body.error, error, JSON.stringify(body));
    }
    const labels = await make(mira, { title: "x", labels: [" Ops ", "ops", "Release", ""] });
    assert.deepEqual(labels.body.labels, ["Ops", "Release"]);
    // Clearing the due time stops the repetition with it.
    const repeating = await make(mira, {
      title: "standup",
      dueAt: "2030-01-01T09:00:00Z",
      recurrence: { freq: "daily" },
    });
    const cleared = await mira.call("PATCH", `/api/todos/${repeating.body.id}`, { dueAt: null });
    assert.deepEqual([cleared.body.dueAt, cleared.body.recurrence], [null, null]);
  });

  it("moves a repeating to-do to its next time when it's done, and finishes others", async () => {
    const { mira } = await seeded();
    const weekly = await make(mira, {
      title: "report",
      dueAt: "2030-01-02T09:00:00Z", // a Wednesday
      recurrence: { freq: "weekly", weekdays: [1, 3] },
    });
    const done = await mira.call("PATCH", `/api/todos/${weekly.body.id}`, { status: "done" });
    assert.deepEqual(
      [done.body.status, done.body.dueAt, done.body.completedAt],
      ["open", "2030-01-07T09:00:00.000Z", null],
    );
    const once = await make(mira, { title: "once" });
    const finished = await mira.call("PATCH", `/api/todos/${once.body.id}`, { status: "done" });
    assert.equal(finished.body.status, "done");
    assert.ok(finished.body.completedAt);

    const cases: [string, { freq: string; weekdays: number[] }, string][] = [
      ["2030-01-31T09:00:00.000Z", { freq: "monthly", weekdays: [] }, "2030-02-28T09:00:00.000Z"],
      ["2030-03-15T09:00:00.000Z", { freq: "monthly", weekdays: [] }, "2030-04-15T09:00:00.000Z"],
      ["2030-12-31T23:00:00.000Z", { freq: "daily", weekdays: [] }, "2031-01-01T23:00:00.000Z"],
      ["2030-01-05T09:00:00.000Z", { freq: "weekly", weekdays: [6] }, "2030-01-12T09:00:00.000Z"],
    ];
    for (const [from, recurrence, next] of cases) {
      assert.equal(nextOccurrence(from, recurrence), next, `${recurrence.freq} from ${from}`);
    }
  });

  it("links waits, refusing loops and to-dos the viewer can't see", async () => {
    const { mira, tomas } = await seeded();
    const a = (await make(mira, { title: "A" })).body.id;
    const b = (await make(mira, { title: "B" })).body.id;
    const c = (await make(mira, { title: "C" })).body.id;
    const hidden = (await make(tomas, { title: "Tomás's own" })).body.id;
    const wait = (from: string, on: string) =>
      mira.call("POST", `/api/todos/${from}/dependencies`, { dependsOnId: on });

    const miraHears = await s.listen(mira);
    const linked = await wait(a, b);
    assert.deepEqual(
      linked.body.dependsOn.map((x: { id: string; visible: boolean }) => [x.id, x.visible]),
      [[b, true]],
    );
    // The one waited on hears who waits on it now, and again when that stops.
    const blockingOfB = async () =>
      (await heard(miraHears, b)).at(-1)?.todo.blocking.map((x: { id: string }) => x.id);
    assert.deepEqual(await blockingOfB(), [a]);
    await wait(b, c);
    const loop = await wait(c, a);
    assert.equal(loop.status, 409);
    assert.equal((await wait(a, a)).status, 400);
    assert.equal((await wait(a, hidden)).status, 404);
    const detail = (await mira.call("GET", `/api/todos/${b}`)).body;
    assert.deepEqual(
      [detail.todo.blocking.map((x: { id: string }) => x.id), detail.todo.dependsOn[0].id],
      [[a], c],
    );
    const unlinked = await mira.call("DELETE", `/api/todos/${a}/dependencies/${b}`);
    assert.deepEqual(unlinked.body.dependsOn, []);
    assert.deepEqual(await blockingOfB(), []);
    // Deleting the one waited on frees the one that waited.
    await mira.call("DELETE", `/api/todos/${c}`);
    assert.deepEqual((await heard(miraHears, b)).at(-1)?.todo.dependsOn, []);
    miraHears.close();
  });

  it("hands work to an agent and back, with notices for whoever handed it over", async () => {
    const { mira, tomas, agents } = await seeded();
    const miraHears = await s.listen(mira);
    const tomasHears = await s.listen(tomas);
    const id = (await make(mira, { title: "Fix the flaky test" })).body.id as string;
    const handed = await mira.call("POST", `/api/todos/${id}/handoff`, {
      agentId: agents.scout,
      instructions: "Start with CI logs",
      report: "chat",
      finish: "review",
    });
    assert.equal(handed.status, 200);
    assert.deepEqual(
      [handed.body.todo.agent.state, handed.body.todo.agent.handedBy, handed.body.attempts.length],
      ["working", mira.memberId, 1],
    );
    const fromThread = await mira.call("POST", `/api/todos/${id}/handoff`, {
      agentId: agents.scout,
      report: "thread",
    });
    assert.deepEqual(
      [fromThread.status, fromThread.body.error],
      [400, "It didn't come from a message."],
    );
    // Sending back needs something to send back.
    const early = await mira.call("POST", `/api/todos/${id}/send-back`, { feedback: "more" });
    assert.equal(early.status, 409);

    const review = await s.control("POST", `/_control/todos/${id}/agent`, {
      state: "review",
      summary: "The test waited on a real clock.",
      evidence: { prUrl: "https://github.com/fernhill/atlas/pull/7", changedFiles: ["a.ts"] },
    });
    assert.deepEqual(
      [review.todo.agent.state, review.evidence[0].prUrl, review.runs[0].status],
      ["review", "https://github.com/fernhill/atlas/pull/7", "succeeded"],
    );
    const notice = (await heard(miraHears, id)).at(-1)?.notice;
    assert.deepEqual([notice?.kind, notice?.actorId], ["review", agents.scout]);
    assert.equal((await heard(tomasHears, id)).length, 0);

    const sent = await mira.call("POST", `/api/todos/${id}/send-back`, {
      feedback: "Use the fake clock",
    });
    assert.deepEqual(
      [sent.body.todo.agent.state, sent.body.attempts.map((a: { kind: string }) => a.kind)],
      ["working", ["handoff", "send_back"]],
    );
    const taken = await mira.call("POST", `/api/todos/${id}/take-back`, {});
    assert.deepEqual(
      [taken.body.todo.agent.state, taken.body.runs[0].status],
      ["none", "cancelled"],
    );
    assert.deepEqual(
      taken.body.events.map((e: { kind: string }) => e.kind),
      ["created", "handoff", "completed", "send_back", "taken_back"],
    );

    // Blocked or failed, the agent says what it needs; a closing hand-off finishes it.
    const steps: [Record<string, unknown>, string, string, string][] = [
      [
        { state: "blocked", blocker: "No staging access", needs: "A token" },
        "blocked",
        "blocked",
        "open",
      ],
      [{ state: "failed", blocker: "Tests time out" }, "failed", "failed", "open"],
      [{ state: "done" }, "none", "done", "done"],
    ];
    for (const [step, agentState, kind, status] of steps) {
      const other = (await make(mira, { title: `Step ${kind}` })).body.id as string;
      await mira.call("POST", `/api/todos/${other}/handoff`, {
        agentId: agents.scout,
        finish: "close",
      });
      const after = await s.control("POST", `/_control/todos/${other}/agent`, step);
      assert.deepEqual(
        [after.todo.agent.state, after.todo.agent.needs ?? null, after.todo.status],
        [agentState, step.needs ?? null, status],
        kind,
      );
      assert.equal((await heard(miraHears, other)).at(-1)?.notice?.kind, kind);
    }
    miraHears.close();
    tomasHears.close();
  });

  it("approves an agent's split into sub-tasks, each handed to its agent", async () => {
    const { mira, agents } = await seeded();
    const id = (await make(mira, { title: "Ship the release" })).body.id as string;
    await mira.call("POST", `/api/todos/${id}/handoff`, { agentId: agents.scout });
    await s.control("POST", `/_control/todos/${id}/agent`, {
      state: "plan",
      note: "Two parts",
      items: [{ title: "Notes", agentId: agents.scout }],
    });
    const plan = `/api/todos/${id}/plan`;
    const half = await mira.call("POST", `${plan}/approve`, {
      items: [{ title: "Notes", agentId: agents.scout }, { title: "Tag" }],
    });
    assert.deepEqual(
      [half.status, half.body.error],
      [400, "Each sub-task needs a title and an agent."],
    );
    const approved = await mira.call("POST", `${plan}/approve`, {
      items: [
        { title: "Notes", agentId: agents.scout },
        { title: "Tag", agentId: agents.quill },
      ],
    });
    assert.equal(approved.status, 200);
    assert.deepEqual(
      [approved.body.todo.agent.state, approved.body.todo.plan, approved.body.todo.subtasks.total],
      ["subtasks", null, 2],
    );
    assert.deepEqual(
      approved.body.subtasks.map((t: any) => [t.title, t.agent.memberId, t.parentId]),
      [
        ["Notes", agents.scout, id],
        ["Tag", agents.quill, id],
      ],
    );
    assert.equal((await mira.call("DELETE", plan)).status, 409, "nothing left to discard");
    // A sub-task done counts on its parent at once.
    const miraHears = await s.listen(mira);
    await mira.call("PATCH", `/api/todos/${approved.body.subtasks[0].id}`, { status: "done" });
    assert.deepEqual((await heard(miraHears, id)).at(-1)?.todo.subtasks, {
      total: 2,
      done: 1,
      blocked: 0,
    });
    miraHears.close();
  });

  it("has agents plan a task, then approves only the steps kept", async () => {
    const { mira, agents } = await seeded();
    const id = (await make(mira, { title: "Move the docs" })).body.id as string;
    const start = (body: Record<string, unknown>) =>
      mira.call("POST", `/api/todos/${id}/planning`, {
        agentIds: [agents.scout, agents.quill],
        rounds: 5,
        minutes: 20,
        context: { thread: true, bogus: true },
        ...body,
      });
    for (const [body, error] of [
      [{ agentIds: [agents.scout] }, "Two to five agents plan it."],
      [{ rounds: 4 }, "rounds is 3, 5, 7 or 10."],
      [{ minutes: 15 }, "minutes is 10, 20, 30, 45 or 60."],
    ] as const) {
      assert.equal((await start(body)).body.error, error);
    }
    const started = await start({});
    assert.deepEqual(
      [started.body.todo.planning.state, started.body.todo.planning.roundsLimit],
      ["planning", 5],
    );
    assert.equal(started.body.todo.planning.context.bogus, undefined);
    assert.equal((await start({})).status, 409);
    // Approving before there's a plan is too early.
    assert.equal(
      (await mira.call("POST", `/api/todos/${id}/planning/approve`, { agentId: agents.scout }))
        .status,
      409,
    );

    await s.control("POST", `/_control/todos/${id}/planning`, {
      state: "escalated",
      endReason: "question",
      stuck: {
        question: "Which host?",
        options: [{ title: "Keep it", means: "Stay", backers: [] }],
      },
    });
    const chosen = await mira.call("POST", `/api/todos/${id}/planning/choose`, { option: 0 });
    assert.deepEqual(
      [chosen.body.todo.planning.state, chosen.body.todo.planning.plan.steps],
      ["proposed", ["Keep it"]],
    );
    await s.control("POST", `/_control/todos/${id}/planning`, {
      state: "proposed",
      plan: { approach: "Small steps", steps: ["one", "two", "three"] },
    });
    const approve = (keep: unknown) =>
      mira.call("POST", `/api/todos/${id}/planning/approve`, { agentId: agents.quill, keep });
    assert.equal((await approve([2, 0])).status, 400, "out of order");
    assert.equal((await approve([])).status, 400, "nothing kept");
    const approved = await approve([0, 2]);
    assert.deepEqual(
      [
        approved.body.todo.planning.state,
        approved.body.todo.planning.steps.map((x: { title: string }) => x.title),
        approved.body.todo.agent.memberId,
      ],
      ["approved", ["one", "three"], agents.quill],
    );
  });

  it("plays other people and agents from the controls: seeds, suggestions, reminders", async () => {
    const { mira, tomas, agents } = await seeded();
    const miraHears = await s.listen(mira);
    const { ids } = await s.control("POST", "/_control/todos/seed", {
      member: "mira",
      count: 30,
      title: "Bulk",
    });
    assert.equal(ids.length, 30);
    const list = (await mira.call("GET", "/api/todos")).body.todos;
    assert.deepEqual([list.length, list[29].title], [30, "Bulk 30"]);

    const suggested = await s.control("POST", "/_control/todos/suggest", {
      member: "mira",
      agent: "scout",
      title: "Renew the certificate",
    });
    const sid = suggested.todo.id as string;
    assert.deepEqual(
      [suggested.todo.suggestion, suggested.todo.suggestedBy],
      ["pending", agents.scout],
    );
    assert.deepEqual((await heard(miraHears, sid)).at(-1)?.notice?.kind, "suggested");
    await mira.call("POST", `/api/todos/${sid}/suggestion`, { keep: false });
    assert.deepEqual((await heard(miraHears, sid)).at(-1), { type: "todo.removed", todoId: sid });

    const fired = await s.control("POST", `/_control/todos/${ids[0]}/notice`, { kind: "due" });
    assert.equal(fired.actorId !== mira.memberId, true, "from someone else");
    const due = (await heard(miraHears, ids[0])).at(-1)?.notice;
    assert.deepEqual([due?.kind, due?.text], ["due", "“Bulk 1” is due."]);
    const asTomas = await s.control("POST", `/_control/todos/${ids[1]}/notice`, {
      kind: "reminder",
      from: "tomas",
    });
    assert.equal(asTomas.actorId, tomas.memberId);
    miraHears.close();
  });

  it("tells comments to the others, marks unread, and snoozes by preset", async () => {
    const { mira, tomas } = await seeded();
    const tomasHears = await s.listen(tomas);
    const id = (await make(mira, { title: "Budget", assigneeId: tomas.memberId })).body.id;
    const commented = await mira.call("POST", `/api/todos/${id}/comments`, { body: "Numbers?" });
    assert.deepEqual(commented.body.events.at(-1).body, "Numbers?");
    const told = (await heard(tomasHears, id)).at(-1);
    assert.deepEqual([told?.notice?.kind, told?.todo.unread], ["comment", true]);
    await tomas.call("POST", `/api/todos/${id}/seen`, {});
    assert.equal((await tomas.call("GET", `/api/todos/${id}`)).body.todo.unread, false);
    assert.equal((await mira.call("POST", `/api/todos/${id}/comments`, { body: " " })).status, 400);

    const snooze = (body: Record<string, unknown>) =>
      mira.call("POST", `/api/todos/${id}/snooze`, body);
    const before = Date.now();
    const soon = await snooze({ preset: "20m" });
    const gap = Date.parse(soon.body.remindAt) - before;
    assert.ok(gap >= 20 * 60_000 - 1000 && gap <= 20 * 60_000 + 5000, String(gap));
    const tomorrowAt = new Date(Date.now() + 20 * 3_600_000).toISOString();
    assert.equal((await snooze({ preset: "tomorrow", tomorrowAt })).body.remindAt, tomorrowAt);
    for (const body of [
      { preset: "tomorrow", tomorrowAt: "2000-01-01T00:00:00Z" },
      { preset: "2d" },
    ]) {
      assert.equal((await snooze(body)).status, 400, JSON.stringify(body));
    }
    tomasHears.close();
  });
  it("relates, orders, pauses and cleans up, and tells who lost sight of a task", async () => {
    const { mira, tomas, agents } = await seeded();
    const { id: pid } = await s.control("POST", "/_control/projects", {
      name: "Atlas",
      maintainer: "mira",
      members: ["tomas"],
    });
    const a = (await make(mira, { title: "A", projectId: pid })).body.id as string;
    const b = (await make(mira, { title: "B" })).body.id as string;
    const related = await mira.call("POST", `/api/todos/${a}/relations`, { otherId: b });
    assert.deepEqual(
      related.body.related.map((x: { id: string }) => x.id),
      [b],
    );
    assert.deepEqual(
      (await mira.call("GET", `/api/todos/${b}`)).body.todo.related.map(
        (x: { id: string }) => x.id,
      ),
      [a],
      "both ways",
    );
    await mira.call("DELETE", `/api/todos/${a}/relations/${b}`);
    assert.deepEqual((await mira.call("GET", `/api/todos/${b}`)).body.todo.related, []);

    // Order: only one's own to-dos, by their ids.
    await mira.call("POST", "/api/todos/reorder", { ids: [b, a] });
    const positions = (await mira.call("GET", "/api/todos")).body.todos.map(
      (t: { title: string; position: number }) => [t.title, t.position],
    );
    assert.deepEqual(positions, [
      ["A", 1],
      ["B", 0],
    ]);
    assert.equal((await tomas.call("POST", "/api/todos/reorder", { ids: [a] })).status, 403);

    // Pausing needs an agent on it; the run waits while paused.
    assert.equal((await mira.call("POST", `/api/todos/${a}/pause`, { paused: true })).status, 409);
    await mira.call("POST", `/api/todos/${a}/handoff`, { agentId: agents.scout });
    const paused = (await mira.call("POST", `/api/todos/${a}/pause`, { paused: true })).body;
    assert.deepEqual([paused.agent.run.status, paused.agent.run.waitReason], ["queued", "paused"]);
    assert.ok(paused.agentPausedAt);

    // A working copy goes once; an uncertain GitHub action settles on the next check.
    const reviewed = await s.control("POST", `/_control/todos/${a}/agent`, {
      state: "review",
      worktrees: [{ branch: "atl-1-a", computerName: "Mira's laptop" }],
      github: { repository: "fernhill/atlas", actions: [{ status: "uncertain", error: null }] },
    });
    const copy = `/api/todos/${a}/worktrees/${reviewed.worktrees[0].id}`;
    assert.equal((await mira.call("DELETE", copy)).status, 200);
    assert.equal((await mira.call("DELETE", copy)).status, 409);
    const reconcile = `/api/todos/${a}/github/reconcile`;
    assert.deepEqual((await mira.call("POST", reconcile, {})).body, { settled: false });
    assert.deepEqual((await mira.call("POST", reconcile, {})).body, { settled: true });
    assert.equal((await mira.call("POST", `/api/todos/${b}/github/reconcile`, {})).status, 404);

    // Made private, the project task leaves Tomás's view: he hears it's gone.
    const tomasHears = await s.listen(tomas);
    await mira.call("PATCH", `/api/todos/${a}`, { visibility: "private" });
    assert.deepEqual((await heard(tomasHears, a)).at(-1), { type: "todo.removed", todoId: a });
    assert.equal((await tomas.call("GET", `/api/todos/${a}`)).status, 404);
    const notOwner = await tomas.call("PATCH", `/api/todos/${b}`, { visibility: "project" });
    assert.equal(notOwner.status, 404);
    tomasHears.close();

    // Odd ids in paths are only ever compared.
    for (const id of ["__proto__", "constructor", "..%2F..%2Fetc", "%20", "%E0"]) {
      assert.equal((await mira.call("GET", `/api/todos/${id}`)).status, 404, id);
    }
  });
});
