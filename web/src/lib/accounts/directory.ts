import type { WorkspaceSummary } from "../api/types";
import type { Account } from "./store";
import { localStore, readJson, writeJson, type KeyValueStore } from "./storage";

export const DIRECTORY_KEY = "pellmora.directory.v1";
export const DIRECTORY_REFRESH_MS = 60_000;

/** Every account's workspaces, as last seen. */
export interface DirectoryEntry {
  account: Account;
  workspaces: WorkspaceSummary[];
  /** The last refresh answered. */
  reachable: boolean;
  /** ISO time of the last successful refresh. */
  lastSeenAt: string | null;
}

export interface CachedDirectory {
  workspaces: WorkspaceSummary[];
  lastSeenAt: string | null;
}

export type DirectoryCache = Record<string, CachedDirectory>;

export function readDirectoryCache(store: KeyValueStore = localStore): DirectoryCache {
  const value = readJson(store, DIRECTORY_KEY);
  if (!value || typeof value !== "object" || Array.isArray(value)) return {};
  const cache: DirectoryCache = {};
  for (const [server, entry] of Object.entries(value as Record<string, unknown>)) {
    const e = entry as Partial<CachedDirectory> | null;
    if (e && Array.isArray(e.workspaces)) {
      cache[server] = {
        workspaces: e.workspaces,
        lastSeenAt: typeof e.lastSeenAt === "string" ? e.lastSeenAt : null,
      };
    }
  }
  return cache;
}

export function writeDirectoryCache(
  cache: DirectoryCache,
  store: KeyValueStore = localStore,
): void {
  writeJson(store, DIRECTORY_KEY, cache);
}

/** The directory before the first refresh: cached lists, none of them known to be reachable. */
export function seedDirectory(accounts: Account[], cache: DirectoryCache): DirectoryEntry[] {
  return accounts.map((account) => ({
    account,
    workspaces: cache[account.server]?.workspaces ?? [],
    reachable: false,
    lastSeenAt: cache[account.server]?.lastSeenAt ?? null,
  }));
}

/**
 * Asks every account's server for its workspaces at once. A server that fails keeps what was
 * last seen of it. Returns the new entries and the cache to store.
 */
export async function refreshDirectoryEntries(
  accounts: Account[],
  previous: DirectoryEntry[],
  cache: DirectoryCache,
  listWorkspaces: (account: Account) => Promise<WorkspaceSummary[]>,
  now: () => Date = () => new Date(),
): Promise<{ entries: DirectoryEntry[]; cache: DirectoryCache }> {
  const nextCache: DirectoryCache = { ...cache };
  const entries = await Promise.all(
    accounts.map(async (account): Promise<DirectoryEntry> => {
      const before = previous.find((e) => e.account.server === account.server);
      const cached = cache[account.server];
      try {
        const listed = await listWorkspaces(account);
        const workspaces = Array.isArray(listed) ? listed : [];
        const lastSeenAt = now().toISOString();
        nextCache[account.server] = { workspaces, lastSeenAt };
        return { account, workspaces, reachable: true, lastSeenAt };
      } catch {
        const workspaces =
          before && before.workspaces.length > 0 ? before.workspaces : (cached?.workspaces ?? []);
        return {
          account,
          workspaces,
          reachable: false,
          lastSeenAt: before?.lastSeenAt ?? cached?.lastSeenAt ?? null,
        };
      }
    }),
  );
  return { entries, cache: nextCache };
}
