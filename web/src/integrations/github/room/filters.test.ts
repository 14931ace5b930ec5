// @vitest-environment node
import type { GithubSubscription } from "../client";
import { changedList, overlay, toggledFeatures, unfollowed } from "./filters";

const sub = (extra: Partial<GithubSubscription> = {}): GithubSubscription => ({
  id: "ghs-1",
  repository: "fernhill/atlas",
  features: ["issues", "pulls"],
  branches: ["main"],
  labels: ["bug"],
  ...extra,
});

describe("the subscription overlay", () => {
  it("sends the whole filter set with the change laid over it", () => {
    expect(overlay(sub(), { labels: [] })).toEqual({
      features: ["issues", "pulls"],
      branches: ["main"],
      labels: [],
    });
  });

  it("carries the fields the server sent, and only those", () => {
    const full = sub({
      skipDrafts: true,
      onlyMembers: false,
      skipBots: false,
      workflowMode: "failures",
      workflowNames: ["CI"],
      workflowEvents: [],
      workflowLogs: false,
    });
    expect(overlay(full, { workflowMode: "all" })).toEqual({
      features: ["issues", "pulls"],
      branches: ["main"],
      labels: ["bug"],
      skipDrafts: true,
      onlyMembers: false,
      skipBots: false,
      workflowMode: "all",
      workflowNames: ["CI"],
      workflowEvents: [],
      workflowLogs: false,
    });
    expect(Object.keys(overlay(sub({ skipDrafts: false }), {}))).toEqual([
      "features",
      "branches",
      "labels",
      "skipDrafts",
    ]);
  });

  it.each([
    ["null", null],
    ["empty", []],
    ["missing", undefined],
  ])("reads %s branches as the default branch only (null)", (_, branches) => {
    expect(overlay(sub({ branches }), {}).branches).toBeNull();
  });
});

describe("comma lists in the filter fields", () => {
  it.each([
    ["main, release/*", ["main"], ["main", "release/*"]],
    [" main ,, ", ["main"], null],
    ["", ["main"], []],
    ["", null, null],
    ['"Build and test", Deploy', [], ["Build and test", "Deploy"]],
    ["bug,-wip", ["bug", "-wip"], null],
  ] as const)("%j over %j sends %j", (typed, now, sent) => {
    expect(changedList(typed, now === null ? null : [...now])).toEqual(sent);
  });
});

describe("feature toggles", () => {
  it("keeps GitHub's order and refuses to leave none", () => {
    expect(toggledFeatures(["pulls"], "issues")).toEqual(["issues", "pulls"]);
    expect(toggledFeatures(["issues", "pulls"], "issues")).toEqual(["pulls"]);
    expect(toggledFeatures(["pulls"], "pulls")).toBeNull();
  });
});

it("offers the repositories not yet followed, compared without case", () => {
  expect(
    unfollowed(["Fernhill/Atlas", "fernhill/web"], [sub({ repository: "fernhill/atlas" })]),
  ).toEqual(["fernhill/web"]);
});
