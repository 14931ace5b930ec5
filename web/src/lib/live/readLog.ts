// Events that arrive while a read of the workspace is on its way. The server may have answered
// from before them, and landing that answer would undo them, so they are laid over it again.
import type { LiveEvent } from "./types";

/** Events that carry the whole record they change: laying one again over a read is harmless. */
const WHOLE_RECORD = new Set([
  "workspace.updated",
  "member.updated",
  "member.removed",
  "conversation.updated",
  "conversation.removed",
  "gateway.updated",
  "gateway.removed",
]);

export class ReadLog {
  private open = new Map<number, LiveEvent[]>();

  /** A read went out; what arrives until it ends is kept in the list returned. */
  begin(read: number): readonly LiveEvent[] {
    const log: LiveEvent[] = [];
    this.open.set(read, log);
    return log;
  }

  end(read: number): void {
    this.open.delete(read);
  }

  note(event: LiveEvent): void {
    if (!WHOLE_RECORD.has(event.type)) return;
    for (const log of this.open.values()) log.push(event);
  }
}
