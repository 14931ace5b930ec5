// What a row may offer and how it reads: deleting and editing, who it shows as the author,
// whether the body shows, and the files' type lines. Pure, so tests call them directly.
import { isSpecial } from "../lib/markdown";
import { formatSize } from "../lib/dates";
import { REMOVED_MEMBER, type Conversation, type Member } from "../lib/live";
import type { FileRecord, MessageRecord } from "./types";

export { goneForGood, relayMessageNotifies, defaultNotificationLabel } from "../lib/live";

const MINUTE_MS = 60_000;

/** Milliseconds left to delete, never below 0. */
export function deleteTimeLeft(
  message: Pick<MessageRecord, "createdAt">,
  minutes: number,
  now: number,
): number {
  const created = Date.parse(message.createdAt);
  if (!Number.isFinite(created)) return 0;
  return Math.max(0, created + minutes * MINUTE_MS - now);
}

/** Whether the viewer may still delete the message under the workspace's time limit. */
export function canDelete(
  message: MessageRecord,
  myId: string | null | undefined,
  minutes: number | null | undefined,
  now: number,
): boolean {
  if (!minutes || minutes <= 0) return false;
  if (message.kind !== "message" || message.deleted) return false;
  if (!myId || message.authorMemberId !== myId) return false;
  if (isSpecial(message)) return false;
  return deleteTimeLeft(message, minutes, now) > 0;
}

export function timeLeftPhrase(ms: number): string {
  if (ms < MINUTE_MS) return "under a minute left";
  return `${Math.floor(ms / MINUTE_MS)} min left`;
}

export function isArchived(conversation: Conversation | undefined): boolean {
  return !!conversation?.archivedAt;
}

export interface EditContext {
  features: readonly string[] | null | undefined;
  myId: string | null | undefined;
  conversation: Conversation | undefined;
}

/** Whether the row offers inline editing; there is no time limit. */
export function isEditable(message: MessageRecord, ctx: EditContext): boolean {
  return (
    !!ctx.features?.includes("message-edit") &&
    message.kind === "message" &&
    !!ctx.myId &&
    message.authorMemberId === ctx.myId &&
    !message.deleted &&
    !isSpecial(message) &&
    !isArchived(ctx.conversation)
  );
}

/** The newest message the up arrow in an empty composer edits, or undefined. */
export function lastEditable(
  messages: readonly MessageRecord[],
  myId: string | null | undefined,
): MessageRecord | undefined {
  if (!myId) return undefined;
  for (let i = messages.length - 1; i >= 0; i--) {
    const m = messages[i]!;
    if (m.kind !== "message" || m.authorMemberId !== myId || m.deleted) continue;
    if (m.card || m.poll || m.blocks) continue;
    return m;
  }
  return undefined;
}

/** Who a row shows as its author. */
export type RowAuthor =
  | { kind: "standIn"; member: Member; standInKind: string }
  | { kind: "member"; member: Member }
  | { kind: "former"; handle: string | undefined; name: string; memberKind: string | undefined }
  | { kind: "relay"; id: string | undefined; name: string; relayKind: string | undefined }
  | { kind: "removed"; name: string };

export function rowAuthor(
  message: MessageRecord,
  memberOf: (id: string | null | undefined) => Member | undefined,
): RowAuthor {
  const standIn = message.standIn;
  const absent = standIn ? memberOf(standIn.forMemberId) : undefined;
  if (standIn && absent) return { kind: "standIn", member: absent, standInKind: standIn.kind };
  const author = memberOf(message.authorMemberId);
  if (author) return { kind: "member", member: author };
  const former = message.formerAuthor;
  if (former) {
    return {
      kind: "former",
      handle: former.handle,
      name: former.displayName || former.handle || "Former member",
      memberKind: former.kind,
    };
  }
  const bot = message.bot;
  if (bot) return { kind: "relay", id: bot.id, name: bot.name || "Relay", relayKind: bot.kind };
  return { kind: "removed", name: REMOVED_MEMBER };
}

/** A relay card has content when it has an eyebrow, a state, meta, a body, items or code. */
export function cardHasContent(card: MessageRecord["card"]): boolean {
  if (!card) return false;
  const filled = (v: unknown) =>
    v !== undefined && v !== null && v !== "" && !(Array.isArray(v) && v.length === 0);
  return ["eyebrow", "state", "meta", "body", "items", "code"].some((k) => filled(card[k]));
}

/** Whether the Markdown body shows; special contents and standalone cards replace it. */
export function bodyShows(message: MessageRecord): boolean {
  if (message.deleted) return false;
  if (message.taskCard || message.poll || message.voiceCall || message.huddle) return false;
  if (message.scheduledHuddle || message.app) return false;
  if (message.card?.standalone && cardHasContent(message.card)) return false;
  if (message.blocks && message.bot) return false;
  return true;
}

const PICTURE_TYPES = new Set(["image/png", "image/jpeg", "image/gif", "image/webp", "image/avif"]);
const PICTURE_EXTENSIONS = new Set(["png", "jpg", "jpeg", "gif", "webp", "avif"]);

function extensionOf(name: string | undefined): string | null {
  const m = /\.([A-Za-z0-9]{1,8})$/.exec(name ?? "");
  return m ? m[1]! : null;
}

/** PNG, JPEG, GIF, WebP and AVIF show as thumbnails; the name decides when the type is absent. */
export function isPicture(file: FileRecord): boolean {
  const type = file.contentType?.split(";")[0]?.trim().toLowerCase();
  if (type) return PICTURE_TYPES.has(type);
  return PICTURE_EXTENSIONS.has(extensionOf(file.name)?.toLowerCase() ?? "");
}

/** "PDF", else the content type's subtype, else "File". */
export function fileTypeLabel(file: FileRecord): string {
  const ext = extensionOf(file.name);
  if (ext) return ext.toUpperCase();
  const subtype = file.contentType?.split(";")[0]?.split("/")[1]?.trim();
  return subtype ? subtype.toUpperCase() : "File";
}

/** "PDF · 1.5 MB · v3 · 2 comments". */
export function fileTypeLine(file: FileRecord): string {
  const parts = [fileTypeLabel(file)];
  if (typeof file.size === "number" && file.size >= 0) parts.push(formatSize(file.size));
  if (typeof file.version === "number" && file.version > 1) parts.push(`v${file.version}`);
  const comments = file.comments ?? 0;
  if (comments > 0) parts.push(`${comments} comment${comments === 1 ? "" : "s"}`);
  return parts.join(" · ");
}
