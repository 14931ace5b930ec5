// What a row of the pinned list says about a pin entry.
import { fileList, firstName, shortStamp, todayAwareStamp } from "../../lib/dates";
import { plainText, REMOVED_MEMBER, type Member, type PinEntry } from "../../lib/live";
import { rowAuthor, type MessageRecord } from "../../messages";

export interface PinRow {
  messageId: string;
  parentId: string | null;
  author: string;
  time: string;
  text: string;
  pinnedBy: string;
}

export function pinRow(
  entry: PinEntry,
  memberOf: (id: string | null | undefined) => Member | undefined,
  now: Date = new Date(),
): PinRow {
  const m = entry.message;
  const author = rowAuthor(m as MessageRecord, memberOf);
  const names = (m.attachments ?? []).map((f) => f.name ?? "").filter(Boolean);
  const text = plainText(m.body).replace(/\s+/g, " ").trim() || fileList(names);
  const by = memberOf(entry.pinnedBy)?.displayName;
  const when = todayAwareStamp(entry.pinnedAt, now).toLowerCase();
  return {
    messageId: entry.messageId,
    parentId: m.parentId ?? null,
    author:
      author.kind === "member" || author.kind === "standIn"
        ? author.member.displayName
        : author.name,
    time: shortStamp(m.createdAt, now),
    text,
    pinnedBy: `Pinned by ${by ? firstName(by) : REMOVED_MEMBER}${when ? ` · ${when}` : ""}`,
  };
}

/** "Pinned ({n})" when there are pins, else "Pinned". */
export function pinnedButtonLabel(count: number | undefined): string {
  return count && count > 0 ? `Pinned (${count})` : "Pinned";
}

/** "1 message · newest first". */
export function pinnedCountLine(count: number): string {
  return `${count} ${count === 1 ? "message" : "messages"} · newest first`;
}
