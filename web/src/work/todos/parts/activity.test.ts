// @vitest-environment node
import { describe, expect, it } from "vitest";
import { activityLine, type LineNames } from "./activity";

const ev = (kind: string, body = "", forId: string | null = null) => ({
  id: "e",
  kind,
  body,
  forId,
  createdAt: "2026-12-16T10:00:00Z",
});
const ANA: LineNames = { author: "Ana", byPerson: true };
const BOT: LineNames = { author: "Robo", byPerson: false };

describe("activityLine", () => {
  it.each<[string, ReturnType<typeof ev>, LineNames, string, string | null]>([
    ["a comment is all body", ev("comment", "**hi**"), ANA, "Ana", "**hi**"],
    ["assigned inline", ev("assigned", "Bo"), ANA, "Ana assigned it to Bo", null],
    ["unassigned in parentheses", ev("unassigned", "Bo"), ANA, "Ana unassigned it (Bo)", null],
    ["one-line hand-off inline", ev("handoff", "Robo"), ANA, "Ana handed it to Robo", null],
    [
      "several-line hand-off below",
      ev("handoff", "Robo\nDo it"),
      ANA,
      "Ana handed it to",
      "Robo\nDo it",
    ],
    [
      "reopened names where it went",
      ev("reopened", "Today"),
      ANA,
      "Ana reopened it: back in Today",
      null,
    ],
    ["unblocked likewise", ev("unblocked", "Doing"), ANA, "Ana unblocked it: back in Doing", null],
    [
      "sub-task after a colon",
      ev("subtask", "Buy milk"),
      BOT,
      "Robo added a sub-task: Buy milk",
      null,
    ],
    ["an agent is blocked", ev("blocked", "Need keys"), BOT, "Robo is blocked", "Need keys"],
    [
      "a person marks it blocked",
      ev("blocked", "Need keys"),
      ANA,
      "Ana marked it blocked",
      "Need keys",
    ],
    [
      "for someone: marked, and named",
      ev("blocked", "", "b"),
      { ...BOT, forName: "Bo" },
      "Robo for Bo marked it blocked",
      null,
    ],
    [
      "no member is the product",
      ev("recurred", "Next one"),
      { author: null, byPerson: false },
      "Pellmora",
      "Next one",
    ],
    [
      "git goes below here",
      ev("git", "pushed abc"),
      { author: null, byPerson: false },
      "Pellmora",
      "pushed abc",
    ],
    [
      "git inline in the shared builder",
      ev("git", "pushed abc"),
      { author: null, byPerson: false, gitInline: true },
      "Pellmora pushed abc",
      null,
    ],
    [
      "inline kinds without a body stop at the phrase",
      ev("moved", "  "),
      ANA,
      "Ana moved it to",
      null,
    ],
    ["an unknown kind shows its body", ev("mystery", "x"), ANA, "Ana", "x"],
  ])("%s", (_, event, names, head, below) => {
    expect(activityLine(event, names)).toEqual({ head, below });
  });
});
