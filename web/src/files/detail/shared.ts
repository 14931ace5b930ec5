// Small look-ups the detail panel and its tabs share.
import type { Member } from "../../lib/live";
import { firstName } from "../../lib/dates";
import { isApiError } from "../../lib/api";

export { errorText } from "../../lib/api";

/** Another version arrived meanwhile: the list is out of date. */
export const isConflict = (error: unknown) => isApiError(error) && error.status === 409;

/** "you", a first name, or "someone who left". */
export function whoFor(
  members: ReadonlyMap<string, Member>,
  viewerId: string | undefined,
): (memberId: string | null | undefined) => string {
  return (memberId) => {
    if (memberId && memberId === viewerId) return "you";
    const m = memberId ? members.get(memberId) : undefined;
    return m && !m.removedAt ? firstName(m.displayName) : "someone who left";
  };
}

/** A "links.changed" event about this file, or about every file. */
export function linksChangedFor(event: { type: string; fileId?: unknown }, fileId: string) {
  return event.type === "links.changed" && (event.fileId === fileId || event.fileId == null);
}
