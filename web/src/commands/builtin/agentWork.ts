// Agents put to work from a conversation: hand-offs, plans, schedules, reviews, stopping and
// deciding what waits here.
import type { CommandRecord } from "../types";

export const AGENT_WORK_COMMANDS: Partial<
  Record<
    "handoff" | "status-of" | "stop" | "approve" | "decline" | "plan" | "review" | "every",
    CommandRecord
  >
> = {};
