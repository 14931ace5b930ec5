// @vitest-environment node
import { NEW_PLAN } from "../plan";
import { standInOf, type StandIn } from "../client";
import { standInStatusLine, timesNotice } from "./status";

// Wednesday 14 October 2026, 15:20 in New York.
const NOW = new Date(2026, 9, 14, 15, 20);
const record = (fields: Record<string, unknown> = {}): StandIn =>
  standInOf({ agentId: "a", defaults: NEW_PLAN, ...fields });
const active = {
  id: "p",
  startsAt: new Date(2026, 9, 14, 9).toISOString(),
  endsAt: new Date(2026, 9, 15, 9).toISOString(),
  active: true,
};

describe("the status line", () => {
  it.each([
    [
      "before the record comes",
      null,
      false,
      "Not standing in right now · Stand-in · Only you can see it",
    ],
    [
      "switched off",
      record({ enabled: false, periods: [active] }),
      false,
      "Switched off · Stand-in · Only you can see it",
    ],
    [
      "standing in",
      record({ periods: [active] }),
      false,
      "Standing in until tomorrow at 9:00 AM · Stand-in · Only you can see it",
    ],
    [
      "with no time now",
      record({ periods: [{ ...active, active: false }] }),
      false,
      "Not standing in right now · Stand-in · Only you can see it",
    ],
    [
      "replying",
      record({ periods: [active] }),
      true,
      "Replying now · Stand-in · Only you can see it",
    ],
  ])("%s", (_, r, replying, text) => {
    expect(standInStatusLine(r, NOW, replying)).toBe(text);
  });
});

describe("the times notice", () => {
  const laptop = { name: "Mira's laptop" };
  it.each([
    [
      "an old gateway first",
      record({ gatewayReady: false, waiting: 3, computersOnline: 0 }),
      laptop,
      "Mira's laptop's gateway is too old to run stand-ins. Update it: until then it only posts your away note.",
    ],
    ["no computer, so no gateway to be old", record({ gatewayReady: false }), null, null],
    [
      "one reply waiting",
      record({ waiting: 1, computersOnline: 0 }),
      laptop,
      "A reply is waiting for one of your computers. Your away note went up; turn a computer on and it replies.",
    ],
    [
      "every computer off",
      record({ computersOnline: 0 }),
      laptop,
      "None of your computers is on right now. It posts your away note at once, and replies when one is back.",
    ],
    ["all well", record({ computersOnline: 2 }), laptop, null],
  ])("%s", (_, r, computer, text) => {
    expect(timesNotice(r, computer)).toBe(text);
  });
});
