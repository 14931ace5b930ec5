// Whom the people picker offers, in which order and under which headings.
import type { Member } from "../../lib/live";
import { matchesMember } from "../../rooms/PeoplePicker";
import type { Huddle } from "../types";

export const RECENT_SHOWN = 5;

/** How many huddles of the history each person shared with the viewer. */
export function huddleCounts(history: readonly Huddle[], viewerId: string): Map<string, number> {
  const counts = new Map<string, number>();
  for (const h of history) {
    const people = new Set(h.people ?? h.participants.map((p) => p.memberId));
    if (!people.has(viewerId)) continue;
    for (const id of people) if (id !== viewerId) counts.set(id, (counts.get(id) ?? 0) + 1);
  }
  return counts;
}

export interface PickerGroup {
  label: string | null;
  people: Member[];
}

export interface PickerInput {
  people: readonly Member[];
  viewerId: string;
  chosen: readonly string[];
  query: string;
  counts: ReadonlyMap<string, number>;
  /** Groups by who is in this conversation. */
  conversation?: { place: string; memberIds: readonly string[] } | null;
}

export function pickerGroups(input: PickerInput): PickerGroup[] {
  const chosen = new Set(input.chosen);
  const count = (m: Member) => input.counts.get(m.id) ?? 0;
  const shown = input.people
    .filter(
      (m) =>
        m.kind === "human" &&
        m.id !== input.viewerId &&
        !m.removedAt &&
        !chosen.has(m.id) &&
        matchesMember(m, input.query),
    )
    .sort((a, b) => count(b) - count(a) || a.displayName.localeCompare(b.displayName));
  const groups: PickerGroup[] = [];
  const add = (label: string | null, people: Member[]) => {
    if (people.length) groups.push({ label, people });
  };
  if (input.conversation) {
    const inside = new Set(input.conversation.memberIds);
    add(
      `In ${input.conversation.place}`,
      shown.filter((m) => inside.has(m.id)),
    );
    add(
      "Not in it: they join as guests",
      shown.filter((m) => !inside.has(m.id)),
    );
    return groups;
  }
  if (input.query.trim()) {
    add(null, shown);
    return groups;
  }
  const recent = shown.filter((m) => count(m) > 0).slice(0, RECENT_SHOWN);
  const rest = shown.filter((m) => !recent.includes(m));
  add("You huddle with", recent);
  add(recent.length ? "Everyone" : null, rest);
  return groups;
}
