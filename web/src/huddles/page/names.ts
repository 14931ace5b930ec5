// How the page names the people of a huddle.
import { firstName } from "../../lib/live";
import { peoplePhrase } from "../texts";
import type { Huddle } from "../types";

type NameOf = (id: string) => string;

/** First names of everyone but the viewer, then link guests as "{name} (guest)". */
export function peopleNames(
  ids: readonly string[],
  guestNames: readonly string[],
  viewerId: string,
  nameOf: NameOf,
): string[] {
  const people = [...new Set(ids)]
    .filter((id) => id !== viewerId)
    .map((id) => firstName(nameOf(id)));
  return [...people, ...guestNames.map((name) => `${name} (guest)`)];
}

/** Who is in a live huddle. */
export function liveNames(h: Huddle, viewerId: string, nameOf: NameOf): string {
  const ids = h.participants.map((p) => p.memberId);
  const names = peopleNames(
    ids,
    (h.webGuests ?? []).map((g) => g.name),
    viewerId,
    nameOf,
  );
  if (ids.includes(viewerId)) names.push("you");
  return peoplePhrase(names);
}
