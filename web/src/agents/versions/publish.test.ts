// @vitest-environment node
import { evaluationOf, versionsOf, type Evaluation } from "../clients/configs";
import { changedLine, publishState, versionsMark } from "./publish";

const v = (version: number) => ({ id: `v${version}`, version, summary: `s${version}` });
const published = (unpublished: string[]) => versionsOf({ versions: [v(2), v(1)], unpublished });
const none = versionsOf({ versions: [], unpublished: [] });
const gate = (allowed: boolean, reason: string | null = null): Evaluation =>
  evaluationOf({ gate: true, promotion: { allowed, reason } });
const gateOff = evaluationOf({ gate: false, promotion: { allowed: false, reason: "No run" } });
const BLOCKED = "The latest evaluation failed 1 of 3.";

describe("versionsMark", () => {
  it.each([
    ["its own version", 3, null, { text: "v3" }],
    ["nothing published, not a copy", null, null, null],
    [
      "a copy behind its source",
      1,
      { agentId: "a", versionId: "v1", version: 1, latestVersion: 2 },
      { text: "Update", tone: "warn" },
    ],
    [
      "a copy on the newest",
      2,
      { agentId: "a", versionId: "v2", version: 2, latestVersion: 2 },
      { text: "v2" },
    ],
    [
      "a copy whose source's latest is unknown",
      1,
      { agentId: "a", versionId: "v1", version: 1, latestVersion: null },
      { text: "v1" },
    ],
  ])("%s", (_, configVersion, copiedFrom, mark) => {
    expect(versionsMark(configVersion, copiedFrom)).toEqual(mark);
  });
});

it.each([
  [null, "Loading…"],
  [none, "Nothing is published yet."],
  [published([]), "Nothing changed since version 2."],
  [published(["instructions", "model"]), "Changed since version 2: instructions, model."],
])("the changed line for %#", (answer, line) => {
  expect(changedLine(answer)).toBe(line);
});

describe("publishState", () => {
  const base = {
    versions: published(["model"]),
    evaluation: evaluationOf({}),
    owner: false,
    summary: "Faster model",
    override: "",
  };

  it.each([
    ["a manager with a summary and a change", {}, true, "Publish version 3"],
    ["without a summary", { summary: "   " }, false, "Publish version 3"],
    ["when nothing changed", { versions: published([]) }, false, "Publish version 3"],
    ["the first version, with nothing to compare", { versions: none }, true, "Publish version 1"],
    ["while versions load", { versions: null }, false, "Publish version 1"],
    ["a gate that is off never blocks", { evaluation: gateOff }, true, "Publish version 3"],
    ["a gate that lets it through", { evaluation: gate(true) }, true, "Publish version 3"],
    ["blocked, for a manager", { evaluation: gate(false, BLOCKED) }, false, "Publish version 3"],
    [
      "blocked, for a manager who typed a reason anyway",
      { evaluation: gate(false, BLOCKED), override: "Urgent fix" },
      false,
      "Publish version 3",
    ],
    [
      "blocked, for the owner without a reason",
      { evaluation: gate(false, BLOCKED), owner: true, override: "  " },
      false,
      "Publish anyway",
    ],
    [
      "blocked, for the owner with a reason",
      { evaluation: gate(false, BLOCKED), owner: true, override: "Urgent fix" },
      true,
      "Publish anyway",
    ],
    [
      "blocked, for the owner with a reason but no summary",
      { evaluation: gate(false, BLOCKED), owner: true, override: "Urgent fix", summary: "" },
      false,
      "Publish anyway",
    ],
  ])("%s", (_, change, enabled, label) => {
    const state = publishState({ ...base, ...change });
    expect(state.enabled).toBe(enabled);
    expect(state.label).toBe(label);
  });

  it("says why it is blocked, offers the override only to the owner and sends it", () => {
    const manager = publishState({ ...base, evaluation: gate(false, BLOCKED) });
    expect(manager).toMatchObject({ blocked: BLOCKED, offersOverride: false });

    const owner = publishState({
      ...base,
      evaluation: gate(false, null),
      owner: true,
      summary: " Faster ",
      override: " Hotfix ",
    });
    expect(owner.blocked).toBe("It needs a passing evaluation of its settings as they are.");
    expect(owner.offersOverride).toBe(true);
    expect(owner.body).toEqual({ summary: "Faster", override: "Hotfix" });
  });

  it("sends no override when nothing blocks", () => {
    const state = publishState({ ...base, owner: true, override: "left over" });
    expect(state.body).toEqual({ summary: "Faster model" });
  });
});
