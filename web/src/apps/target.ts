// Requests to open an app or the directory. The shell switches to the Apps page (or the side
// panel) on "pellmora:open-app"; the page may not be loaded yet, so the request waits here and
// the page takes it once. Also the marks that send a conversation back to its apps tab.
import { onBus, sendBus } from "../shell/bus";
import type { AppTab, AppTarget } from "./types";

const TABS: readonly AppTab[] = ["app", "data", "versions", "settings"];

const text = (v: unknown) => (typeof v === "string" && v ? v : undefined);

/** What a bus request asks for; anything malformed is left out. */
export function parseAppTarget(detail: unknown): AppTarget {
  const d = (detail && typeof detail === "object" ? detail : {}) as Record<string, unknown>;
  const target: AppTarget = {};
  const appId = text(d.appId);
  if (appId) target.appId = appId;
  if (TABS.includes(d.tab as AppTab)) target.tab = d.tab as AppTab;
  if (d.draft === true) target.draft = true;
  const versionId = text(d.versionId);
  if (versionId) target.versionId = versionId;
  const record = d.record as Record<string, unknown> | null | undefined;
  if (record && text(record.entity) && text(record.id))
    target.record = { entity: record.entity as string, id: record.id as string };
  if (d.context !== undefined) target.context = d.context;
  if (d.panel === true && appId) target.panel = true;
  const from = d.from as Record<string, unknown> | null | undefined;
  const roomId = text(from?.roomId);
  if (roomId) target.from = { roomId };
  return target;
}

export function openApp(target: AppTarget): void {
  sendBus("pellmora:open-app", target);
}

let pending: AppTarget | null = null;
const listeners = new Set<() => void>();

function note(detail: unknown): void {
  const target = parseAppTarget(detail);
  if (target.panel) return;
  pending = target;
  for (const listener of [...listeners]) listener();
}

/** The request the page has not seen yet, taken once. */
export function takeAppTarget(): AppTarget | null {
  const target = pending;
  pending = null;
  return target;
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
