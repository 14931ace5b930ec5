// The records of voice calls as the server sends them, and the call view every surface reads.

/** The workspace's voice status, as GET /api/voice answers. */
export interface VoiceStatus {
  /** Calls are on for the workspace. */
  enabled: boolean;
  /** Per call; 15 when the server doesn't say. */
  maxCallMinutes: number;
  /** Setup calls are offered. */
  setupCalls: boolean;
  /** `maxCallMinutes` in seconds, for readers that count seconds (huddles). */
  maxSeconds: number;
  [key: string]: unknown;
}

export type ActionStatus = "queued" | "approval" | "working" | "done" | "failed";

/** Work the voice handed to the agent. */
export interface CallAction {
  id: string;
  request: string;
  status: ActionStatus;
  result?: string | null;
  error?: string | null;
  /** The message that started the agent's run. */
  messageId?: string | null;
  finishedAt?: string | null;
}

export type EndReason =
  "hung_up" | "time_limit" | "daily_limit" | "lost" | "never_connected" | "failed" | "voice_off";

export type TurnRole = "caller" | "agent";

export interface Turn {
  /** The voice service's item id. */
  id: string;
  role: TurnRole;
  text: string;
  final: boolean;
  /** When it began (ms since the epoch). */
  at: number;
  /** Uploaded since it last changed. */
  sent: boolean;
}

/** A turn as the server takes and gives it. */
export interface SentTurn {
  id: string;
  role: TurnRole;
  text: string;
  at: string;
}

export interface CallRecord {
  id: string;
  status: "connecting" | "live" | "ended";
  agentId?: string | null;
  connectedAt?: string | null;
  durationSeconds?: number | null;
  endReason?: EndReason | null;
  transcript?: SentTurn[];
  /** Older turns not included. */
  moreTurns?: number;
  actions?: CallAction[];
}

/** Where the page's link goes for this call; it never leaves the session. */
export interface ConnectData {
  url: string;
  clientSecret: string;
}

export interface StartAnswer {
  call: {
    id: string;
    cardMessageId?: string | null;
    maxSeconds: number;
    actions?: CallAction[];
  };
  connect: ConnectData;
}

export interface EndAnswer {
  endReason?: EndReason | null;
  actions?: CallAction[];
  durationSeconds?: number | null;
}

export interface AgentVoice {
  calls: boolean;
  /** "" for the workspace's voice. */
  voice: string;
  style: string;
}

export type CallPhase = "starting" | "connecting" | "live" | "ending" | "ended" | "failed";
export type CallPurpose = "chat" | "setup";

/** The session's snapshot. */
export interface CallView {
  phase: CallPhase;
  purpose: CallPurpose;
  callId: string | null;
  roomId: string | null;
  agentId: string | null;
  agentName: string;
  cardMessageId: string | null;
  muted: boolean;
  speaking: TurnRole | null;
  turns: readonly Turn[];
  /** Ms since the epoch; null until live. */
  connectedAt: number | null;
  maxSeconds: number;
  actions: readonly CallAction[];
  error: string | null;
  endReason: EndReason | null;
  durationSeconds: number | null;
}

export const VOICE_NAMES = [
  "marin",
  "cedar",
  "alloy",
  "ash",
  "ballad",
  "coral",
  "echo",
  "sage",
  "shimmer",
  "verse",
] as const;

export const DEFAULT_CALL_MINUTES = 15;

/** An open call is one not ended or failed. */
export function isOpen(view: Pick<CallView, "phase"> | null | undefined): boolean {
  return !!view && view.phase !== "ended" && view.phase !== "failed";
}
