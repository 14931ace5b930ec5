// The agent commands' server side: catch-up and its remembered agent, private answers that
// only the asker sees, reviews in the thread, to-dos with recurrence and hand-off, and a
// chat's model and compacting.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { freshStandin, until, type Who } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

describe("agent commands", () => {
  const s = freshStandin();

  async function places(who: Who) {
    const seeded = await s.control("POST", "/_control/work-seed");
    const { body: conversations } = await who.call("GET", "/api/conversations");
    const dm = conversations.find((c: { kind: string }) => c.kind === "dm");
    const general = seeded.rooms.general as string;
    const { body: messages } = await who.call("GET", `/api/rooms/${general}/messages`);
    return { ...seeded, general, dm: dm.id as string, root: messages[0].id as string };
  }

  it("catches up with the remembered agent, 409 without one, and says when there's nothing new", async () => {
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    const { general, dm, agents } = await places(mira);
    const catchup = (body: Record<string, unknown>, who = mira) =>
      who.call("POST", "/api/commands/catchup", {
        roomId: general,
        threadRootId: null,
        since: null,
        agentId: null,
        remember: false,
        ...body,
      });

    const none = await catchup({});
    assert.deepEqual([none.status, none.body.error], [409, "Pick an agent to catch you up."]);
    const first = await catchup({ agentId: agents.scout, remember: true });
    assert.equal(first.status, 200);
    assert.deepEqual([first.body.covers, first.body.caughtUp], ["#general", undefined]);
    const { body: catalogue } = await mira.call("GET", "/api/commands");
    assert.equal(catalogue.catchup.defaultAgentId, agents.scout);
    const { body: chat } = await mira.call("GET", `/api/rooms/${first.body.chatId}/messages`);
    assert.match(chat.at(-1).body, /^Here's what you missed in #general:[\s\S]*Tomás Berg/);

    // Remembered: no agent named now uses it; nothing since now is new.
    const again = await catchup({ since: new Date().toISOString() });
    assert.deepEqual(
      [again.status, again.body.caughtUp, again.body.agentId],
      [200, true, agents.scout],
    );
    const future = await catchup({ since: new Date(Date.now() + 60_000).toISOString() });
    assert.deepEqual([future.status, future.body.error], [400, "That's in the future."]);

    // In a direct message the agent has to be in it to read it.
    const named = await catchup({ roomId: dm, agentId: agents.scout });
    assert.deepEqual(
      [named.status, named.body.error],
      [409, "Scout isn't in this conversation. Bring it in first, so it can read it."],
    );
    const remembered = await catchup({ roomId: dm });
    assert.deepEqual(
      [remembered.status, remembered.body.error],
      [409, "Pick an agent to catch you up."],
    );

    // The control sets and clears a person's agent; each person has their own.
    await s.control("PUT", "/_control/catchup-default", { memberId: "tomas", agentId: "quill" });
    assert.equal(
      (await tomas.call("GET", "/api/commands")).body.catchup.defaultAgentId,
      agents.quill,
    );
    await s.control("PUT", "/_control/catchup-default", { memberId: "mira", agentId: null });
    assert.equal((await mira.call("GET", "/api/commands")).body.catchup.defaultAgentId, null);
  });

  it("gives a private answer only the asker hears of, ending with its text", async () => {
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    const { general, root, agents } = await places(mira);
    const miraHears = await s.listen(mira);
    const tomasHears = await s.listen(tomas);
    const ask = (body: Record<string, unknown> = {}) =>
      mira.call("POST", "/api/commands/ephemeral", {
        kind: "tldr",
        roomId: general,
        messageId: root,
        thread: false,
        language: null,
        agentId: agents.scout,
        remember: false,
        ...body,
      });

    const { body: asked } = await ask();
    assert.equal(asked.agentId, agents.scout);
    await until(
      async () =>
        (await s.control("GET", "/_control/runs")).runs.some(
          (r: { id: string; status: string }) => r.id === asked.runId && r.status === "succeeded",
        ),
      "the answer",
    );
    await miraHears.settle();
    await tomasHears.settle();
    const about = (events: any[]) =>
      events.filter((e) => e.type === "run.updated" && e.run.id === asked.runId);
    const last = about(miraHears.events).at(-1);
    assert.equal(last.run.status, "succeeded");
    assert.equal(
      last.run.outcome,
      "**In short:** Welcome to Atlas! This is where the whole team talks.",
    );
    assert.equal(about(tomasHears.events).length, 0);
    const runsFor = async (who: Who) =>
      (await who.call("GET", `/api/rooms/${general}/runs`)).body.map((r: { id: string }) => r.id);
    assert.ok((await runsFor(mira)).includes(asked.runId));
    assert.ok(!(await runsFor(tomas)).includes(asked.runId));
    miraHears.close();
    tomasHears.close();

    const noLanguage = await ask({ kind: "translate", language: "" });
    assert.deepEqual(
      [noLanguage.status, noLanguage.body.error],
      [400, "Name a language, like french, pt-br or Japanese."],
    );
    const noAgent = await ask({ agentId: null });
    assert.deepEqual(
      [noAgent.status, noAgent.body.error],
      [409, "Pick an agent to help you with this."],
    );

    // Held back by the controls, it ends when told.
    await s.control("PUT", "/_control/commands/answers", { manual: true });
    const { body: held } = await ask({ kind: "translate", language: "French" });
    await sleep(400);
    const running = (await s.control("GET", "/_control/runs")).runs.find(
      (r: { id: string }) => r.id === held.runId,
    );
    assert.equal(running.status, "running");
    const { run } = await s.control("POST", `/_control/runs/${held.runId}/finish`, {
      text: "Bonjour",
    });
    assert.deepEqual([run.status, run.outcome], ["succeeded", "Bonjour"]);
  });

  it("asks for a review in the thread, where the agent posts its findings", async () => {
    const mira = await s.as(MIRA);
    const { general, root, agents } = await places(mira);
    const review = (body: Record<string, unknown>) =>
      mira.call("POST", "/api/commands/review", {
        roomId: general,
        parentId: root,
        agentId: agents.scout,
        target: "#42",
        ...body,
      });
    const { body: asked } = await review({});
    const { body: thread } = await until(async () => {
      const reply = await mira.call("GET", `/api/messages/${root}/thread`);
      return reply.body.replies.length === 2 ? reply : null;
    }, "the review's findings");
    const bodies = thread.replies.map((m: { body: string }) => m.body);
    assert.equal(bodies[0], "@scout /review #42");
    assert.match(bodies[1], /^I reviewed PR 42, read-only\./);
    assert.equal(thread.root.replyCount, 2);
    const { runs } = await s.control("GET", "/_control/runs");
    const run = runs.find((r: { id: string }) => r.id === asked.runId);
    assert.deepEqual([run.status, run.threadRootId], ["succeeded", root]);
    const long = await review({ target: "x".repeat(301) });
    assert.deepEqual([long.status, long.body.error], [400, "Keep it under 300 characters."]);
  });

  it("a review not yet answered when the data is reset never answers into the fresh seed", async () => {
    const review = async (target: string) => {
      const mira = await s.as(MIRA);
      const { general, root, agents } = await places(mira);
      const asked = await mira.call("POST", "/api/commands/review", {
        roomId: general,
        parentId: root,
        agentId: agents.scout,
        target,
      });
      assert.equal(asked.status, 200);
      return { mira, root };
    };
    await review("#41");
    await s.control("POST", "/_control/reset");
    // Asked later with the same wait, the fresh review is answered after the old one would be.
    const { mira, root } = await review("#42");
    const thread = await until(async () => {
      const reply = await mira.call("GET", `/api/messages/${root}/thread`);
      const bodies: string[] = reply.body.replies.map((m: { body: string }) => m.body);
      return bodies.some((b) => b.startsWith("I reviewed PR 42")) ? bodies : null;
    }, "the fresh review's findings");
    assert.deepEqual(
      thread.map((b: string) => b.split(",")[0]),
      ["@scout /review #42", "I reviewed PR 42"],
    );
  });

  it("puts two run approvals waiting for the agent's owner in one conversation", async () => {
    const mira = await s.as(MIRA);
    const { general } = await places(mira);
    const { runIds } = await s.control("POST", "/_control/runs/approvals", {});
    const { body: waiting } = await mira.call("GET", "/api/approvals");
    const here = waiting.filter((a: { run: { roomId: string } }) => a.run.roomId === general);
    assert.deepEqual(
      here.map((a: { run: { id: string } }) => a.run.id),
      runIds,
    );
    assert.equal(here[0].text, "@scout Deploy the hotfix to staging");
  });

  it("keeps to-dos' recurrence, changes them, and hands them off to start when due", async () => {
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    const { agents } = await places(mira);
    const dueAt = new Date(Date.now() + 86_400_000).toISOString();
    const made = await mira.call("POST", "/api/todos", {
      title: "check staging",
      notes: "Every time: check staging and report.",
      dueAt,
      allDay: false,
      recurrence: { freq: "weekly", weekdays: [5, 1, 3, 1] },
      autoStart: true,
      visibility: "project",
    });
    assert.equal(made.status, 200);
    assert.deepEqual(made.body.recurrence, { freq: "weekly", weekdays: [1, 3, 5] });
    assert.deepEqual(
      [made.body.autoStart, made.body.visibility, made.body.notes],
      [true, "project", "Every time: check staging and report."],
    );

    for (const recurrence of [
      { freq: "weekly", weekdays: [] },
      { freq: "yearly" },
      { freq: "weekly", weekdays: [7] },
    ]) {
      const bad = await mira.call("POST", "/api/todos", { title: "x", recurrence });
      assert.equal(bad.status, 400, JSON.stringify(recurrence));
    }

    const id = made.body.id as string;
    const handoff = (todoId: string) =>
      mira.call("POST", `/api/todos/${todoId}/handoff`, {
        agentId: agents.scout,
        report: "chat",
        finish: "close",
        start: "due",
      });
    const handed = await handoff(id);
    assert.deepEqual(
      [handed.body.todo.agentId, handed.body.todo.status, handed.body.todo.start],
      [agents.scout, "open", "due"],
    );
    const undated = await mira.call("POST", "/api/todos", { title: "no date" });
    assert.equal((await handoff(undated.body.id)).status, 400);

    const stopped = await mira.call("PATCH", `/api/todos/${id}`, {
      recurrence: null,
      autoStart: false,
    });
    assert.deepEqual(
      [stopped.body.recurrence, stopped.body.autoStart, stopped.body.title],
      [null, false, "check staging"],
    );

    // Each person lists and changes their own.
    const theirs = (await tomas.call("GET", "/api/todos")).body.todos;
    assert.equal(theirs.length, 0);
    assert.equal(
      (await tomas.call("PATCH", `/api/todos/${id}`, { title: "mine now" })).status,
      404,
    );
    assert.equal((await mira.call("GET", "/api/todos")).body.todos.length, 2);
  });

  it("sets a chat's model for the agent's managers only, and compacts but for Codex", async () => {
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    const { agents } = await places(mira);
    const chatOf = async (who: Who, agentId: string) =>
      (await who.call("POST", `/api/agents/${agentId}/chat`)).body.id as string;
    const miraChat = await chatOf(mira, agents.scout);
    const model = `/api/agent-chats/${miraChat}/model`;
    assert.deepEqual((await mira.call("GET", model)).body, { model: null, agentModel: "sonnet" });
    assert.deepEqual((await mira.call("PUT", model, { model: "opus" })).body, {
      model: "opus",
      agentModel: "sonnet",
    });
    const bad = await mira.call("PUT", model, { model: "two words" });
    assert.deepEqual(
      [bad.status, bad.body.error],
      [400, "That isn't a model name. Try /model sonnet, /model opus or /model default."],
    );
    assert.equal((await mira.call("PUT", model, { model: "default" })).body.model, null);

    const tomasChat = await chatOf(tomas, agents.scout);
    const refused = await tomas.call("PUT", `/api/agent-chats/${tomasChat}/model`, {
      model: "opus",
    });
    assert.deepEqual(
      [refused.status, refused.body.error],
      [403, "Only people who manage Scout can change its model."],
    );
    assert.equal((await tomas.call("GET", model)).status, 404, "another's chat");

    assert.deepEqual((await mira.call("POST", `/api/agent-chats/${miraChat}/compact`)).body, {
      compacting: true,
    });
    const codex = await tomas.call(
      "POST",
      `/api/agent-chats/${await chatOf(tomas, agents.quill)}/compact`,
    );
    assert.deepEqual(
      [codex.status, codex.body.error],
      [
        409,
        "Codex agents can't compact from Pellmora yet. Start a new conversation with /new instead.",
      ],
    );
  });
});
