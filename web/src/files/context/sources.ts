// The pure side of the file context: the open sources and how live changes move them, the
// viewer's lines about a file, and the conversations a file can be shared into.
import type { Conversation } from "../../lib/live";
import { isAgentConversation } from "../../lib/live";
import type { FileRecord, MessageRecord } from "../../messages";
import { canShareFile, type ShareContext } from "../rules";

/** A file the viewer shows, with the message it came in when known. */
export interface Source {
  file: FileRecord;
  message?: MessageRecord | null;
}

export interface Opened {
  sources: Source[];
  index: number;
}

/** The sources with one file replaced by its fresh record. */
export function replaceFile(opened: Opened, file: FileRecord): Opened {
  if (!opened.sources.some((s) => s.file.id === file.id)) return opened;
  return {
    ...opened,
    sources: opened.sources.map((s) =>
      s.file.id === file.id ? { ...s, file: { ...s.file, ...file } } : s,
    ),
  };
}

/**
 * The sources without a removed file; null when none is left. The shown file stays shown;
 * when it was the one removed, the next one (or the last) takes its place.
 */
export function dropFile(opened: Opened, fileId: string): Opened | null {
  const at = opened.sources.findIndex((s) => s.file.id === fileId);
  if (at < 0) return opened;
  const sources = opened.sources.filter((_, i) => i !== at);
  if (sources.length === 0) return null;
  const index = at < opened.index ? opened.index - 1 : Math.min(opened.index, sources.length - 1);
  return { sources, index };
}

/** Where a file was shared, who shared it and in which message, from the file or its message. */
export function originOf(source: Source) {
  const { file, message } = source;
  const text = (value: unknown) => (typeof value === "string" && value ? value : null);
  return {
    roomId: text(file.roomId) ?? message?.roomId ?? null,
    uploaderId: text(file.uploadedBy) ?? message?.authorMemberId ?? null,
    at: text(file.createdAt) ?? message?.createdAt ?? null,
    messageId: text(file.messageId) ?? message?.id ?? null,
    threadRootId: text(file.threadRootId) ?? message?.parentId ?? null,
  };
}

/** A file from a message row knows little about itself: its record is fetched when shown. */
export function needsDetails(source: Source): boolean {
  return (
    !source.message && (source.file.uploadedBy === undefined || source.file.roomId === undefined)
  );
}

/** A file still uploading may not go elsewhere; a sent one as the share rule says. */
export function canShareSource(file: FileRecord, ctx: ShareContext): boolean {
  return file.messageId !== null && canShareFile(file, ctx);
}

export type ShareGroup = "room" | "dm" | "agent";

export interface ShareTarget {
  id: string;
  group: ShareGroup;
  title: string;
  /** Private rooms show a lock instead of "#". */
  private: boolean;
}

function groupOf(c: Conversation): ShareGroup {
  if (c.kind === "room") return "room";
  if (c.kind === "agent" || isAgentConversation(c)) return "agent";
  return "dm";
}

const ORDER: Record<ShareGroup, number> = { room: 0, dm: 1, agent: 2 };

/** Every conversation, rooms first, then direct messages, then agent chats, each by name. */
export function shareTargets(
  conversations: Iterable<Conversation>,
  titleOf: (c: Conversation) => string,
): ShareTarget[] {
  const targets: ShareTarget[] = [];
  for (const c of conversations) {
    if (c.archivedAt) continue;
    targets.push({ id: c.id, group: groupOf(c), title: titleOf(c), private: !!c.private });
  }
  return targets.sort(
    (a, b) =>
      ORDER[a.group] - ORDER[b.group] ||
      a.title.localeCompare(b.title, undefined, { sensitivity: "base" }),
  );
}

/** The targets whose name holds the typed text; a leading "#" is ignored. */
export function filterTargets(targets: readonly ShareTarget[], typed: string): ShareTarget[] {
  const text = typed.trim().replace(/^#/, "").trim().toLowerCase();
  if (!text) return [...targets];
  return targets.filter((t) => t.title.toLowerCase().includes(text));
}

/** "Share this file in…" or "Share 3 files in…". */
export function shareTitle(count: number): string {
  return `Share ${count === 1 ? "this file" : `${count} files`} in…`;
}
