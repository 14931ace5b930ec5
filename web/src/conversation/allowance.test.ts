// @vitest-environment node
import { conversation, member } from "../lib/live/testing";
import { roomMentionAllowance } from "./allowance";

const members = new Map(
  [
    member({ id: "m-1" }),
    member({ id: "m-2" }),
    member({ id: "m-3" }),
    member({ id: "a-1", kind: "agent" }),
    member({ id: "a-2", kind: "agent" }),
  ].map((m) => [m.id, m]),
);
const lookup = (id: string) => members.get(id);
const ON = ["room-mention"];

describe("the @room allowance", () => {
  it.each([
    ["two people and an agent", { memberIds: ["m-1", "m-2", "a-1"] }, ON, null],
    [
      "three people",
      { memberIds: ["m-1", "m-2", "m-3", "a-1", "a-2"] },
      ON,
      { people: 3, aliases: false },
    ],
    [
      "three people with the aliases",
      { memberIds: ["m-1", "m-2", "m-3"] },
      [...ON, "channel-mention"],
      { people: 3, aliases: true },
    ],
    ["no feature", { memberIds: ["m-1", "m-2", "m-3"] }, ["channel-mention"], null],
    ["an agent chat", { kind: "agent" as const, memberIds: ["m-1", "m-2", "m-3"] }, ON, null],
    [
      "a conversation between agents",
      { kind: "dm" as const, purpose: "agent_chat", memberIds: ["m-1", "m-2", "m-3"] },
      ON,
      null,
    ],
    [
      "a group direct message of three",
      { kind: "dm" as const, memberIds: ["m-1", "m-2", "m-3"] },
      ON,
      { people: 3, aliases: false },
    ],
  ])("in %s", (_, fields, features, expected) => {
    expect(roomMentionAllowance(conversation({ id: "c", ...fields }), lookup, features)).toEqual(
      expected,
    );
  });
});
