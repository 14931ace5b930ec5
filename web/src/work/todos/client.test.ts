import { agentOfTodo, createTodosClient } from "./client";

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
    const { api, calls } = fakeApi({ id: "a/b", title: "x", status: "open" });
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
