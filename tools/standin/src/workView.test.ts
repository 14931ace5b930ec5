// The Work view's side of to-dos: work items by scope and for the older page, agents planning
// round by round from the controls, a task's branches and pull requests, and thousands of
// seeded tasks.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin, type Who } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

type Item = { task: { id: string; title: string; ref: string | null }; needsYou: string | null };

describe("work view", () => {
  const s = freshStandin();

  async function seeded() {
    const seed = await s.control("POST", "/_control/work-seed");
    const [mira, tomas, nelka] = await Promise.all([s.as(MIRA), s.as(TOMAS), s.as(NELKA)]);
    const project = await s.control("POST", "/_control/projects", {
      name: "Atlas",
      key: "ATL",
      maintainer: "mira",
      members: ["tomas"],
    });
    return { ...seed, mira, tomas, nelka, pid: project.id as string };
  }

  /** A control call that may fail, with its status. */
  const raw = async (path: string, body: unknown) => {
    const res = await fetch(s.url() + path, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    return { status: res.status, body: (await res.json()) as any };
  };

  const make = async (who: Who, body: Record<string, unknown>) =>
    (await who.call("POST", "/api/todos", body)).body.id as string;
  const titles = async (who: Who, path: string) => {
    const answer = (await who.call("GET", path)).body;
    return ((answer.tasks ?? answer) as Item[]).map((i) => i.task.title).sort();
  };

  it("lists work items by scope and narrows them, and the older page's list likewise", async () => {
    const { mira, tomas, nelka, pid, agents } = await seeded();
    // Scout as it is set up to run on a computer.
    await s.control("POST", "/_control/agents/admin-seed", { hostname: "build-box" });
    const a = await make(mira, {
      title: "Alpha launch",
      projectId: pid,
      assigneeId: tomas.memberId,
    });
    await make(mira, { title: "Buy stamps" });
    await make(tomas, { title: "Check the copy", projectId: pid });
    await mira.call("POST", `/api/todos/${a}/handoff`, { agentId: agents.scout });

    const cases: [Who, string, string[]][] = [
      [mira, "scope=team", ["Alpha launch", "Check the copy"]],
      [mira, "scope=you", ["Alpha launch", "Buy stamps"]],
      [mira, `scope=project:${pid}&q=%20CHECK%20`, ["Check the copy"]],
      [mira, "scope=team&q=atl-1", ["Alpha launch"]],
      [mira, `scope=team&agentId=${agents.scout}`, ["Alpha launch"]],
      [mira, `scope=team&personId=${tomas.memberId}`, ["Alpha launch", "Check the copy"]],
      [nelka, "scope=team", []],
    ];
    for (const [who, query, want] of cases)
      assert.deepEqual(await titles(who, `/api/todos?${query}`), want, query);

    const [item] = (await mira.call("GET", `/api/todos?scope=team&q=alpha`)).body.tasks;
    assert.deepEqual(Object.keys(item).sort(), [
      "attempts",
      "delegated",
      "hasEvidence",
      "needsYou",
      "overlaps",
      "projectName",
      "runState",
      "runsOn",
      "statusName",
      "task",
    ]);
    assert.deepEqual([item.task.ref, item.statusName], ["ATL-1", "To do"]);
    assert.deepEqual(item.runsOn, {
      serverHosted: false,
      computerName: "Mira's laptop",
      ownerId: mira.memberId,
    });
    const unhanded = (await mira.call("GET", "/api/todos?scope=team&q=check")).body.tasks[0];
    assert.equal(unhanded.runsOn, null);
    assert.equal((await mira.call("GET", "/api/todos?scope=everyone")).status, 400);

    // The agent asks for a review: it needs Mira, who handed it over, and Tomás, who does it.
    await s.control("POST", `/_control/todos/${a}/agent`, { state: "review", summary: "Done" });
    for (const who of [mira, tomas]) {
      const waiting = (await who.call("GET", "/api/todos?scope=you&attention=1")).body.tasks;
      assert.deepEqual(
        waiting.map((i: Item) => [i.task.title, i.needsYou]),
        [["Alpha launch", "review"]],
      );
    }

    const older: [Who, string, string[]][] = [
      [mira, "", ["Alpha launch", "Buy stamps", "Check the copy"]],
      [mira, `?projectId=${pid}`, ["Alpha launch", "Check the copy"]],
      [mira, `?projectId=${pid}&attention=1`, ["Alpha launch"]],
      [tomas, `?personId=${mira.memberId}`, ["Alpha launch"]],
      [mira, `?agentId=${agents.scout}`, ["Alpha launch"]],
      [mira, `?agentId=${agents.quill}`, []],
      [
        mira,
        `?projectId=${pid}&agentId=${agents.scout}&personId=${tomas.memberId}`,
        ["Alpha launch"],
      ],
      [mira, `?personId=${mira.memberId}&attention=1`, ["Alpha launch"]],
      [mira, `?projectId=&agentId=&personId=`, ["Alpha launch", "Buy stamps", "Check the copy"]],
      [nelka, "", []],
    ];
    for (const [who, query, want] of older)
      assert.deepEqual(await titles(who, `/api/work${query}`), want, query);
    assert.ok(Array.isArray((await mira.call("GET", "/api/work")).body), "a bare list");
    assert.equal((await nelka.call("GET", `/api/work?projectId=${pid}`)).status, 404);
  });

  it("plays the planners round by round, then agreed or stuck, with their exchange", async () => {
    const { mira, agents } = await seeded();
    const id = await make(mira, { title: "Move the docs" });
    await mira.call("POST", `/api/todos/${id}/planning`, {
      agentIds: [agents.scout, agents.quill],
      rounds: 3,
      minutes: 20,
    });
    const round = (body: Record<string, unknown> = {}) =>
      s.control("POST", `/_control/todos/${id}/planning`, { state: "planning", ...body });
    const second = await round({ exchange: [{ author: "scout", body: "Split it in two." }] });
    assert.deepEqual(
      [second.todo.planning.round, second.todo.planning.turnAgentId],
      [2, agents.quill],
    );
    const third = await round({ exchange: [{ author: "quill", body: "Agreed, docs first." }] });
    assert.deepEqual(
      [third.todo.planning.round, third.todo.planning.turnAgentId],
      [3, agents.scout],
    );
    const fourth = await raw(`/_control/todos/${id}/planning`, {
      state: "planning",
    });
    assert.deepEqual(
      [fourth.status, fourth.body.error],
      [409, "That was its last round: agree or escalate."],
    );
    const detail = (await mira.call("GET", `/api/todos/${id}`)).body;
    assert.deepEqual(
      detail.planExchange.map((x: { authorId: string; body: string }) => [x.authorId, x.body]),
      [
        [agents.scout, "Split it in two."],
        [agents.quill, "Agreed, docs first."],
      ],
    );

    const stuck = await s.control("POST", `/_control/todos/${id}/planning`, {
      state: "escalated",
      endReason: "question",
      stuck: {
        question: "Which host?",
        agreed: "Docs first",
        options: [
          { title: "Keep it", means: "Stay where we are", backers: [agents.scout] },
          { title: "Move it", means: "New host", backers: [agents.quill] },
        ],
      },
    });
    assert.deepEqual(
      [stuck.todo.planning.state, stuck.todo.planning.endReason, stuck.todo.planning.turnAgentId],
      ["escalated", "question", null],
    );
    const needs = (await mira.call("GET", "/api/todos?scope=you&attention=1")).body.tasks;
    assert.deepEqual(
      needs.map((i: Item) => [i.task.id, i.needsYou]),
      [[id, "plan"]],
    );
    // Stopped planners take no more rounds; agreeing still settles it.
    assert.equal((await raw(`/_control/todos/${id}/planning`, { state: "planning" })).status, 409);
    const agreed = await s.control("POST", `/_control/todos/${id}/planning`, {
      state: "proposed",
      plan: { approach: "Docs first", steps: ["Copy", "Switch"] },
    });
    assert.deepEqual(
      [agreed.todo.planning.state, agreed.todo.planning.agreedBy],
      ["proposed", [agents.scout, agents.quill]],
    );
    const bad = await raw(`/_control/todos/${id}/planning`, { state: "done" });
    assert.equal(bad.body.error, "state is planning, proposed or escalated.");
  });

  it("shows a task's branches and pull requests as GitHub tells of them, updated in place", async () => {
    const { mira, tomas, pid } = await seeded();
    const id = await make(mira, { title: "Fix the login", projectId: pid });
    const tell = (links: unknown) => raw(`/_control/todos/${id}/git`, { links });
    await tell([
      { kind: "branch", ref: "atl-1-fix-login", commits: 3 },
      {
        kind: "pull_request",
        ref: 42,
        title: "Fix the login",
        state: "draft",
        url: "https://github.com/o/r/pull/42",
      },
    ]);
    await tell([{ kind: "pull_request", ref: "42", state: "open", reviewState: "approved" }]);
    const detail = (await tomas.call("GET", `/api/todos/${id}`)).body;
    assert.deepEqual(
      detail.git.map((g: Record<string, unknown>) => [
        g.kind,
        g.ref,
        g.state,
        g.reviewState,
        g.commits,
      ]),
      [
        ["branch", "atl-1-fix-login", "open", null, 3],
        ["pull_request", 42, "open", "approved", 0],
      ],
    );
    assert.equal(detail.git[1].title, "Fix the login", "kept from before");
    assert.deepEqual(
      detail.events
        .filter((e: { kind: string }) => e.kind === "git")
        .map((e: { body: string }) => e.body),
      ["Branch atl-1-fix-login: open", "Pull request #42: draft", "Pull request #42: open"],
    );
    for (const [links, error] of [
      ["no", "links is a list of branches and pull requests."],
      [[{ kind: "tag", ref: "v1" }], "A link's kind is branch or pull_request."],
      [[{ kind: "branch" }], "A link needs its ref: a branch name or a number."],
    ] as const) {
      assert.equal((await tell(links)).body.error, error);
    }
    assert.equal((await raw("/_control/todos/nope/git", { links: [] })).status, 404);
  });

  it("adds, renames, orders and deletes a project's columns, telling its members", async () => {
    const { mira, tomas, pid } = await seeded();
    const statuses = `/api/projects/${pid}/statuses`;
    const tomasHears = await s.listen(tomas);
    const checks: [Record<string, unknown>, string][] = [
      [{ name: "QA", kind: "testing" }, "kind is todo, doing, blocked, review or done."],
      [{ name: "  ", kind: "review" }, "Name the status, in under 40 characters."],
      [{ name: "x".repeat(41), kind: "review" }, "Name the status, in under 40 characters."],
    ];
    for (const [body, error] of checks)
      assert.equal((await mira.call("POST", statuses, body)).body.error, error);
    assert.equal((await tomas.call("POST", statuses, { name: "QA", kind: "review" })).status, 403);

    const qa = (await mira.call("POST", statuses, { name: "QA", kind: "review" })).body;
    assert.equal((await mira.call("PATCH", `${statuses}/${qa.id}`, { name: " " })).status, 400);
    const renamed = await mira.call("PATCH", `${statuses}/${qa.id}`, { name: " Checking " });
    assert.equal(renamed.body.name, "Checking");
    const ids = (await mira.call("GET", statuses)).body.map((x: { id: string }) => x.id);
    const swapped = [...ids.slice(0, 3), ids[4], ids[3], ids[5]];
    const ordered = await mira.call("PUT", `${statuses}/order`, { ids: swapped });
    assert.deepEqual(
      ordered.body.map((x: { id: string }) => x.id),
      swapped,
    );
    const doubled = [...ids.slice(0, 5), ids[0]];
    assert.equal((await mira.call("PUT", `${statuses}/order`, { ids: doubled })).status, 400);

    // A task in a column that goes lands in the built-in column of its kind.
    const id = await make(mira, { title: "Check it", projectId: pid, statusId: qa.id });
    assert.equal((await mira.call("DELETE", `${statuses}/${qa.id}`)).status, 200);
    const items = (await mira.call("GET", `/api/todos?scope=project:${pid}`)).body.tasks;
    assert.deepEqual(
      items.map((i: { task: { id: string; statusId: string }; statusName: string }) => [
        i.task.id,
        i.task.statusId,
        i.statusName,
      ]),
      [[id, `${pid}-review`, "In review"]],
    );
    await tomasHears.settle();
    const told = tomasHears.events.filter((e) => e.type === "project.changed");
    assert.equal(told.length, 4, "added, renamed, ordered, deleted");
    tomasHears.close();
  });

  it("seeds thousands of project tasks, numbered, and lists them by scope", async () => {
    const { mira, pid } = await seeded();
    const { ids } = await s.control("POST", "/_control/todos/seed", {
      member: "mira",
      count: 3000,
      title: "Bulk",
      project: pid,
    });
    assert.equal(ids.length, 3000);
    const items = (await mira.call("GET", `/api/todos?scope=project:${pid}`)).body.tasks as Item[];
    assert.equal(items.length, 3000);
    assert.deepEqual(
      [items[0]!.task.ref, items[2999]!.task.ref, items[2999]!.task.title],
      ["ATL-1", "ATL-3000", "Bulk 3000"],
    );
    assert.deepEqual(await titles(mira, `/api/todos?scope=team&q=bulk 2999`), ["Bulk 2999"]);
    const tooMany = await raw("/_control/todos/seed", { member: "mira", count: 5001 });
    assert.deepEqual([tooMany.status, tooMany.body.error], [400, "count is 1 to 5000."]);
  });

  it("seeds a board's worth of tasks with their statuses and due days spread", async () => {
    const { mira, pid } = await seeded();
    const qa = (
      await mira.call("POST", `/api/projects/${pid}/statuses`, {
        name: "QA",
        kind: "review",
      })
    ).body;
    const { ids } = await s.control("POST", "/_control/todos/seed", {
      member: "mira",
      count: 5000,
      title: "Card",
      project: pid,
      statuses: ["todo", "In progress", qa.id, "blocked", "done"],
      dueAt: "2026-12-01T09:00:00.000Z",
      spreadDays: 30,
    });
    assert.equal(ids.length, 5000);
    type Card = { task: { title: string; status: string; dueAt: string; completedAt?: string } };
    const items = (await mira.call("GET", `/api/todos?scope=project:${pid}`)).body
      .tasks as (Card & {
      statusName: string;
    })[];
    const byStatus = new Map<string, number>();
    for (const i of items) byStatus.set(i.statusName, (byStatus.get(i.statusName) ?? 0) + 1);
    assert.deepEqual(Object.fromEntries(byStatus), {
      "To do": 1000,
      "In progress": 1000,
      QA: 1000,
      Blocked: 1000,
      Done: 1000,
    });
    const done = items.filter((i) => i.statusName === "Done");
    assert.ok(done.every((i) => i.task.status === "done" && i.task.completedAt));
    assert.ok(items.filter((i) => i.statusName !== "Done").every((i) => i.task.status === "open"));
    assert.equal(new Set(done.map((i) => i.task.completedAt)).size, 1000, "each done at its time");
    const days = new Set(items.map((i) => i.task.dueAt.slice(0, 10)));
    assert.equal(days.size, 30);
    assert.deepEqual(
      [items[0]!.task.dueAt, items[29]!.task.dueAt, items[30]!.task.dueAt],
      ["2026-12-01T09:00:00.000Z", "2026-12-30T09:00:00.000Z", "2026-12-01T09:00:00.000Z"],
    );

    const refused: [Record<string, unknown>, string][] = [
      [{ statuses: ["todo"] }, "statuses need a project."],
      [{ project: pid, statuses: [] }, "statuses is a list of the project's statuses."],
      [{ project: pid, statuses: ["Testing"] }, 'Atlas has no status "Testing".'],
      [{ spreadDays: 0 }, "spreadDays is 1 to 366."],
      [{ spreadDays: 1.5 }, "spreadDays is 1 to 366."],
    ];
    for (const [body, error] of refused) {
      const answer = await raw("/_control/todos/seed", { member: "mira", ...body });
      assert.deepEqual([answer.status, answer.body.error], [400, error], error);
    }
  });

  it("counts each project's open tasks for its members, and nothing for anyone else", async () => {
    const { mira, tomas, nelka, pid } = await seeded();
    const listed = (
      await s.control("POST", "/_control/projects", {
        name: "Beacon",
        maintainer: "tomas",
        visibility: "listed",
      })
    ).id as string;
    await make(mira, { title: "Open one", projectId: pid });
    await make(tomas, { title: "Open two", projectId: pid });
    const done = await make(mira, { title: "Finished", projectId: pid });
    await mira.call("PATCH", `/api/todos/${done}`, { status: "done" });
    // Only Mira may see her private task in the project.
    await make(mira, { title: "Mine alone", projectId: pid, visibility: "private" });
    await make(tomas, { title: "Beacon task", projectId: listed });

    const counts = async (who: Who) =>
      Object.fromEntries(
        (
          (await who.call("GET", "/api/projects")).body as { name: string; openTasks: unknown }[]
        ).map((p) => [p.name, p.openTasks]),
      );
    assert.deepEqual(await counts(mira), { Atlas: 3, Beacon: null });
    assert.deepEqual(await counts(tomas), { Atlas: 2, Beacon: 1 });
    assert.deepEqual(await counts(nelka), { Beacon: null });
    assert.equal((await mira.call("GET", `/api/projects/${pid}`)).body.openTasks, 3);
  });
});
