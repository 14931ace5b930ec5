// Agents put to work from a conversation: hand-offs, plans, schedules, reviews, stopping and
// deciding what waits here.
import type { CommandRecord } from "../types";
import { DECISION_COMMANDS } from "./agentWork/decisions";
import { EVERY_COMMAND } from "./agentWork/every";
import { HAND_OFF_COMMANDS } from "./agentWork/handOff";
import { REVIEW_COMMAND } from "./agentWork/review";
import { STATUS_OF_COMMAND } from "./agentWork/statusOf";

export const AGENT_WORK_COMMANDS: Partial<
  Record<
    "handoff" | "status-of" | "stop" | "approve" | "decline" | "plan" | "review" | "every",
    CommandRecord
  >
> = {
  handoff: HAND_OFF_COMMANDS.handoff,
  "status-of": STATUS_OF_COMMAND,
  ...DECISION_COMMANDS,
  plan: HAND_OFF_COMMANDS.plan,
  review: REVIEW_COMMAND,
  every: EVERY_COMMAND,
};
