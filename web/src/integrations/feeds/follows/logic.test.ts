// @vitest-environment node
import { feedServiceInfo } from "../services";
import type { FeedSubscription } from "../client";
import { afterUnsubscribe, followName, replaceFollow, toggleFeature } from "./logic";

const linear = feedServiceInfo("linear")!;
const stripe = feedServiceInfo("stripe")!;
const sub = (features: string[], scope = "ENG"): FeedSubscription => ({
  id: "fds-1",
  service: "linear",
  scope,
  features,
});

describe("feature toggles", () => {
  it.each([
    ["turning one on subscribes to it", ["issues"], "comments", "subscribe"],
    [
      "turning one of two off unsubscribes from it",
      ["issues", "comments"],
      "issues",
      "unsubscribe",
    ],
  ] as const)("%s", (_, features, feature, kind) => {
    expect(toggleFeature(linear, sub([...features]), feature)).toEqual({
      kind,
      body: { service: "linear", scope: "ENG", features: [feature] },
    });
  });

  it("refuses to turn off the only feature, naming the service's scope", () => {
    expect(toggleFeature(linear, sub(["issues"]), "issues")).toEqual({
      kind: "refuse",
      text: "Follow at least one thing here, or unfollow the team.",
    });
    expect(toggleFeature(stripe, { ...sub(["payouts"]), service: "stripe" }, "payouts")).toEqual({
      kind: "refuse",
      text: "Follow at least one thing here, or unfollow the mode.",
    });
  });
});

describe("unsubscribe answers", () => {
  const base = { service: "linear", scope: "ENG" };
  it.each([
    ["removed", { ...base, features: [], removed: true }, null],
    ["a null subscription", { ...base, features: [], removed: false, subscription: null }, null],
    ["what is left", { ...base, features: ["comments"], removed: false }, { ...sub(["comments"]) }],
  ])("reads %s", (_, answer, expected) => {
    expect(afterUnsubscribe(sub(["issues", "comments"]), answer)).toEqual(expected);
  });

  it("drops a removed subscription from the list and replaces a changed one in place", () => {
    const other = { ...sub(["issues"], "OPS"), id: "fds-2" };
    const list = [sub(["issues", "comments"]), other];
    expect(replaceFollow(list, list[0]!, null)).toEqual([other]);
    expect(replaceFollow(list, list[0]!, sub(["comments"]))).toEqual([sub(["comments"]), other]);
    // A new follow is added; an id-less one is matched by scope whatever its case.
    const fresh = { ...sub(["issues"], "web"), id: "fds-3" };
    expect(replaceFollow(list, fresh, fresh)).toHaveLength(3);
    const bare: FeedSubscription = { service: "linear", scope: "eng", features: ["issues"] };
    expect(replaceFollow([{ ...bare, scope: "ENG" }], bare, bare)).toEqual([bare]);
  });
});

it.each([
  [linear, "eng", "ENG"],
  [linear, "*", "Linear: every team"],
  [stripe, "*", "Stripe: live and test"],
  [feedServiceInfo("sentry")!, "Web", "Web"],
])("names %s's %s as %s", (service, scope, shown) => {
  expect(followName(service, scope)).toBe(shown);
});
