import { isAllowedServer, normalizeServer } from "../api/server";
import { localStore, readJson, writeJson, type KeyValueStore } from "./storage";

export const ACCOUNTS_KEY = "pellmora.accounts.v2";
export const LEGACY_SERVER_KEY = "pellmora.server";

/** One saved sign-in; at most one per server. */
export interface Account {
  server: string;
  token: string;
  userId: string;
  name: string;
  email: string;
}

export interface ActiveWorkspace {
  server: string;
  /** Null means the server's default workspace for this user. */
  workspaceId: string | null;
}

export interface AccountsRecord {
  accounts: Account[];
  active: ActiveWorkspace | null;
  /** Chosen on the connect screen but not signed in to yet. */
  pendingServer: string | null;
}

export interface AccountsStore {
  snapshot(): AccountsRecord;
  subscribe(listener: () => void): () => void;
  find(server: string): Account | undefined;
  signedIn(account: Account, workspaceId: string | null): void;
  setActive(server: string, workspaceId: string | null): void;
  setPendingServer(server: string | null): void;
  updateAccount(server: string, fields: Partial<Omit<Account, "server">>): void;
  remove(server: string): void;
}

function isRecord(value: unknown): value is AccountsRecord {
  if (!value || typeof value !== "object") return false;
  const v = value as Partial<AccountsRecord>;
  return Array.isArray(v.accounts);
}

/** The stored record as it stands; without one, the old single-server key is read once. */
export function loadAccounts(store: KeyValueStore): AccountsRecord {
  const stored = readJson(store, ACCOUNTS_KEY);
  if (isRecord(stored)) {
    return {
      accounts: stored.accounts,
      active: stored.active ?? null,
      pendingServer: stored.pendingServer ?? null,
    };
  }
  const legacy = store.get(LEGACY_SERVER_KEY)?.trim();
  const address = legacy ? normalizeServer(legacy) : null;
  return {
    accounts: [],
    active: null,
    pendingServer: address && isAllowedServer(address) ? address : null,
  };
}

/** What the record becomes when a server's account goes, by sign-out or a 401. */
export function withoutAccount(record: AccountsRecord, server: string): AccountsRecord {
  const accounts = record.accounts.filter((a) => a.server !== server);
  let active = record.active;
  if (active?.server === server) {
    const first = accounts[0];
    active = first ? { server: first.server, workspaceId: null } : null;
  }
  return {
    accounts,
    active,
    pendingServer: accounts.length === 0 ? server : null,
  };
}

export function createAccountsStore(store: KeyValueStore = localStore): AccountsStore {
  let record = loadAccounts(store);
  // Keep what the old key said under the new one, so the old key is read only once.
  if (store.get(ACCOUNTS_KEY) === null && store.get(LEGACY_SERVER_KEY) !== null) {
    writeJson(store, ACCOUNTS_KEY, record);
  }
  const listeners = new Set<() => void>();

  const commit = (next: AccountsRecord) => {
    record = next;
    writeJson(store, ACCOUNTS_KEY, record);
    for (const listener of [...listeners]) listener();
  };

  return {
    snapshot: () => record,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    find: (server) => record.accounts.find((a) => a.server === server),
    signedIn(account, workspaceId) {
      commit({
        accounts: [...record.accounts.filter((a) => a.server !== account.server), account],
        active: { server: account.server, workspaceId },
        pendingServer: null,
      });
    },
    setActive(server, workspaceId) {
      commit({ ...record, active: { server, workspaceId }, pendingServer: null });
    },
    setPendingServer(server) {
      commit({ ...record, pendingServer: server });
    },
    updateAccount(server, fields) {
      if (!record.accounts.some((a) => a.server === server)) return;
      commit({
        ...record,
        accounts: record.accounts.map((a) => (a.server === server ? { ...a, ...fields } : a)),
      });
    },
    remove(server) {
      // Several requests can fail with 401 at once; only the first removal counts.
      if (!record.accounts.some((a) => a.server === server)) return;
      commit(withoutAccount(record, server));
    },
  };
}

/** The page's accounts. */
export const accounts = createAccountsStore();
