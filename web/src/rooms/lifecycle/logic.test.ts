import type { DirectoryEntry } from "../../lib/accounts/directory";
import { deleteNameMatches, moveResultLines, moveTargets, type MoveResult } from "./logic";

describe("the name typed to delete a room", () => {
  it.each([
    ["launch-plan", true],
    ["#launch-plan", true],
    ["  launch-plan  ", true],
    [" #launch-plan\t", true],
    ["Launch-plan", false],
    ["#Launch-Plan", false],
    ["##launch-plan", false],
    ["# launch-plan", false],
    ["launch", false],
    ["", false],
    ["#", false],
  ])("%j → %s", (typed, ok) => {
    expect(deleteNameMatches(typed, "launch-plan")).toBe(ok);
  });
});

describe("where a room can move", () => {
  const account = (server: string) => ({ server, token: "t", userId: "u", name: "N", email: "e" });
  const directory: DirectoryEntry[] = [
    {
      account: account("https://a.example"),
      workspaces: [
        { id: "w-1", name: "Atlas" },
        { id: "w-birch", name: "Birch Studio" },
      ],
      reachable: true,
      lastSeenAt: null,
    },
    {
      account: account("https://b.example"),
      workspaces: [{ id: "w-9", name: "Elsewhere" }],
      reachable: true,
      lastSeenAt: null,
    },
  ];

  it("lists the other workspaces of the same server only", () => {
    expect(moveTargets(directory, "https://a.example", "w-1").map((w) => w.name)).toEqual([
      "Birch Studio",
    ]);
    expect(moveTargets(directory, "https://c.example", "w-1")).toEqual([]);
  });
});

describe("the move result screen", () => {
  const base: MoveResult = {
    room: { id: "r-9", name: "launch" },
    workspaceName: "Birch Studio",
    messages: 1,
    formerAuthors: 0,
    originalArchived: true,
    skipped: {},
  };

  it("says a single message and an archived original, and nothing skipped", () => {
    expect(moveResultLines(base)).toEqual([
      "Moved 1 message.",
      "It is #launch there, and the original is archived here.",
    ]);
  });

  it("counts former authors, untouched originals, agents and every skipped kind", () => {
    const lines = moveResultLines({
      ...base,
      messages: 12345,
      formerAuthors: 3,
      originalArchived: false,
      skipped: {
        agents: ["Scout", "Otter"],
        runs: 1200,
        automations: 1,
        apps: 2,
        polls: 1,
        voiceCalls: 0,
        scheduledMessages: 1,
        savedMessages: 4,
      },
    });
    expect(lines).toEqual([
      "Moved 12,345 messages. 3 authors aren't in Birch Studio and show as former members.",
      "It is #launch there, and the original is untouched.",
      "Agents stay where they are: Scout and Otter.",
      "Not moved: 1,200 agent runs, 1 automation, 2 apps, the votes on 1 poll, 1 scheduled message and 4 saved messages.",
    ]);
  });

  it("uses the singular for one former author and plurals for several polls", () => {
    const lines = moveResultLines({
      ...base,
      messages: 2,
      formerAuthors: 1,
      skipped: { polls: 3 },
    });
    expect(lines[0]).toBe(
      "Moved 2 messages. 1 author isn't in Birch Studio and shows as a former member.",
    );
    expect(lines[2]).toBe("Not moved: the votes on 3 polls.");
  });
});
