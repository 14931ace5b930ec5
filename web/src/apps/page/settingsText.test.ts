// @vitest-environment node
import { fewNames, moveLabel, movePhrases, normaliseAllowed } from "./settingsText";

describe("an allowed address as typed", () => {
  it.each([
    ["API.Example.COM/", "https://api.example.com"],
    ["  https://api.example.com  ", "https://api.example.com"],
    ["HTTP://Api.Example.com:8080/", "http://api.example.com:8080"],
    ["api.example.com/V1/Items//", "https://api.example.com/V1/Items"],
    ["Api.Example.com?Key=A", "https://api.example.com?Key=A"],
    ["https://api.example.com/v1", "https://api.example.com/v1"],
    ["", null],
    ["   ", null],
    ["api example.com", null],
    ["ftp://files.example.com", null],
    ["https://", null],
  ])("%j is stored as %j", (typed, stored) => {
    expect(normaliseAllowed(typed)).toBe(stored);
  });
});

describe("names in the move preview", () => {
  it.each([
    [[], ""],
    [["Ana"], "Ana"],
    [["Ana", "Bo"], "Ana and Bo"],
    [["A", "B", "C", "D", "E"], "A, B, C, D and E"],
    [["A", "B", "C", "D", "E", "F"], "A, B, C, D, E and 1 more"],
    [["A", "B", "C", "D", "E", "F", "G", "H"], "A, B, C, D, E and 3 more"],
  ])("%j → %j", (names, text) => {
    expect(fewNames(names)).toBe(text);
  });
});

const people = (...names: string[]) => names.map((name) => ({ name }));
const preview = (over: Partial<Parameters<typeof movePhrases>[0]> = {}) => ({
  to: { id: "r2", label: "#design" },
  gain: [],
  lose: [],
  records: 0,
  visibilityAfter: "room",
  pausesAutomations: 0,
  ...over,
});

describe("what a move would change", () => {
  it.each([
    ["nobody new", preview(), "room", ["No one new will be able to open it."]],
    [
      "people gaining it, with records",
      preview({ gain: people("Ana", "Bo"), records: 12 }),
      "room",
      ["Ana and Bo will be able to open it and see its data (12 records)."],
    ],
    [
      "one record",
      preview({ gain: people("Ana"), records: 1 }),
      "room",
      ["Ana will be able to open it and see its data (1 record)."],
    ],
    [
      "people gaining it, no records",
      preview({ gain: people("Ana") }),
      "room",
      ["Ana will be able to open it and see its data."],
    ],
    [
      "people losing it",
      preview({ lose: people("A", "B", "C", "D", "E", "F", "G") }),
      "room",
      ["No one new will be able to open it.", "A, B, C, D, E and 2 more won't any more."],
    ],
    [
      "a workspace-wide app going back to one room",
      preview(),
      "workspace",
      [
        "No one new will be able to open it.",
        "It's shared with the whole workspace now; in #design only the people there will see it.",
      ],
    ],
    [
      "staying workspace-wide",
      preview({ visibilityAfter: "workspace" }),
      "workspace",
      ["No one new will be able to open it."],
    ],
    [
      "one automation",
      preview({ pausesAutomations: 1 }),
      "room",
      [
        "No one new will be able to open it.",
        "1 automation in other rooms reads its records and will pause.",
      ],
    ],
    [
      "several automations",
      preview({ pausesAutomations: 3 }),
      "room",
      [
        "No one new will be able to open it.",
        "3 automations in other rooms read its records and will pause.",
      ],
    ],
  ])("%s", (_, p, visibility, lines) => {
    expect(movePhrases(p, visibility)).toEqual(lines);
  });
});

describe("a conversation in the move list", () => {
  it.each([
    [{ kind: "room", name: "design" }, "#design"],
    [{ kind: "room", name: "board", private: true }, "#board (private)"],
    [{ kind: "agent", name: "Scout" }, "Private chat · Scout"],
    [{ kind: "other", name: "Ana, Bo" }, "Ana, Bo"],
  ] as const)("%j → %s", (c, label) => {
    expect(moveLabel(c)).toBe(label);
  });
});
