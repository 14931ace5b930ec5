// @vitest-environment node
import { agentOfTodo, createTodosClient, type TodosClient } from "./client";

function fakeApi(answer: unknown) {
  const calls: [string, string, unknown][] = [];
  const api = {
    call: async <T>(method: string, path: string, body?: unknown) => {
      calls.push([method, path, body]);
      return answer as T;
    },
  };
  return { api, calls };
}

describe("the to-dos client", () => {
  it.each([
    ["the record", { id: "t-1", title: "x", status: "open" }],
    ["{todo}", { todo: { id: "t-1", title: "x", status: "open" } }],
  ])("reads a to-do answered as %s", async (_, answer) => {
    const { api } = fakeApi(answer);
    const todos = createTodosClient(api);
    expect(await todos.create({ title: "x" })).toMatchObject({ id: "t-1" });
    expect(await todos.update("t-1", { autoStart: false })).toMatchObject({ id: "t-1" });
  });

  it("updates with PATCH on the encoded id and tells the lists", async () => {
    const { api, calls } = fakeApi({ todo: { id: "a/b", title: "x", status: "open" } });
    const todos = createTodosClient(api);
    let changes = 0;
    const stop = todos.onChange(() => changes++);
    await todos.update("a/b", { recurrence: null, autoStart: false });
    expect(calls).toEqual([["PATCH", "/api/todos/a%2Fb", { recurrence: null, autoStart: false }]]);
    expect(changes).toBe(1);
    stop();
    await todos.handOff("a/b", { agentId: "a-1", report: "chat", finish: "close", start: "due" });
    expect(changes).toBe(1);
  });

  // Ids are path segments: "a/b" and "w/1" can never reach another path.
  const T = "a/b";
  const E = "a%2Fb";
  const plan = [{ title: "Step", agentId: "a-1" }];
  it.each<[string, (c: TodosClient) => Promise<unknown>, string, string, unknown]>([
    ["remove", (c) => c.remove(T), "DELETE", `/api/todos/${E}`, undefined],
    ["detail", (c) => c.detail(T), "GET", `/api/todos/${E}`, undefined],
    ["seen", (c) => c.seen(T), "POST", `/api/todos/${E}/seen`, {}],
    [
      "snooze",
      (c) => c.snooze(T, "tomorrow", "09:00"),
      "POST",
      `/api/todos/${E}/snooze`,
      { preset: "tomorrow", tomorrowAt: "09:00" },
    ],
    ["comment", (c) => c.comment(T, "Hi"), "POST", `/api/todos/${E}/comments`, { body: "Hi" }],
    ["reorder", (c) => c.reorder(["x", "y"]), "POST", "/api/todos/reorder", { ids: ["x", "y"] }],
    [
      "addDependency",
      (c) => c.addDependency(T, "o"),
      "POST",
      `/api/todos/${E}/dependencies`,
      { dependsOnId: "o" },
    ],
    [
      "removeDependency",
      (c) => c.removeDependency(T, "w/1"),
      "DELETE",
      `/api/todos/${E}/dependencies/w%2F1`,
      undefined,
    ],
    [
      "sendBack",
      (c) => c.sendBack(T, "More"),
      "POST",
      `/api/todos/${E}/send-back`,
      { feedback: "More" },
    ],
    ["takeBack", (c) => c.takeBack(T), "POST", `/api/todos/${E}/take-back`, {}],
    ["savePlan", (c) => c.savePlan(T, plan), "PUT", `/api/todos/${E}/plan`, { items: plan }],
    [
      "approvePlan",
      (c) => c.approvePlan(T, plan),
      "POST",
      `/api/todos/${E}/plan/approve`,
      { items: plan },
    ],
    ["discardPlan", (c) => c.discardPlan(T), "DELETE", `/api/todos/${E}/plan`, undefined],
    [
      "decideSuggestion",
      (c) => c.decideSuggestion(T, false),
      "POST",
      `/api/todos/${E}/suggestion`,
      { keep: false },
    ],
    [
      "move",
      (c) => c.move(T, { stage: "doing" }),
      "POST",
      `/api/todos/${E}/move`,
      { stage: "doing" },
    ],
    ["unblock", (c) => c.unblock(T, "Yes"), "POST", `/api/todos/${E}/unblock`, { answer: "Yes" }],
    [
      "addRelation",
      (c) => c.addRelation(T, "o"),
      "POST",
      `/api/todos/${E}/relations`,
      { otherId: "o" },
    ],
    [
      "removeRelation",
      (c) => c.removeRelation(T, "o"),
      "DELETE",
      `/api/todos/${E}/relations/o`,
      undefined,
    ],
    [
      "removeWorktree",
      (c) => c.removeWorktree(T, "w/1"),
      "DELETE",
      `/api/todos/${E}/worktrees/w%2F1`,
      undefined,
    ],
    [
      "startPlanning",
      (c) => c.startPlanning(T, { agentIds: ["a-1"], brief: "b", rounds: 2 }),
      "POST",
      `/api/todos/${E}/planning`,
      { agentIds: ["a-1"], brief: "b", rounds: 2 },
    ],
    [
      "approvePlanning",
      (c) => c.approvePlanning(T, "a-1", [0, 2]),
      "POST",
      `/api/todos/${E}/planning/approve`,
      { agentId: "a-1", keep: [0, 2] },
    ],
    [
      "sendBackPlanning",
      (c) => c.sendBackPlanning(T, "No"),
      "POST",
      `/api/todos/${E}/planning/send-back`,
      { feedback: "No" },
    ],
    [
      "extendPlanning",
      (c) => c.extendPlanning(T, "Go on"),
      "POST",
      `/api/todos/${E}/planning/extend`,
      { answer: "Go on" },
    ],
    [
      "choosePlanOption",
      (c) => c.choosePlanOption(T, 1),
      "POST",
      `/api/todos/${E}/planning/choose`,
      { option: 1 },
    ],
    ["stopPlanning", (c) => c.stopPlanning(T), "POST", `/api/todos/${E}/planning/stop`, {}],
    [
      "discardPlanning",
      (c) => c.discardPlanning(T),
      "DELETE",
      `/api/todos/${E}/planning`,
      undefined,
    ],
  ])("%s asks the right path", async (_, run, method, path, body) => {
    const { api, calls } = fakeApi({ todo: { id: "a/b", title: "x", status: "open" } });
    await run(createTodosClient(api));
    expect(calls).toEqual([[method, path, body]]);
  });

  it("reads a detail, filling the lists the server left out", async () => {
    const { api } = fakeApi({
      todo: { id: "t-1", title: "x", status: "open" },
      runs: [{ id: "r" }],
    });
    const detail = await createTodosClient(api).takeBack("t-1");
    expect(detail).toMatchObject({ runs: [{ id: "r" }], events: [], subtasks: [], github: null });
    await expect(createTodosClient(fakeApi({ ok: true }).api).detail("t-1")).rejects.toThrow(
      "That didn't work.",
    );
  });

  it("hands back no task when an unblocked task left the user's view", async () => {
    expect(await createTodosClient(fakeApi({ ok: true }).api).unblock("t-1", "Yes")).toBeNull();
  });

  it.each([
    [{ scope: "you" }, "/api/todos?scope=you"],
    [
      { scope: "project:p 1", q: "  deploy  ", agentId: "a-1", personId: "m-2", attention: true },
      "/api/todos?scope=project%3Ap+1&q=deploy&agentId=a-1&personId=m-2&attention=1",
    ],
    [{ scope: "team", q: "   ", attention: false }, "/api/todos?scope=team"],
  ])("asks for the work items of %j", async (params, path) => {
    const { api, calls } = fakeApi({
      tasks: [{ task: { id: "t-1", title: "x", status: "open" } }, { task: null }],
    });
    const items = await createTodosClient(api).tasks(params);
    expect(calls[0]![1]).toBe(path);
    expect(items.map((i) => i.task.id)).toEqual(["t-1"]);
  });

  it.each([
    [{}, "/api/work"],
    [
      { projectId: "p/1", agentId: "a-1", personId: null, attention: true },
      "/api/work?projectId=p%2F1&agentId=a-1&attention=1",
    ],
  ])("asks the older Work page's items for %j", async (params, path) => {
    const { api, calls } = fakeApi([{ task: { id: "t-1", title: "x", status: "open" } }, 3]);
    const items = await createTodosClient(api).work(params);
    expect(calls[0]![1]).toBe(path);
    expect(items.map((i) => i.task.id)).toEqual(["t-1"]);
  });

  it("lists a project's tasks", async () => {
    const { api, calls } = fakeApi({ tasks: [{ id: "t-1", title: "x", status: "open" }] });
    expect(await createTodosClient(api).projectTasks("p/1")).toHaveLength(1);
    expect(calls).toEqual([["GET", "/api/projects/p%2F1/tasks", undefined]]);
  });

  it("lists the answer's to-dos, skipping what isn't one", async () => {
    const { api, calls } = fakeApi({
      todos: [{ id: "t-1", title: "x" }, null, { title: "no id" }],
    });
    expect(await createTodosClient(api).list()).toEqual([{ id: "t-1", title: "x" }]);
    expect(calls).toEqual([["GET", "/api/todos", undefined]]);
    expect(await createTodosClient(fakeApi({}).api).list()).toEqual([]);
  });

  it("refuses an answer without a to-do rather than handing back nothing", async () => {
    await expect(
      createTodosClient(fakeApi({ ok: true }).api).create({ title: "x" }),
    ).rejects.toThrow("That didn't work.");
  });

  it.each([
    [{ agent: { memberId: "a-1" }, agentId: "a-old" }, "a-1"],
    [{ agent: null, agentId: "a-old" }, "a-old"],
    [{ agent: null }, null],
  ])("names the agent of %j", (fields, id) => {
    expect(agentOfTodo({ id: "t", title: "x", status: "open", ...fields })).toBe(id);
  });
});
