// Opening a navigation target (from the tray or a clicked notification) in the main window.
import type { Conversation, NavigationTarget, WorkspaceState } from "../lib/live";
import { JUMP_EVENT } from "./wrappers";

export const OPEN_TODOS_EVENT = "pellmora:open-todos";

/** What the app shell does for the tray; registered by the shell through `useTraySync`. */
export interface TrayHandlers {
  /** Opens Settings at the target, or closes Settings with null. */
  openSettings(target: { tab: string } | null): void;
  openConversation(id: string): void;
  /** Switches to another workspace on the current server. */
  switchWorkspace?(workspaceId: string): void;
}

export interface NavigationContext {
  handlers: TrayHandlers;
  state(): WorkspaceState;
  /** The viewer's chat with an agent, fetched and added to the store when not there yet. */
  agentChat(agentId: string): Promise<Conversation | undefined>;
  signal?(event: string, detail?: unknown): void;
}

function windowSignal(event: string, detail?: unknown): void {
  window.dispatchEvent(new CustomEvent(event, { detail }));
}

/** The first pending permission request's conversation, else the first waiting approval's. */
export function approvalsConversation(state: WorkspaceState): string | null {
  // The same requests the tray counts as waiting: a decided one may linger in the list.
  const request = state.permissions.find((p) => (p.status ?? "pending") === "pending");
  const roomId = request?.roomId ?? state.approvals[0]?.run.roomId ?? null;
  return roomId && state.conversations.has(roomId) ? roomId : null;
}

export async function openTarget(target: NavigationTarget, ctx: NavigationContext) {
  const { handlers } = ctx;
  const signal = ctx.signal ?? windowSignal;
  switch (target.kind) {
    case "conversation":
      handlers.openSettings(null);
      handlers.openConversation(target.id);
      return;
    case "message":
      handlers.openSettings(null);
      signal(JUMP_EVENT, {
        roomId: target.roomId,
        messageId: target.messageId,
        parentId: target.parentId ?? null,
      });
      return;
    case "agent": {
      const chat = await ctx.agentChat(target.agentId);
      if (!chat) return;
      handlers.openSettings(null);
      handlers.openConversation(chat.id);
      return;
    }
    case "settings":
      handlers.openSettings({ tab: target.tab });
      return;
    case "approvals": {
      const id = approvalsConversation(ctx.state());
      if (!id) return;
      handlers.openSettings(null);
      handlers.openConversation(id);
      return;
    }
    case "todos":
      handlers.openSettings(null);
      signal(OPEN_TODOS_EVENT);
      return;
    case "workspace":
      handlers.switchWorkspace?.(target.workspaceId);
      return;
  }
}
