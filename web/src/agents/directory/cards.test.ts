// @vitest-environment node
import type { DirectoryEntry } from "../clients/configs";
import { cardFacts, copiedText, copyName, exampleLines, runsOnOptions } from "./cards";

const entry = (over: Partial<DirectoryEntry> = {}): DirectoryEntry => ({
  agentId: "a-scout",
  name: "Scout",
  handle: "scout",
  purpose: "Research and release notes",
  online: false,
  runsOn: null,
  teammatesRun: null,
  requiresApproval: false,
  projects: [],
  examples: [],
  latestVersion: null,
  canUse: true,
  canCopy: true,
  ...over,
});

describe("a directory card", () => {
  it.each<[string, Partial<DirectoryEntry>, string[]]>([
    ["offline, nothing else known", {}, ["Offline"]],
    [
      "everything it can say, in order",
      {
        online: true,
        runsOn: "Mira's laptop",
        teammatesRun: "isolated",
        requiresApproval: true,
        projects: [{ name: "Hollin" }, { name: "Atlas web" }],
        latestVersion: { id: "v2", version: 2, summary: " Shorter notes " },
      },
      [
        "Online",
        "Runs on Mira's laptop",
        "teammates' requests run isolated",
        "its owner approves your requests first",
        "In Hollin, Atlas web",
        "Latest: Shorter notes",
      ],
    ],
    [
      "restricted teammates",
      { teammatesRun: "restricted" },
      ["Offline", "teammates' requests run without its owner's setup"],
    ],
    [
      "the owner's setup",
      { teammatesRun: "owner_environment" },
      ["Offline", "teammates' requests use its owner's own setup"],
    ],
    [
      "a latest version with no summary",
      { latestVersion: { id: "v1", version: 1, summary: "" } },
      ["Offline"],
    ],
  ])("%s", (_name, over, facts) => {
    expect(cardFacts(entry(over))).toEqual(facts);
  });

  it("shows up to three examples, quoting the request and arrowing to the outcome", () => {
    const examples = [
      { request: "Tighten the header", outcome: "A pull request" },
      { request: "  ", outcome: "ignored: no request" },
      { request: "Summarise the release", outcome: "" },
      { request: "Third", outcome: "x" },
      { request: "Fourth", outcome: "y" },
    ];
    expect(exampleLines(entry({ examples }))).toEqual([
      "“Tighten the header” → A pull request",
      "“Summarise the release”",
      "“Third” → x",
    ]);
  });
});

describe("making your own", () => {
  it("names the copy after the agent", () => {
    expect(copyName("Scout")).toBe("My Scout");
    expect(copyName(" Release notes bot ")).toBe("My Release notes bot");
  });

  it("lists the viewer's computers, offline ones marked, then choosing later", () => {
    expect(
      runsOnOptions([
        { id: "g1", name: "Nelka's desktop", online: true },
        { id: "g2", name: "Old laptop" },
      ]),
    ).toEqual([
      { value: "g1", label: "Nelka's desktop" },
      { value: "g2", label: "Old laptop (offline)" },
      { value: "", label: "Choose later" },
    ]);
    expect(runsOnOptions([])).toEqual([{ value: "", label: "No computer yet: choose later" }]);
  });

  it("says when things are left to set up", () => {
    expect(copiedText("My Scout", [])).toBe("My Scout is yours.");
    expect(copiedText("My Scout", [{ kind: "mcp", name: "github", detail: "Add github" }])).toBe(
      "My Scout is yours. A few things are left to set up.",
    );
  });
});
