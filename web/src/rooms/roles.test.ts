// @vitest-environment node
import { conversation, member } from "../lib/live/testing";
import { canManageRoom, canRemoveAgent, canRemovePerson } from "./roles";

const on = { id: "w-1", name: "Atlas", capabilities: { features: ["room-archive"] } };
const off = { id: "w-1", name: "Atlas", capabilities: { features: [] } };
const me = member({ id: "m-me", role: "member" });
const owner = member({ id: "m-me", role: "owner" });
const mine = conversation({ id: "r-1", name: "launch", createdBy: "m-me" });
const theirs = conversation({ id: "r-2", name: "ops", createdBy: "m-rina" });

describe("who may archive, move and delete a room", () => {
  it.each([
    ["the creator, feature on", mine, me, on, true],
    ["a workspace owner of someone else's room", theirs, owner, on, true],
    ["someone else's room", theirs, me, on, false],
    [
      "a room made with the workspace (no creator), not an owner",
      { ...theirs, createdBy: undefined },
      me,
      on,
      false,
    ],
    ["the creator with the feature off", mine, me, off, false],
    ["an owner, but the room has a purpose", { ...mine, purpose: "agent_pair" }, owner, on, false],
    ["a direct message", { ...mine, kind: "dm" as const }, owner, on, false],
    ["nobody signed in", mine, undefined, on, false],
  ])("%s", (_name, room, viewer, workspace, allowed) => {
    expect(canManageRoom(room, viewer, workspace)).toBe(allowed);
  });
});

describe("removing people and agents", () => {
  it("lets the creator and owners remove others, never themselves", () => {
    expect(canRemovePerson(mine, me, "m-rina")).toBe(true);
    expect(canRemovePerson(mine, me, "m-me")).toBe(false);
    expect(canRemovePerson(theirs, owner, "m-rina")).toBe(true);
    expect(canRemovePerson(theirs, me, "m-tomas")).toBe(false);
  });

  it("lets whoever added an agent remove it, besides the creator and owners", () => {
    const added = { memberId: "a-scout", addedBy: "m-me" };
    const byRina = { memberId: "a-scout", addedBy: "m-rina" };
    expect(canRemoveAgent(theirs, me, added)).toBe(true);
    expect(canRemoveAgent(theirs, me, byRina)).toBe(false);
    expect(canRemoveAgent(mine, me, byRina)).toBe(true);
    expect(canRemoveAgent(theirs, owner, byRina)).toBe(true);
  });
});
