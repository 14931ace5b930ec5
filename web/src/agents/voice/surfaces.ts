// What the call's surfaces say, worked out from the call view so the components stay short.
import type { Run } from "../../lib/live";
import { runFields } from "../runs/fields";
import { newestRunFor } from "../runs/model";
import { runPhase } from "../runs/phrases";
import { BAR_REASONS, CARD_REASONS, clockText, durationText, reasonText } from "./phrases";
import type { CallAction, CallRecord, CallView } from "./types";

export const CHIP_DONE_KEEP_MS = 60_000;
export const MINUTES_LEFT_FROM = 120;

export function elapsedSeconds(connectedAt: number | null, now: number): number {
  return connectedAt === null ? 0 : Math.max(0, Math.floor((now - connectedAt) / 1000));
}

/** " · 2 min left" once 120 s or fewer are left, else "". */
export function minutesLeftText(view: CallView, now: number): string {
  const left = view.maxSeconds - elapsedSeconds(view.connectedAt, now);
  if (left > MINUTES_LEFT_FROM) return "";
  return ` · ${Math.max(0, Math.ceil(left / 60))} min left`;
}

/** The call bar's status line, and whether it shows a spinner. */
export function barStatus(view: CallView): { text: string; busy: boolean } {
  switch (view.phase) {
    case "starting":
      return { text: "Starting the call…", busy: true };
    case "connecting":
      return { text: "Connecting…", busy: true };
    case "ending":
      return { text: "Hanging up…", busy: false };
    case "ended": {
      const parts = ["Call ended"];
      if (view.durationSeconds) parts.push(durationText(view.durationSeconds));
      const reason = reasonText(BAR_REASONS, view.endReason);
      if (reason) parts.push(reason);
      return { text: parts.join(" · "), busy: false };
    }
    case "failed":
      return { text: view.error || "The call didn't go through.", busy: false };
    case "live":
      if (view.muted) return { text: "You're muted", busy: false };
      if (view.speaking === "agent") return { text: `${view.agentName} is speaking`, busy: false };
      if (view.speaking === "caller") return { text: "Listening…", busy: false };
      return { text: "Live", busy: false };
  }
}

/** The actions worth a chip: all but those done more than a minute ago. */
export function shownActions(actions: readonly CallAction[], now: number): CallAction[] {
  return actions.filter((a) => {
    if (a.status !== "done" || !a.finishedAt) return true;
    const at = Date.parse(a.finishedAt);
    return !Number.isFinite(at) || now - at <= CHIP_DONE_KEEP_MS;
  });
}

const STATE_TEXT: Record<CallAction["status"], string> = {
  queued: "Waiting its turn",
  approval: "Waiting for approval",
  working: "Working",
  done: "Done",
  failed: "Didn't finish",
};

const CHIP_ICONS: Partial<Record<CallAction["status"], ChipState["icon"]>> = {
  working: "spinner",
  done: "check",
  failed: "circle-alert",
};

export interface ChipState {
  text: string;
  icon: "spinner" | "check" | "circle-alert" | "clock";
  /** Waits for approval or on the viewer. */
  highlight: boolean;
}

export function chipState(
  action: CallAction,
  runs: readonly Run[],
  viewerId: string | null,
): ChipState {
  const run = action.messageId ? newestRunFor(runs, action.messageId) : null;
  const fields = run ? runFields(run) : null;
  const needsViewer =
    !!viewerId && !!fields?.permissions.some((p) => p.deciderIds?.includes(viewerId));
  const icon = CHIP_ICONS[action.status] ?? "clock";
  let text = STATE_TEXT[action.status] ?? STATE_TEXT.queued;
  if (needsViewer) text = "Needs your OK";
  else if (action.status === "working" && fields?.activity.length) {
    // The run card's own line for what it is doing now.
    text = runPhase(fields.activity).doing || text;
  }
  return { text, icon, highlight: needsViewer || action.status === "approval" };
}

/** The call card's headline after "Call with {agent}". */
export function cardLine(record: CallRecord, now: number): string {
  if (record.status === "live") {
    const at = record.connectedAt ? Date.parse(record.connectedAt) : NaN;
    return `Live ${clockText(Number.isFinite(at) ? (now - at) / 1000 : 0)}`;
  }
  if (record.status === "connecting") return "Connecting…";
  if (!record.connectedAt) return reasonText(CARD_REASONS, record.endReason) || "Didn't connect";
  const duration = durationText(record.durationSeconds ?? 0);
  const reason = reasonText(CARD_REASONS, record.endReason);
  return reason ? `${duration} · ${reason}` : duration;
}

/** The card's icon: a call that never connected, a live one, any other. */
export function cardIcon(record: CallRecord): "phone-off" | "audio-lines" | "phone" {
  if (record.status === "live") return "audio-lines";
  if (record.status === "ended" && !record.connectedAt) return "phone-off";
  return "phone";
}

/**
 * Who made the call on a card: the one person in the agent's private chat, else the card's
 * author when that is a person. Whoever reads the card, the lines are the caller's.
 */
export function callerOf(
  roomMemberIds: readonly string[] | undefined,
  authorId: string | null | undefined,
  isAgent: (memberId: string) => boolean,
): string | null {
  const people = (roomMemberIds ?? []).filter((id) => !isAgent(id));
  if (people.length === 1) return people[0]!;
  return authorId && !isAgent(authorId) ? authorId : null;
}

/** Reads a message's `voiceCall` loosely: null when it isn't a call record. */
export function callRecordOf(value: unknown): CallRecord | null {
  if (typeof value !== "object" || value === null) return null;
  const v = value as Partial<CallRecord>;
  if (typeof v.id !== "string") return null;
  return {
    ...v,
    id: v.id,
    status: v.status === "live" || v.status === "connecting" ? v.status : "ended",
    transcript: Array.isArray(v.transcript) ? v.transcript : [],
    actions: Array.isArray(v.actions) ? v.actions : [],
    moreTurns: typeof v.moreTurns === "number" ? v.moreTurns : 0,
  };
}
