import { versionOf } from "../clients/configs";
import { historyLine, mcpNeeds, offersGoBack, runsWith, sourceLine } from "./history";

const version = (fields: Record<string, unknown> = {}) =>
  versionOf({ id: "v2", version: 2, summary: "Tighter answers", ...fields })!;
const config = (fields: Record<string, unknown>) => version({ config: fields }).config;

describe("historyLine", () => {
  it.each([
    ["a plain version", {}, "Mira Kade", "Tighter answers · Mira Kade · today"],
    ["an unknown publisher", {}, null, "Tighter answers · someone · today"],
    [
      "what changed and how it was evaluated",
      { changes: ["instructions", "model"], evaluation: { passed: 3, total: 4 } },
      "Mira Kade",
      "Tighter answers · Mira Kade · today · changed instructions, model · evaluated: 3 of 4 passed",
    ],
    [
      "an override instead of the evaluation",
      { evaluation: { passed: 1, total: 4, override: "Hotfix for the demo" } },
      "Mira Kade",
      "Tighter answers · Mira Kade · today · published without a passing evaluation: Hotfix for the demo",
    ],
  ])("%s", (_, fields, publisher, line) => {
    expect(historyLine(version(fields), publisher, "today")).toBe(line);
  });

  it("lists a source version with its changes", () => {
    expect(sourceLine(version({ changes: ["skills"] }), "Oct 21")).toBe(
      "Tighter answers · Oct 21 · changed skills",
    );
  });
});

describe("runsWith", () => {
  it.each([
    [
      "a model and skills",
      {
        runtime: "claude-code",
        model: "opus",
        accessLevel: "read_only",
        template: "researcher",
        skills: ["pdf", "xlsx"],
      },
      "Claude Code · Opus · read only access · researcher · skills: pdf, xlsx",
    ],
    [
      "its default model and no skills",
      { runtime: "codex", model: "", accessLevel: "edit", template: "repo_helper" },
      "Codex · its default model · edit access · repo_helper",
    ],
    [
      "a runtime it doesn't know",
      { runtime: "newcli", model: "m-9", accessLevel: "full", template: "custom" },
      "newcli · m-9 · full access · custom",
    ],
  ])("with %s", (_, fields, line) => {
    expect(runsWith(config(fields))).toBe(line);
  });

  it("names the MCP servers it needs, or nothing", () => {
    expect(mcpNeeds(config({ mcpServers: ["linear", "sentry"] }))).toBe(
      "linear, sentry (whoever runs it adds their own)",
    );
    expect(mcpNeeds(config({}))).toBeNull();
  });
});

it.each([
  [0, [], false],
  [0, ["model"], true],
  [1, [], true],
])("Go back on version index %i with changes %j: %s", (index, unpublished, offered) => {
  expect(offersGoBack(index, unpublished)).toBe(offered);
});
