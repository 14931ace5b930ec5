// The workspace profile form's rules: limits, the name check, the hint and what counts as a change.
export const NAME_MAX = 80;
export const DESCRIPTION_MAX = 280;

export interface WorkspaceProfile {
  name: string;
  description: string;
}

export function nameError(form: WorkspaceProfile): string | null {
  return form.name.trim() ? null : "Enter a name";
}

export function descriptionHint(description: string): string {
  return `${description.length}/${DESCRIPTION_MAX} · One or two lines. People see it when you invite them.`;
}

export function trimProfile(form: WorkspaceProfile): WorkspaceProfile {
  return { name: form.name.trim(), description: form.description.trim() };
}

/** Whether saving would change nothing: then the form just closes. */
export function unchanged(form: WorkspaceProfile, saved: WorkspaceProfile): boolean {
  const a = trimProfile(form);
  const b = trimProfile(saved);
  return a.name === b.name && a.description === b.description;
}
