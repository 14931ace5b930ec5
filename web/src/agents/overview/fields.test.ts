// @vitest-environment node
import { starterFields, typedHandle, typeStarter } from "./fields";

describe("suggested question fields", () => {
  it.each([
    [[], [""]],
    [["a"], ["a", ""]],
    [
      ["a", "b", "c", "d"],
      ["a", "b", "c", "d"],
    ],
  ])("%j shows %j", (starters, fields) => expect(starterFields(starters)).toEqual(fields));

  it.each([
    ["typing into the spare field adds a question", ["a"], 1, "b", ["a", "b"]],
    ["emptying the last question drops it", ["a", "b"], 1, "", ["a"]],
    ["emptying the last drops the emptied ones before it", ["a", "", "c"], 2, "", ["a"]],
    ["emptying a middle one keeps its place", ["a", "b", "c"], 1, "", ["a", "", "c"]],
    ["spaces are kept while typing", ["a"], 1, " ", ["a", " "]],
  ])("%s", (_, starters, index, text, result) => {
    expect(typeStarter(starters, index, text)).toEqual(result);
  });
});

it.each([
  ["@Scout", "scout"],
  ["@@release-Bot", "release-bot"],
  ["a@b", "a@b"],
])("typing the handle %j gives %j", (text, handle) => expect(typedHandle(text)).toBe(handle));
