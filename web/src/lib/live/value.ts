// What `useWorkspace` gives: the state, the connection, the actions and the look-ups.
import type { Api } from "../api/client";
import type { Account } from "../accounts/store";
import type { User } from "../api/types";
import type { EventListener } from "./listeners";
import {
  agentChat,
  agentGateway,
  agentRunning,
  agentsOf,
  canManageAgent,
  canUseAgent,
  conversationTitle,
  decidesAsOwner,
  displayName,
  dmOthers,
  peopleOf,
  runForReply,
  ticketsFor,
  type RoomEntry,
} from "./lookups";
import type {
  Capabilities,
  ConnectionStatus,
  Conversation,
  Gateway,
  Member,
  Message,
  Run,
  WorkspaceState,
} from "./types";
import type { ConnectionState, LiveWorkspace } from "./workspace";

export interface WorkspaceValue {
  api: Api;
  account: Account;
  user: User | undefined;
  /** The viewer's member record, live. */
  me: Member | undefined;
  state: WorkspaceState;
  connection: ConnectionStatus;
  retryIn: number | null;
  retryNow(): void;
  setTyping(roomId: string, parentId: string | null, typing: boolean): void;
  capabilities: Capabilities;

  setActiveConversation(id: string | null): void;
  noteAtEnd(roomId: string, atEnd: boolean): void;
  markRead(roomId: string): void;
  loadConversation(roomId: string): Promise<void>;
  loadOlder(roomId: string): Promise<void>;
  loadThread(rootId: string): Promise<void>;
  loadPins(roomId: string): Promise<void>;
  send(roomId: string, body: string, parentId?: string | null): Promise<void>;
  sendFiles(
    roomId: string,
    files: Blob[],
    body: string,
    parentId?: string | null,
    onProgress?: (fraction: number) => void,
    extra?: Record<string, unknown>,
  ): Promise<void>;
  upsertConversation(c: Partial<Conversation> & { id: string }): void;
  upsertMember(member: Member): void;
  reload(): Promise<void>;

  member(id: string | null | undefined): Member | undefined;
  displayName(id: string | null | undefined): string;
  conversationTitle(c: Conversation): string;
  agentChat(agentId: string): Conversation | undefined;
  dmOthers(c: Conversation): Member[];
  findMessage(id: string): Message | undefined;
  agents: Member[];
  people: Member[];
  agentGateway(agentId: string): Gateway | undefined;
  agentOnline(agentId: string): boolean;
  agentRunning(agentId: string): Run | undefined;
  canUseAgent(agentId: string): boolean;
  canManageAgent(agentId: string): boolean;
  /** Whether the viewer decides for the agent as its owner (approvals). */
  decidesAsOwner(agentId: string): boolean;
  ticketsFor(threadRootId: string): readonly Run[];
  runForReply(messageId: string): Run | undefined;
  notifyWhenStarts: Set<string>;
  rooms: readonly RoomEntry[];

  onWorkspaceEvent(listener: EventListener): () => void;
  onAcceptedEvent(listener: EventListener): () => void;
  onAppEvent(listener: EventListener): () => void;
}

export function buildWorkspaceValue(
  live: LiveWorkspace,
  state: WorkspaceState,
  connection: ConnectionState,
  rooms: readonly RoomEntry[],
): WorkspaceValue {
  const { members, gateways, runs } = state;
  const viewerId = live.viewer.memberId;
  const viewer = viewerId ? members.get(viewerId) : undefined;
  return {
    api: live.api,
    account: live.account,
    user: live.user,
    me: viewer ?? live.me.member ?? undefined,
    state,
    connection: connection.connection,
    retryIn: connection.retryIn,
    retryNow: live.retryNow,
    setTyping: live.setTyping,
    capabilities: state.workspace?.capabilities ?? live.capabilities,

    setActiveConversation: live.setActiveConversation,
    noteAtEnd: live.noteAtEnd,
    markRead: live.markRead,
    loadConversation: live.loadConversation,
    loadOlder: live.loadOlder,
    loadThread: live.loadThread,
    loadPins: live.loadPins,
    send: live.send,
    sendFiles: live.sendFiles,
    upsertConversation: live.upsertConversation,
    upsertMember: live.upsertMember,
    reload: live.reload,

    member: (id) => (id ? members.get(id) : undefined),
    displayName: (id) => displayName(members, id),
    conversationTitle: (c) => conversationTitle(c, members, viewerId),
    agentChat: (agentId) =>
      agentChat(state.conversations.values(), agentId) ??
      agentChat(state.archived.values(), agentId),
    dmOthers: (c) => dmOthers(c, members, viewerId),
    findMessage: (id) => live.store.findMessage(id),
    agents: agentsOf(members, viewerId ?? null),
    people: peopleOf(members),
    agentGateway: (agentId) => agentGateway(members, gateways, agentId),
    agentOnline: (agentId) => agentGateway(members, gateways, agentId)?.online === true,
    agentRunning: (agentId) => agentRunning(runs, agentId),
    canUseAgent: (agentId) => canUseAgent(members.get(agentId), viewerId),
    canManageAgent: (agentId) => canManageAgent(members.get(agentId), viewer),
    decidesAsOwner: (agentId) => decidesAsOwner(members.get(agentId), viewer),
    ticketsFor: (rootId) => ticketsFor(runs, rootId),
    runForReply: (messageId) => runForReply(runs, messageId),
    notifyWhenStarts: live.notifyWhenStarts,
    rooms,

    onWorkspaceEvent: live.onWorkspaceEvent,
    onAcceptedEvent: live.onAcceptedEvent,
    onAppEvent: live.onAppEvent,
  };
}
