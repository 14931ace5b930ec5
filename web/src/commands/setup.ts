// What a conversation, or a thread of it, hands its composer for slash commands: where they
// run, what they may reach, and the built-ins merged with the workspace's own commands.
import { useCallback, useEffect, useMemo, useRef, useSyncExternalStore } from "react";
import { openLink } from "../desktop";
import { isDayFirst } from "../lib/dates";
import {
  conversationTitle,
  useLive,
  useLiveWorkspace,
  type Conversation,
  type Member,
  type WorkspaceState,
} from "../lib/live";
import { canManageAgent, canUseAgent } from "../lib/live/lookups";
import { useCommands } from "../messages/polls/useCommands";
import { openSettings, sendBus, type SettingsTarget } from "../shell/bus";
import { useToast } from "../ui/Toast";
import { useTodosMaybe } from "../work/todos/store";
import { useCatalogueOf } from "./workspaceCatalogue";
import { mergeCatalogue, type MergeLookups } from "./merge";
import type { Builtins } from "./builtin";
import type {
  CommandContext,
  CommandEnvironment,
  CommandPlace,
  EnvMember,
  SlashSetup,
} from "./types";

export const NO_FILE_STORAGE = "File storage isn't set up. Ask a workspace owner.";

const WAITING = new Set(["approval", "queued", "running"]);

export function placeOf(conversation: Conversation): CommandPlace {
  if (conversation.kind === "agent") return "agent";
  if (conversation.kind === "room") return "room";
  return (conversation.memberIds ?? []).length > 2 ? "group" : "dm";
}

/** Who may be named in arguments: every member not hidden, with a handle. */
export function environmentMembers(members: ReadonlyMap<string, Member>): EnvMember[] {
  const out: EnvMember[] = [];
  for (const m of members.values()) {
    if (m.hidden || !m.handle || (m.kind !== "human" && m.kind !== "agent")) continue;
    out.push({ id: m.id, handle: m.handle, name: m.displayName, kind: m.kind });
  }
  return out;
}

/** Decisions and runs waiting here: in the thread when there is one, else the conversation. */
export function waitingHere(
  state: Pick<WorkspaceState, "approvals" | "permissions" | "runs">,
  roomId: string,
  threadRootId: string | null,
): Pick<CommandContext, "decisions" | "running"> {
  const here = (room: unknown, root: unknown) =>
    room === roomId && (threadRootId === null || (root ?? null) === threadRootId);
  const decisions = [
    ...state.approvals.filter((a) => here(a.run.roomId, a.run.threadRootId)),
    ...state.permissions.filter(
      (p) => here(p.roomId, p.threadRootId) && (!p.status || p.status === "pending"),
    ),
  ];
  const running = [...state.runs.values()].filter(
    (r) => WAITING.has(r.status) && here(r.roomId, r.threadRootId),
  );
  return { decisions, running };
}

/**
 * The last-read time of each conversation as it was opened. Opening one marks it read, and its
 * composer may mount again after that: what was kept stands until another conversation shows.
 */
interface ShownStore {
  activeConversationId: string | null;
  subscribe(listener: () => void): () => void;
}
const openedReads = new WeakMap<ShownStore, Map<string, string | null>>();

function openedRead(store: ShownStore, conversation: Conversation): string | null {
  let kept = openedReads.get(store);
  if (!kept) {
    const reads = new Map<string, string | null>();
    kept = reads;
    openedReads.set(store, reads);
    let shown = store.activeConversationId;
    store.subscribe(() => {
      const now = store.activeConversationId;
      if (now === shown) return;
      shown = now;
      for (const id of reads.keys()) if (id !== now) reads.delete(id);
    });
  }
  if (!kept.has(conversation.id)) kept.set(conversation.id, conversation.lastReadAt ?? null);
  return kept.get(conversation.id) ?? null;
}

// The built-ins are a chunk of their own, asked for once a composer is drawn: the first paint
// doesn't wait for them, and a command sent before they arrive waits for them instead.
let builtins: Builtins | null = null;
let loadingBuiltins: Promise<Builtins> | null = null;
const builtinsWaiting = new Set<() => void>();

/** Fetches the built-in commands; the same promise every time, unless fetching failed. */
export function loadBuiltins(): Promise<Builtins> {
  return (loadingBuiltins ??= import("./builtin").then(
    ({ BUILTINS, clientsFor }) => {
      builtins = { BUILTINS, clientsFor };
      for (const listener of builtinsWaiting) listener();
      return builtins;
    },
    (error: unknown) => {
      // Asked again on the next command rather than failing for the page's life.
      loadingBuiltins = null;
      throw error;
    },
  ));
}

function watchBuiltins(listener: () => void): () => void {
  builtinsWaiting.add(listener);
  return () => builtinsWaiting.delete(listener);
}

const readBuiltins = () => builtins;

/** What the view hosting the composer offers beyond the conversation itself. */
export interface SlashHost {
  openPastConversations?: () => void;
}

export function useSlashSetup(
  conversation: Conversation,
  threadRootId: string | null,
  host: SlashHost = {},
): SlashSetup {
  const live = useLiveWorkspace();
  const commands = useCommands();
  const showToast = useToast();
  const members = useLive((s) => s.members);
  const runs = useLive((s) => s.runs);
  const approvals = useLive((s) => s.approvals);
  const permissions = useLive((s) => s.permissions);
  const files = useLive((s) => (s.workspace?.capabilities ?? live.capabilities).files === true);
  const catalogue = useCatalogueOf(commands, conversation.id);
  const loaded = useSyncExternalStore(watchBuiltins, readBuiltins);
  useEffect(() => {
    // A failure here is told when a command is sent.
    loadBuiltins().catch(() => {});
  }, []);
  const viewerId = live.viewer.memberId;
  const api = live.api;
  const features = useLive((s) => (s.workspace?.capabilities ?? live.capabilities).features);
  // The last-read time as it stood when this conversation was opened, before reading moved it.
  const opened = useRef<{ id: string; lastReadAt: string | null } | null>(null);
  if (opened.current?.id !== conversation.id) {
    opened.current = { id: conversation.id, lastReadAt: openedRead(live.store, conversation) };
  }
  const lastReadAt = opened.current.lastReadAt;
  const { openPastConversations } = host;
  // What /todo makes goes through the workspace's to-dos store, so every list has it at once.
  const todoStore = useTodosMaybe();
  const storeApi = todoStore?.api;
  const storeCreate = todoStore?.create;
  const withStoreTodos = useCallback(
    (clients: Pick<SlashSetup["deps"], "todos" | "standins">) =>
      storeApi && storeCreate
        ? { ...clients, todos: { ...storeApi, create: storeCreate } }
        : clients,
    [storeApi, storeCreate],
  );

  const context = useMemo((): CommandContext => {
    const agent =
      conversation.kind === "agent" ? members.get(conversation.agentId ?? "") : undefined;
    return {
      place: placeOf(conversation),
      inThread: threadRootId !== null,
      roomId: conversation.id,
      threadRootId,
      ...waitingHere({ approvals, permissions, runs }, conversation.id, threadRootId),
      canAttach: files || NO_FILE_STORAGE,
      chatAgentName: agent?.displayName ?? null,
      chatRuntime: agent?.agent?.runtime ?? null,
      managesChatAgent: canManageAgent(agent, members.get(viewerId)),
    };
  }, [conversation, threadRootId, members, viewerId, approvals, permissions, runs, files]);

  const { list, merge } = useMemo(() => {
    const lookups: MergeLookups = {
      member: (id) => (id ? members.get(id) : undefined),
      canUseAgent: (id) => canUseAgent(members.get(id), viewerId),
      meId: viewerId,
    };
    const list = mergeCatalogue(loaded?.BUILTINS ?? [], catalogue, lookups);
    const merge = (all: Builtins) => mergeCatalogue(all.BUILTINS, catalogue, lookups);
    return { list, merge };
  }, [loaded, catalogue, members, viewerId]);

  const deps = useMemo((): SlashSetup["deps"] => {
    const member = (id: string | null | undefined) => (id ? members.get(id) : undefined);
    return {
      api,
      commands,
      conversation,
      title:
        conversation.kind === "room"
          ? `#${conversation.name ?? ""}`
          : conversationTitle(conversation, members, viewerId),
      me: members.get(viewerId),
      member,
      findMessage: (id) => live.store.findMessage(id),
      messages: () => live.store.getState().messages.get(conversation.id) ?? [],
      replies: (rootId) => live.store.getState().replies.get(rootId) ?? [],
      upsertConversation: live.upsertConversation,
      canUseAgent: (id) => canUseAgent(members.get(id), viewerId),
      canManageAgent: (id) => canManageAgent(members.get(id), members.get(viewerId)),
      allMembers: () => [...members.values()],
      hasFeature: (name) => (features ?? []).includes(name),
      lastReadAt,
      openConversation: (id) => sendBus("pellmora:open-conversation", id),
      openPastConversations,
      toast: (text, options) =>
        showToast(text, {
          tone: options?.tone,
          action: options?.action?.label,
          onAction: options?.action ? () => void options.action?.run() : undefined,
        }),
      openLink,
      openSearch: (query, roomId) => sendBus("pellmora:open-search", { query, roomId }),
      // A new agent is its own page, not a tab of Settings.
      openSettings: (page, detail) =>
        page === "agents" && detail?.new
          ? sendBus("pellmora:new-agent")
          : openSettings({ ...detail, tab: page } as SettingsTarget),
      openTodo: (id) => sendBus("pellmora:open-todos", { id }),
      ...(loaded && withStoreTodos(loaded.clientsFor(api))),
    };
  }, [
    api,
    commands,
    conversation,
    members,
    viewerId,
    live,
    showToast,
    features,
    lastReadAt,
    openPastConversations,
    loaded,
    withStoreTodos,
  ]);

  const complete = useMemo(
    (): SlashSetup["complete"] =>
      loaded
        ? () => Promise.resolve({ commands: list, deps })
        : () =>
            loadBuiltins().then((all) => ({
              commands: merge(all),
              deps: { ...deps, ...withStoreTodos(all.clientsFor(api)) },
            })),
    [loaded, list, merge, deps, api, withStoreTodos],
  );

  return useMemo(
    (): SlashSetup => ({
      context,
      commands: list,
      complete,
      deps,
      // Read when a command runs, so "tomorrow" and the members are those of that moment.
      environment: (): CommandEnvironment => {
        const state = live.store.getState();
        const current = state.conversations.get(conversation.id) ?? conversation;
        return {
          now: new Date(),
          members: environmentMembers(state.members),
          meId: viewerId || null,
          dayFirst: isDayFirst(),
          chatAgentId: current.kind === "agent" ? (current.agentId ?? null) : null,
          privateRoom: current.kind === "room" && current.private === true,
        };
      },
    }),
    [context, list, complete, deps, live, conversation, viewerId],
  );
}
