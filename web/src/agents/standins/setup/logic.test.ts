// @vitest-environment node
import type { Gateway } from "../../../lib/api/types";
import { NEW_PLAN } from "../plan";
import {
  computerHint,
  setupBody,
  setupProblem,
  stepOf,
  type SetupValues,
  type StepIndex,
} from "./logic";

const NOW = new Date(2025, 9, 27, 14, 30);
const at = (hours: number) => new Date(NOW.getTime() + hours * 3_600_000);

const NO_PLACE_PLAN = { ...NEW_PLAN, places: [] };

const READY: SetupValues = {
  gatewayId: "g-laptop",
  plan: NEW_PLAN,
  fromNow: true,
  start: NOW,
  end: at(19),
};

describe("the wizard's checks", () => {
  it.each([
    [
      "no computer, before anything else",
      { gatewayId: null, plan: NO_PLACE_PLAN },
      2,
      "Pick one of your computers: it runs there.",
    ],
    [
      "no place ticked",
      { plan: NO_PLACE_PLAN, end: at(-1) },
      2,
      "Pick at least one place it replies for you.",
    ],
    [
      "an end before the start",
      { end: at(-2), start: at(-1) },
      2,
      "It has to end after it starts.",
    ],
    ["an end at the start", { end: NOW }, 2, "It has to end after it starts."],
    [
      "an end that has passed",
      { start: at(-3), end: at(-1) },
      2,
      "Pick an end that hasn't passed yet.",
    ],
    [
      "what a date picker refused",
      { pickerProblem: "Type a date like Oct 27." },
      2,
      "Type a date like Oct 27.",
    ],
    ["a passed end with the switch off", { fromNow: false, start: at(-3), end: at(-1) }, 2, null],
    ["a passed end before Review", { start: at(-3), end: at(-1) }, 1, null],
    ["no place on the first step, where it isn't shown", { plan: NO_PLACE_PLAN }, 0, null],
    ["a time ahead", {}, 2, null],
  ] as [string, Partial<SetupValues>, StepIndex, string | null][])(
    "%s",
    (_, change, step, problem) => {
      expect(setupProblem({ ...READY, ...change }, step, NOW)).toBe(problem);
    },
  );

  it("sends each fault back to the step that puts it right", () => {
    expect(stepOf("Pick one of your computers: it runs there.")).toBe(0);
    expect(stepOf("Pick at least one place it replies for you.")).toBe(1);
    expect(stepOf("Pick an end that hasn't passed yet.")).toBe(2);
  });
});

describe("the computer's hint", () => {
  const laptop = { id: "g-1", name: "Mira's laptop", online: false } as Gateway;
  const desk = { id: "g-2", name: "Desk", online: true } as Gateway;
  it.each([
    [[], undefined, "Connect a computer first: it runs Claude Code there."],
    [
      [desk, laptop],
      laptop,
      "Mira's laptop is offline. While all your computers are off it posts your away note, then replies once one is back.",
    ],
    [
      [desk, laptop],
      desk,
      "When this one's off it uses another of yours that's on. When none is, it posts your away note and replies later.",
    ],
  ])("%#", (computers, chosen, hint) => {
    expect(computerHint(computers, chosen)).toBe(hint);
  });
});

describe("what creating sends", () => {
  const plan = { ...NEW_PLAN, places: ["dms" as const], awayNote: "Back Monday." };

  it("sends the plan as the defaults and no time with the switch off", () => {
    expect(setupBody({ ...READY, plan, fromNow: false, gatewayId: "g-laptop" })).toEqual({
      gatewayId: "g-laptop",
      defaults: plan,
    });
  });

  it("adds the first time with the plan when it stands in from now", () => {
    expect(setupBody({ ...READY, plan, gatewayId: "g-laptop" })).toEqual({
      gatewayId: "g-laptop",
      defaults: plan,
      period: { startsAt: NOW.toISOString(), endsAt: at(19).toISOString(), ...plan },
    });
  });
});
