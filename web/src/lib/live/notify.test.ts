// @vitest-environment node
import {
  approvalNotification,
  messageNotification,
  notificationKind,
  permissionNotification,
  quietUntil,
  runNotification,
  usageNotification,
  type MessageContext,
} from "./notify";
import { conversation, member, message } from "./testing";
import type { Conversation, Member, Message, Run } from "./types";

const room = conversation({ id: "r-1", name: "design" });
const person = member({ id: "m-other", displayName: "Tomás Berg" });
const myAgent = member({
  id: "m-scout",
  kind: "agent",
  displayName: "Scout",
  agent: { ownerMemberId: "m-me" },
});
const theirAgent = member({
  id: "m-quill",
  kind: "agent",
  displayName: "Quill",
  agent: { ownerMemberId: "m-other" },
});
const authors: Record<string, Member> = {
  [person.id]: person,
  [myAgent.id]: myAgent,
  [theirAgent.id]: theirAgent,
};

function ctx(
  fields: Partial<Message> = {},
  c: Partial<Conversation> = {},
  extra: Partial<MessageContext> = {},
): MessageContext {
  const m = message({ id: "m-1", roomId: "r-1", body: "hello there", ...fields });
  return {
    message: m,
    conversation: { ...room, ...c },
    viewerId: "m-me",
    viewerHandle: "nelka",
    author: m.authorMemberId ? authors[m.authorMemberId] : undefined,
    root: undefined,
    follow: null,
    activeConversationId: null,
    ...extra,
  };
}

const mineRoot = message({ id: "root", roomId: "r-1", authorMemberId: "m-me" });
const publish = { app: { card: "publish_request", status: "open", appName: "Budget" } };

describe("message notification decision", () => {
  it.each<[string, MessageContext, string | null]>([
    ["a plain room message with notify mentions", ctx(), null],
    ["a room message with notify all", ctx({}, { notify: "all" }), "message"],
    ["a direct message", ctx({}, { kind: "dm" }), "mention"],
    ["a mention of the viewer", ctx({ body: "@nelka look" }), "mention"],
    ["a room mention", ctx({ roomMention: true }), "mention"],
    [
      "a conversation that is off, even when mentioned",
      ctx({ body: "@nelka" }, { notify: "off" }),
      null,
    ],
    ["the viewer's own message", ctx({ authorMemberId: "m-me" }, { notify: "all" }), null],
    ["a system message", ctx({ kind: "system" }, { notify: "all" }), null],
    [
      "an agent in its private chat",
      ctx({ authorMemberId: "m-quill" }, { kind: "agent" }),
      "agent",
    ],
    [
      "an agent answering in the viewer's thread",
      ctx({ authorMemberId: "m-quill", parentId: "root" }, {}, { root: mineRoot }),
      "agent",
    ],
    ["an agent elsewhere in a room", ctx({ authorMemberId: "m-quill" }), null],
    [
      "an open publish request from the viewer's agent in a room",
      ctx({ authorMemberId: "m-scout", ...publish }),
      "needsYou",
    ],
    [
      "an open publish request from someone else's agent in a room",
      ctx({ authorMemberId: "m-quill", ...publish }),
      null,
    ],
    [
      "a reply in a followed thread",
      ctx({ parentId: "root" }, {}, { follow: { following: true, muted: false } }),
      "message",
    ],
    [
      "a reply in a muted thread of a direct message",
      ctx({ parentId: "root" }, { kind: "dm" }, { follow: { following: true, muted: true } }),
      null,
    ],
    [
      "a mention in a muted thread",
      ctx({ parentId: "root", body: "@nelka" }, {}, { follow: { following: false, muted: true } }),
      "mention",
    ],
    [
      "a workspace bot while notify is still the default",
      ctx({ authorMemberId: null, bot: { name: "CI", kind: "github" } }),
      "message",
    ],
    [
      "a custom relay while notify is still the default",
      ctx({ authorMemberId: null, bot: { name: "Deploys", kind: "custom" } }),
      null,
    ],
    [
      "a bot after the viewer chose mentions",
      ctx({ authorMemberId: null, bot: { name: "CI", kind: "github" } }, { notifyChosen: true }),
      null,
    ],
  ])("%s", (_name, context, kind) => {
    expect(messageNotification(context)?.kind ?? null).toBe(kind);
  });

  it("writes the title, body, target, group and viewing flag", () => {
    const item = messageNotification(
      ctx(
        { id: "m-7", parentId: "root", body: "**Ship** it, @nelka `now`" },
        {},
        { activeConversationId: "r-1" },
      ),
    )!;
    expect(item).toMatchObject({
      kind: "mention",
      title: "Tomás Berg in #design",
      body: "Ship it, @nelka now",
      target: { kind: "message", roomId: "r-1", messageId: "m-7", parentId: "root" },
      key: "room:r-1",
      viewing: true,
    });
    expect(item.burstTitle?.(3)).toBe("3 new messages in #design");
  });

  it.each([
    [{ kind: "agent" as const }, "your private chat"],
    [{ kind: "dm" as const }, "a direct message"],
  ])("names the place of %j as %s", (c, where) => {
    expect(messageNotification(ctx({}, c))?.title).toBe(`Tomás Berg in ${where}`);
  });

  it("falls back to the bot's name, then Someone; cuts the body at 180 characters", () => {
    const bot = messageNotification(
      ctx({ authorMemberId: null, bot: { name: "CI" }, body: "x".repeat(300) }, { notify: "all" }),
    )!;
    expect(bot.title).toBe("CI in #design");
    expect(bot.body).toHaveLength(180);
    expect(messageNotification(ctx({ authorMemberId: "m-gone" }, { notify: "all" }))?.title).toBe(
      "Someone in #design",
    );
  });

  it("never groups what needs the viewer", () => {
    const item = messageNotification(ctx({ authorMemberId: "m-scout", ...publish }))!;
    expect(item.key).toBeUndefined();
    expect(item.body).toBe("Budget is ready to publish · Preview it, then publish or decline.");
  });
});

describe("notification kind", () => {
  it.each([
    [{ mentioned: true, direct: true, agentAnswer: true, needsYou: true }, "needsYou"],
    [{ mentioned: true, direct: false, agentAnswer: true, needsYou: false }, "agent"],
    [{ mentioned: false, direct: true, agentAnswer: false, needsYou: false }, "mention"],
    [{ mentioned: false, direct: false, agentAnswer: false, needsYou: false }, "message"],
  ])("%j is %s", (flags, kind) => {
    expect(notificationKind(flags)).toBe(kind);
  });
});

const names: Record<string, string> = { "m-me": "Nelka", "m-scout": "Scout", "m-other": "Tomás" };
const nameOf = (id: string | null | undefined) => (id ? names[id] : undefined);

describe("run notifications", () => {
  const run = (fields: Partial<Run>): Run => ({
    id: "run-1",
    agentMemberId: "m-scout",
    status: "running",
    roomId: "r-1",
    requestedBy: "m-me",
    triggerMessageId: "root",
    threadRootId: "root",
    ...fields,
  });
  const change = (before: Run | undefined, after: Run, starts = new Set<string>()) => ({
    before,
    after,
    viewerId: "m-me",
    notifyWhenStarts: starts,
    activeConversationId: "r-1",
  });

  it("tells the viewer once when a run they wait for starts", () => {
    const starts = new Set(["run-1"]);
    const item = runNotification(change(run({ status: "queued" }), run({}), starts), nameOf);
    expect(item).toMatchObject({
      kind: "agent",
      title: "Scout started",
      body: "It's working on your request now.",
      target: { kind: "message", roomId: "r-1", messageId: "root", parentId: null },
    });
    expect(starts.size).toBe(0);
    expect(runNotification(change(run({ status: "queued" }), run({}), starts), nameOf)).toBeNull();
  });

  it.each<[string, Run | undefined, Run, boolean]>([
    ["a known run of the viewer's that failed", run({}), run({ status: "failed" }), true],
    ["a run first seen failed", undefined, run({ status: "failed" }), false],
    ["a run that had already failed", run({ status: "failed" }), run({ status: "failed" }), false],
    ["someone else's run", run({}), run({ status: "failed", requestedBy: "m-other" }), false],
  ])("%s: failure notice %s", (_name, before, after, expected) => {
    expect(!!runNotification(change(before, after), nameOf)).toBe(expected);
  });

  it("writes the failure with its error, cut, on the trigger in its thread", () => {
    const item = runNotification(
      change(
        run({}),
        run({
          status: "failed",
          agentMemberId: "m-gone",
          error: "e".repeat(200),
          triggerMessageId: "reply-3",
        }),
      ),
      nameOf,
    )!;
    expect(item).toMatchObject({
      kind: "error",
      title: "An agent couldn't finish",
      viewing: true,
      target: { kind: "message", roomId: "r-1", messageId: "reply-3", parentId: "root" },
    });
    expect(item.body).toHaveLength(180);
    expect(runNotification(change(run({}), run({ status: "failed" })), nameOf)?.body).toBe(
      "Its run failed.",
    );
  });
});

describe("approvals, permission requests and budgets", () => {
  it("asks for a decision on an approval", () => {
    const item = approvalNotification(
      {
        run: {
          id: "run-1",
          agentMemberId: "m-gone",
          status: "approval",
          requestedBy: "m-other",
          roomId: "r-1",
          triggerMessageId: "t-1",
          threadRootId: null,
        },
        text: "Please **deploy** to `prod`",
        where: "#ops",
      },
      nameOf,
    );
    expect(item).toEqual({
      kind: "needsYou",
      title: "Tomás asks your agent in #ops",
      body: "Please deploy to prod · Approve or decline in Pellmora.",
      target: { kind: "message", roomId: "r-1", messageId: "t-1", parentId: null },
    });
  });

  it("asks for an OK on a permission request", () => {
    const item = permissionNotification(
      {
        id: "p-1",
        agentMemberId: "m-scout",
        roomId: "r-1",
        summary: "s".repeat(170),
        where: "#ops",
      },
      nameOf,
    );
    expect(item.title).toBe("Scout needs your OK");
    expect(item.body).toBe(`${"s".repeat(160)} · in #ops. Allow or deny it in Pellmora.`);
    expect(item.target).toEqual({ kind: "conversation", id: "r-1" });
    expect(permissionNotification({ id: "p-2" }, nameOf).title).toBe("Your agent needs your OK");
  });

  it.each([
    [
      { agentId: "m-scout", period: "day", level: "reached", onExceed: "pause" },
      "Scout's daily budget is used up",
      "New requests wait until it starts again, or until it's raised.",
      "agents",
    ],
    [
      { agentId: "m-scout", period: "month", level: "warning" },
      "Scout's monthly budget is 80% used",
      "See its usage in Settings.",
      "agents",
    ],
    [
      { agentId: null, period: "week", level: "reached", onExceed: "notify" },
      "The workspace's cap is used up",
      "See its usage in Settings.",
      "workspace",
    ],
  ])("budget notice %j", (notice, title, body, tab) => {
    expect(usageNotification(notice, nameOf)).toEqual({
      kind: "needsYou",
      title,
      body,
      target: { kind: "settings", tab },
    });
  });
});

describe("quiet hours from status", () => {
  it.each([
    [{ emoji: "🔕", expiresAt: "2025-01-01T18:00:00Z" }, "2025-01-01T18:00:00Z"],
    [{ emoji: "🔕", expiresAt: null }, "9999-12-31T00:00:00Z"],
    [{ emoji: "🌴", expiresAt: "2025-01-01T18:00:00Z" }, null],
    [null, null],
  ])("%j is quiet until %s", (status, until) => {
    expect(quietUntil(status)).toBe(until);
  });
});
