// Which automation and run the Automations page opens at. The shell switches to the page on
// "pellmora:open-automations"; the page may not be loaded yet, so the request waits here and the
// page takes it once.
import { onBus } from "../../shell/bus";

export interface OpenTarget {
  automationId: string | null;
  runId: string | null;
}

let pending: OpenTarget | null = null;
const listeners = new Set<() => void>();

const text = (v: unknown) => (typeof v === "string" && v ? v : null);

/** Keeps a request of the window event; anything but ids is ignored. */
export function noteOpenTarget(detail: unknown): void {
  const d = (detail && typeof detail === "object" ? detail : {}) as Record<string, unknown>;
  const target = { automationId: text(d.automationId), runId: text(d.runId) };
  if (!target.automationId && !target.runId) return;
  pending = target;
  for (const listener of [...listeners]) listener();
}

/** The request the page has not seen yet, taken once. */
export function takeOpenTarget(): OpenTarget | null {
  const target = pending;
  pending = null;
  return target;
}

export function onOpenTarget(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Listens to the window event for the page's life; once, when the areas are installed. */
export function watchOpenRequests(win: Window = window): () => void {
  return onBus("pellmora:open-automations", noteOpenTarget, win);
}
