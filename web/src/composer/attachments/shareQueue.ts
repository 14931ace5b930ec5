// Files shared into a conversation from elsewhere wait here, per composer share target, until
// that composer takes them (now, if it is open; else when it next opens).
import type { FileRecord } from "../../messages";

export const SHARE_FILES_EVENT = "pellmora:share-files";

const queues = new Map<string, FileRecord[]>();

/** Queues the files for the target and tells its composer. */
export function shareFiles(
  targetId: string,
  files: readonly FileRecord[],
  win: Window = window,
): void {
  if (!targetId || files.length === 0) return;
  queues.set(targetId, [...(queues.get(targetId) ?? []), ...files]);
  win.dispatchEvent(new CustomEvent(SHARE_FILES_EVENT, { detail: targetId }));
}

/** The files waiting for the target, taken out of the queue. */
export function takeSharedFiles(targetId: string): FileRecord[] {
  const files = queues.get(targetId) ?? [];
  queues.delete(targetId);
  return files;
}
