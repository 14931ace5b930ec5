// The settings page's texts: recent file activity, the "New links last" choices and the
// toasts.

const ACTIVITY: Record<string, string> = {
  file_deleted: "deleted",
  file_purged: "purged",
  version_deleted: "deleted a version of",
  version_purged: "purged a version of",
  link_created: "made a public link to",
  link_approved: "approved a public link to",
  link_requested: "asked for a public link to",
  link_declined: "declined a public link to",
  link_revoked: "revoked a public link to",
  link_regenerated: "gave a new address to the public link to",
};

export const ACTIVITY_LIMIT = 30;
export const PAST_LIMIT = 20;
export const DEFAULT_DAY_CHOICES = [1, 7, 14, 30, 90] as const;

/** What the actor did, before the file's name; null for a kind not shown here. */
export function activityVerb(kind: string): string | null {
  return ACTIVITY[kind] ?? null;
}

/** "You", the actor's first name, or "Someone". */
export function actorLabel(
  actorId: string | null | undefined,
  viewerId: string | undefined,
  firstNameOf: (memberId: string) => string | null,
): string {
  if (actorId && actorId === viewerId) return "You";
  return (actorId && firstNameOf(actorId)) || "Someone";
}

/** The day choices, with the current value added in its place when it is another. */
export function dayChoices(current: number | null | undefined): number[] {
  const list: number[] = [...DEFAULT_DAY_CHOICES];
  if (typeof current === "number" && current > 0 && !list.includes(current)) {
    list.push(current);
    list.sort((a, b) => a - b);
  }
  return list;
}

export function revokedToast(n: number): string {
  return `Revoked ${n} ${n === 1 ? "link" : "links"}`;
}
