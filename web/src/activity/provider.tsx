// The Activity provider: the inbox's counts, what waits for a decision, the saved ids, and the
// operations that change them. Present only when the server has the `inbox` feature.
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
import {
  createActivityApi,
  type ActivityApi,
  type ActivityCounts,
  type FollowChange,
  type InboxFilter,
  type SavedPatch,
} from "../lib/api/activity";
import { hasFeature } from "../lib/api/features";
import { setBadge } from "../desktop";
import { useLive, useLiveWorkspace, type LiveEvent, type WorkspaceState } from "../lib/live";
import {
  computeNeeds,
  fallbackBadge,
  needSources,
  sameNeeds,
  subscribeNeedSources,
  type Needs,
} from "./needs";

/** Quiet time after the last reason to refresh before the counts are asked again. */
export const REFRESH_DEBOUNCE_MS = 700;

export interface InboxValue {
  api: ActivityApi;
  /** Null until the first answer. */
  counts: ActivityCounts | null;
  needs: Needs;
  badge: number;
  savedIds: ReadonlySet<string>;
  /** Grows with every refresh; lists reload on it. */
  version: number;
  refresh(): void;
  markRead(ids: readonly string[]): Promise<void>;
  markUnread(id: string): Promise<void>;
  readAll(filter: InboxFilter): Promise<void>;
  save(id: string, remindAt?: string | null): Promise<void>;
  updateSaved(id: string, patch: SavedPatch): Promise<unknown>;
  unsave(id: string): Promise<void>;
  follow(rootId: string, patch: FollowChange): Promise<void>;
  readThread(rootId: string): Promise<void>;
}

/** What message rows need: the saved ids and the save toggle. Changes only with the ids. */
export interface InboxSaved {
  savedIds: ReadonlySet<string>;
  save(id: string, remindAt?: string | null): Promise<void>;
  unsave(id: string): Promise<void>;
}

const InboxContext = createContext<InboxValue | null>(null);
const SavedContext = createContext<InboxSaved | null>(null);

export function InboxProvider({ children }: { children: ReactNode }) {
  const on = useLive((s) => !!s.workspace && hasFeature(s.workspace, "inbox"));
  if (!on) return <>{children}</>;
  return <Inbox>{children}</Inbox>;
}

/** Null until the workspace has loaded: the first numbers are the first draw. */
function unreadSignature(state: WorkspaceState): string | null {
  if (!state.ready) return null;
  let sig = "";
  for (const c of state.conversations.values())
    sig += `${c.id}:${c.unread ?? 0}:${c.mentions ?? 0};`;
  return sig;
}

/** Whether an event can change the inbox. */
export function refreshesInbox(event: LiveEvent, viewerId: string): boolean {
  switch (event.type) {
    case "message.created": {
      const m = event.message as { kind?: unknown; parentId?: unknown; authorMemberId?: unknown };
      if (!m || typeof m !== "object") return false;
      if (m.parentId) return true;
      return m.kind === "message" && m.authorMemberId !== viewerId;
    }
    case "run.updated": {
      const run = event.run as { status?: unknown; requestedBy?: unknown } | undefined;
      return run?.status === "succeeded" && !!viewerId && run.requestedBy === viewerId;
    }
    case "conversation.removed":
    case "conversation.updated":
    case "message.deleted":
      return true;
    default:
      return false;
  }
}

function Inbox({ children }: { children: ReactNode }) {
  const live = useLiveWorkspace();
  const api = useMemo(() => createActivityApi(live.api), [live.api]);
  const [counts, setCounts] = useState<ActivityCounts | null>(null);
  const [savedIds, setSavedIds] = useState<ReadonlySet<string>>(() => new Set());
  const [version, setVersion] = useState(0);
  const sources = useSyncExternalStore(subscribeNeedSources, needSources, needSources);
  const viewerId = live.viewer.memberId;
  const needs = useLive((s) => computeNeeds(s, viewerId, sources), sameNeeds, sources);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const loadCounts = useCallback(async () => {
    try {
      const next = await api.counts();
      if (alive.current) setCounts(next);
    } catch {
      // Kept as they were; the next refresh asks again.
    }
  }, [api]);

  // The debounced refresh: one counts request 700 ms after the last call.
  const timer = useRef<unknown>(null);
  const refresh = useCallback(() => {
    const page = live.page;
    if (timer.current !== null) page.clearTimeout(timer.current);
    timer.current = page.setTimeout(() => {
      timer.current = null;
      if (!alive.current) return;
      setVersion((v) => v + 1);
      void loadCounts();
    }, REFRESH_DEBOUNCE_MS);
  }, [live, loadCounts]);
  useEffect(
    () => () => {
      if (timer.current !== null) live.page.clearTimeout(timer.current);
    },
    [live],
  );

  // At mount: the counts and the saved ids.
  useEffect(() => {
    void loadCounts();
    api.savedIds().then(
      (ids) => {
        if (alive.current) setSavedIds(new Set(ids));
      },
      () => {},
    );
  }, [api, loadCounts]);

  useEffect(
    () =>
      live.onWorkspaceEvent((event) => {
        if (refreshesInbox(event, live.viewer.memberId)) refresh();
      }),
    [live, refresh],
  );

  // The conversations' unread and mention numbers, after the first draw.
  const unread = useLive(unreadSignature);
  const firstUnread = useRef(unread);
  useEffect(() => {
    if (unread === firstUnread.current) return;
    const before = firstUnread.current;
    firstUnread.current = unread;
    if (before !== null) refresh();
  }, [unread, refresh]);

  useEffect(() => live.page.listen("focus", refresh), [live, refresh]);

  /** Answers from the read operations replace the counts; the sidebar follows the server's. */
  const afterRead = useCallback(
    async (next: ActivityCounts) => {
      if (!alive.current) return;
      setCounts(next);
      setVersion((v) => v + 1);
      try {
        for (const c of await live.api.conversations()) live.upsertConversation(c);
      } catch {
        // The next event or reload brings them.
      }
    },
    [live],
  );

  const setSaved = useCallback((id: string, on: boolean) => {
    setSavedIds((now) => {
      if (now.has(id) === on) return now;
      const next = new Set(now);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  }, []);

  const save = useCallback(
    async (id: string, remindAt?: string | null) => {
      const had = savedIdsRef.current.has(id);
      setSaved(id, true);
      try {
        await api.save(id, remindAt);
      } catch (error) {
        if (!had) setSaved(id, false);
        throw error;
      }
      refresh();
    },
    [api, refresh, setSaved],
  );
  const savedIdsRef = useRef(savedIds);
  useEffect(() => {
    savedIdsRef.current = savedIds;
  }, [savedIds]);

  const unsave = useCallback(
    async (id: string) => {
      await api.unsave(id);
      setSaved(id, false);
      refresh();
    },
    [api, refresh, setSaved],
  );

  const updateSaved = useCallback(
    async (id: string, patch: SavedPatch) => {
      const item = await api.updateSaved(id, patch);
      setSaved(id, !(item && typeof item === "object" && item.doneAt));
      refresh();
      return item;
    },
    [api, refresh, setSaved],
  );

  const value = useMemo<InboxValue>(
    () => ({
      api,
      counts,
      needs,
      badge: (counts?.all ?? 0) + needs.approvals + needs.permissions,
      savedIds,
      version,
      refresh,
      markRead: async (ids) => afterRead(await api.read(ids)),
      markUnread: async (id) => afterRead(await api.unread(id)),
      readAll: async (filter) => afterRead(await api.readAll(filter)),
      save,
      updateSaved,
      unsave,
      follow: async (rootId, patch) => {
        await api.follow(rootId, patch);
        refresh();
      },
      readThread: async (rootId) => {
        await api.readThread(rootId);
        refresh();
      },
    }),
    [api, counts, needs, savedIds, version, refresh, afterRead, save, updateSaved, unsave],
  );
  const saved = useMemo<InboxSaved>(() => ({ savedIds, save, unsave }), [savedIds, save, unsave]);

  return (
    <InboxContext.Provider value={value}>
      <SavedContext.Provider value={saved}>{children}</SavedContext.Provider>
    </InboxContext.Provider>
  );
}

/** The Activity provider; only inside one (the workspace has `inbox`). */
export function useInbox(): InboxValue {
  const value = useContext(InboxContext);
  if (!value) throw new Error("useInbox needs an InboxProvider.");
  return value;
}

/** The Activity provider, or null without the `inbox` feature. */
export function useInboxOptional(): InboxValue | null {
  return useContext(InboxContext);
}

/** The saved ids and the save toggle for message rows; null without Activity. */
export function useInboxSaved(): InboxSaved | null {
  return useContext(SavedContext);
}

/** Hands the unread badge to the desktop; 0 once the workspace closes. */
export function WindowBadge() {
  const inbox = useInboxOptional();
  const fallback = useLive(fallbackBadge);
  const badge = inbox ? inbox.badge : fallback;
  useEffect(() => {
    setBadge(badge);
  }, [badge]);
  useEffect(() => () => setBadge(0), []);
  return null;
}

/** The sidebar's Activity entry: new items and what waits for the viewer. */
export function useSidebarActivity(): { fresh: number; waiting: number } {
  const inbox = useInboxOptional();
  const viewerId = useLiveWorkspace().viewer.memberId;
  const sources = useSyncExternalStore(subscribeNeedSources, needSources, needSources);
  const waiting = useLive(
    (s) =>
      s.approvals.length +
      s.permissions.filter((p) => p.status === "pending").length +
      sources.ownerAsk.items(s, viewerId).length,
    Object.is,
    sources,
  );
  return { fresh: inbox?.counts?.all ?? 0, waiting };
}
