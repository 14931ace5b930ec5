// The profile page's form: where it starts, what Save sends and when Save is possible.
import type { ProfileFields } from "./me";

export const PROFILE_LIMITS = { name: 80, title: 80, pronouns: 40, about: 500 } as const;

export const PRONOUN_PRESETS = ["she/her", "he/him", "they/them", "she/they", "he/they"] as const;

/** The pronoun select's value for "Something else…" (free text). */
export const OTHER_PRONOUNS = "\u0000other";

/** The form as the page first shows it: the saved values, an unset zone taken from this computer. */
export function startForm(saved: ProfileFields, here: string): ProfileFields {
  return saved.timeZone ? { ...saved } : { ...saved, timeZone: here };
}

/** What Save sends: every text trimmed, the zone as chosen. */
export function trimForm(form: ProfileFields): ProfileFields {
  return {
    name: form.name.trim(),
    title: form.title.trim(),
    pronouns: form.pronouns.trim(),
    timeZone: form.timeZone,
    about: form.about.trim(),
  };
}

export function sameProfile(a: ProfileFields, b: ProfileFields): boolean {
  return (
    a.name === b.name &&
    a.title === b.title &&
    a.pronouns === b.pronouns &&
    a.timeZone === b.timeZone &&
    a.about === b.about
  );
}

/** "Enter your name" while the name is blank. */
export function nameError(form: ProfileFields): string | null {
  return form.name.trim() ? null : "Enter your name";
}

/** Save needs a name and a difference from what is saved, once both are trimmed. */
export function canSave(form: ProfileFields, saved: ProfileFields): boolean {
  return !nameError(form) && !sameProfile(trimForm(form), trimForm(saved));
}

/** The pronoun select's value for a pronoun text. */
export function pronounChoice(pronouns: string, other: boolean): string {
  if (other) return OTHER_PRONOUNS;
  const typed = pronouns.trim();
  if (!typed) return "";
  return (PRONOUN_PRESETS as readonly string[]).includes(typed) ? typed : OTHER_PRONOUNS;
}

export function aboutHint(about: string): string {
  return `${about.length}/${PROFILE_LIMITS.about} · What you work on, how to reach you, anything teammates should know.`;
}
