// What a bio shows: its sections, the empty text and the button to write or edit it.
import { firstName } from "../../lib/live";
import type { Bio } from "../client";

export const BIO_SECTIONS = [
  { key: "responsibilities", label: "Responsibilities" },
  { key: "goals", label: "Current goals" },
  { key: "more", label: "Anything else" },
] as const;

export const LEFT = "This person isn't in the workspace any more.";

export function isEmptyBio(bio: Bio): boolean {
  return BIO_SECTIONS.every((s) => !bio[s.key].trim());
}

/** The button that opens the editor, or null when the viewer may not write it. */
export function bioAction(bio: Bio, mine: boolean): string | null {
  if (!isEmptyBio(bio)) return bio.canEdit ? "Edit" : null;
  if (mine) return "Write your bio";
  return bio.canEdit ? "Write it" : null;
}

export function emptyBioText(mine: boolean, name: string): string {
  return mine
    ? "Tell the team (and their agents) what you look after and what you're working on."
    : `${firstName(name)} hasn't written a bio yet.`;
}
