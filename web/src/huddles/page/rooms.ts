import type { Conversation } from "../../lib/live";

/** A room whose name holds the query, ignoring case and a leading "#". */
export function matchesRoom(c: Pick<Conversation, "name">, query: string): boolean {
  const q = query.trim().toLowerCase().replace(/^#/, "");
  return !q || (c.name ?? "").toLowerCase().includes(q);
}
