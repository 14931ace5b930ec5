// @vitest-environment node
import { conversation, member, message } from "../lib/live/testing";
import type { Run } from "../lib/live";
import { answeringAgent } from "./answering";

const sage = member({ id: "a-sage", kind: "agent", displayName: "Sage", handle: "sage" });
const members = new Map([[sage.id, sage]]);
const room = conversation({ id: "r-1", answerAgentId: "a-sage" });
const lookups = (canUse = true) => ({
  member: (id: string) => members.get(id),
  canUseAgent: () => canUse,
});

describe("the room's answering agent", () => {
  it("is the room's agent, with a note when it isn't shared with the user", () => {
    expect(answeringAgent(room, lookups())).toEqual({ name: "Sage", handle: "sage" });
    expect(answeringAgent(room, lookups(false))).toEqual({
      name: "Sage",
      handle: "sage",
      note: "isn't shared with you",
    });
  });

  it("is nobody without one, or when it is hidden or unknown", () => {
    expect(answeringAgent(conversation({ id: "r-2" }), lookups())).toBeNull();
    const hidden = { member: () => ({ ...sage, hidden: true }), canUseAgent: () => true };
    expect(answeringAgent(room, hidden)).toBeNull();
    expect(
      answeringAgent(conversation({ id: "r", answerAgentId: "a-gone" }), lookups()),
    ).toBeNull();
  });

  it("answers in a thread only that it started or that started one of its runs", () => {
    const own = message({ roomId: "r-1", authorMemberId: "a-sage" });
    const asked = message({ roomId: "r-1", authorMemberId: "m-1" });
    const other = message({ roomId: "r-1", authorMemberId: "m-1" });
    const runs = [
      { id: "run-1", agentMemberId: "a-sage", status: "done", triggerMessageId: asked.id },
      { id: "run-2", agentMemberId: "a-other", status: "done", triggerMessageId: other.id },
    ] as Run[];
    expect(answeringAgent(room, lookups(), { root: own, runs: [] })?.handle).toBe("sage");
    expect(answeringAgent(room, lookups(), { root: asked, runs })?.handle).toBe("sage");
    expect(answeringAgent(room, lookups(), { root: other, runs })).toBeNull();
    expect(answeringAgent(room, lookups(), { root: undefined, runs })).toBeNull();
  });
});
