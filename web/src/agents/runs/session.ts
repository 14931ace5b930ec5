// Where an owner can pick up an agent's session: attach to a visible one or resume a kept one.
import { desktop, openSession, sessionCommand } from "../../desktop";
import { isSafeSessionTarget, type SessionTarget } from "../../desktop/wrappers";
import type { useToast } from "../../ui";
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

export const OPEN_FAILED = "Couldn't open or copy the command.";
export const COPIED_INSTEAD = "Command copied. Run it in a terminal on that computer.";

/** Opens a session in a terminal (or copies its command) and says which happened. */
export async function openSessionWithToast(
  target: SessionTarget,
  toast: ReturnType<typeof useToast>,
): Promise<void> {
  const outcome = await openSession(target).catch(() => "failed" as const);
  if (outcome === "opened") {
    toast(desktop.platform === "macos" ? "Opened in Terminal" : "Opened in a terminal");
  } else if (outcome === "copied") toast(COPIED_INSTEAD);
  else toast(OPEN_FAILED, { tone: "danger" });
}

/** The command for a target, or null when there's none safe to show. */
export function targetCommand(target: SessionTarget | null): string | null {
  if (!target) return null;
  return sessionCommand(target) || null;
}
