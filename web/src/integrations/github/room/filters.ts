// A room's GitHub subscription as a whole filter set: every change is sent with the rest as
// it stands, so the server never fills in what the room didn't say.
import { commaList } from "../../../commands/builtin/follows/words";
import { GITHUB_FEATURES, type GithubFilters, type GithubSubscription } from "../client";

/** Fields a server sends only when it knows them; sent back only then. */
const OPTIONAL = [
  "skipDrafts",
  "onlyMembers",
  "skipBots",
  "workflowMode",
  "workflowNames",
  "workflowEvents",
  "workflowLogs",
] as const;

/** The subscription's filters with `change` laid over them. */
export function overlay(sub: GithubSubscription, change: Partial<GithubFilters>): GithubFilters {
  const filters: GithubFilters = {
    features: sub.features,
    branches: sub.branches?.length ? sub.branches : null,
    labels: sub.labels ?? [],
  };
  const set = filters as unknown as Record<string, unknown>;
  for (const key of OPTIONAL) {
    if (sub[key] !== undefined) set[key] = sub[key];
  }
  return { ...filters, ...change };
}

const sameList = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((x, i) => x === b[i]);

/** The list typed into a field, or null when it says what's already there. */
export function changedList(typed: string, now: readonly string[] | null | undefined) {
  const list = commaList(typed);
  return sameList(list, now ?? []) ? null : list;
}

/** The turning off of a room's last feature is refused: it would follow nothing. */
export const LAST_FEATURE = "Follow at least one thing here, or unfollow the repository.";

/** The features after turning one on or off; null when that would leave none. */
export function toggledFeatures(features: readonly string[], id: string): string[] | null {
  const on = new Set(features);
  if (on.has(id)) on.delete(id);
  else on.add(id);
  if (on.size === 0) return null;
  // Unknown ids the server sent stay, after the known ones in their order.
  const known: readonly string[] = GITHUB_FEATURES;
  return [...known.filter((f) => on.has(f)), ...[...on].filter((f) => !known.includes(f))];
}

/** The repository menu draws this many matches; typing reaches the rest. */
export const REPOSITORY_LIMIT = 50;

/** The repositories not yet followed, compared without case. */
export function unfollowed(
  repositories: readonly string[],
  subs: readonly GithubSubscription[],
): string[] {
  const followed = new Set(subs.map((s) => s.repository.toLowerCase()));
  return repositories.filter((r) => !followed.has(r.toLowerCase()));
}
