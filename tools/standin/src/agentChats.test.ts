// Agent chats: opening one, the agent answering every message, resets, past conversations,
// sharing an answer, and the on-demand seed.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { sharedBody } from "./agentChats.ts";
import { freshStandin, type Who } from "./testing.ts";
const { control, as, listen } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const SCOUT = "m-107";

async function openChat(who: Who, agentId = SCOUT) {
  const reply = await who.call("POST", `/api/agents/${agentId}/chat`, {});
  assert.equal(reply.status, 200, JSON.stringify(reply.body));
  return reply.body;
}

async function say(who: Who, chatId: string, body: string) {
  const sent = await who.call("POST", `/api/rooms/${chatId}/messages`, { body });
  assert.equal(sent.status, 200, JSON.stringify(sent.body));
  return sent.body;
}

const runs = async () => (await control("GET", "/_control/runs")).runs as any[];

describe("agent chats", () => {
  it("opens one private chat per person and agent, made once and told only to its person", async () => {
    const mira = await as(MIRA);
    const tomas = await as(TOMAS);
    const miraHears = await listen(mira);
    const tomasHears = await listen(tomas);
    const chat = await openChat(mira);
    assert.equal(chat.kind, "agent");
    assert.equal(chat.purpose, "agent_chat");
    assert.equal(chat.agentId, SCOUT);
    assert.equal(chat.notify, "all");
    assert.deepEqual(chat.memberIds, [mira.memberId, SCOUT]);
    assert.ok(chat.currentConversationId);
    assert.equal((await openChat(mira)).id, chat.id);
    const theirs = await openChat(tomas);
    assert.notEqual(theirs.id, chat.id);

    // Nobody else reads it, and the workspace list shows it to its person only.
    for (const [method, path] of [
      ["GET", `/api/rooms/${chat.id}/messages`],
      ["GET", `/api/agent-chats/${chat.id}/conversations`],
      ["POST", `/api/agent-chats/${chat.id}/reset`],
    ]) {
      const body = method === "GET" ? undefined : {};
      assert.equal((await tomas.call(method!, path!, body)).status, 404, path);
    }
    const listed = (await tomas.call("GET", "/api/conversations")).body.map((c: any) => c.id);
    assert.ok(listed.includes(theirs.id) && !listed.includes(chat.id));

    await miraHears.settle();
    await tomasHears.settle();
    const made = (events: any[], id: string) =>
      events.filter((e) => e.type === "conversation.updated" && e.conversation.id === id);
    assert.equal(made(miraHears.events, chat.id).length, 1);
    assert.equal(made(tomasHears.events, chat.id).length, 0);
    miraHears.close();
    tomasHears.close();
  });

  it("refuses a chat, or a message, with an agent that isn't shared with the person", async () => {
    const tomas = await as(TOMAS);
    const chat = await openChat(tomas);
    await control("PATCH", "/_control/agents/scout", { shareMode: "owner" });
    await control("PATCH", "/_control/agents/quill", { shareMode: "owner" });
    const mira = await as(MIRA);
    const refused = await mira.call("POST", "/api/agents/m-108/chat", {});
    assert.equal(refused.status, 403);
    assert.match(refused.body.error, /Quill isn't shared with you/);
    const sent = await tomas.call("POST", `/api/rooms/${chat.id}/messages`, { body: "hello?" });
    assert.equal(sent.status, 403);
    assert.equal(sent.body.error, "Scout isn't shared with you anymore.");
    // It can still be read.
    assert.equal((await openChat(tomas)).id, chat.id);
    assert.equal((await tomas.call("GET", `/api/rooms/${chat.id}/messages`)).status, 200);
    assert.equal((await runs()).length, 0);
  });

  it("answers every message there with one queued run, replying in the chat itself", async () => {
    const mira = await as(MIRA);
    const chat = await openChat(mira);
    const hears = await listen(mira);
    const plain = await say(mira, chat.id, "What can you help me with?");
    // A mention there sets off the run once, not twice.
    const mentioned = await say(mira, chat.id, "@scout and what do you remember?");
    const made = await runs();
    assert.deepEqual(
      made.map((r) => [r.triggerMessageId, r.status, r.requestedBy, r.threadRootId]),
      [
        [plain.id, "queued", mira.memberId, null],
        [mentioned.id, "queued", mira.memberId, null],
      ],
    );
    // Scout isn't on a computer in the default seed: the run waits for one.
    assert.equal(made[0].waitReason, "computer_offline");

    await control("PATCH", `/_control/runs/${made[0].id}`, { status: "running" });
    const { message: answer } = await control("POST", `/_control/runs/${made[0].id}/reply`, {
      body: "I can research things and draft release notes.",
    });
    assert.equal(answer.parentId, null);
    assert.equal(answer.authorMemberId, SCOUT);
    // The agent's own message starts nothing.
    assert.equal((await runs()).length, 2);
    const shown = (await mira.call("GET", `/api/rooms/${chat.id}/messages`)).body;
    assert.deepEqual(
      shown.map((m: any) => m.id),
      [plain.id, mentioned.id, answer.id],
    );

    await hears.settle();
    const types = hears.events.map((e) => `${e.type}:${e.message?.id ?? e.run?.id ?? ""}`);
    for (const want of [`message.created:${answer.id}`, `run.updated:${made[0].id}`]) {
      assert.ok(types.includes(want), want);
    }
    hears.close();
  });

  it("answers a scheduled message when it's delivered into the chat", async () => {
    const mira = await as(MIRA);
    const chat = await openChat(mira);
    const scheduled = await mira.call("POST", "/api/scheduled", {
      roomId: chat.id,
      body: "Remind me what shipped last week.",
      sendAt: new Date(Date.now() + 3_600_000).toISOString(),
    });
    assert.equal(scheduled.status, 200, JSON.stringify(scheduled.body));
    await control("POST", "/_control/scheduled/deliver", { id: scheduled.body.id });
    const made = await runs();
    assert.equal(made.length, 1);
    assert.equal(made[0].roomId, chat.id);
  });

  it("resets into a new conversation, keeps the old one under past conversations, and continues it", async () => {
    const mira = await as(MIRA);
    const chat = await openChat(mira);
    const empty = await mira.call("POST", `/api/agent-chats/${chat.id}/reset`, {});
    assert.equal(empty.status, 409);

    const first = await say(mira, chat.id, "Draft the 0.7 notes");
    const hears = await listen(mira);
    const reset = await mira.call("POST", `/api/agent-chats/${chat.id}/reset`, {});
    assert.equal(reset.status, 200);
    const fresh = reset.body.conversationId;
    await hears.settle();
    const resetLine = hears.events.find((e) => e.type === "message.created")?.message;
    assert.equal(resetLine.kind, "system");
    assert.deepEqual(resetLine.system, { event: "chat_reset" });
    const updated = hears.events.find((e) => e.type === "conversation.updated")?.conversation;
    assert.equal(updated.currentConversationId, fresh);

    // The chat now shows only the new conversation (its reset line first).
    const now = (await mira.call("GET", `/api/rooms/${chat.id}/messages`)).body;
    assert.deepEqual(
      now.map((m: any) => m.id),
      [resetLine.id],
    );
    const second = await say(mira, chat.id, "Something else entirely");
    const list = (await mira.call("GET", `/api/agent-chats/${chat.id}/conversations`)).body;
    assert.deepEqual(
      list.map((c: any) => [c.title, c.messageCount, c.current]),
      [
        ["Something else entirely", 1, true],
        ["Draft the 0.7 notes", 1, false],
      ],
    );
    const old = list[1].id;
    const where = (id: string) =>
      mira.call("GET", `/api/agent-chats/${chat.id}/messages/${id}/conversation`);
    assert.deepEqual((await where(first.id)).body, { conversationId: old, current: false });
    assert.deepEqual((await where(second.id)).body, { conversationId: fresh, current: true });
    assert.equal((await where("msg-nope")).status, 404);

    await mira.call("POST", `/api/agent-chats/${chat.id}/conversations/${old}/continue`, {});
    const third = await say(mira, chat.id, "Back to the notes");
    const shown = (await mira.call("GET", `/api/rooms/${chat.id}/messages`)).body;
    // The picked-up line tells the chat's views to load the conversation again.
    assert.deepEqual(
      shown.map((m: any) => m.system?.event ?? m.id),
      [first.id, "chat_switch", third.id],
    );
    assert.deepEqual((await where(second.id)).body, { conversationId: fresh, current: false });
    hears.close();
  });

  it("pages a past conversation 60 messages at a time, oldest first", async () => {
    const mira = await as(MIRA);
    const chat = await openChat(mira);
    await control("POST", "/_control/messages/bulk", { roomId: chat.id, count: 130 });
    await say(mira, chat.id, "and one more");
    await mira.call("POST", `/api/agent-chats/${chat.id}/reset`, {});
    const [, past] = (await mira.call("GET", `/api/agent-chats/${chat.id}/conversations`)).body;
    assert.equal(past.messageCount, 131);
    const path = `/api/agent-chats/${chat.id}/conversations/${past.id}/messages`;
    const seen: string[] = [];
    let before = "";
    for (const size of [60, 60, 11]) {
      const page = (await mira.call("GET", `${path}${before ? `?before=${before}` : ""}`)).body;
      assert.equal(page.length, size);
      const times = page.map((m: any) => m.createdAt);
      assert.deepEqual(times, [...times].sort());
      seen.unshift(...page.map((m: any) => m.id));
      before = encodeURIComponent(page[0].createdAt);
    }
    assert.equal(new Set(seen).size, 131);
    assert.equal((await mira.call("GET", `${path}?before=${before}`)).body.length, 0);
    const other = await mira.call(
      "GET",
      `/api/agent-chats/${chat.id}/conversations/conv-1/messages`,
    );
    assert.equal(other.status, 404);
  });

  it("shares an answer in a room as the person's quoted message, starting no agent", async () => {
    const mira = await as(MIRA);
    const chat = await openChat(mira);
    const asked = await say(mira, chat.id, "Summarise the deploys");
    const [run] = await runs();
    const { message: answer } = await control("POST", `/_control/runs/${run.id}/reply`, {
      body: "Two deploys went out.\n\nAsk @scout for details.",
    });
    const general = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.name === "general",
    );
    const hears = await listen(await as(TOMAS));
    const shared = await mira.call("POST", `/api/agent-chats/${chat.id}/share`, {
      messageId: answer.id,
      toRoomId: general.id,
    });
    assert.equal(shared.status, 200, JSON.stringify(shared.body));
    assert.equal(shared.body.roomId, general.id);
    assert.equal(shared.body.authorMemberId, mira.memberId);
    assert.equal(
      shared.body.body,
      "Shared from my private chat with Scout:\n\n> Two deploys went out.\n>\n> Ask @scout for details.",
    );
    assert.equal((await runs()).length, 1);
    await hears.settle();
    assert.ok(
      hears.events.some((e) => e.type === "message.created" && e.message.id === shared.body.id),
    );
    hears.close();

    const cases: [string, unknown, number][] = [
      ["a room she isn't in", { messageId: answer.id, toRoomId: "r-111" }, 403],
      ["a private room she can't see", { messageId: answer.id, toRoomId: "d-112x" }, 404],
      ["a message of another conversation", { messageId: "msg-101", toRoomId: general.id }, 404],
      ["her own question is fine too", { messageId: asked.id, toRoomId: general.id }, 200],
    ];
    for (const [what, body, status] of cases) {
      const reply = await mira.call("POST", `/api/agent-chats/${chat.id}/share`, body);
      assert.equal(reply.status, status, what);
    }
  });

  it("cuts a long shared answer so the quoted message still fits", () => {
    const body = sharedBody("Scout", `${"a".repeat(2000)}\n${"b".repeat(2500)}`);
    assert.ok(body.length <= 4000, String(body.length));
    assert.ok(body.startsWith("Shared from my private chat with Scout:\n\n> aaa"));
    assert.ok(body.endsWith("b…"));
  });

  it("takes the notify choice for a chat", async () => {
    const mira = await as(MIRA);
    const chat = await openChat(mira);
    const set = await mira.call("PUT", `/api/rooms/${chat.id}/notify`, { notify: "off" });
    assert.equal(set.status, 200);
    assert.deepEqual([set.body.id, set.body.notify, set.body.notifyChosen], [chat.id, "off", true]);
    assert.equal((await openChat(mira)).notify, "off");
  });
});

describe("chat seed", () => {
  it("adds nothing to the default seed until asked, and lays the same data out again when asked twice", async () => {
    const mira = await as(MIRA);
    const before = (await mira.call("GET", "/api/conversations")).body.length;
    assert.deepEqual((await mira.call("GET", `/api/agents/${SCOUT}/memories`)).body, []);
    assert.deepEqual((await mira.call("GET", `/api/agents/${SCOUT}/episodes`)).body, []);

    const seed = await control("POST", "/_control/agents/chat-seed", {});
    assert.equal(seed.agentId, SCOUT);
    assert.equal(seed.gatewayId, "g-118");
    const after = (await mira.call("GET", "/api/conversations")).body;
    // Her chat with Scout and #releases.
    assert.equal(after.length, before + 2);
    const chat = after.find((c: any) => c.id === seed.chatId);
    assert.equal(chat.currentConversationId, seed.conversations.current);
    assert.equal(chat.unread, 0);

    const shape = async () => {
      const list = (await mira.call("GET", `/api/agent-chats/${seed.chatId}/conversations`)).body;
      return list.map((c: any) => [
        c.title,
        c.messageCount,
        c.current,
        c.imported?.runtime ?? null,
      ]);
    };
    const first = await shape();
    assert.deepEqual(first, [
      ["New conversation", 0, true, null],
      ["Wire up the release notes generator", 8, false, "claude-code"],
      ["What changed in the upload flow since 0.6.8?", 4, false, null],
      ["Tidy up the settings dialog", 10, false, "codex"],
    ]);
    const memories = (await mira.call("GET", `/api/agents/${SCOUT}/memories`)).body.length;

    // Change things, then seed again: the same chat, the same layout.
    await say(mira, seed.chatId, "Hello");
    await mira.call("DELETE", `/api/agents/${SCOUT}/memories/mem-ci-time`);
    const again = await control("POST", "/_control/agents/chat-seed", {});
    assert.equal(again.chatId, seed.chatId);
    assert.deepEqual(await shape(), first);
    assert.equal((await mira.call("GET", `/api/agents/${SCOUT}/memories`)).body.length, memories);
    assert.equal((await mira.call("GET", "/api/conversations")).body.length, before + 2);
    const general = (await mira.call("GET", `/api/rooms/${seed.rooms.general}/messages`)).body;
    assert.equal(general.filter((m: any) => m.body.startsWith("Can we move the 0.7")).length, 1);
  });

  it("puts Scout on Mira's laptop with history import, next to a computer without it and one offline", async () => {
    const seed = await control("POST", "/_control/agents/chat-seed", {});
    const mira = await as(MIRA);
    const computers = (await mira.call("GET", "/api/gateways")).body;
    const byName = Object.fromEntries(computers.map((g: any) => [g.name, g]));
    assert.deepEqual(
      ["Mira's laptop", "Mira's desktop", "Old mini"].map((n) => [
        byName[n].id,
        byName[n].online,
        byName[n].info.historyImport === true,
      ]),
      [
        [seed.gateways.laptop, true, true],
        [seed.gateways.desktop, true, false],
        [seed.gateways.mini, false, true],
      ],
    );
    const scout = (await mira.call("GET", "/api/members")).body.find((m: any) => m.id === SCOUT);
    assert.deepEqual(
      [scout.agent.gatewayId, scout.agent.workdir, scout.agent.purpose],
      ["g-118", "~/code/app/", "Research and release notes"],
    );
    // Online, so a chat message's run doesn't wait for the computer.
    await say(mira, seed.chatId, "What can you help me with?");
    const [run] = await runs();
    assert.equal(run.waitReason, null);
  });
});
