// @vitest-environment node
import { agentStateOf, statusLine, type AgentFacts } from "./agentState";
import { pickSection } from "./remembered";

type Line = Pick<AgentFacts, "state" | "computer" | "runtime" | "purpose" | "owner">;
const scout: Line = {
  state: "ready",
  computer: "Mira's laptop",
  runtime: "Claude Code",
  purpose: "Research",
  owner: null,
};

describe("an agent's state", () => {
  it.each([
    // running, has a computer, online
    [true, true, true, "working"],
    [false, true, true, "ready"],
    [false, true, false, "offline"],
    [false, false, false, "none"],
    // A run that is still going counts even while its computer drops out.
    [true, true, false, "working"],
  ] as const)("running %s, computer %s, online %s: %s", (running, has, online, state) => {
    expect(agentStateOf(running, has, online)).toBe(state);
  });
});

describe("the status line", () => {
  it.each<[string, Line, string]>([
    ["ready", scout, "Ready · on Mira's laptop · Claude Code · Research"],
    [
      "working",
      { ...scout, state: "working" },
      "Working now · on Mira's laptop · Claude Code · Research",
    ],
    [
      "offline",
      { ...scout, state: "offline" },
      "Mira's laptop is offline · Claude Code · Research",
    ],
    [
      "without a computer or purpose",
      { ...scout, state: "none", computer: null, purpose: "" },
      "No computer yet · Claude Code",
    ],
    [
      "someone else's",
      { ...scout, runtime: "Codex", owner: "Mira" },
      "Ready · on Mira's laptop · Codex · Research · Mira's",
    ],
    [
      "offline on a computer the viewer can't see",
      { ...scout, state: "offline", computer: null },
      "Its computer is offline · Claude Code · Research",
    ],
  ])("%s", (_, facts, line) => {
    expect(statusLine(facts)).toBe(line);
  });
});

describe("the section an agent page opens at", () => {
  const ids = ["overview", "runs-on", "activity"];
  it.each([
    ["a requested one it has", "activity", "runs-on", "activity"],
    ["the remembered one when none is requested", undefined, "runs-on", "runs-on"],
    ["the remembered one when the requested isn't allowed", "usage", "runs-on", "runs-on"],
    ["the first when the remembered one isn't there", undefined, "sharing", "overview"],
  ])("%s", (_, requested, stored, shown) => {
    expect(pickSection(ids, requested, stored)).toBe(shown);
  });
});
