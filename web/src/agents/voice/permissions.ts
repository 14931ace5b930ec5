// The open permission requests of the runs a call's actions set off.
import type { Run } from "../../lib/live";
import { runFields } from "../runs/fields";
import type { CallPermission } from "./session";
import type { CallAction } from "./types";

const RUNNING = new Set(["running", "approval", "queued"]);

export function callPermissions(
  actions: readonly CallAction[],
  runs: Iterable<Run>,
): CallPermission[] {
  const messages = new Set(actions.flatMap((a) => (a.messageId ? [a.messageId] : [])));
  if (!messages.size) return [];
  const out: CallPermission[] = [];
  for (const run of runs) {
    if (!RUNNING.has(run.status) || !messages.has(String(run.triggerMessageId ?? ""))) continue;
    for (const p of runFields(run).permissions)
      out.push({ id: p.id, summary: p.summary ?? "", deciderIds: p.deciderIds ?? [] });
  }
  return out;
}
