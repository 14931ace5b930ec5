// When Activity's data may have changed: the workspace events its counts follow, and the
// window getting focus. Bursts are gathered into one call.
import type { LiveEvent } from "../../lib/live";

export const ACTIVITY_SETTLE_MS = 700;

/** The events after which Activity reloads its counts. */
export function changesActivity(event: LiveEvent, meId: string | null): boolean {
  switch (event.type) {
    case "message.created": {
      const m = (event.message ?? {}) as {
        kind?: unknown;
        parentId?: unknown;
        authorMemberId?: unknown;
      };
      return !!m.parentId || (m.kind === "message" && m.authorMemberId !== meId);
    }
    case "run.updated": {
      const run = (event.run ?? {}) as { status?: unknown; requestedBy?: unknown };
      return run.status === "succeeded" && !!meId && run.requestedBy === meId;
    }
    case "conversation.removed":
    case "conversation.updated":
    case "message.deleted":
      return true;
    default:
      return false;
  }
}

export function onActivityChange(
  subscribe: (listener: (event: LiveEvent) => void) => () => void,
  meId: string | null,
  listener: () => void,
  win: Window = window,
): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const later = () => {
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      listener();
    }, ACTIVITY_SETTLE_MS);
  };
  const stop = subscribe((event) => {
    if (changesActivity(event, meId)) later();
  });
  win.addEventListener("focus", later);
  return () => {
    stop();
    win.removeEventListener("focus", later);
    if (timer !== null) clearTimeout(timer);
  };
}
