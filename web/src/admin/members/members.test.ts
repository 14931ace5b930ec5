// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Member } from "../../lib/api/types";
import {
  agentsByOwner,
  menuEntries,
  memberSearch,
  orderMembers,
  removalText,
  removedText,
  searchMembers,
} from "./members";

const person = (id: string, displayName: string, extra: Partial<Member> = {}): Member => ({
  id,
  kind: "human",
  displayName,
  handle: displayName.split(" ")[0]!.toLowerCase(),
  ...extra,
});

const people = [
  person("m1", "Rina Solberg", {
    title: "Product designer",
    pronouns: "she/her",
    email: "rina@birch.example",
  }),
  person("m2", "Arlo Fenwick", {
    title: "Backend engineer",
    email: "arlo@birch.example",
    role: "owner",
  }),
  person("m3", "Mira Okafor", {
    title: "Designer, brand",
    pronouns: "they/them",
    email: "mira@ops.example",
  }),
  person("m4", "Ömer Aydın", { handle: "omer_a", title: "" }),
];

describe("member search", () => {
  it.each([
    ["", false, ["m1", "m2", "m3", "m4"]],
    ["   ", false, ["m1", "m2", "m3", "m4"]],
    ["designer", false, ["m1", "m3"]],
    // Every word must match somewhere, in any field and any order.
    ["designer rina", false, ["m1"]],
    ["designer arlo", false, []],
    ["DESIGNER brand", false, ["m3"]],
    ["@arlo", false, ["m2"]],
    ["they/them", false, ["m3"]],
    // Handles read "_" as a space, as the select menus do.
    ["omer a", false, ["m4"]],
    // E-mail only for owners.
    ["birch.example", false, []],
    ["birch.example", true, ["m1", "m2"]],
    ["ops.example designer", true, ["m3"]],
    // No word matches across two fields.
    ["designer she", false, ["m1"]],
    ["designershe", false, []],
  ])("%j (owner: %s) keeps %j", (query, owner, ids) => {
    expect(searchMembers(people, query, owner).map((m) => m.id)).toEqual(ids);
  });
});

describe("member search while typing", () => {
  it("narrows from the last answer only when the query grows, and matches a fresh search", () => {
    const search = memberSearch(people, true);
    const typed = [
      "d",
      "de",
      "design",
      "designer",
      "designer ",
      "designer o",
      "designer",
      "de",
      "",
      "r",
      "rina x",
    ];
    for (const query of typed) {
      expect(
        search(query).map((m) => m.id),
        query,
      ).toEqual(searchMembers(people, query, true).map((m) => m.id));
    }
  });
});

describe("member order", () => {
  it("puts the user first, then everyone by name", () => {
    const ordered = orderMembers(people, "m3").map((m) => m.displayName);
    expect(ordered).toEqual(["Mira Okafor", "Arlo Fenwick", "Ömer Aydın", "Rina Solberg"]);
  });
});

describe("row menu", () => {
  const labels = (m: Member, meId: string, isOwner: boolean, agentOwnership = true) =>
    menuEntries(m, { meId, isOwner, agentOwnership }).map((e) => e.label);

  it.each([
    [
      "an owner about someone else",
      people[0]!,
      "m2",
      true,
      true,
      [
        "View profile",
        "Message",
        "Copy @handle",
        "Copy email",
        "Remove from workspace",
        "Make owner",
      ],
    ],
    [
      "an owner about another owner, without agent ownership",
      people[1]!,
      "m9",
      true,
      false,
      ["View profile", "Message", "Copy @handle", "Copy email", "Remove as owner"],
    ],
    [
      "an owner about themselves",
      people[1]!,
      "m2",
      true,
      true,
      ["View profile", "Edit your profile", "Copy @handle", "Copy email", "Remove as owner"],
    ],
    ["a member", people[1]!, "m1", false, true, ["View profile", "Message", "Copy @handle"]],
  ])("%s", (_, member, meId, isOwner, ownership, expected) => {
    expect(labels(member, meId, isOwner, ownership)).toEqual(expected);
  });
});

describe("removal texts", () => {
  it.each([
    [0, "Ana was removed."],
    [1, "Ana was removed. 1 agent waits for a new owner."],
    [2, "Ana was removed. 2 agents wait for a new owner."],
  ])("%d agents waiting", (n, text) => {
    expect(removedText("Ana", n)).toBe(text);
  });

  it("mentions pausing agents only when they own some", () => {
    expect(removalText(0)).not.toContain("pause");
    expect(removalText(2)).toContain(
      "Their computers disconnect. Their 2 agents pause, without their MCP servers or private memories, until you or a maintainer hands each to someone. What they said and did stays theirs.",
    );
  });

  it("groups agents by owner", () => {
    const agents = [
      { id: "a1", kind: "agent", displayName: "Scout", agent: { ownerMemberId: "m1" } },
      { id: "a2", kind: "agent", displayName: "Quill", agent: { ownerMemberId: "m1" } },
      { id: "a3", kind: "agent", displayName: "Hub", agent: { ownerMemberId: null } },
    ] as Member[];
    expect([...agentsByOwner(agents)]).toEqual([["m1", ["Scout", "Quill"]]]);
  });
});
