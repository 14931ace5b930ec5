// Pure rules of projects: task keys, repository reach and choice, and where a creation error
// is shown.
import { isApiError } from "../../lib/api/errors";
import type { IconName } from "../../ui/icons/names";
import type {
  AppRepositories,
  AppRepository,
  ProjectAnswer,
  ProjectDetail,
  ProjectRepository,
  StatusKind,
} from "./types";

export const KEY_RULE_TEXT = "A key is two to five letters or digits, starting with a letter.";
/** Shown as the suggestion while the name is still empty. */
export const EMPTY_NAME_KEY = "ATL";
export const GITHUB_HOST = "github.com/";

export const STATUS_KINDS: readonly { kind: StatusKind; label: string }[] = [
  { kind: "todo", label: "To do" },
  { kind: "doing", label: "In progress" },
  { kind: "blocked", label: "Blocked" },
  { kind: "review", label: "In review" },
  { kind: "done", label: "Done" },
];

/** Each kind's icon, wherever a status or a stage shows. */
export const KIND_ICONS: Record<StatusKind, IconName> = {
  todo: "circle",
  doing: "circle-dot",
  blocked: "circle-slash",
  review: "eye",
  done: "circle-check",
};

export function kindLabel(kind: StatusKind): string {
  return STATUS_KINDS.find((k) => k.kind === kind)?.label ?? kind;
}

/** A key from a project's name: initials of several words, or a word's first three letters. */
export function suggestKey(name: string): string {
  const words = name
    .toUpperCase()
    .replace(/[^A-Z ]/g, "")
    .split(/ +/)
    .filter(Boolean);
  let key: string;
  if (words.length >= 2)
    key = words
      .slice(0, 5)
      .map((w) => w[0])
      .join("");
  else if (words.length === 1) key = words[0]!.slice(0, 3);
  else key = "PRJ";
  return key.padEnd(2, "X");
}

/** What a key field keeps of what is typed. */
export function normaliseKey(typed: string): string {
  return typed
    .toUpperCase()
    .replace(/[^A-Z0-9]/g, "")
    .slice(0, 5);
}

export function isValidKey(key: string): boolean {
  return /^[A-Z][A-Z0-9]{1,4}$/.test(key);
}

/** Only a member's answer lists the members; anything else is a summary. */
export function isDetail(project: ProjectAnswer | null | undefined): project is ProjectDetail {
  return !!project && Array.isArray((project as Partial<ProjectDetail>).members);
}

export type Reach = "reached" | "not-reached" | "unknown";

const sameName = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/** What the app's list says about a repository, before its own installation is considered. */
export function listedReach(
  repository: Pick<ProjectRepository, "remoteKey">,
  app: AppRepositories | null | undefined,
): Reach {
  if (!app || !repository.remoteKey.toLowerCase().startsWith(GITHUB_HOST)) return "unknown";
  if (app.repositories.some((r) => sameName(GITHUB_HOST + r.fullName, repository.remoteKey)))
    return "reached";
  return app.complete ? "not-reached" : "unknown";
}

/** Whether the workspace's GitHub App reaches a project's repository. */
export function repositoryReach(
  repository: Pick<ProjectRepository, "remoteKey" | "github">,
  app: AppRepositories | null | undefined,
): Reach {
  const listed = listedReach(repository, app);
  if (listed !== "unknown") return listed;
  return repository.github?.installationId != null ? "reached" : "unknown";
}

/** The owner/name of a GitHub remote key; other hosts keep their whole key. */
export function withoutGithubHost(remoteKey: string): string {
  return remoteKey.toLowerCase().startsWith(GITHUB_HOST)
    ? remoteKey.slice(GITHUB_HOST.length)
    : remoteKey;
}

export interface RepositoryOption {
  value: string;
  label: string;
  hint?: string;
  disabled: boolean;
}

export const repositoryOptionValue = (r: Pick<AppRepository, "installationId" | "fullName">) =>
  `${r.installationId}:${r.fullName}`;

/** The app's repositories as picker options; those already in the project are disabled. */
export function repositoryOptions(
  app: readonly AppRepository[],
  projectRemoteKeys: readonly string[],
  projectId: string | null,
): RepositoryOption[] {
  const have = projectRemoteKeys.map((key) => withoutGithubHost(key));
  return app.map((r) => {
    const inProject = have.some((name) => sameName(name, r.fullName));
    const others = r.usedBy.filter((p) => p.projectId !== projectId).map((p) => p.name);
    const hint = [
      inProject ? "Already in this project" : null,
      r.private ? "Private" : "Public",
      r.defaultBranch || null,
      others.length ? `also used by ${others.join(", ")}` : null,
    ]
      .filter(Boolean)
      .join(" · ");
    return { value: repositoryOptionValue(r), label: r.fullName, hint, disabled: inProject };
  });
}

export type CreationErrorPlace = "key" | "name" | "toast";

/** Where a failed creation's message goes: under the key, under the name, or a toast. */
export function creationErrorPlace(error: unknown, keyTyped: boolean): CreationErrorPlace {
  if (!isApiError(error)) return "toast";
  if (keyTyped && /\bkey\b|names another/i.test(error.message)) return "key";
  return error.status === 409 ? "name" : "toast";
}

/** The Overview's "Comes through" line for a project's repositories. */
export function comesThrough(
  repositories: readonly Pick<ProjectRepository, "remoteKey" | "github" | "provider">[],
  app: AppRepositories | null | undefined,
): { text: string; connected: boolean } {
  if (repositories.length === 0) return { text: "Add a repository first", connected: false };
  const onGithub = repositories.filter((r) => r.provider === "github");
  if (onGithub.some((r) => repositoryReach(r, app) === "reached"))
    return { text: "GitHub", connected: true };
  const lost = onGithub.filter((r) => repositoryReach(r, app) === "not-reached");
  if (lost.length === 1)
    return { text: `The GitHub App no longer reaches ${lost[0]!.remoteKey}`, connected: false };
  if (lost.length > 1)
    return {
      text: `The GitHub App no longer reaches ${lost.length} repositories`,
      connected: false,
    };
  return { text: "No connection reaches it yet", connected: false };
}
