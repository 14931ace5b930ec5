import { query, request, seg, type Method, type RequestOptions } from "./request";
import type {
  AuthReply,
  Conversation,
  Gateway,
  Json,
  Me,
  Member,
  Message,
  Run,
  ServerInfo,
  Todo,
  Workspace,
  WorkspaceSummary,
} from "./types";
import { addCustomEmoji, uploadFiles, uploadPicture, type UploadOptions } from "./upload";
import { portraitOperations } from "./portraits";

type QueryFields = Record<string, string | number | boolean | null | undefined>;

/** A relay's entry in a message's "More actions" menu, as a room lists them. */
export interface MessageAction {
  id: string;
  label: string;
  relayId: string;
  relayName: string;
  /** The workspace a relay installed from elsewhere comes from. */
  fromWorkspace?: string | null;
}

/** A starting point for an agent's abilities; one has the id "custom". */
export interface AgentTemplate {
  id: string;
  label: string;
  description: string;
  accessLevel: "read_only" | "edit" | "full";
  commandGroups: string[];
  web: boolean;
}

/** A set of commands an agent may run without asking. */
export interface CommandGroup {
  id: string;
  label: string;
  description: string;
  writes: boolean;
  network: boolean;
}

/** The answer of GET /api/capabilities. */
export interface CapabilityCatalogue {
  templates: AgentTemplate[];
  groups: CommandGroup[];
}

/**
 * The main REST client of one account and workspace: one thin function per server operation.
 * A client without a token is for signing in.
 */
export function createApi(
  server: string,
  token: string | null = null,
  workspaceId: string | null = null,
) {
  const call = <T>(method: Method, path: string, body?: unknown, options?: RequestOptions) =>
    request<T>(server, token, workspaceId, method, path, body, options);
  const get = <T>(path: string, fields?: QueryFields) =>
    call<T>("GET", fields ? path + query(fields) : path);
  const post = <T>(path: string, body: unknown = {}) => call<T>("POST", path, body);
  const put = <T>(path: string, body?: unknown) => call<T>("PUT", path, body);
  const patch = <T>(path: string, body: unknown) => call<T>("PATCH", path, body);
  const del = <T>(path: string) => call<T>("DELETE", path);
  const picture = <T>(path: string, file: Blob) =>
    uploadPicture<T>(server, token, workspaceId, path, file);

  const agentPath = (id: string) => `/api/agents/${seg(id)}`;
  const portraits = portraitOperations({
    server,
    workspaceId,
    postAgent: (fields) => post<Member>("/api/agents", fields),
    putPortrait: (id, portraitId) => put<Member>(`${agentPath(id)}/portrait`, { portraitId }),
    uploadPhoto: (id, file) => picture<Member>(`${agentPath(id)}/photo`, file),
    uploadProfilePhoto: (id, file) => picture<Member>(`${agentPath(id)}/profile-photo`, file),
  });

  const room = (id: string) => `/api/rooms/${seg(id)}`;
  const dm = (id: string) => `/api/dms/${seg(id)}`;
  const message = (id: string) => `/api/messages/${seg(id)}`;
  const scheduled = (id: string) => `/api/scheduled/${seg(id)}`;
  const chat = (id: string) => `/api/agent-chats/${seg(id)}`;
  const project = (id: string) => `/api/projects/${seg(id)}`;
  const agent = agentPath;
  const run = (id: string) => `/api/runs/${seg(id)}`;
  const gateway = (id: string) => `/api/gateways/${seg(id)}`;

  const messageActions = (messageId: string, relayId: string) =>
    `${message(messageId)}/message-actions/${seg(relayId)}`;

  return {
    server,
    workspaceId,
    /** The transport the feature clients build on (activity and later ones). */
    call,

    // Server, account and workspaces
    serverInfo: () => get<ServerInfo>("/api/server"),
    signup: (body: { name: string; email: string; password: string }) =>
      post<AuthReply>("/api/auth/signup", body),
    login: (body: { email: string; password: string }) => post<AuthReply>("/api/auth/login", body),
    logout: () => post<Json>("/api/auth/logout"),
    me: () => get<Me>("/api/me"),
    updateMe: <T = Json>(fields: Json) => patch<T>("/api/me", fields),
    uploadPhoto: <T = Json>(file: Blob) => picture<T>("/api/me/photo", file),
    removePhoto: <T = Json>() => del<T>("/api/me/photo"),
    workspaces: () => get<WorkspaceSummary[]>("/api/workspaces"),
    createWorkspace: <T = Json>(body: { name: string }) => post<T>("/api/workspaces", body),
    joinWorkspace: <T = Json>(body: { inviteCode: string }) =>
      post<T>("/api/workspaces/join", body),
    workspace: () => get<Workspace>("/api/workspace"),
    renameWorkspace: (name: string) => patch<Workspace>("/api/workspace", { name }),
    updateWorkspace: (fields: Json) => patch<Workspace>("/api/workspace", fields),
    uploadLogo: <T = Json>(file: Blob) => picture<T>("/api/workspace/logo", file),
    removeLogo: <T = Json>() => del<T>("/api/workspace/logo"),
    newInviteCode: <T = Json>() => post<T>("/api/workspace/invite-code"),
    sendInvites: (emails: string[]) =>
      post<{ sent: string[]; failed: string[] }>("/api/workspace/invites", { emails }),
    workspaceSettings: <T = Json>() => get<T>("/api/workspace/settings"),
    saveStorage: <T = Json>(fields: Json) => put<T>("/api/workspace/settings/storage", fields),
    removeStorage: <T = Json>() => del<T>("/api/workspace/settings/storage"),
    saveMail: <T = Json>(fields: Json) => put<T>("/api/workspace/settings/mail", fields),
    removeMail: <T = Json>() => del<T>("/api/workspace/settings/mail"),
    testMail: <T = Json>(to?: string) =>
      post<T>("/api/workspace/settings/mail/test", to ? { to } : {}),
    /** What agent abilities are built from: starting templates and command groups. */
    capabilities: () => get<CapabilityCatalogue>("/api/capabilities"),

    // Members
    members: () => get<Member[]>("/api/members"),
    memberPresence: <T = Json>() => get<T>("/api/members/presence"),
    setMemberRole: (memberId: string, role: string) =>
      patch<Member>(`/api/members/${seg(memberId)}/role`, { role }),
    freeHandle: <T = Json>(base: string) => get<T>("/api/handles/free", { base }),

    // Conversations and rooms
    conversations: () => get<Conversation[]>("/api/conversations"),
    archivedConversations: () => get<Conversation[]>("/api/conversations", { archived: 1 }),
    createRoom: (body: Json) => post<Conversation>("/api/rooms", body),
    browseRooms: <T = Json[]>() => get<T>("/api/rooms/browse"),
    joinRoom: <T = Json>(roomId: string, body?: Json) => post<T>(`${room(roomId)}/join`, body),
    leaveRoom: <T = Json>(roomId: string, body?: Json) => post<T>(`${room(roomId)}/leave`, body),
    archiveRoom: <T = Json>(roomId: string, body?: Json) =>
      post<T>(`${room(roomId)}/archive`, body),
    restoreRoom: <T = Json>(roomId: string, body?: Json) =>
      post<T>(`${room(roomId)}/restore`, body),
    moveRoom: <T = Json>(roomId: string, body?: Json) => post<T>(`${room(roomId)}/move`, body),
    updateRoom: (roomId: string, fields: Json) => patch<Conversation>(room(roomId), fields),
    deleteRoom: <T = Json>(roomId: string, confirmName: string) =>
      call<T>("DELETE", room(roomId), { confirmName }),
    addRoomMembers: <T = Json>(roomId: string, body: Json) =>
      post<T>(`${room(roomId)}/members`, body),
    removeRoomMember: <T = Json>(roomId: string, memberId: string) =>
      del<T>(`${room(roomId)}/members/${seg(memberId)}`),
    bringAgentToRoom: <T = Json>(roomId: string, body: Json) =>
      post<T>(`${room(roomId)}/agents`, body),
    removeAgentFromRoom: <T = Json>(roomId: string, agentId: string) =>
      del<T>(`${room(roomId)}/agents/${seg(agentId)}`),
    markRead: <T = Json>(roomId: string, body?: Json) => post<T>(`${room(roomId)}/read`, body),
    setNotify: <T = Json>(roomId: string, body: Json) => put<T>(`${room(roomId)}/notify`, body),
    stepIntoRoom: <T = Json>(roomId: string, body?: Json) =>
      post<T>(`${room(roomId)}/step-in`, body),
    postObserverNote: <T = Json>(roomId: string, body: Json) =>
      post<T>(`${room(roomId)}/notes`, body),
    setChatBackground: <T = Json>(roomId: string, body: Json) =>
      put<T>(`${room(roomId)}/background`, body),
    roomProject: <T = Json>(roomId: string) => get<T>(`${room(roomId)}/project`),
    runs: (roomId: string) => get<Run[]>(`${room(roomId)}/runs`),
    pins: <T = Json[]>(roomId: string) => get<T>(`${room(roomId)}/pins`),

    // Direct messages, notes and relays
    openDm: (body: Json) => post<Conversation>("/api/dms", body),
    archivedDms: () => get<Conversation[]>("/api/dms/archived"),
    archiveDm: <T = Json>(dmId: string) => post<T>(`${dm(dmId)}/archive`),
    restoreDm: <T = Json>(dmId: string) => post<T>(`${dm(dmId)}/restore`),
    deleteDm: <T = Json>(dmId: string) => del<T>(dm(dmId)),
    bringAgent: <T = Json>(dmId: string, body: Json) => post<T>(`${dm(dmId)}/agents`, body),
    removeAgentFromDm: <T = Json>(dmId: string, agentId: string) =>
      del<T>(`${dm(dmId)}/agents/${seg(agentId)}`),
    openNotes: () => post<Conversation>("/api/me/notes"),
    relays: <T = Json[]>() => get<T>("/api/relays"),
    openRelayDm: (relay: string) => post<Conversation>(`/api/relays/${seg(relay)}/dm`),

    // Messages
    messages: (roomId: string, before?: string | null) =>
      get<Message[]>(`${room(roomId)}/messages`, { before }),
    thread: <T = Json>(messageId: string) => get<T>(`${message(messageId)}/thread`),
    postMessage: (roomId: string, body: Json) => post<Message>(`${room(roomId)}/messages`, body),
    uploadFiles: <T = Json>(
      roomId: string,
      files: Blob[],
      options?: UploadOptions,
      onProgress?: (fraction: number) => void,
    ) => uploadFiles<T>(server, token, workspaceId, roomId, files, options, onProgress),
    editMessage: (messageId: string, body: Json) => patch<Message>(message(messageId), body),
    deleteMessage: <T = Json>(messageId: string) => del<T>(message(messageId)),
    react: <T = Json>(messageId: string, body: Json) =>
      post<T>(`${message(messageId)}/reactions`, body),
    pin: <T = Json>(messageId: string) => post<T>(`${message(messageId)}/pin`),
    unpin: <T = Json>(messageId: string) => del<T>(`${message(messageId)}/pin`),
    saveToNotes: <T = Json>(messageId: string, body?: Json) =>
      post<T>(`${message(messageId)}/save-to-notes`, body),
    blockAction: <T = Json>(messageId: string, body: Json) =>
      post<T>(`${message(messageId)}/actions`, body),
    blockSubmit: <T = Json>(messageId: string, body: Json) =>
      post<T>(`${message(messageId)}/submit`, body),
    blockChange: <T = Json>(messageId: string, blockId: string, body: Json) =>
      post<T>(`${message(messageId)}/blocks/${seg(blockId)}`, body),
    saveToKnowledge: (messageId: string) =>
      post<{ proposalId: string }>(`${message(messageId)}/knowledge`),
    githubPull: <T = Json>(messageId: string) => get<T>(`${message(messageId)}/github/pull`),
    bitbucketPull: <T = Json>(messageId: string) => get<T>(`${message(messageId)}/bitbucket/pull`),
    linkPreview: <T = Json>(url: string) => get<T>("/api/link-preview", { url }),
    search: <T = Json>(q: string, roomId?: string | null) => get<T>("/api/search", { q, roomId }),

    // Relays' message actions; run and submit answer an action result
    messageActions: {
      list: (roomId: string) =>
        get<{ actions: MessageAction[] }>(`${room(roomId)}/message-actions`),
      run: <T = Json>(
        messageId: string,
        relayId: string,
        body: { actionId: string; clickId: string },
      ) => post<T>(messageActions(messageId, relayId), body),
      submit: <T = Json>(
        messageId: string,
        relayId: string,
        body: { callbackId: string; values: Record<string, unknown> },
      ) => post<T>(`${messageActions(messageId, relayId)}/submit`, body),
    },

    // Scheduled messages and custom emoji
    scheduled: <T = Json[]>(roomId?: string | null) => get<T>("/api/scheduled", { roomId }),
    scheduleMessage: <T = Json>(body: Json) => post<T>("/api/scheduled", body),
    updateScheduled: <T = Json>(scheduledId: string, body: Json) =>
      patch<T>(scheduled(scheduledId), body),
    cancelScheduled: <T = Json>(scheduledId: string) => del<T>(scheduled(scheduledId)),
    sendScheduledNow: <T = Json>(scheduledId: string) => post<T>(`${scheduled(scheduledId)}/send`),
    customEmoji: <T = Json[]>() => get<T>("/api/emoji"),
    addCustomEmoji: <T = Json>(name: string, file: Blob, fileName?: string) =>
      addCustomEmoji<T>(server, token, workspaceId, name, file, fileName),
    deleteCustomEmoji: <T = Json>(emojiId: string) => del<T>(`/api/emoji/${seg(emojiId)}`),

    // Agent chats
    agentChat: (agentId: string, body?: Json) => post<Conversation>(`${agent(agentId)}/chat`, body),
    resetAgentChat: <T = Json>(chatId: string, body?: Json) =>
      post<T>(`${chat(chatId)}/reset`, body),
    compact: <T = Json>(chatId: string) => post<T>(`${chat(chatId)}/compact`),
    /** {model: the chat's own or null, agentModel: the agent's}. */
    chatModel: <T = Json>(chatId: string) => get<T>(`${chat(chatId)}/model`),
    /** null goes back to the agent's own model. */
    setChatModel: <T = Json>(chatId: string, model: string | null) =>
      put<T>(`${chat(chatId)}/model`, { model }),
    chatConversations: <T = Json[]>(chatId: string) => get<T>(`${chat(chatId)}/conversations`),
    chatConversationMessages: <T = Json>(
      chatId: string,
      conversationId: string,
      before?: string | null,
    ) => get<T>(`${chat(chatId)}/conversations/${seg(conversationId)}/messages`, { before }),
    continueChatConversation: <T = Json>(chatId: string, conversationId: string, body?: Json) =>
      post<T>(`${chat(chatId)}/conversations/${seg(conversationId)}/continue`, body),
    chatMessageConversation: <T = Json>(chatId: string, messageId: string) =>
      get<T>(`${chat(chatId)}/messages/${seg(messageId)}/conversation`),
    shareAnswer: <T = Json>(chatId: string, body: Json) => post<T>(`${chat(chatId)}/share`, body),
    historyFolders: <T = Json>(chatId: string, gatewayId?: string | null) =>
      get<T>(`${chat(chatId)}/history/folders`, { gatewayId }),
    historySessions: <T = Json>(chatId: string, fields: { gatewayId?: string; folder?: string }) =>
      get<T>(`${chat(chatId)}/history/sessions`, fields),
    historyPreview: <T = Json>(
      chatId: string,
      runtime: string,
      sessionId: string,
      gatewayId?: string | null,
    ) =>
      get<T>(`${chat(chatId)}/history/sessions/${seg(runtime)}/${seg(sessionId)}`, { gatewayId }),
    importHistory: <T = Json>(chatId: string, body: Json) =>
      post<T>(`${chat(chatId)}/history/import`, body),
    removeImport: <T = Json>(chatId: string, importId: string) =>
      del<T>(`${chat(chatId)}/history/imports/${seg(importId)}`),

    // Projects
    projects: <T = Json[]>() => get<T>("/api/projects"),
    createProject: <T = Json>(body: Json) => post<T>("/api/projects", body),
    project: <T = Json>(projectId: string) => get<T>(project(projectId)),
    updateProject: <T = Json>(projectId: string, body: Json) => patch<T>(project(projectId), body),
    projectStatuses: <T = Json[]>(projectId: string) => get<T>(`${project(projectId)}/statuses`),
    addProjectStatus: <T = Json>(projectId: string, body: Json) =>
      post<T>(`${project(projectId)}/statuses`, body),
    renameProjectStatus: <T = Json>(projectId: string, statusId: string, body: Json) =>
      patch<T>(`${project(projectId)}/statuses/${seg(statusId)}`, body),
    removeProjectStatus: <T = Json>(projectId: string, statusId: string) =>
      del<T>(`${project(projectId)}/statuses/${seg(statusId)}`),
    orderProjectStatuses: <T = Json>(projectId: string, body: Json) =>
      put<T>(`${project(projectId)}/statuses/order`, body),
    projectGit: <T = Json>(projectId: string) => get<T>(`${project(projectId)}/git`),
    setProjectGit: <T = Json>(projectId: string, body: Json) =>
      put<T>(`${project(projectId)}/git`, body),
    setProjectMember: <T = Json>(projectId: string, memberId: string, body?: Json) =>
      put<T>(`${project(projectId)}/members/${seg(memberId)}`, body),
    removeProjectMember: <T = Json>(projectId: string, memberId: string) =>
      del<T>(`${project(projectId)}/members/${seg(memberId)}`),
    addRepository: <T = Json>(projectId: string, body: Json) =>
      post<T>(`${project(projectId)}/repositories`, body),
    removeRepository: <T = Json>(projectId: string, repositoryId: string) =>
      del<T>(`${project(projectId)}/repositories/${seg(repositoryId)}`),
    linkProjectRoom: <T = Json>(projectId: string, roomId: string, body?: Json) =>
      put<T>(`${project(projectId)}/rooms/${seg(roomId)}`, body),
    unlinkProjectRoom: <T = Json>(projectId: string, roomId: string) =>
      del<T>(`${project(projectId)}/rooms/${seg(roomId)}`),
    addProjectAgent: <T = Json>(projectId: string, agentId: string, body?: Json) =>
      put<T>(`${project(projectId)}/agents/${seg(agentId)}`, body),
    removeProjectAgent: <T = Json>(projectId: string, agentId: string) =>
      del<T>(`${project(projectId)}/agents/${seg(agentId)}`),

    // Agent governance and pause
    accessPolicies: <T = Json[]>(agentId: string) => get<T>(`${agent(agentId)}/access-policies`),
    createAccessPolicy: <T = Json>(agentId: string, body: Json) =>
      post<T>(`${agent(agentId)}/access-policies`, body),
    revokeAccessPolicy: <T = Json>(agentId: string, policyId: string) =>
      del<T>(`${agent(agentId)}/access-policies/${seg(policyId)}`),
    backupApprovers: <T = Json[]>(agentId: string) => get<T>(`${agent(agentId)}/backup-approvers`),
    addBackupApprover: <T = Json>(agentId: string, body: Json) =>
      post<T>(`${agent(agentId)}/backup-approvers`, body),
    removeBackupApprover: <T = Json>(agentId: string, approverId: string) =>
      del<T>(`${agent(agentId)}/backup-approvers/${seg(approverId)}`),
    pauseAgent: <T = Json>(agentId: string, body?: Json) =>
      post<T>(`${agent(agentId)}/pause`, body),
    pauseState: <T = Json>() => get<T>("/api/workspace/pause"),
    pauseWorkspace: <T = Json>(body?: Json) => post<T>("/api/workspace/pause", body),
    pauseTodo: <T = Json>(todoId: string, body?: Json) =>
      post<T>(`/api/todos/${seg(todoId)}/pause`, body),
    audit: <T = Json>(fields: { before?: string | null; limit?: number } = {}) =>
      get<T>("/api/audit", fields),
    work: <T = Json[]>(
      filters: { projectId?: string | null; agentId?: string | null; personId?: string | null },
      attention?: boolean,
    ) => get<T>("/api/work", { ...filters, attention: attention ? 1 : undefined }),
    disclosure: <T = Json>(agentId: string, roomId?: string | null) =>
      get<T>(`${agent(agentId)}/disclosure`, { roomId }),

    // Runs, approvals and permissions
    runsSince: (since: string) => get<Run[]>("/api/activity/runs", { since }),
    cancelRun: <T = Json>(runId: string, body?: Json) => post<T>(`${run(runId)}/cancel`, body),
    approveRun: <T = Json>(runId: string, body?: Json) => post<T>(`${run(runId)}/approve`, body),
    declineRun: <T = Json>(runId: string, body?: Json) => post<T>(`${run(runId)}/decline`, body),
    retryRun: <T = Json>(runId: string, body?: Json) => post<T>(`${run(runId)}/retry`, body),
    reassignRun: <T = Json>(runId: string, body?: Json) => post<T>(`${run(runId)}/reassign`, body),
    recoverRun: <T = Json>(runId: string, body?: Json) => post<T>(`${run(runId)}/recover`, body),
    interruptedRuns: <T = Json[]>() => get<T>("/api/runs/interrupted"),
    approvals: <T = Json[]>() => get<T>("/api/approvals"),
    permissions: <T = Json[]>() => get<T>("/api/permissions"),
    decidePermission: <T = Json>(permissionId: string, body: Json) =>
      post<T>(`/api/permissions/${seg(permissionId)}/decide`, body),

    // Agents and memory
    createAgent: portraits.createAgent,
    updateAgent: (agentId: string, fields: Json) => patch<Member>(agent(agentId), fields),
    deleteAgent: <T = Json>(agentId: string) => del<T>(agent(agentId)),
    shareAgent: <T = Json>(agentId: string, body: Json) =>
      put<T>(`${agent(agentId)}/sharing`, body),
    agentStats: <T = Json>(agentId: string) => get<T>(`${agent(agentId)}/stats`),
    applyAgentAppearance: portraits.applyAgentAppearance,
    syncAgentAvatar: portraits.syncAgentAvatar,
    permissionRules: <T = Json[]>(agentId: string) => get<T>(`${agent(agentId)}/permission-rules`),
    addPermissionRule: <T = Json>(agentId: string, body: Json) =>
      post<T>(`${agent(agentId)}/permission-rules`, body),
    removePermissionRule: <T = Json>(agentId: string, ruleId: string) =>
      del<T>(`${agent(agentId)}/permission-rules/${seg(ruleId)}`),
    memories: <T = Json[]>(agentId: string, history = false) =>
      get<T>(`${agent(agentId)}/memories`, { history: history ? 1 : undefined }),
    remember: <T = Json>(agentId: string, body: Json) =>
      post<T>(`${agent(agentId)}/memories`, body),
    reviewMemory: <T = Json>(agentId: string, memoryId: string, body?: Json) =>
      put<T>(`${agent(agentId)}/memories/${seg(memoryId)}`, body),
    scopeMemory: <T = Json>(agentId: string, memoryId: string, body: Json) =>
      patch<T>(`${agent(agentId)}/memories/${seg(memoryId)}`, body),
    forget: <T = Json>(agentId: string, memoryId: string) =>
      del<T>(`${agent(agentId)}/memories/${seg(memoryId)}`),
    flagMemory: <T = Json>(agentId: string, memoryId: string, body?: Json) =>
      post<T>(`${agent(agentId)}/memories/${seg(memoryId)}/flag`, body),
    testRecall: <T = Json>(agentId: string, body: Json) =>
      post<T>(`${agent(agentId)}/memory/test`, body),
    agentEpisodes: <T = Json[]>(agentId: string) => get<T>(`${agent(agentId)}/episodes`),
    agentEpisode: <T = Json>(agentId: string, episodeId: string) =>
      get<T>(`${agent(agentId)}/episodes/${seg(episodeId)}`),
    heldKnowledge: <T = Json[]>() => get<T>("/api/knowledge/held"),
    decideHeld: <T = Json>(heldId: string, decision: "share" | "discard") =>
      post<T>(`/api/knowledge/held/${seg(heldId)}/${decision}`),

    // Files
    transcribeClip: <T = Json>(fileId: string, body?: Json) =>
      post<T>(`/api/files/${seg(fileId)}/transcribe`, body),
    saveClipTranscript: <T = Json>(fileId: string, body: Json) =>
      put<T>(`/api/files/${seg(fileId)}/transcript`, body),

    // Computers
    gateways: () => get<Gateway[]>("/api/gateways"),
    addGateway: <T = Json>(body: { name: string; kind?: "computer" | "server" }) =>
      post<T>("/api/gateways", body),
    renameGateway: (gatewayId: string, name: string) =>
      patch<Gateway>(gateway(gatewayId), { name }),
    setGatewayAlwaysOn: (gatewayId: string, alwaysOn: boolean | null) =>
      patch<Gateway>(gateway(gatewayId), { alwaysOn }),
    removeGateway: <T = Json>(gatewayId: string) => del<T>(gateway(gatewayId)),
    newGatewayToken: <T = Json>(gatewayId: string) => post<T>(`${gateway(gatewayId)}/token`),
    computerSetup: <T = Json>(gatewayId: string) => get<T>(`${gateway(gatewayId)}/setup`),
    setAgentDefaults: <T = Json>(gatewayId: string, body: Json) =>
      put<T>(`${gateway(gatewayId)}/agent-defaults`, body),

    // To-dos
    todos: async () => (await get<{ todos?: Todo[] }>("/api/todos")).todos ?? [],
  };
}

export type Api = ReturnType<typeof createApi>;
