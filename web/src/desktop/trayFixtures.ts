// Workspace states for the tray tests.
import type {
  Approval,
  Conversation,
  Gateway,
  Member,
  PermissionRequest,
  Run,
  WorkspaceState,
} from "../lib/live";

export interface TrayStateParts {
  members?: Member[];
  conversations?: Partial<Conversation>[];
  gateways?: Gateway[];
  runs?: Run[];
  approvals?: Approval[];
  permissions?: PermissionRequest[];
}

const byId = <T extends { id: string }>(list: readonly T[] = []) =>
  new Map(list.map((x) => [x.id, x]));

export function emptyState(parts: TrayStateParts = {}): WorkspaceState {
  return {
    ready: true,
    workspace: { id: "w1", name: "Atlas", serverVersion: "0.7.0" },
    members: byId(parts.members),
    conversations: byId(
      (parts.conversations ?? []).map(
        (c) => ({ observerIds: [], canPost: true, ...c }) as Conversation,
      ),
    ),
    archived: new Map(),
    gateways: byId(parts.gateways),
    messages: new Map(),
    complete: new Map(),
    replies: new Map(),
    runs: byId(parts.runs),
    pins: new Map(),
    approvals: parts.approvals ?? [],
    interrupted: [],
    held: [],
    permissions: parts.permissions ?? [],
    activeConversationId: null,
  };
}
