// Projects: members read the detail, others a listed project's summary and never a private
// one; maintainers change it; keys, statuses, Git rules, repositories and the App's reach;
// project tasks with their refs, blocking and unblocking; knowledge pages kept to members.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { remoteKeyOf } from "./projectSettings.ts";
import { suggestKey } from "./projects.ts";
import { freshStandin, type Who } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

describe("projects", () => {
  const s = freshStandin();

  async function seeded() {
    const seed = await s.control("POST", "/_control/work-seed");
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    const nelka = await s.as(NELKA);
    return { ...seed, mira, tomas, nelka };
  }

  /** Atlas, private, kept by Mira with Tomás as a member. */
  const atlas = (extra: Record<string, unknown> = {}) =>
    s.control("POST", "/_control/projects", {
      name: "Atlas",
      key: "ATL",
      maintainer: "mira",
      members: ["tomas"],
      ...extra,
    });

  it("shows members the detail, others a listed summary, and hides a private one", async () => {
    const { mira, tomas, nelka, rooms } = await seeded();
    const project = await atlas({ rooms: ["general", "design"] });
    const path = `/api/projects/${project.id}`;

    const detail = (await tomas.call("GET", path)).body;
    assert.equal(detail.myRole, "member");
    assert.deepEqual(
      detail.members.map((m: { role: string }) => m.role),
      ["maintainer", "member"],
    );
    assert.deepEqual(
      detail.statuses.map((x: { kind: string; builtIn: boolean }) => [x.kind, x.builtIn]),
      ["todo", "doing", "blocked", "review", "done"].map((k) => [k, true]),
    );
    // Tomás isn't in #design: it counts but isn't named.
    assert.deepEqual(
      [detail.rooms.map((r: { name: string }) => r.name), detail.otherRooms],
      [["general"], 1],
    );

    assert.equal((await nelka.call("GET", path)).status, 404);
    const roomProject = async (who: Who, roomId: string) =>
      (await who.call("GET", `/api/rooms/${roomId}/project`)).body.id;
    assert.equal(await roomProject(mira, rooms.design), project.id);
    assert.equal(await roomProject(nelka, rooms.general), undefined, "private to members");
    assert.deepEqual((await nelka.call("GET", "/api/projects")).body, []);
    await mira.call("PATCH", path, { visibility: "listed" });
    const summary = (await nelka.call("GET", path)).body;
    assert.deepEqual([summary.name, summary.myRole, "members" in summary], ["Atlas", null, false]);
    assert.equal((await nelka.call("GET", "/api/projects")).body.length, 1);

    // Nelka may know it, not change it or see inside; Tomás may look, not change.
    for (const [who, method, sub, status] of [
      [nelka, "PATCH", "", 403],
      [nelka, "GET", "/statuses", 403],
      [nelka, "GET", "/tasks", 403],
      [tomas, "PATCH", "", 403],
      [tomas, "PUT", "/git", 403],
      [tomas, "PUT", `/members/${nelka.memberId}`, 403],
    ] as [Who, string, string, number][]) {
      const body = method === "GET" ? undefined : { state: "archived", role: "member" };
      assert.equal((await who.call(method, path + sub, body)).status, status, `${method} ${sub}`);
    }
  });

  it("makes projects with a checked or suggested key, and renames tasks with a new key", async () => {
    const { mira } = await seeded();
    const create = (body: Record<string, unknown>) =>
      mira.call("POST", "/api/projects", { description: "", visibility: "private", ...body });
    const made = await create({ name: "  My first project " });
    assert.deepEqual(
      [made.body.name, made.body.key, made.body.myRole],
      ["My first project", "MFP", "maintainer"],
    );
    const refused: [Record<string, unknown>, number, string][] = [
      [{ name: "my FIRST project" }, 409, "A project named My first project is already here."],
      [
        { name: "Other", key: "1AB" },
        400,
        "A key is two to five letters or digits, starting with a letter.",
      ],
      [{ name: "Other", key: "mfp" }, 409, "MFP names another project already: pick another key."],
      [{ name: "" }, 400, "Name the project."],
      [{ name: "Other", visibility: "public" }, 400, "visibility is private or listed."],
    ];
    for (const [body, status, error] of refused) {
      const reply = await create(body);
      assert.deepEqual([reply.status, reply.body.error], [status, error], JSON.stringify(body));
    }
    // The suggested key is taken: it gets a digit.
    assert.equal((await create({ name: "Mighty Fine Plan" })).body.key, "MFP2");

    const task = await mira.call("POST", "/api/todos", { title: "First", projectId: made.body.id });
    assert.equal(task.body.ref, "MFP-1");
    await mira.call("PATCH", `/api/projects/${made.body.id}`, { key: "FIRST" });
    assert.equal((await mira.call("GET", `/api/todos/${task.body.id}`)).body.todo.ref, "FIRST-1");

    for (const [name, key] of [
      ["My first project", "MFP"],
      ["Atlas", "ATL"],
      ["x", "XX"],
      ["123", "PRJ"],
      ["one two three four five six seven", "OTTFF"],
    ]) {
      assert.equal(suggestKey(name!), key, name);
    }
  });

  it("keeps people's roles sound: no changing your own, no leaving it without a maintainer", async () => {
    const { mira, tomas, nelka } = await seeded();
    const project = await atlas();
    const members = `/api/projects/${project.id}/members`;
    const own = await mira.call("PUT", `${members}/${mira.memberId}`, { role: "member" });
    assert.deepEqual([own.status, own.body.error], [400, "You can't change your own role."]);
    const leave = await mira.call("DELETE", `${members}/${mira.memberId}`);
    assert.equal(leave.status, 409);
    const added = await mira.call("PUT", `${members}/${nelka.memberId}`, { role: "member" });
    assert.equal(added.body.members.length, 3);
    // Tomás leaves himself; what he gets back is no longer the inside.
    const left = await tomas.call("DELETE", `${members}/${tomas.memberId}`);
    assert.deepEqual([left.status, "members" in left.body, left.body.myRole], [200, false, null]);
    assert.equal((await tomas.call("GET", `/api/projects/${project.id}`)).status, 404);
  });

  it("tells project changes to its members only while it is private", async () => {
    const { mira, tomas, nelka } = await seeded();
    const project = await atlas();
    const tomasHears = await s.listen(tomas);
    const nelkaHears = await s.listen(nelka);
    await mira.call("PATCH", `/api/projects/${project.id}`, { state: "archived" });
    await tomasHears.settle();
    await nelkaHears.settle();
    const changes = (events: { type: string }[]) =>
      events.filter((e) => e.type === "project.changed");
    assert.deepEqual(changes(tomasHears.events), [
      { type: "project.changed", projectId: project.id },
    ]);
    assert.equal(changes(nelkaHears.events).length, 0);
    tomasHears.close();
    nelkaHears.close();
  });

  it("numbers project tasks, keeps private ones to their people, blocks and unblocks them", async () => {
    const { mira, tomas, nelka } = await seeded();
    const project = await atlas();
    const pid = project.id as string;
    const shown = await mira.call("POST", "/api/todos", { title: "Shown", projectId: pid });
    assert.deepEqual(
      [shown.body.ref, shown.body.visibility, shown.body.stage, shown.body.statusId],
      ["ATL-1", "project", "todo", `${pid}-todo`],
    );
    const hidden = await mira.call("POST", "/api/todos", {
      title: "Mine",
      projectId: pid,
      visibility: "private",
    });
    assert.equal(hidden.body.ref, "ATL-2");
    const refused = await nelka.call("POST", "/api/todos", { title: "x", projectId: pid });
    assert.equal(refused.status, 404);

    const titles = async (who: Who, path: string) =>
      (await who.call("GET", path)).body.tasks.map(
        (i: { task: { title: string } }) => i.task.title,
      );
    // A private task's sub-task stays as private, whatever the request says.
    const sub = await mira.call("POST", "/api/todos", {
      title: "Mine too",
      parentId: hidden.body.id,
      visibility: "project",
    });
    assert.deepEqual([sub.body.visibility, sub.body.projectId], ["private", pid]);
    assert.deepEqual(await titles(tomas, `/api/projects/${pid}/tasks`), ["Shown"]);
    assert.deepEqual(await titles(mira, `/api/todos?scope=project:${pid}`), [
      "Shown",
      "Mine",
      "Mine too",
    ]);
    assert.deepEqual(await titles(tomas, `/api/todos?scope=team&q=sho`), ["Shown"]);
    assert.equal((await nelka.call("GET", `/api/todos?scope=project:${pid}`)).status, 404);

    // Blocked on Nelka, who isn't in the project: she sees it while it waits on her.
    const id = shown.body.id as string;
    const move = (body: Record<string, unknown>) =>
      tomas.call("POST", `/api/todos/${id}/move`, body);
    const noNeeds = await move({ stage: "blocked", blocked: { needs: " " } });
    assert.equal(
      noNeeds.body.error,
      "Say what it needs first. A blocked task always says what would unblock it.",
    );
    assert.equal((await move({ statusId: "p-elsewhere" })).status, 400);
    const blocked = await move({
      statusId: `${pid}-blocked`,
      blocked: { needs: "The signed contract", onMemberId: nelka.memberId },
    });
    assert.deepEqual(
      [blocked.body.stage, blocked.body.blocked.onMemberId, blocked.body.blocked.byMemberId],
      ["blocked", nelka.memberId, tomas.memberId],
    );
    const waiting = (await nelka.call("GET", `/api/todos?scope=you&attention=1`)).body.tasks;
    assert.deepEqual(
      waiting.map((i: { task: { id: string }; needsYou: string }) => [i.task.id, i.needsYou]),
      [[id, "unblock"]],
    );
    const answered = await nelka.call("POST", `/api/todos/${id}/unblock`, { answer: "Signed." });
    assert.deepEqual(answered.body, { left: true });
    const after = (await tomas.call("GET", `/api/todos/${id}`)).body;
    assert.deepEqual([after.todo.stage, after.todo.blocked], ["todo", null]);
    assert.deepEqual(
      after.events.slice(-2).map((e: { kind: string; body: string }) => [e.kind, e.body]),
      [
        ["comment", "Signed."],
        ["unblocked", "To do"],
      ],
    );
    const done = await move({ stage: "done" });
    assert.deepEqual([done.body.status, done.body.statusId], ["done", `${pid}-done`]);
  });

  it("edits statuses, and keeps tasks in a status that goes", async () => {
    const { mira } = await seeded();
    const pid = (await atlas()).id as string;
    const statuses = `/api/projects/${pid}/statuses`;
    const qa = (await mira.call("POST", statuses, { name: "QA", kind: "review" })).body;
    const task = await mira.call("POST", "/api/todos", { title: "t", projectId: pid });
    await mira.call("POST", `/api/todos/${task.body.id}/move`, { statusId: qa.id });
    const builtIn = await mira.call("DELETE", `${statuses}/${pid}-todo`);
    assert.equal(builtIn.status, 409);
    assert.equal((await mira.call("DELETE", `${statuses}/${qa.id}`)).status, 200);
    const moved = (await mira.call("GET", `/api/todos/${task.body.id}`)).body.todo;
    assert.deepEqual([moved.statusId, moved.stage], [`${pid}-review`, "review"]);
    const partial = await mira.call("PUT", `${statuses}/order`, { ids: [`${pid}-done`] });
    assert.equal(partial.status, 400);
  });

  it("keeps what a blocked task needs when it moves to another blocked status", async () => {
    const { mira } = await seeded();
    const pid = (await atlas()).id as string;
    const legal = (
      await mira.call("POST", `/api/projects/${pid}/statuses`, { name: "Legal", kind: "blocked" })
    ).body;
    const task = await mira.call("POST", "/api/todos", { title: "t", projectId: pid });
    const move = (body: Record<string, unknown>) =>
      mira.call("POST", `/api/todos/${task.body.id}/move`, body);
    // Into the first blocked status it must say what it needs.
    assert.equal((await move({ statusId: `${pid}-blocked` })).status, 400);
    await move({ statusId: `${pid}-blocked`, blocked: { needs: "The lease" } });
    const moved = (await move({ statusId: legal.id })).body;
    assert.deepEqual([moved.statusId, moved.blocked.needs], [legal.id, "The lease"]);
    const told = (await move({ statusId: `${pid}-blocked`, blocked: { needs: "A lawyer" } })).body;
    assert.equal(told.blocked.needs, "A lawyer");
  });

  it("keeps the Git rules to the project's statuses, and shows its people and log", async () => {
    const { mira, tomas } = await seeded();
    const pid = (await atlas()).id as string;
    const git = `/api/projects/${pid}/git`;
    const config = (await tomas.call("GET", git)).body;
    assert.deepEqual(
      [config.enabled, config.canEdit, config.rules.ready, config.rules.closed, config.mergeInto],
      [false, false, `${pid}-review`, null, "default"],
    );
    const refused: [Record<string, unknown>, string][] = [
      [
        { rules: { branch: `${pid}-blocked` } },
        "Git moves tasks only to the project's statuses, never to a blocked one.",
      ],
      [{ rules: { tagged: null } }, "Git has no event tagged."],
      [{ thenRun: { merged: "auto-1" } }, "That automation can't be picked."],
      [{ mergeInto: "main" }, "mergeInto is default or any."],
      [{ enabled: "yes" }, "enabled is true or false."],
    ];
    for (const [body, error] of refused) {
      assert.equal((await mira.call("PUT", git, body)).body.error, error, JSON.stringify(body));
    }
    const changed = await mira.call("PUT", git, {
      enabled: true,
      rules: { ...config.rules, approved: null },
    });
    assert.deepEqual(
      [changed.body.enabled, "approved" in changed.body.rules, changed.body.brackets],
      [true, true, true],
    );
    await s.control("PUT", `/_control/projects/${pid}/logins`, {
      member: "tomas",
      login: "tberg",
      confirmed: true,
    });
    await s.control("POST", `/_control/projects/${pid}/git-log`, {
      said: "ATL-1 [in review]",
      did: "Moved ATL-1 to In review.",
      actor: "tomas",
    });
    const now = (await tomas.call("GET", git)).body;
    assert.deepEqual(
      now.people.map((p: { login: string | null; confirmed: boolean }) => [p.login, p.confirmed]),
      [
        [null, false],
        ["tberg", true],
      ],
    );
    assert.deepEqual(
      [now.log[0].did, now.log[0].actorId],
      ["Moved ATL-1 to In review.", tomas.memberId],
    );
  });

  it("adds repositories by address or from the App's reach, and checks access", async () => {
    const { mira, tomas } = await seeded();
    const pid = (await atlas()).id as string;
    const repos = `/api/projects/${pid}/repositories`;
    const pick = (body: Record<string, unknown>) => mira.call("POST", `${repos}/pick`, body);
    assert.equal((await pick({ installationId: 4242, fullName: "fernhill/gone" })).status, 404);
    const picked = await pick({ installationId: 4242, fullName: "Fernhill/Atlas" });
    const repo = picked.body.repositories[0];
    assert.deepEqual(
      [repo.remoteKey, repo.provider, repo.github.installationId],
      ["github.com/fernhill/atlas", "github", 4242],
    );
    assert.equal((await pick({ installationId: 4242, fullName: "fernhill/atlas" })).status, 409);
    const app = (await tomas.call("GET", "/api/workspace/github/app-repositories")).body;
    assert.deepEqual(
      [app.complete, app.repositories[0].usedBy],
      [true, [{ projectId: pid, name: "Atlas" }]],
    );

    const byUrl = await mira.call("POST", repos, {
      url: "git@gitlab.com:team/api.git",
      defaultBranch: "",
    });
    const added = byUrl.body.repositories[1];
    assert.deepEqual(
      [added.remoteKey, added.provider, added.defaultBranch],
      ["gitlab.com/team/api", "gitlab.com", "main"],
    );
    assert.equal((await mira.call("POST", repos, { url: "not an address" })).status, 400);

    const setup = await mira.call("PUT", `${repos}/${repo.id}/github`, {
      installationId: 4242,
      agentId: null,
      rules: [
        { event: "issues", actions: ["opened"], label: " agent " },
        { event: "issue_comment", command: "/pellmora" },
      ],
    });
    assert.deepEqual(setup.body.repositories[0].github.rules, [
      { event: "issues", actions: ["opened", "labeled"], label: "agent" },
      { event: "issue_comment", command: "/pellmora" },
    ]);
    const check = await mira.call("POST", `${repos}/${repo.id}/github/check`, {});
    assert.deepEqual(check.body, { repository: "fernhill/atlas", actingAs: "pellmora-app[bot]" });
    assert.equal((await mira.call("POST", `${repos}/${added.id}/github/check`, {})).status, 409);

    for (const [url, key] of [
      ["https://github.com/fernhill/atlas.git", "github.com/fernhill/atlas"],
      ["git@github.com:fernhill/web.git", "github.com/fernhill/web"],
      ["https://GitLab.com/group/sub/repo", "gitlab.com/group/sub/repo"],
      ["https://github.com/", null],
      ["file:///etc/passwd", null],
      ["javascript:alert(1)", null],
    ]) {
      assert.equal(remoteKeyOf(url!), key, url!);
    }
  });

  it("adds only agents the viewer manages", async () => {
    const { mira, tomas, agents } = await seeded();
    const pid = (await atlas()).id as string;
    const quill = await mira.call("PUT", `/api/projects/${pid}/agents/${agents.quill}`);
    assert.deepEqual(
      [quill.status, quill.body.error],
      [403, "Only whoever manages Quill can add it."],
    );
    // Tomás isn't a maintainer, but manages Quill: he adds it and may take it out.
    assert.deepEqual(
      (await tomas.call("PUT", `/api/projects/${pid}/agents/${agents.quill}`)).body.agentIds,
      [agents.quill],
    );
    assert.deepEqual(
      (await tomas.call("DELETE", `/api/projects/${pid}/agents/${agents.quill}`)).body.agentIds,
      [],
    );
  });

  it("keeps a project's knowledge pages to its members", async () => {
    const { mira, tomas, nelka } = await seeded();
    const pid = (await atlas()).id as string;
    const nelkaHears = await s.listen(nelka);
    const tomasHears = await s.listen(tomas);
    const made = await tomas.call("POST", "/api/knowledge/pages", {
      title: "  Release checklist ",
      body: "",
      tags: ["#Ops, Release  notes", "ops"],
      projectId: pid,
      editPolicy: "members",
    });
    assert.deepEqual(
      [made.body.page.title, made.body.page.slug, made.body.page.tags, made.body.page.version],
      ["Release checklist", "release-checklist", ["ops", "release-notes"], 1],
    );
    const titles = async (who: Who) =>
      (await who.call("GET", "/api/knowledge")).body.pages.map((p: { title: string }) => p.title);
    assert.deepEqual(await titles(mira), ["Release checklist"]);
    assert.deepEqual(await titles(nelka), []);
    const overview = (await nelka.call("GET", "/api/knowledge")).body;
    assert.deepEqual([overview.index.title, overview.settings.reviewDays], ["Start here", 90]);
    await nelkaHears.settle();
    await tomasHears.settle();
    const told = (events: { type: string }[]) =>
      events.filter((e) => e.type === "knowledge.changed");
    assert.deepEqual(told(tomasHears.events), [
      { type: "knowledge.changed", pageId: made.body.page.id },
    ]);
    assert.equal(told(nelkaHears.events).length, 0);

    const refused = await nelka.call("POST", "/api/knowledge/pages", {
      title: "Mine",
      projectId: pid,
    });
    assert.equal(refused.status, 404);
    const again = await mira.call("POST", "/api/knowledge/pages", { title: "Release checklist" });
    assert.equal(again.body.page.slug, "release-checklist-2");
    assert.equal((await mira.call("POST", "/api/knowledge/pages", { title: " " })).status, 400);
    // Servers without the features don't have the routes.
    await s.control("PUT", "/_control/features", {
      disable: ["knowledge", "projects", "github-repositories"],
    });
    for (const path of [
      "/api/knowledge",
      "/api/projects",
      "/api/workspace/github/app-repositories",
    ]) {
      assert.equal((await mira.call("GET", path)).status, 404, path);
    }
    nelkaHears.close();
    tomasHears.close();
  });
});
