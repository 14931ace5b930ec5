// @vitest-environment node
import { conversation } from "../../lib/live/testing";
import type { MessageRecord } from "../types";
import { hoverSet, menuPlan } from "./rules";

const NOW = Date.UTC(2025, 0, 1, 12, 0, 0);
const room = conversation({ id: "r-1", name: "general" });
const watched = conversation({
  id: "d-1",
  kind: "dm",
  purpose: "agent_chat",
  memberIds: ["a-1", "a-2"],
  observerIds: ["m-me"],
  canPost: false,
});

function message(fields: Partial<MessageRecord> = {}): MessageRecord {
  return {
    id: "msg-1",
    roomId: "r-1",
    parentId: null,
    kind: "message",
    authorMemberId: "m-me",
    body: "Notes from the call",
    createdAt: new Date(NOW - 5 * 60_000).toISOString(),
    ...fields,
  };
}

describe("hover actions", () => {
  const base = { conversation: room, myId: "m-me", threads: true, editable: true };
  it.each([
    [
      "a plain message",
      message(),
      base,
      { react: true, replyInThread: true, edit: true, rest: true },
    ],
    [
      "a watched conversation",
      message(),
      { ...base, conversation: watched },
      { react: false, replyInThread: false, edit: true, rest: true },
    ],
    [
      "a room the user may only read",
      message(),
      { ...base, conversation: { ...room, canPost: false } },
      { react: false, replyInThread: false, edit: true, rest: true },
    ],
    [
      "an observer note",
      message({ observerNote: true }),
      base,
      { react: false, replyInThread: false, edit: true, rest: true },
    ],
    [
      "a deleted message",
      message({ deleted: true }),
      base,
      { react: false, replyInThread: true, edit: false, rest: false },
    ],
    [
      "a deleted message where threads aren't allowed",
      message({ deleted: true }),
      { ...base, threads: false },
      { react: false, replyInThread: false, edit: false, rest: false },
    ],
    [
      "a deleted message in a watched conversation",
      message({ deleted: true }),
      { ...base, conversation: watched },
      { react: false, replyInThread: false, edit: false, rest: false },
    ],
    [
      "a reply",
      message({ parentId: "msg-0" }),
      base,
      { react: true, replyInThread: false, edit: true, rest: true },
    ],
    [
      "someone else's message",
      message({ authorMemberId: "m-other" }),
      { ...base, editable: false },
      { react: true, replyInThread: true, edit: false, rest: true },
    ],
  ])("%s", (_name, m, ctx, expected) => {
    expect(hoverSet(m, ctx)).toEqual(expected);
  });
});

describe("the menu's entries", () => {
  const all = ["message-actions", "knowledge", "notes", "message-delete"];
  const ctx = { conversation: room, myId: "m-me", features: all, deleteMinutes: 15, now: NOW };

  it("offers everything for the user's own message in a plain room", () => {
    expect(menuPlan(message(), ctx)).toEqual({
      messageActions: true,
      sendToYourself: true,
      pin: true,
      knowledgeRoom: "general",
      copyText: true,
      followRoot: null,
      relays: true,
      delete: true,
    });
  });

  it("leaves out what needs the feature flags", () => {
    expect(menuPlan(message(), { ...ctx, features: [] })).toMatchObject({
      messageActions: false,
      sendToYourself: false,
      knowledgeRoom: null,
      relays: false,
      delete: false,
      pin: true,
      copyText: true,
    });
  });

  it.each([
    ["a private room", message(), { private: true }],
    ["an archived room", message(), { archivedAt: "2025-01-01T00:00:00Z" }],
    ["a special-purpose room", message(), { purpose: "huddle_notes" }],
    ["a direct message", message(), { kind: "dm" as const }],
    ["a task card", message({ taskCard: { id: "t-1" } }), {}],
    ["an empty body", message({ body: "  \n" }), {}],
  ])("proposes no knowledge page for %s", (_name, m, change) => {
    expect(menuPlan(m, { ...ctx, conversation: { ...room, ...change } }).knowledgeRoom).toBeNull();
  });

  it("keeps sending to yourself out of the notes conversation and system rows", () => {
    const notes = conversation({ id: "n-1", kind: "dm", purpose: "notes", memberIds: ["m-me"] });
    expect(menuPlan(message(), { ...ctx, conversation: notes }).sendToYourself).toBe(false);
    expect(menuPlan(message({ kind: "system" }), ctx).sendToYourself).toBe(false);
  });

  it("leaves pin and relays out of a watched conversation, and relays out of archived rooms", () => {
    expect(menuPlan(message(), { ...ctx, conversation: watched })).toMatchObject({
      pin: false,
      relays: false,
    });
    const archived = { ...room, archivedAt: "2025-01-01T00:00:00Z" };
    expect(menuPlan(message(), { ...ctx, conversation: archived })).toMatchObject({
      pin: true,
      relays: false,
      delete: false,
    });
  });

  it.each([
    ["a reply follows its root", message({ parentId: "root-1" }), "root-1"],
    ["a root with replies follows itself", message({ replyCount: 2 }), "msg-1"],
    ["a message without replies has nothing to follow", message({ replyCount: 0 }), null],
  ])("%s", (_name, m, root) => {
    expect(menuPlan(m, ctx).followRoot).toBe(root);
  });

  it.each([
    ["someone else's message", message({ authorMemberId: "m-other" }), ctx],
    ["no time limit set", message(), { ...ctx, deleteMinutes: 0 }],
    ["past the time limit", message({ createdAt: new Date(NOW - 15 * 60_000).toISOString() }), ctx],
    ["a relay's message", message({ bot: { id: "b-1", name: "CI" } }), ctx],
    ["a conversation that isn't loaded", message(), { ...ctx, conversation: undefined }],
  ])("offers no delete for %s", (_name, m, c) => {
    expect(menuPlan(m, c).delete).toBe(false);
  });
});
