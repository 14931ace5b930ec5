// The Versions tab's texts and checks: who did what, each version's line, its fate, the
// history and the purge reason.
import { formatSize, shortStamp } from "../../lib/dates";

export const NOTE_MAX = 500;
export const PURGE_REASON_MIN = 4;
export const PURGE_REASON_MAX = 1_000;

export interface VersionLike {
  number: number;
  size?: number;
  createdAt?: string;
  createdBy?: string | null;
  source?: string;
  restoredFrom?: number | null;
  deleted?: { by?: string | null; at?: string } | null;
  purged?: { by?: string | null; at?: string; reason?: string } | null;
}

export interface HistoryEventLike {
  kind: string;
  actorId?: string | null;
  version?: number | null;
  at?: string;
  reason?: string | null;
}

/** "you", a first name, or "someone who left", for a member id. */
export type WhoOf = (memberId: string | null | undefined) => string;

const capital = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** "Shared by ana", "Saved by …", "… restored version 2", "Uploaded by …" (the line starts capitalised). */
export function sourcePhrase(version: VersionLike, who: WhoOf): string {
  const by = who(version.createdBy);
  switch (version.source) {
    case "original":
      return `Shared by ${by}`;
    case "agent":
      return `Saved by ${by}`;
    case "restore":
      return capital(`${by} restored version ${version.restoredFrom ?? "?"}`);
    default:
      return `Uploaded by ${by}`;
  }
}

/** The source phrase, the date and the size joined by " · ". */
export function versionMeta(version: VersionLike, who: WhoOf, now: Date): string {
  const parts = [sourcePhrase(version, who)];
  if (version.createdAt) parts.push(shortStamp(version.createdAt, now));
  if (typeof version.size === "number") parts.push(formatSize(version.size));
  return parts.filter(Boolean).join(" · ");
}

/** "Purged by you, Oct 2: “reason”", "Deleted by Ana, Oct 2. Kept on record.", or empty. */
export function versionFate(version: VersionLike, who: WhoOf, now: Date): string {
  if (version.purged) {
    const at = version.purged.at ? shortStamp(version.purged.at, now) : "";
    return `Purged by ${who(version.purged.by)}, ${at}: “${version.purged.reason ?? ""}”`;
  }
  if (version.deleted) {
    const at = version.deleted.at ? shortStamp(version.deleted.at, now) : "";
    return `Deleted by ${who(version.deleted.by)}, ${at}. Kept on record.`;
  }
  return "";
}

const HISTORY: Record<string, (n: number | null | undefined) => string> = {
  version_added: (n) => `added version ${n}`,
  version_restored: (n) => `restored it as version ${n}`,
  version_deleted: (n) => `deleted version ${n}`,
  version_undeleted: (n) => `brought back version ${n}`,
  version_purged: (n) => `purged version ${n}`,
  link_created: (n) => `made a public link to version ${n}`,
  link_requested: (n) => `asked for a public link to version ${n}`,
  link_approved: (n) => `approved a public link to version ${n}`,
  link_declined: () => "declined a public link",
  link_revoked: () => "revoked a public link",
  link_regenerated: () => "gave a public link a new address",
};

/** "Ana added version 3 “typo fixes”"; null for a kind this client doesn't know. */
export function historyText(event: HistoryEventLike, who: WhoOf): string | null {
  const phrase = HISTORY[event.kind];
  if (!phrase) return null;
  const reason = event.kind !== "version_restored" && event.reason ? ` “${event.reason}”` : "";
  return `${capital(who(event.actorId))} ${phrase(event.version)}${reason}`;
}

/** A purge needs a reason of 4 to 1,000 characters once trimmed. */
export function purgeReasonOk(reason: string): boolean {
  const n = reason.trim().length;
  return n >= PURGE_REASON_MIN && n <= PURGE_REASON_MAX;
}

/** "version 2 of plan.pdf", as the purge dialog names it. */
export function purgeWhat(number: number, fileName: string): string {
  return `version ${number} of ${fileName}`;
}
