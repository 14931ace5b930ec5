import type { FollowedThread } from "../lib/api/activity";
import { message } from "../lib/live/testing";
import { applyThreadEvent, threadTarget } from "./ThreadsList";

const root = message({ id: "root", roomId: "r-1" });
const r1 = message({ id: "r1", roomId: "r-1", parentId: "root" });
const r2 = message({ id: "r2", roomId: "r-1", parentId: "root" });

const thread = (fields: Partial<FollowedThread> = {}): FollowedThread => ({
  root,
  replies: [r1, r2],
  replyCount: 5,
  lastReplyAt: r2.createdAt,
  unread: 0,
  firstUnreadId: null,
  ...fields,
});

const created = (authorMemberId: string) => ({
  type: "message.created",
  message: message({
    id: `new-${authorMemberId}`,
    roomId: "r-1",
    parentId: "root",
    authorMemberId,
    createdAt: "2026-12-16T10:00:00.000Z",
  }),
});

describe("live changes to a followed thread", () => {
  it("counts someone else's new reply as unread, pointing at it when nothing was", () => {
    const after = applyThreadEvent(thread(), created("m-other"), "m-me")!;
    expect(after).toMatchObject({
      replyCount: 6,
      unread: 1,
      firstUnreadId: "new-m-other",
      lastReplyAt: "2026-12-16T10:00:00.000Z",
    });
    expect(after.replies.map((r) => r.id)).toEqual(["r1", "r2", "new-m-other"]);
    const again = applyThreadEvent(after, created("m-third"), "m-me")!;
    expect(again).toMatchObject({ unread: 2, firstUnreadId: "new-m-other" });
  });

  it("doesn't raise the unread count for the viewer's own reply", () => {
    const after = applyThreadEvent(thread(), created("m-me"), "m-me")!;
    expect(after).toMatchObject({ replyCount: 6, unread: 0, firstUnreadId: null });
    expect(after.replies).toHaveLength(3);
  });

  it("drops the card when its root is deleted, and a reply without going below none", () => {
    expect(applyThreadEvent(thread(), { type: "message.deleted", messageId: "root" }, "m")).toBe(
      null,
    );
    const after = applyThreadEvent(
      thread({ replyCount: 0 }),
      { type: "message.deleted", messageId: "r1" },
      "m",
    )!;
    expect(after.replies.map((r) => r.id)).toEqual(["r2"]);
    expect(after.replyCount).toBe(0);
  });

  it("replaces an edited root or reply and ignores other threads", () => {
    const edited = { ...r2, body: "edited" };
    const after = applyThreadEvent(thread(), { type: "message.updated", message: edited }, "m")!;
    expect(after.replies[1]!.body).toBe("edited");
    const t = thread();
    const other = { type: "message.created", message: message({ roomId: "r-1", parentId: "x" }) };
    expect(applyThreadEvent(t, other, "m")).toBe(t);
  });
});

it.each([
  ["the first unread reply", thread({ unread: 1, firstUnreadId: "r2" }), "r2"],
  ["else the last reply", thread(), "r2"],
  ["else the root", thread({ replies: [] }), "root"],
])("opens at %s", (_name, t, id) => {
  expect(threadTarget(t)).toBe(id);
});
