// @vitest-environment node
// The feed-services table is the one list; the first paint keeps short copies of its names and
// glyphs, which must say the same.
import { FEED_SERVICES } from "../../shell/bus";
import { FEED_ICONS } from "../../ui/avatar/Avatar";
import { FEED_SERVICE_INFO, feedServiceInfo, scopeShown } from "./services";

describe("the copies of the feed-services table", () => {
  it("lists GitHub and then the same services, in the same order, on the bus", () => {
    expect(FEED_SERVICES).toEqual(["github", ...FEED_SERVICE_INFO.map((s) => s.name)]);
  });

  it("draws each service's relay with its own glyph and no other", () => {
    expect(FEED_ICONS).toEqual(Object.fromEntries(FEED_SERVICE_INFO.map((s) => [s.name, s.glyph])));
  });
});

describe("feedServiceInfo", () => {
  it.each([
    ["linear", "Linear"],
    ["bitbucket", "Bitbucket"],
    ["github", undefined],
    ["custom", undefined],
    ["constructor", undefined],
  ])("%s → %s", (name, label) => {
    expect(feedServiceInfo(name)?.label).toBe(label);
  });
});

describe("scopeShown", () => {
  const service = (name: string) => feedServiceInfo(name)!;
  it.each([
    ["linear", "eng", "ENG"],
    ["jira", "ops", "OPS"],
    ["sentry", "Web", "Web"],
    ["bitbucket", "fernhill/Web", "fernhill/Web"],
    ["stripe", "*", "live and test"],
    ["linear", "*", "every team"],
    ["pagerduty", "*", "every service"],
  ])("%s %s → %s", (name, scope, shown) => {
    expect(scopeShown(service(name), scope)).toBe(shown);
  });
});
