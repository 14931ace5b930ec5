// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  NOT_IN_YOUR_ROOMS,
  addableEvents,
  automationOptions,
  removeRuleChange,
  rulesSummary,
  shownEvents,
  usualChange,
} from "./gitRules";
import type { GitAutomation, GitConfig, ProjectStatus } from "./types";

const status = (id: string, kind: ProjectStatus["kind"], builtIn = true): ProjectStatus => ({
  id,
  name: id,
  kind,
  builtIn,
  position: 0,
});

const config = (over: Partial<GitConfig> = {}): GitConfig => ({
  enabled: true,
  canEdit: true,
  rules: {},
  thenRun: {},
  mergeInto: "default",
  brackets: true,
  closingWords: true,
  automations: [],
  people: [],
  log: [],
  ...over,
});

describe("back to the usual rules", () => {
  it.each([
    [
      "all five built in",
      [
        status("s-todo", "todo"),
        status("s-doing", "doing"),
        status("s-review", "review"),
        status("s-done", "done"),
      ],
      {
        branch: "s-doing",
        draft: "s-doing",
        ready: "s-review",
        changes: "s-doing",
        merged: "s-done",
        closed: null,
      },
    ],
    [
      "no built-in review; a custom one doesn't count",
      [status("s-doing", "doing"), status("s-qa", "review", false), status("s-done", "done")],
      {
        branch: "s-doing",
        draft: "s-doing",
        ready: null,
        changes: "s-doing",
        merged: "s-done",
        closed: null,
      },
    ],
    [
      "no statuses",
      [],
      { branch: null, draft: null, ready: null, changes: null, merged: null, closed: null },
    ],
  ])("%s", (_, statuses, rules) => {
    expect(usualChange(statuses)).toEqual({
      rules,
      thenRun: {},
      mergeInto: "default",
      brackets: true,
      closingWords: true,
    });
  });
});

describe("optional rules", () => {
  it("shows approved and pushed only once named, in either map", () => {
    expect(shownEvents(config()).map((e) => e.event)).toEqual([
      "branch",
      "draft",
      "ready",
      "changes",
      "merged",
      "closed",
    ]);
    const named = config({ rules: { approved: null }, thenRun: { pushed: "a-1" } });
    expect(
      shownEvents(named)
        .slice(6)
        .map((e) => e.event),
    ).toEqual(["approved", "pushed"]);
    expect(addableEvents(named)).toEqual([]);
    expect(addableEvents(config({ thenRun: { pushed: null } })).map((e) => e.event)).toEqual([
      "approved",
    ]);
  });

  it("removing approved clears both maps and leaves the rest", () => {
    const change = removeRuleChange(
      config({
        rules: { approved: "s-done", merged: "s-done" },
        thenRun: { approved: "a-1", pushed: "a-2" },
      }),
      "approved",
    );
    expect(change).toEqual({ rules: { merged: "s-done" }, thenRun: { pushed: "a-2" } });
  });

  it("counts moves and automations of the shown rows", () => {
    expect(rulesSummary(config({ rules: { branch: "s", merged: "s", closed: null } }))).toBe(
      "2 move a task",
    );
    expect(rulesSummary(config({ rules: { branch: "s" }, thenRun: { merged: "a" } }))).toBe(
      "1 move a task · 1 start an automation",
    );
    expect(rulesSummary(config({ enabled: false, rules: { branch: "s" } }))).toBe(
      "Not moving tasks",
    );
  });
});

describe("then run", () => {
  const auto = (id: string, over: Partial<GitAutomation> = {}): GitAutomation => ({
    id,
    name: `Run ${id}`,
    agentId: "ag-1",
    roomName: "ops",
    paused: false,
    wontRun: null,
    canEdit: true,
    ...over,
  });
  const name = () => "Scout";

  it("disables automations with a problem unless already chosen", () => {
    const options = automationOptions(
      [
        auto("a"),
        auto("b", { paused: true, wontRun: "its agent is gone" }),
        auto("c", { canEdit: false }),
      ],
      "c",
      name,
    );
    expect(options).toEqual([
      { value: "", label: "Nothing" },
      { value: "a", label: "Run a", hint: "Scout, in #ops", disabled: false },
      {
        value: "b",
        label: "Run b",
        hint: "Scout, in #ops · paused · can't run: its agent is gone",
        disabled: true,
      },
      {
        value: "c",
        label: "Run c",
        hint: "Scout, in #ops · not yours to pick: only its owner, its room's creator or a workspace owner",
        disabled: false,
      },
    ]);
  });

  it("keeps a choice from a room the viewer isn't in, but not as something to pick again", () => {
    const options = automationOptions([auto("a")], "hidden", name);
    expect(options.at(-1)).toEqual({ value: "hidden", label: NOT_IN_YOUR_ROOMS, disabled: true });
    expect(automationOptions([auto("a")], "a", name).map((o) => o.label)).not.toContain(
      NOT_IN_YOUR_ROOMS,
    );
  });
});
