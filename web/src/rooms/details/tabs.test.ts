// @vitest-environment node
import { member } from "../../lib/live/testing";
import { agentReadsLine } from "./people";
import { availableTabs, startingTab } from "./tabs";

const ws = (features: string[]) => ({ id: "w-1", name: "Atlas", capabilities: { features } });
const filled = { automations: () => null, github: () => null, follows: () => null };

describe("room details tabs", () => {
  it("offers a filled tab only while its feature is on", () => {
    const ids = (features: string[], f: Record<string, unknown> = filled) =>
      availableTabs(ws(features), f).map((t) => t.id);
    expect(ids([])).toEqual(["about"]);
    expect(ids(["automations", "github-notifications", "feeds"])).toEqual([
      "about",
      "automations",
      "github",
      "follows",
    ]);
    expect(ids(["feeds"], { automations: () => null })).toEqual(["about"]);
  });

  it.each([
    [undefined, { tab: "about" }],
    ["github", { tab: "github" }],
    ["sentry", { tab: "follows", service: "sentry" }],
    ["bitbucket", { tab: "follows", service: "bitbucket" }],
    ["nonsense", { tab: "about" }],
  ])("starts on %s", (requested, expected) => {
    const offered = availableTabs(ws(["automations", "github-notifications", "feeds"]), filled);
    expect(startingTab(requested, offered)).toEqual(expected);
  });

  it("opens About when the asked-for tab isn't offered", () => {
    expect(startingTab("sentry", [{ id: "about" }])).toEqual({ tab: "about" });
  });
});

describe("a private room's agent line", () => {
  const rina = member({ id: "m-rina", displayName: "Rina Solberg" });
  const memberOf = (id: string | null | undefined) => (id === "m-rina" ? rina : undefined);
  const now = new Date(2026, 2, 10, 15, 0);

  it.each([
    [{ visibleFrom: null, addedBy: "m-me" }, "Reads everything here · added by you"],
    [
      { visibleFrom: new Date(2026, 2, 10, 9, 5).toISOString(), addedBy: "m-rina" },
      "Reads from today at 9:05 AM · added by Rina",
    ],
    [
      { visibleFrom: new Date(2026, 2, 9, 21, 0).toISOString(), addedBy: null },
      "Reads from yesterday at 9:00 PM",
    ],
    [
      { visibleFrom: new Date(2026, 2, 2, 9, 5).toISOString(), addedBy: null },
      "Reads from Mar 2 at 9:05 AM",
    ],
  ])("%j", (fields, line) => {
    expect(agentReadsLine({ memberId: "a-scout", ...fields }, "m-me", memberOf, now)).toBe(line);
  });
});
