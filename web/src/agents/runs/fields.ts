// The run record's fields as the card reads them, and the state it is drawn in: small enough
// for the rows to size a card's box before the card's own chunk arrives.
import type { Run } from "../../lib/live";
import type { ActivityEntry } from "./phrases";
import type { RunSession } from "./session";

export type DisplayState =
  | "approval"
  | "queued"
  | "waiting"
  | "running"
  | "succeeded"
  | "failed"
  | "cancelled"
  | "declined"
  | "interrupted";

/** The run's open permission request as the run record carries it. */
export interface RunPermission {
  id: string;
  deciderIds?: string[];
  summary?: string;
  expiresAt?: string;
}

/** The fields of a run record the card reads, typed. */
export interface RunFields {
  status: string;
  waitReason?: string | null;
  position?: number | null;
  activity: ActivityEntry[];
  error: string;
  permissions: RunPermission[];
  session: RunSession | null;
  authorization: { basis?: string; reason?: string } | null;
  reconnectBy: string | null;
  recovery: { by?: string; action?: string } | null;
  usage: { toolCalls?: number; inputTokens?: number; outputTokens?: number } | null;
  budget: unknown;
}

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);
/** A field as text: "" when it isn't one. */
export const str = (v: unknown): string => (typeof v === "string" ? v : "");

/** Reads the loosely typed record once, so nothing below trusts a field's shape. */
export function runFields(run: Run): RunFields {
  const activity = Array.isArray(run.activity)
    ? (run.activity as unknown[])
        .filter(isRecord)
        .map((e) => ({ kind: str(e.kind), text: str(e.text), at: str(e.at) || undefined }))
    : [];
  const permissions = Array.isArray(run.permissions)
    ? (run.permissions as unknown[])
        .filter((p): p is RunPermission => isRecord(p) && typeof p.id === "string")
        .map((p) => ({ ...p, deciderIds: Array.isArray(p.deciderIds) ? p.deciderIds : [] }))
    : [];
  return {
    status: run.status,
    waitReason: typeof run.waitReason === "string" ? run.waitReason : null,
    position: typeof run.position === "number" ? run.position : null,
    activity,
    error: typeof run.error === "string" ? run.error.trim() : "",
    permissions,
    session: isRecord(run.session) ? (run.session as RunSession) : null,
    authorization: isRecord(run.authorization)
      ? (run.authorization as RunFields["authorization"])
      : null,
    reconnectBy: typeof run.reconnectBy === "string" && run.reconnectBy ? run.reconnectBy : null,
    recovery: isRecord(run.recovery) ? (run.recovery as RunFields["recovery"]) : null,
    usage: isRecord(run.usage) ? (run.usage as RunFields["usage"]) : null,
    budget: run.budget,
  };
}

/** A queued run waiting for its computer shows as "waiting"; every other run as its status. */
export function displayState(run: Pick<Run, "status"> & { waitReason?: unknown }): DisplayState {
  if (run.status === "queued" && run.waitReason === "computer_offline") return "waiting";
  return run.status as DisplayState;
}

export const LIVE_STATES: ReadonlySet<string> = new Set(["queued", "waiting", "running"]);

/** Running and shown by its phase: nothing waits on anyone, the connection holds. */
export function inPhaseDisplay(fields: RunFields): boolean {
  return (
    fields.status === "running" &&
    fields.permissions.length === 0 &&
    fields.activity.at(-1)?.kind !== "attention" &&
    !fields.reconnectBy
  );
}
