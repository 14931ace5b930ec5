// What the "New app" dialog offers: its templates and the places an app can live.
import { isAgentConversation, type Conversation } from "../../lib/live";

export const NAME_MAX = 80;

export const TEMPLATES = [
  {
    id: "dashboard",
    label: "Dashboard",
    detail: "Stat tiles, a progress meter, charts and a table over a list of items.",
  },
  { id: "blank", label: "Blank page", detail: "One page, for an agent to build on." },
] as const;

export type Template = (typeof TEMPLATES)[number]["id"];

export interface Place {
  id: string;
  label: string;
}

/** Conversations an app can live in (not agent chats): rooms first, each group by name. */
export function placesFor(
  conversations: Iterable<Conversation>,
  title: (c: Conversation) => string,
): Place[] {
  const rooms: Place[] = [];
  const others: Place[] = [];
  for (const c of conversations) {
    if (c.archivedAt || isAgentConversation(c) || c.kind === "agent") continue;
    if (c.purpose === "notes" || c.purpose === "relay_dm") continue;
    if (c.kind === "room") rooms.push({ id: c.id, label: `#${c.name ?? ""}` });
    else others.push({ id: c.id, label: title(c) });
  }
  const byLabel = (a: Place, b: Place) => a.label.localeCompare(b.label);
  return [...rooms.sort(byLabel), ...others.sort(byLabel)];
}
