// Requests to open an app or the directory. The shell switches to the Apps page (or the side
// panel) on "pellmora:open-app"; the page may not be loaded yet, so the request waits here and
// the page takes it once. Also the marks that send a conversation back to its apps tab. Kept
// small: it is part of the first paint.
import { onBus, sendBus } from "../shell/bus";
import type { AppTarget } from "./types";

export function openApp(target: AppTarget): void {
  sendBus("pellmora:open-app", target);
}

// Kept as sent; the page reads it (`parseAppTarget`) when it takes it.
let pending: Record<string, unknown> | null = null;
const listeners = new Set<() => void>();

function note(detail: unknown): void {
  const d = (detail && typeof detail === "object" ? detail : {}) as Record<string, unknown>;
  // The app beside the conversation is the layout's; the page isn't asked.
  if (d.panel === true && typeof d.appId === "string" && d.appId) return;
  pending = d;
  for (const listener of [...listeners]) listener();
}

/** The request the page has not seen yet, as sent; `take` clears it. */
export function pendingRawTarget(take: boolean): Record<string, unknown> | null {
  const raw = pending;
  if (take) pending = null;
  return raw;
}

export function onAppTarget(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Listens to the bus for the page's life; once, when the areas are installed. */
export function watchAppRequests(win: Window = window): () => void {
  return onBus("pellmora:open-app", note, win);
}

// When a conversation was last left for one of its apps' lists: opening it soon after shows
// its apps tab instead of its messages.
const opened = new Map<string, number>();

export function markOpened(roomId: string, now = Date.now()): void {
  opened.set(roomId, now);
}

export function openedAt(roomId: string): number | null {
  return opened.get(roomId) ?? null;
}

export function clearOpened(roomId: string): void {
  opened.delete(roomId);
}

/** Back from an app: to the conversation's apps when it came from there, else the directory. */
export function backFrom(target: AppTarget): void {
  const roomId = target.from?.roomId;
  if (roomId) {
    markOpened(roomId);
    sendBus("pellmora:open-conversation", { id: roomId });
  } else openApp({});
}
