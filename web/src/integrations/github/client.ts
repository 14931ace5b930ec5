// The GitHub client of a room: the repositories it follows and with what. The room-details tab
// and "/github" read and change them through it.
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

export interface GithubSubscription extends GithubOptions {
  repository: string;
  features: string[];
  createdBy?: string;
  createdAt?: string;
}

export interface GithubSubscribeBody extends GithubOptions {
  repository: string;
  features: string[];
}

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

export type GithubClient = ReturnType<typeof githubClient>;

export function githubClient(api: Pick<Api, "call">) {
  const follows = (roomId: string) => `/api/rooms/${seg(roomId)}/github`;
  return {
    subscriptions: (roomId: string) =>
      api
        .call<{ subscriptions?: GithubSubscription[] }>("GET", follows(roomId))
        .then((answer) => answer.subscriptions ?? []),
    subscribe: (roomId: string, body: GithubSubscribeBody) =>
      api.call<{ subscription: GithubSubscription; subscriptions?: GithubSubscription[] }>(
        "POST",
        follows(roomId),
        { action: "subscribe", ...body },
      ),
    unsubscribe: (roomId: string, body: GithubUnsubscribeBody) =>
      api.call<GithubUnsubscribed>("POST", `${follows(roomId)}/unsubscribe`, body),
  };
}

/** The GitHub client of the current account and workspace. */
export function useGithubClient(): GithubClient {
  const { api } = useWorkspace();
  return useMemo(() => githubClient(api), [api]);
}
