// @vitest-environment node
import { advance, canOpenStep, leftButton, startPosition, LAST_STEP } from "./flow";

describe("where the flow starts", () => {
  it.each([
    { from: "start", has: false, step: 0, youDone: false },
    { from: "start", has: true, step: 1, youDone: true },
    { from: "workspace", has: true, step: 1, youDone: true },
    { from: "workspace", has: false, step: 1, youDone: true },
  ])("from $from with workspaces $has: step $step", ({ from, has, step, youDone }) => {
    const position = startPosition(from, has);
    expect(position.step).toBe(step);
    expect(position.done[0]).toBe(youDone);
  });

  it("moves on by marking the step done, and stops at the last step", () => {
    let p = startPosition("start", false);
    p = advance(p);
    expect(p).toEqual({ step: 1, done: [true, false, false, false, false, false] });
    for (let i = 0; i < 10; i++) p = advance(p);
    expect(p.step).toBe(LAST_STEP);
    expect(p.done.every(Boolean)).toBe(true);
  });

  it("leaves the user where they went when a step's answer comes in late", () => {
    // Creating the agent (step 4) while the user went back to the computer step (3).
    const p = advance({ step: 3, done: [true, true, true, false, false, false] }, 4);
    expect(p).toEqual({ step: 3, done: [true, true, true, false, true, false] });
  });
});

describe("which steps open from the list", () => {
  const at = (step: number, doneUpTo: number) => ({
    step,
    done: [0, 1, 2, 3, 4, 5].map((i) => i < doneUpTo),
  });

  it("opens done steps and the current one, and the one after a done step up to the workspace", () => {
    const p = at(0, 0);
    expect([0, 1, 2].map((i) => canOpenStep(i, p, false))).toEqual([true, false, false]);
    // "You" done but still on it (came back): the workspace step follows a done step.
    const back = { step: 0, done: [true, false, false, false, false, false] };
    expect(canOpenStep(1, back, false)).toBe(true);
    expect(canOpenStep(2, back, false)).toBe(false);
  });

  it("opens later steps after a done one only once a workspace was joined", () => {
    const p = { step: 1, done: [true, true, false, false, false, false] };
    expect(canOpenStep(2, p, false)).toBe(false);
    expect(canOpenStep(2, p, true)).toBe(true);
    expect(canOpenStep(3, p, true)).toBe(false);
  });
});

describe("the left button", () => {
  it.each([
    // From the workspace menu with somewhere to go back to: Cancel until something is joined.
    { from: "workspace", step: 1, joined: false, has: true, button: "cancel" },
    { from: "workspace", step: 0, joined: false, has: true, button: "cancel" },
    { from: "workspace", step: 1, joined: true, has: true, button: "back" },
    { from: "workspace", step: 2, joined: false, has: true, button: "back" },
    // Without a workspace there is nothing to cancel back to.
    { from: "workspace", step: 1, joined: false, has: false, button: "back" },
    { from: "start", step: 1, joined: false, has: false, button: "back" },
    { from: "start", step: 0, joined: false, has: false, button: "sign-out" },
  ])("$from, step $step, joined $joined, workspaces $has: $button", (c) => {
    expect(leftButton({ from: c.from, step: c.step, joined: c.joined, hasWorkspaces: c.has })).toBe(
      c.button,
    );
  });
});
