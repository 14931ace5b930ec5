// A person's own connected accounts: their Bitbucket record and sign-in, and their GitHub link
// with what the workspace's app allows. The profile's cards and the connected-check use it.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { useWorkspace } from "../../lib/live";

export interface BitbucketMe {
  account: { nickname: string } | null;
  /** The workspace lets people sign in with Bitbucket. */
  signIn: boolean;
  actsAsSelf: boolean;
}

/** What the account card reads of the workspace's GitHub settings. */
export interface GithubAppState {
  /** An app is saved. */
  configured: boolean;
  verifiedAt: string | null;
  /** People can sign in with GitHub. */
  signIn: boolean;
}

export interface GithubLink {
  memberId: string;
  login: string;
  status: "claimed" | "confirmed";
  confirmedBy: string | null;
  /** The person connected by signing in. */
  signedInAt: string | null;
  actsAsSelf: boolean;
}

export interface GithubSignInBody {
  act?: boolean;
  identifyOnly?: boolean;
}

const listOf = <T>(answer: unknown, field: string): T[] => {
  if (Array.isArray(answer)) return answer as T[];
  const inner =
    answer && typeof answer === "object" ? (answer as Record<string, unknown>)[field] : null;
  return Array.isArray(inner) ? (inner as T[]) : [];
};

export type AccountsClient = ReturnType<typeof accountsClient>;

export function accountsClient(api: Pick<Api, "call">) {
  return {
    bitbucketMe: async (): Promise<BitbucketMe> => {
      const answer = await api.call<Partial<BitbucketMe>>("GET", "/api/me/bitbucket");
      return {
        account: answer?.account ?? null,
        signIn: answer?.signIn === true,
        actsAsSelf: answer?.actsAsSelf === true,
      };
    },
    bitbucketSignIn: (act: boolean) =>
      api.call<{ url: string }>("POST", "/api/me/bitbucket/sign-in", { act }),
    bitbucketStopActing: () => api.call<unknown>("DELETE", "/api/me/bitbucket/act"),
    bitbucketUnlink: () => api.call<unknown>("DELETE", "/api/me/bitbucket"),

    githubSettings: async (): Promise<GithubAppState> => {
      const answer = await api.call<Partial<GithubAppState>>("GET", "/api/workspace/github");
      return {
        configured: answer?.configured === true,
        verifiedAt: answer?.verifiedAt ?? null,
        signIn: answer?.signIn === true,
      };
    },
    githubLinks: async (): Promise<GithubLink[]> =>
      listOf<GithubLink>(await api.call<unknown>("GET", "/api/workspace/github/links"), "links"),
    githubSignIn: (body: GithubSignInBody) =>
      api.call<{ url: string }>("POST", "/api/me/github/sign-in", body),
    githubStopActing: () => api.call<unknown>("DELETE", "/api/me/github/act"),
    githubUnlinkMine: () => api.call<unknown>("DELETE", "/api/me/github"),
  };
}

/** The accounts client of the current account and workspace. */
export function useAccountsClient(): AccountsClient {
  const { api } = useWorkspace();
  return useMemo(() => accountsClient(api), [api]);
}
