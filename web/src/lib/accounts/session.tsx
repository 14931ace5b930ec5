import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { createApi, type Api } from "../api/client";
import { isApiError, errorText } from "../api/errors";
import { onUnauthorized } from "../api/request";
import type { Me } from "../api/types";
import {
  DIRECTORY_REFRESH_MS,
  readDirectoryCache,
  refreshDirectoryEntries,
  seedDirectory,
  writeDirectoryCache,
  type DirectoryEntry,
} from "./directory";
import { localStore, type KeyValueStore } from "./storage";
import {
  accounts as pageAccounts,
  type Account,
  type AccountsStore,
  type ActiveWorkspace,
} from "./store";

export type SessionStatus = "loading" | "ready" | "error";

/** Why onboarding is open: "workspace" (no workspace yet), "start" (just signed up or in), or a caller's own reason. */
export interface Onboarding {
  from: string;
}

export interface Session {
  accounts: Account[];
  active: ActiveWorkspace | null;
  pendingServer: string | null;
  /** The account of the active server. */
  account: Account | null;
  me: Me | null;
  status: SessionStatus;
  error: string | null;
  /** The active account's client; without an account, a token-less client for the pending server. */
  api: Api | null;
  directory: DirectoryEntry[];
  onboarding: Onboarding | null;
  /** The user asked to add another server (the connect screen with a way back). */
  addingServer: boolean;
  addServer(): void;
  cancelAddServer(): void;
  forgetServer(server: string): void;
  chooseServer(server: string): void;
  cancelPendingServer(): void;
  /** Stores the sign-in; false when the reply names no user. */
  completeSignIn(server: string, token: string, me: Me, mode: "login" | "signup"): boolean;
  signOut(): Promise<void>;
  switchWorkspace(server: string, workspaceId: string | null): void;
  setMe(me: Me): void;
  refreshMe(): Promise<void>;
  refreshDirectory(): Promise<void>;
  startOnboarding(from: string): void;
  finishOnboarding(workspaceId?: string | null): void;
  retry(): void;
}

const SessionContext = createContext<Session | null>(null);

export function useSession(): Session {
  const session = useContext(SessionContext);
  if (!session) throw new Error("useSession outside SessionProvider");
  return session;
}

interface Owner {
  server: string;
  token: string;
  workspaceId: string | null;
}

interface MeState {
  owner: Owner;
  me: Me | null;
  status: SessionStatus;
  error: string | null;
  /** The retry count this state answers. */
  attempt: number;
}

function sameOwner(a: Owner | null | undefined, b: Owner | null): boolean {
  return (
    !!a && !!b && a.server === b.server && a.token === b.token && a.workspaceId === b.workspaceId
  );
}

export interface SessionProviderProps {
  children: ReactNode;
  /** The accounts store; the page's own by default. */
  store?: AccountsStore;
  /** Where the directory cache lives; local storage by default. */
  storage?: KeyValueStore;
}

export function SessionProvider({
  children,
  store = pageAccounts,
  storage = localStore,
}: SessionProviderProps) {
  const record = useSyncExternalStore(store.subscribe, store.snapshot, store.snapshot);
  const { active, pendingServer } = record;
  const account = (active && record.accounts.find((a) => a.server === active.server)) || null;
  const server = account?.server ?? null;
  const token = account?.token ?? null;
  const workspaceId = account ? (active?.workspaceId ?? null) : null;

  const owner = useMemo<Owner | null>(
    () => (server && token ? { server, token, workspaceId } : null),
    [server, token, workspaceId],
  );
  const api = useMemo<Api | null>(() => {
    if (server && token) return createApi(server, token, workspaceId);
    return pendingServer ? createApi(pendingServer) : null;
  }, [server, token, workspaceId, pendingServer]);

  const [meState, setMeState] = useState<MeState | null>(null);
  const meStateRef = useRef(meState);
  meStateRef.current = meState;
  const [attempt, setAttempt] = useState(0);
  const [onboarding, setOnboarding] = useState<Onboarding | null>(null);
  const onboardingRef = useRef(onboarding);
  onboardingRef.current = onboarding;
  const [addingServer, setAddingServer] = useState(false);

  // Any 401 on a request that carried a token signs this device out of that server.
  useEffect(() => onUnauthorized((s) => store.remove(s)), [store]);

  const applyMe = useCallback(
    (from: Owner, me: Me, quietly: boolean, attemptNo?: number) => {
      if (!me.user) {
        store.remove(from.server);
        return;
      }
      const shownId = me.workspace?.id ?? from.workspaceId;
      setMeState((prev) => ({
        owner: { ...from, workspaceId: shownId },
        me,
        status: "ready",
        error: null,
        attempt: attemptNo ?? prev?.attempt ?? 0,
      }));
      if (me.workspace && me.workspace.id !== from.workspaceId) {
        store.setActive(from.server, me.workspace.id);
      }
      if (!quietly && me.workspaces.length === 0 && !onboardingRef.current) {
        setOnboarding({ from: "workspace" });
      }
    },
    [store],
  );

  // Loads `me` whenever the client changes or a retry is asked for.
  useEffect(() => {
    if (!owner || !api) return;
    const held = meStateRef.current;
    if (held && sameOwner(held.owner, owner) && held.me && held.attempt === attempt) return;
    let live = true;
    setMeState({ owner, me: held?.me ?? null, status: "loading", error: null, attempt });
    api.me().then(
      (me) => {
        if (!live) return;
        applyMe(owner, me, false, attempt);
      },
      (error: unknown) => {
        if (!live) return;
        // A 401 has already removed the account.
        if (isApiError(error) && error.status === 401) return;
        setMeState({ owner, me: null, status: "error", error: errorText(error), attempt });
      },
    );
    return () => {
      live = false;
    };
  }, [api, owner, attempt, applyMe]);

  const current = meState && sameOwner(meState.owner, owner) ? meState : null;
  const me = owner ? (current?.me ?? null) : null;
  const status: SessionStatus = owner ? (current?.status ?? "loading") : "ready";
  const error = owner ? (current?.error ?? null) : null;

  // Directory of every account's workspaces.
  const [entries, setEntries] = useState<DirectoryEntry[]>(() =>
    seedDirectory(store.snapshot().accounts, readDirectoryCache(storage)),
  );
  const entriesRef = useRef(entries);
  entriesRef.current = entries;
  const directorySeq = useRef(0);

  const refreshDirectory = useCallback(async () => {
    const seq = ++directorySeq.current;
    const list = store.snapshot().accounts;
    const result = await refreshDirectoryEntries(
      list,
      entriesRef.current,
      readDirectoryCache(storage),
      (a) => createApi(a.server, a.token, null).workspaces(),
    );
    if (seq !== directorySeq.current) return;
    writeDirectoryCache(result.cache, storage);
    setEntries(result.entries);
  }, [store, storage]);

  const accountCount = record.accounts.length;
  const activeServer = active?.server ?? null;
  const activeWorkspace = active?.workspaceId ?? null;
  useEffect(() => {
    if (accountCount === 0) return;
    void refreshDirectory();
    const timer = setInterval(() => void refreshDirectory(), DIRECTORY_REFRESH_MS);
    return () => clearInterval(timer);
  }, [accountCount, activeServer, activeWorkspace, refreshDirectory]);

  const directory = useMemo(
    () =>
      record.accounts.map((a) => {
        const entry = entries.find((e) => e.account.server === a.server);
        return entry
          ? { ...entry, account: a }
          : { account: a, workspaces: [], reachable: false, lastSeenAt: null };
      }),
    [record.accounts, entries],
  );

  const session = useMemo<Session>(
    () => ({
      accounts: record.accounts,
      active,
      pendingServer,
      account,
      me,
      status,
      error,
      api,
      directory,
      onboarding,
      addingServer,
      addServer: () => setAddingServer(true),
      cancelAddServer: () => setAddingServer(false),
      forgetServer(s) {
        store.remove(s);
        const cache = readDirectoryCache(storage);
        delete cache[s];
        writeDirectoryCache(cache, storage);
        setEntries((list) => list.filter((e) => e.account.server !== s));
      },
      chooseServer: (s) => store.setPendingServer(s),
      cancelPendingServer: () => store.setPendingServer(null),
      completeSignIn(s, t, reply, mode) {
        if (!reply.user) return false;
        const { id, name, email } = reply.user;
        const shownId = reply.workspace?.id ?? null;
        setMeState({
          owner: { server: s, token: t, workspaceId: shownId },
          me: reply,
          status: "ready",
          error: null,
          attempt,
        });
        store.signedIn({ server: s, token: t, userId: id, name, email }, shownId);
        setAddingServer(false);
        if (mode === "signup" || reply.workspaces.length === 0) setOnboarding({ from: "start" });
        return true;
      },
      async signOut() {
        if (!account || !api) return;
        try {
          await api.logout();
        } catch {
          // Signing out here never waits on the server.
        }
        setOnboarding(null);
        store.remove(account.server);
      },
      switchWorkspace(s, w) {
        setOnboarding(null);
        store.setActive(s, w);
      },
      setMe(next) {
        if (!owner) return;
        applyMe(owner, next, true);
        if (next.user) store.updateAccount(owner.server, { name: next.user.name });
      },
      async refreshMe() {
        if (!owner || !api) return;
        try {
          applyMe(owner, await api.me(), true);
        } catch {
          // The next load tells; a 401 has already signed out.
        }
      },
      refreshDirectory,
      startOnboarding: (from) => setOnboarding({ from }),
      finishOnboarding(w) {
        setOnboarding(null);
        if (w && active) store.setActive(active.server, w);
        setAttempt((n) => n + 1);
      },
      retry: () => setAttempt((n) => n + 1),
    }),
    [
      record.accounts,
      active,
      pendingServer,
      account,
      me,
      status,
      error,
      api,
      directory,
      onboarding,
      addingServer,
      store,
      storage,
      attempt,
      owner,
      applyMe,
      refreshDirectory,
    ],
  );

  return <SessionContext.Provider value={session}>{children}</SessionContext.Provider>;
}

/** The active account's client; for code that only runs inside an open workspace. */
export function useApi(): Api {
  const { api } = useSession();
  if (!api) throw new Error("useApi without a signed-in account");
  return api;
}
