// @vitest-environment node
import { conversation, member } from "../lib/live/testing";
import type { Conversation, Message } from "../lib/live";
import { goToResult, jumpTarget, type ResultRoutes } from "./route";

const msg = (fields: Partial<Message>): Message => ({
  id: "m1",
  roomId: "r1",
  parentId: null,
  kind: "message",
  authorMemberId: "p1",
  body: "",
  createdAt: "2025-01-01T00:00:00Z",
  ...fields,
});

describe("jumping to a found message", () => {
  it.each([
    ["a reply opens its thread", { parentId: "root" }, "root"],
    ["a message with replies opens as a thread", { replyCount: 3 }, "m1"],
    ["a plain message opens no thread", { replyCount: 0 }, null],
  ])("%s", (_, fields, parentId) => {
    expect(jumpTarget(msg(fields))).toEqual({ roomId: "r1", messageId: "m1", parentId });
  });
});

describe("opening a found person or agent", () => {
  function routes(conversations: Conversation[], fields: Partial<ResultRoutes> = {}) {
    const log: string[] = [];
    const r: ResultRoutes = {
      viewerId: "me",
      conversations,
      agentChat: () => undefined,
      canUseAgent: () => true,
      makeAgentChat: async (id) => ({ id: `chat-${id}` }),
      makeDm: async (id) => ({ id: `dm-${id}` }),
      upsert: (c) => log.push(`upsert ${c.id}`),
      open: (id) => log.push(`open ${id}`),
      jump: (d) => log.push(`jump ${d.messageId}`),
      openAgentSettings: (id) => log.push(`settings ${id}`),
      fail: (text) => log.push(`fail ${text}`),
      ...fields,
    };
    return { r, log };
  }
  const person = member({ id: "p1" });
  const agent = member({ id: "a1", kind: "agent" });

  it("opens the existing one-to-one conversation, not a group or notes", async () => {
    const { r, log } = routes([
      conversation({ id: "group", kind: "dm", memberIds: ["me", "p1", "p2"] }),
      conversation({ id: "notes", kind: "dm", purpose: "notes", memberIds: ["me", "p1"] }),
      conversation({ id: "pair", kind: "dm", memberIds: ["p1", "me"] }),
    ]);
    await goToResult({ type: "person", member: person }, r);
    expect(log).toEqual(["open pair"]);
  });

  it("makes the conversation when there is none, and reports a refusal", async () => {
    const made = routes([]);
    await goToResult({ type: "person", member: person }, made.r);
    expect(made.log).toEqual(["upsert dm-p1", "open dm-p1"]);
    const refused = routes([], { makeDm: () => Promise.reject(new Error("Not allowed.")) });
    await goToResult({ type: "person", member: person }, refused.r);
    expect(refused.log).toEqual(["fail Not allowed."]);
  });

  it("does nothing for the viewer's own entry", async () => {
    const { r, log } = routes([]);
    await goToResult({ type: "person", member: member({ id: "me" }) }, r);
    expect(log).toEqual([]);
  });

  it.each([
    ["its chat", { agentChat: () => conversation({ id: "c-a1", kind: "agent" }) }, ["open c-a1"]],
    ["a new chat", {}, ["upsert chat-a1", "open chat-a1"]],
    ["its settings when the viewer may not use it", { canUseAgent: () => false }, ["settings a1"]],
  ])("an agent opens %s", async (_, fields, expected) => {
    const { r, log } = routes([], fields);
    await goToResult({ type: "agent", member: agent }, r);
    expect(log).toEqual(expected);
  });
});
