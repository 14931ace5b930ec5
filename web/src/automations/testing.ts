// Automation records for tests and benchmarks: a plain weekday automation, changed as asked.
import type { Automation, RunRecord } from "./types";

export function makeAutomation(overrides: Partial<Automation> = {}): Automation {
  return {
    id: "a1",
    name: "Morning digest",
    agentId: "agent-1",
    instructions: "Sum up yesterday's messages.",
    destination: "main",
    schedule: { kind: "weekly", days: [1, 2, 3, 4, 5], time: "09:00" },
    timeZone: "Europe/Berlin",
    webhook: false,
    keepSession: false,
    failureLimit: 3,
    budget: null,
    roomId: "r1",
    authoringThreadId: null,
    scheduleLabel: "Every weekday at 09:00",
    nextRunAt: null,
    hook: null,
    paused: false,
    pausedReason: null,
    pausedBy: null,
    pausedAt: null,
    consecutiveFailures: 0,
    budgetUse: null,
    lastRun: null,
    revision: 1,
    createdBy: "m1",
    canEdit: true,
    ...overrides,
  };
}

export function makeRun(overrides: Partial<RunRecord> = {}): RunRecord {
  return {
    id: "ar1",
    status: "completed",
    runStatus: null,
    trigger: "schedule",
    triggeredBy: null,
    createdAt: "2026-03-02T08:00:00Z",
    durationMs: null,
    costUsd: null,
    revision: 1,
    runId: "run-1",
    skipReason: null,
    error: null,
    output: null,
    payload: null,
    replyMessageId: null,
    roomId: "r1",
    threadRootId: null,
    ...overrides,
  };
}
