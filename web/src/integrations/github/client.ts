// The GitHub client: the repositories a room follows and with what (the room-details tab and
// "/github"), and a project's repositories through the workspace's GitHub App.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { seg } from "../../lib/api/request";
import { useWorkspace } from "../../lib/live";

export const GITHUB_FEATURES = [
  "issues",
  "pulls",
  "commits",
  "releases",
  "deployments",
  "reviews",
  "comments",
  "branches",
  "workflows",
] as const;
export type GithubFeature = (typeof GITHUB_FEATURES)[number];

/** What a room hears about a repository, as its toggles read. */
export const GITHUB_FEATURE_INFO: Record<GithubFeature, { label: string; detail: string }> = {
  issues: { label: "Issues", detail: "Opened, closed, reopened" },
  pulls: { label: "Pull requests", detail: "Opened, merged, closed, review requests" },
  commits: { label: "Commits", detail: "Pushes to the branches below" },
  releases: { label: "Releases", detail: "Published" },
  deployments: { label: "Deployments", detail: "Started, deployed, failed" },
  reviews: { label: "Reviews", detail: "Approvals and requested changes" },
  comments: { label: "Comments", detail: "On issues and pull requests" },
  branches: { label: "Branches", detail: "Created and deleted" },
  workflows: {
    label: "Actions",
    detail: "Workflow runs: every run, failures and fixes, or failures only",
  },
};

/** Followed unless turned off; the rest are added by name. */
export const GITHUB_DEFAULT_FEATURES: readonly GithubFeature[] = GITHUB_FEATURES.slice(0, 5);

export type WorkflowMode = "all" | "changes" | "failures";

/** How a room follows a repository beyond its features. */
export interface GithubOptions {
  /** Commits and Actions on these branches; empty means the default branch. */
  branches?: string[];
  /** Any of these labels; a leading "-" excludes one. */
  labels?: string[];
  workflowMode?: WorkflowMode;
  workflowNames?: string[];
  workflowEvents?: string[];
  skipDrafts?: boolean;
  onlyMembers?: boolean;
  skipBots?: boolean;
}

export interface GithubSubscription extends Omit<GithubOptions, "branches"> {
  id: string;
  repository: string;
  features: string[];
  /** Null: the default branch only. */
  branches?: string[] | null;
  /** Owners choose whether a failed job's log shows; absent on servers without it. */
  workflowLogs?: boolean;
  createdBy?: string;
  createdAt?: string;
}

/** The room tab follows by repository alone; "/github" names the action and what to hear. */
export interface GithubSubscribeBody extends GithubOptions {
  action?: "subscribe";
  repository: string;
  features?: string[];
}

// ---- Room follows: the labels of Actions' choices and the whole filter set ----

export const WORKFLOW_MODE_INFO: Record<WorkflowMode, { label: string; detail: string }> = {
  all: { label: "Every run", detail: "One message per run, from queued to its result" },
  changes: { label: "Failures and fixes", detail: "A failed run, and the first pass after one" },
  failures: { label: "Failures only", detail: "Only runs that fail" },
};

export const WORKFLOW_TRIGGERS = [
  { id: "push", label: "Push" },
  { id: "pull_request", label: "Pull request" },
  { id: "schedule", label: "Schedule" },
  { id: "workflow_dispatch", label: "Manual" },
  { id: "release", label: "Release" },
  { id: "merge_group", label: "Merge queue" },
] as const;

/** What a subscription hears, sent whole on every change. */
export interface GithubFilters {
  features: string[];
  branches: string[] | null;
  labels: string[];
  skipDrafts?: boolean;
  onlyMembers?: boolean;
  skipBots?: boolean;
  workflowMode?: WorkflowMode;
  workflowNames?: string[];
  workflowEvents?: string[];
  workflowLogs?: boolean;
}

// ---- end of room follows ----

export interface GithubUnsubscribeBody {
  repository: string;
  /** None stops the repository. */
  features?: string[];
}

export interface GithubUnsubscribed {
  repository: string;
  /** What's still followed; empty once the repository is stopped. */
  features: string[];
  removed: boolean;
  subscriptions?: GithubSubscription[];
}

/** The repositories the workspace's GitHub App reaches. */
export interface AppRepositoriesRecord {
  repositories: {
    installationId: number;
    fullName: string;
    private: boolean;
    defaultBranch: string;
    usedBy: { projectId: string; name: string }[];
  }[];
  /** The list holds every repository the app reaches. */
  complete: boolean;
}

export interface RepositoryGithubRule {
  event: "issues" | "issue_comment";
  actions?: string[];
  label?: string;
  command?: string;
}

export interface RepositoryGithubBody {
  installationId: number | null;
  agentId: string | null;
  rules: RepositoryGithubRule[];
}

export interface GithubDelivery {
  deliveryId: string;
  decision: "accepted" | "refused" | "ignored" | "synced";
  event: string;
  subject: { url?: string | null; number?: number | null; title?: string | null } | null;
  actorLogin: string | null;
  actorMemberId: string | null;
  reason: string;
  receivedAt: string;
}

const listOf = <T>(answer: unknown, field: string): T[] => {
  if (Array.isArray(answer)) return answer as T[];
  const inner =
    answer && typeof answer === "object" ? (answer as Record<string, unknown>)[field] : null;
  return Array.isArray(inner) ? (inner as T[]) : [];
};

export type GithubClient = ReturnType<typeof githubClient>;

export function githubClient(api: Pick<Api, "call">) {
  const follows = (roomId: string) => `/api/rooms/${seg(roomId)}/github`;
  const repositories = (projectId: string) => `/api/projects/${seg(projectId)}/repositories`;
  return {
    subscriptions: (roomId: string) =>
      api
        .call<{ subscriptions?: GithubSubscription[] }>("GET", follows(roomId))
        .then((answer) => answer.subscriptions ?? []),
    subscribe: (roomId: string, body: GithubSubscribeBody) =>
      api.call<{ subscription: GithubSubscription; subscriptions?: GithubSubscription[] }>(
        "POST",
        follows(roomId),
        body,
      ),
    unsubscribe: (roomId: string, body: GithubUnsubscribeBody) =>
      api.call<GithubUnsubscribed>("POST", `${follows(roomId)}/unsubscribe`, body),
    updateSubscription: (roomId: string, subscriptionId: string, filters: GithubFilters) =>
      api
        .call<{ subscription: GithubSubscription }>(
          "PUT",
          `${follows(roomId)}/${seg(subscriptionId)}`,
          filters,
        )
        .then((answer) => answer.subscription),
    /** The repositories the app reaches ("owner/name"); a 409 means GitHub isn't connected. */
    repositories: async (): Promise<string[]> =>
      listOf<string>(
        await api.call<unknown>("GET", "/api/workspace/github/repositories"),
        "repositories",
      ).filter((name) => typeof name === "string"),

    appRepositories: async (): Promise<AppRepositoriesRecord> => {
      const answer = await api.call<Partial<AppRepositoriesRecord>>(
        "GET",
        "/api/workspace/github/app-repositories",
      );
      return { repositories: listOf(answer, "repositories"), complete: !!answer?.complete };
    },
    pickRepository: <T = unknown>(
      projectId: string,
      body: { installationId: number; fullName: string },
    ) => api.call<T>("POST", `${repositories(projectId)}/pick`, body),
    setRepository: <T = unknown>(projectId: string, repoId: string, body: RepositoryGithubBody) =>
      api.call<T>("PUT", `${repositories(projectId)}/${seg(repoId)}/github`, body),
    checkRepository: (projectId: string, repoId: string) =>
      api.call<{ repository: string; actingAs?: string | null }>(
        "POST",
        `${repositories(projectId)}/${seg(repoId)}/github/check`,
        {},
      ),
    deliveries: async (projectId: string): Promise<GithubDelivery[]> =>
      listOf(
        await api.call<unknown>("GET", `/api/projects/${seg(projectId)}/github-deliveries`),
        "deliveries",
      ),
    /** Asks GitHub again about a task's branch and pull request. */
    reconcileTask: (todoId: string) =>
      api.call<{ settled?: boolean }>("POST", `/api/todos/${seg(todoId)}/github/reconcile`, {}),
  };
}

/** The GitHub client of the current account and workspace. */
export function useGithubClient(): GithubClient {
  const { api } = useWorkspace();
  return useMemo(() => githubClient(api), [api]);
}

// The workspace's GitHub App and people's GitHub logins (the Connections panel).

export interface GithubInstallation {
  id: number;
  account: string;
  type: "Organization" | "User";
}

export interface GithubSettings {
  configured: boolean;
  verifiedAt: string | null;
  appId: number | null;
  botLogin: string | null;
  /** Null when not known. */
  installations: GithubInstallation[] | null;
  installUrl: string | null;
  appSettingsUrl: string | null;
  /** People can sign in with GitHub. */
  signIn: boolean;
  signInCallbackUrl: string | null;
  webhookUrl: string | null;
}

export interface GithubLink {
  memberId: string;
  login: string;
  status: "claimed" | "confirmed";
  confirmedBy: string | null;
  signedInAt: string | null;
  actsAsSelf: boolean;
}

export interface GithubAppSave {
  appId: number;
  privateKey?: string;
  webhookSecret?: string;
}

export type GithubSignInSave = { clientSecret: string } | { clientId: null };

export interface GithubManifestStart {
  url: string;
  reachable: boolean;
  webhookUrl: string;
}

export interface GithubInstallationRemoved {
  /** Rooms that stopped following its repositories. */
  removed: number;
  keptOnGithub: boolean;
}

/** Settings of a workspace with no app yet; what an answer leaves out. */
export const GITHUB_SETTINGS: GithubSettings = {
  configured: false,
  verifiedAt: null,
  appId: null,
  botLogin: null,
  installations: null,
  installUrl: null,
  appSettingsUrl: null,
  signIn: false,
  signInCallbackUrl: null,
  webhookUrl: null,
};

export type GithubAppClient = ReturnType<typeof githubAppClient>;

export function githubAppClient(api: Pick<Api, "call">) {
  const root = "/api/workspace/github";
  const link = (login: string) => `${root}/links/${seg(login)}`;
  return {
    settings: async (): Promise<GithubSettings> => ({
      ...GITHUB_SETTINGS,
      ...(await api.call<Partial<GithubSettings>>("GET", root)),
    }),
    save: (body: GithubAppSave) => api.call<unknown>("PUT", root, body),
    saveSignIn: (body: GithubSignInSave) => api.call<unknown>("PUT", root, body),
    verify: () => api.call<unknown>("POST", `${root}/verify`, {}),
    startManifest: () => api.call<GithubManifestStart>("POST", `${root}/manifest`, {}),
    startInstall: () => api.call<{ url: string }>("POST", `${root}/install`, {}),
    removeInstallation: (id: number) =>
      api.call<GithubInstallationRemoved>("DELETE", `${root}/installations/${seg(String(id))}`),
    disconnect: () => api.call<unknown>("DELETE", root),
    links: async (): Promise<GithubLink[]> =>
      listOf<GithubLink>(await api.call<unknown>("GET", `${root}/links`), "links"),
    confirm: (login: string) => api.call<unknown>("POST", `${link(login)}/confirm`, {}),
    unlink: (login: string) => api.call<unknown>("DELETE", link(login)),
    remind: () => api.call<{ sent: number }>("POST", `${root}/remind`, {}),
    claim: (login: string) => api.call<unknown>("PUT", "/api/me/github", { login }),
  };
}
