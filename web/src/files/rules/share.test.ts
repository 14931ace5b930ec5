// @vitest-environment node
import { conversation, member } from "../../lib/live/testing";
import type { FileRecord } from "../../messages";
import { agentOwnedBy, canShareFile } from "./share";

const members = new Map(
  [
    member({ id: "m-x" }),
    member({ id: "a-mine", kind: "agent", agent: { ownerMemberId: "m-me" } }),
    member({ id: "a-other", kind: "agent", agent: { ownerMemberId: "m-x" } }),
  ].map((m) => [m.id, m]),
);

describe("who may share a file outside its conversation", () => {
  const file = (over: Partial<FileRecord>): FileRecord => ({ id: "f-1", ...over });
  const room = conversation({ id: "r" });
  const privateRoom = conversation({ id: "r", private: true });
  const dm = conversation({ id: "d", kind: "dm" });
  it.each([
    ["the server says no, even in a public room", file({ canShare: false }), room, false],
    [
      "the server's word wins over the uploader's",
      file({ canShare: false, uploadedBy: "m-me" }),
      room,
      false,
    ],
    ["the server says yes, even in a DM", file({ canShare: true, uploadedBy: "m-x" }), dm, true],
    ["anyone, from a public room", file({ uploadedBy: "m-x" }), room, true],
    ["not someone else's, from a private room", file({ uploadedBy: "m-x" }), privateRoom, false],
    ["the uploader, from a private room", file({ uploadedBy: "m-me" }), privateRoom, true],
    ["their own, from a DM", file({ uploadedBy: "m-me" }), dm, true],
    ["their agent's, from a private room", file({ uploadedBy: "a-mine" }), privateRoom, true],
    ["another's agent's", file({ uploadedBy: "a-other" }), privateRoom, false],
    ["a conversation they don't know", file({ uploadedBy: "m-x" }), null, false],
    ["a conversation they don't know (undefined)", file({ uploadedBy: "m-x" }), undefined, false],
    ["a file with no uploader, from a DM", file({}), dm, false],
  ])("%s", (_, f, c, allowed) => {
    expect(
      canShareFile(f, {
        conversation: c,
        meId: "m-me",
        ownsAgent: agentOwnedBy(members, "m-me"),
      }),
    ).toBe(allowed);
  });

  it("gives nothing to a viewer who isn't known, outside a public room", () => {
    const ctx = { conversation: dm, meId: undefined, ownsAgent: () => true };
    expect(canShareFile(file({ uploadedBy: "a-mine" }), ctx)).toBe(false);
    expect(canShareFile(file({ uploadedBy: "m-x" }), { ...ctx, conversation: room })).toBe(true);
  });

  it.each([
    ["a-mine", "m-me", true],
    ["a-other", "m-me", false],
    ["m-x", "m-me", false],
    ["nobody", "m-me", false],
    ["a-mine", undefined, false],
  ])("agent %s is owned by %s: %s", (id, meId, owned) => {
    expect(agentOwnedBy(members, meId)(id)).toBe(owned);
  });
});
