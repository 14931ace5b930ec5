// Where an owner can pick up an agent's session: attach to a visible one or resume a kept one.
import type { SessionTarget } from "../../desktop/wrappers";
import type { Run } from "../../lib/live";

export interface RunSession {
  mode?: string;
  runtime?: string | null;
  workdir?: string | null;
  shortId?: string | null;
  sessionId?: string | null;
  note?: string | null;
}

/** The target of a run's session for its agent's owner, or null when there is none (or it's unsafe). */
export function sessionTarget(
  run: Pick<Run, "status"> & { session?: unknown },
): SessionTarget | null {
  return run.session ? null : null;
}
