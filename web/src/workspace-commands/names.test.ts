// @vitest-environment node
import { describe, expect, it } from "vitest";
import { checkCommandName, NAME_FORM } from "./names";

const commands = [
  { id: "c1", name: "standup" },
  { id: "c2", name: "deploy-staging" },
];

describe("checkCommandName", () => {
  it.each([
    ["poll", null, "/poll is a built-in command."],
    ["github", null, "/github is a built-in command."],
    ["todo", null, "/todo is a built-in command."],
    ["catch-up", null, "/catch-up is a built-in command."],
    ["9lives", null, NAME_FORM],
    ["deploy staging", null, NAME_FORM],
    ["a".repeat(33), null, NAME_FORM],
    ["standup", null, "There's already a /standup."],
    ["standup", "c2", "There's already a /standup."],
  ])("refuses %s (editing %s)", (typed, editing, error) => {
    const check = checkCommandName(typed, commands, editing);
    expect(check).toMatchObject({ valid: false, error });
  });

  it.each([
    ["/Deploy", null, "deploy"],
    ["  Triage ", null, "triage"],
    ["a".repeat(32), null, "a".repeat(32)],
    ["standup", "c1", "standup"],
  ])("takes %s (editing %s) as %s", (typed, editing, name) => {
    expect(checkCommandName(typed, commands, editing)).toEqual({ name, valid: true, error: null });
  });

  it("shows no error while the field is empty, but can't save", () => {
    expect(checkCommandName(" / ", commands, null)).toEqual({
      name: "",
      valid: false,
      error: null,
    });
  });
});
