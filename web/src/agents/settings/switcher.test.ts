// @vitest-environment node
import {
  matchRows,
  prefixMatch,
  rowLine,
  switcherGroups,
  typeAhead,
  type SwitcherRow,
} from "./switcher";

const row = (over: Partial<SwitcherRow>): SwitcherRow => ({
  id: "a-scout",
  name: "Scout",
  handle: "scout",
  purpose: "Research",
  job: null,
  mine: true,
  owner: null,
  runtime: "Claude Code",
  computer: "Mira's laptop",
  state: "ready",
  switchedOff: false,
  ...over,
});

describe("the switcher's groups", () => {
  it("puts the viewer's own, their premade and others' agents apart, leaving out empty groups", () => {
    const rows = [
      row({ id: "a-quill", name: "Quill", mine: false, owner: "Tomás" }),
      row({ id: "a-scout" }),
      row({ id: "a-status", name: "Status", job: "status_reporter" }),
    ];
    expect(switcherGroups(rows).map((g) => [g.title, g.rows.map((r) => r.id)])).toEqual([
      ["Your agents", ["a-scout"]],
      ["Premade", ["a-status"]],
      ["Shared with you", ["a-quill"]],
    ]);
    expect(switcherGroups([rows[0]!]).map((g) => g.title)).toEqual(["Shared with you"]);
  });
});

describe("a row's line", () => {
  it.each<[string, Partial<SwitcherRow>, string]>([
    ["an own agent", {}, "Claude Code · Mira's laptop · Ready"],
    ["one without a computer", { computer: null, state: "none" }, "Claude Code · No computer"],
    [
      "someone else's",
      { mine: false, owner: "Tomás", runtime: "Codex" },
      "Tomás's · Codex · Ready",
    ],
    [
      "a status reporter",
      { job: "status_reporter", state: "offline" },
      "Answers teammates · Mira's laptop · Computer offline",
    ],
    [
      "a switched-off status reporter",
      { job: "status_reporter", switchedOff: true },
      "Answers teammates · Mira's laptop · Switched off",
    ],
    [
      "a stand-in",
      { job: "stand_in", state: "working" },
      "Only you see it · Mira's laptop · Working",
    ],
    [
      "someone else's status reporter",
      { job: "status_reporter", mine: false, owner: "Tomás" },
      "Tomás's · Claude Code · Ready",
    ],
  ])("%s", (_, over, line) => {
    expect(rowLine(row(over))).toBe(line);
  });
});

describe("finding an agent", () => {
  const rows = [
    row({ id: "1", name: "Scout", handle: "scout", purpose: "Research" }),
    row({ id: "2", name: "Builder", handle: "api-fixer", purpose: "Fix bugs" }),
    row({ id: "3", name: "Notes", handle: "notes", purpose: "Release notes" }),
  ];
  it.each([
    ["a name, in any case", "BUILD", ["2"]],
    ["a handle", "fixer", ["2"]],
    ["a purpose", "release", ["3"]],
    ["all for blank", "  ", ["1", "2", "3"]],
    ["none", "zebra", []],
  ])("by %s", (_, query, ids) => {
    expect(matchRows(rows, query).map((r) => r.id)).toEqual(ids);
  });
});

describe("type-ahead", () => {
  it("adds letters typed within 700 ms and starts over after", () => {
    let typed = typeAhead(null, "s", 1000);
    typed = typeAhead(typed, "c", 1700);
    expect(typed.text).toBe("sc");
    typed = typeAhead(typed, "q", 2401);
    expect(typed.text).toBe("q");
  });

  it("finds the first name with the prefix, in any case", () => {
    const names = ["Scout", "Quill", "Scribe"];
    expect(prefixMatch(names, "scr")).toBe(2);
    expect(prefixMatch(names, "S")).toBe(0);
    expect(prefixMatch(names, "x")).toBe(-1);
  });
});
