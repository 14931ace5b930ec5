// Where an owner can pick up an agent's session: attach to a visible one or resume a kept one.
import { isSafeSessionTarget, type SessionTarget } from "../../desktop/wrappers";
import type { Run } from "../../lib/live";

export interface RunSession {
  mode?: string;
  runtime?: string | null;
  workdir?: string | null;
  shortId?: string | null;
  sessionId?: string | null;
  note?: string | null;
}

const text = (value: unknown): string | null => (typeof value === "string" && value ? value : null);

/**
 * The target of a run's session, or null when there is none. The caller shows it only to the
 * agent's owner. An id or folder that isn't safe on a command line gives no target at all.
 */
export function sessionTarget(
  run: Pick<Run, "status"> & { session?: unknown },
): SessionTarget | null {
  const session = run.session;
  if (!session || typeof session !== "object") return null;
  const { mode, runtime: given, workdir, shortId, sessionId } = session as RunSession;
  const runtime = text(given) ?? "claude-code";
  const folder = text(workdir);
  if (!folder || runtime === "acp") return null;
  const visible = mode === "visible";
  const short = text(shortId);
  const kept = text(sessionId);
  let target: SessionTarget | null = null;
  if (visible && short) target = { mode: "attach", id: short, workdir: folder, runtime };
  else if (visible && runtime === "codex" && kept) {
    target = { mode: "attach", id: kept, workdir: folder, runtime };
  } else if (kept && run.status !== "running") {
    target = { mode: "resume", id: kept, workdir: folder, runtime };
  }
  return target && isSafeSessionTarget(target) ? target : null;
}
