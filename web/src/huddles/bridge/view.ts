// The bridge's view before anything happened, and the coarse status each phase shows as.
import type { BridgeParams, BridgePhase, BridgeStatus, BridgeView } from "../extensions";

export const STATUS: Record<BridgePhase, BridgeStatus> = {
  starting: "starting",
  connecting: "starting",
  live: "live",
  ending: "live",
  ended: "ended",
  failed: "failed",
};

export function startingView(params: BridgeParams): BridgeView {
  return {
    agentId: params.agent.id,
    huddleId: params.huddle.id,
    status: "starting",
    phase: "starting",
    agentName: params.agent.name,
    callId: null,
    connectedAt: null,
    maxSeconds: params.maxSeconds,
    actions: [],
    askedBy: null,
    error: null,
  };
}

/** The view moved to a phase, its status following. */
export function inPhase(view: BridgeView, phase: BridgePhase, error?: string): BridgeView {
  return { ...view, phase, status: STATUS[phase], ...(error === undefined ? {} : { error }) };
}
