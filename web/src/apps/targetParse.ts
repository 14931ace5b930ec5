// What a "pellmora:open-app" request asks for, read by the views that open apps.
import type { AppTab, AppTarget } from "./types";
import { pendingRawTarget } from "./target";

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

/**
 * The request the page has not seen yet; null when there is none. A render may be thrown away
 * (a view still loading), so reading leaves it for the next render, and the mounted page takes it.
 */
export function pendingAppTarget(take = false): AppTarget | null {
  const raw = pendingRawTarget(take);
  return raw === null ? null : parseAppTarget(raw);
}
