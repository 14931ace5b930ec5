// When Activity's data may have changed: the workspace events its counts follow, and the
// window getting focus. Bursts are gathered into one call.
import { REFRESH_DEBOUNCE_MS, refreshesInbox } from "../../activity/provider";
import type { LiveEvent } from "../../lib/live";

export const ACTIVITY_SETTLE_MS = REFRESH_DEBOUNCE_MS;

/** The events after which Activity reloads its counts: the inbox's own rule. */
export function changesActivity(event: LiveEvent, meId: string | null): boolean {
  return refreshesInbox(event, meId ?? "");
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
