// Setting up a stand-in, the pure parts: the computer's hint, each step's checks and what is sent.
import type { Gateway } from "../../../lib/api/types";
import type { NewStandIn } from "../client";
import { NO_PLACE, checkPlan, checkTime, planFields, type Plan } from "../plan";

export const SETUP_STEPS = ["Where it runs", "How it stands in", "Review"] as const;
export type StepIndex = 0 | 1 | 2;

export const NO_COMPUTER = "Pick one of your computers: it runs there.";

/** The hint under the computer. */
export function computerHint(computers: readonly Gateway[], chosen: Gateway | undefined): string {
  if (computers.length === 0) return "Connect a computer first: it runs Claude Code there.";
  if (chosen && !chosen.online) {
    return `${chosen.name} is offline. While all your computers are off it posts your away note, then replies once one is back.`;
  }
  return "When this one's off it uses another of yours that's on. When none is, it posts your away note and replies later.";
}

export interface SetupValues {
  gatewayId: string | null;
  plan: Plan;
  /** "Stand in for me from now on". */
  fromNow: boolean;
  start: Date | null;
  end: Date | null;
  /** What a date-time picker said about what was typed in it. */
  pickerProblem?: string | null;
}

/**
 * What stops a submit on `step`, or null: the computer, then the places once they were shown,
 * then on Review the first time when it stands in from now.
 */
export function setupProblem(values: SetupValues, step: StepIndex, now: Date): string | null {
  if (!values.gatewayId) return NO_COMPUTER;
  if (step >= 1) {
    const plan = checkPlan(values.plan);
    if (plan) return plan;
  }
  if (step === 2 && values.fromNow) {
    return values.pickerProblem || checkTime(values.start, values.end, now, true);
  }
  return null;
}

/** The step a problem belongs to. */
export function stepOf(problem: string): StepIndex {
  if (problem === NO_COMPUTER) return 0;
  if (problem === NO_PLACE) return 1;
  return 2;
}

/** The creation's body; the first time only when it stands in from now. */
export function setupBody(values: SetupValues & { gatewayId: string }): NewStandIn {
  const defaults = planFields(values.plan);
  const body: NewStandIn = { gatewayId: values.gatewayId, defaults };
  if (values.fromNow && values.start && values.end) {
    body.period = {
      startsAt: values.start.toISOString(),
      endsAt: values.end.toISOString(),
      ...planFields(values.plan),
    };
  }
  return body;
}
