// The API-token calls: one's own tokens, and the workspace's (owners).
import type { Api } from "../../lib/api/client";
import { seg } from "../../lib/api/request";

export type TokenAccess = "read" | "write" | "admin";
export type TokenState = "active" | "revoked" | "expired";

export interface ApiToken {
  id: string;
  name: string;
  /** The last characters of the secret. */
  hint: string;
  access: TokenAccess;
  /** Empty for every area. */
  areas: string[];
  state: TokenState;
  createdAt: string;
  lastUsedAt: string | null;
  expiresAt: string | null;
  revokedAt: string | null;
  revokedBy: string | null;
  memberId: string;
}

export interface TokenList {
  /** Whether tokens work in the workspace. */
  enabled: boolean;
  tokens: ApiToken[];
}

export interface NewToken {
  name: string;
  access: TokenAccess;
  areas: string[];
  expiresAt: string | null;
}

/** The secret is in this answer only; it is never asked for again. */
export interface MadeToken {
  token: ApiToken;
  secret: string;
}

export type TokensClient = ReturnType<typeof createTokensClient>;

function listOf(answer: Partial<TokenList> | null): TokenList {
  return {
    enabled: answer?.enabled !== false,
    tokens: Array.isArray(answer?.tokens) ? answer.tokens : [],
  };
}

export function createTokensClient(api: Pick<Api, "call">) {
  const { call } = api;
  return {
    mine: async () => listOf(await call<Partial<TokenList>>("GET", "/api/me/api-tokens")),
    create: (body: NewToken) => call<MadeToken>("POST", "/api/me/api-tokens", body),
    revoke: (id: string) => call<ApiToken>("DELETE", `/api/me/api-tokens/${seg(id)}`),
    workspace: async () =>
      listOf(await call<Partial<TokenList>>("GET", "/api/workspace/api-tokens")),
    setEnabled: (enabled: boolean) =>
      call<{ enabled: boolean }>("PUT", "/api/workspace/api-tokens/settings", { enabled }),
    revokeAny: (id: string) => call<ApiToken>("DELETE", `/api/workspace/api-tokens/${seg(id)}`),
  };
}
