// The detail panel's texts: the meta line, who can open a file, who shared it, and what
// deleting it means for its public links.
import { formatSize, shortStamp } from "../../lib/dates";
import type { FileRecord } from "../../messages";
import type { FileAccess } from "../rules";

/** What the panel reads of a file's access (the file rules work it out). */
export type AccessLike = Pick<FileAccess, "scope" | "where" | "everyone">;

export interface PersonLike {
  displayName: string;
  removedAt?: string | null;
}

/** "PDF · 1.2 MB · Oct 21", or "… · Uploading" while the file isn't sent yet. */
export function detailMeta(lookLabel: string, file: FileRecord, now: Date): string {
  const parts = [lookLabel];
  if (typeof file.size === "number") parts.push(formatSize(file.size));
  if (isUploading(file)) parts.push("Uploading");
  else if (typeof file.createdAt === "string") parts.push(shortStamp(file.createdAt, now));
  return parts.filter(Boolean).join(" · ");
}

/** A file whose message isn't sent yet: the server sends `messageId: null` until then. */
export function isUploading(file: FileRecord): boolean {
  return file.messageId === null;
}

/** The sentence under "Who can open it". */
export function accessSentence(
  access: AccessLike,
  opts: { uploading: boolean; agentChat: boolean; workspace: string },
): string {
  if (opts.uploading) return "It's still uploading: only you can see it until it's sent.";
  if (access.scope === "private") {
    const base = `Shared in ${access.where}. It doesn't appear in anyone else's Files, search or agent context.`;
    return opts.agentChat ? `${base} Only you and the agent in this chat can read it.` : base;
  }
  const who = access.everyone ? `anyone in ${opts.workspace}` : "everyone in it";
  return `Shared in ${access.where}, so ${who} can open it, including people who join later.`;
}

/** "Ana Silva", "Helper · made for Ana Silva", or "Someone who has left.". */
export function sharedByText(
  uploader: (PersonLike & { kind?: string }) | undefined,
  owner: PersonLike | undefined,
): string {
  if (!uploader || uploader.removedAt) return "Someone who has left.";
  if (uploader.kind === "agent" && owner && !owner.removedAt) {
    return `${uploader.displayName} · made for ${owner.displayName}`;
  }
  return uploader.displayName;
}

/** The note under "Delete" when the file has working public links; empty without any. */
export function deleteNote(links: number): string {
  if (links <= 0) return "";
  return links === 1
    ? "Deleting it doesn't take down its public link: it shows a snapshot until revoked or expired."
    : "Deleting it doesn't take down its public links: they show a snapshot until revoked or expired.";
}

/** "Open in #design" for workspace-wide files, else "Open in conversation". */
export function openInLabel(access: AccessLike, roomName: string | undefined): string {
  return access.scope === "workspace" && roomName ? `Open in #${roomName}` : "Open in conversation";
}
