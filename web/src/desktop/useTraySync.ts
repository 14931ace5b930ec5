import { useEffect, useRef } from "react";
import { useLiveWorkspace, type Conversation } from "../lib/live";
import { agentChat as findAgentChat } from "../lib/live/lookups";
import { nativeHost, type DesktopHost } from "./host";
import { openTarget, type TrayHandlers } from "./navigation";
import { TraySync, type TrayServer } from "./traySync";
import { desktop } from "./wrappers";

/**
 * The tray sync of the open workspace, for the app shell: mount it inside the
 * `WorkspaceProvider`. It ends with the leaving snapshot when the workspace view goes away.
 */
export function useTraySync(handlers: TrayHandlers, host: DesktopHost = nativeHost): void {
  const live = useLiveWorkspace();
  const latest = useRef(handlers);
  useEffect(() => {
    latest.current = handlers;
  });
  useEffect(() => {
    if (!host.inShell) return;
    const api = () => live.api;
    const server: TrayServer = {
      runsSince: (since) => api().runsSince(since),
      todos: () => api().todos(),
      decidePermission: (id, body) => api().decidePermission(id, body),
      approveRun: (runId) => api().approveRun(runId),
      declineRun: (runId) => api().declineRun(runId),
    };
    const agentChat = async (agentId: string): Promise<Conversation | undefined> => {
      const state = live.store.getState();
      const known =
        findAgentChat(state.conversations.values(), agentId) ??
        findAgentChat(state.archived.values(), agentId);
      if (known) return known;
      try {
        const chat = (await api().agentChat(agentId)) as Conversation;
        live.upsertConversation(chat);
        return chat;
      } catch {
        return undefined;
      }
    };
    const sync = new TraySync({
      host,
      server,
      hostName: desktop.hostName,
      source: {
        read: () => ({
          state: live.store.getState(),
          connection: live.getConnection().connection,
          server: live.account.server,
          me: live.me,
          viewerId: live.viewer.memberId,
        }),
        subscribe: (listener) => {
          const a = live.store.subscribe(listener);
          const b = live.subscribeConnection(listener);
          return () => {
            a();
            b();
          };
        },
        onEvent: (listener) => live.onWorkspaceEvent(listener),
      },
      navigate: (target) => {
        openTarget(target, {
          handlers: latest.current,
          state: () => live.store.getState(),
          agentChat,
        }).catch(() => {});
      },
    });
    sync.start();
    return () => sync.stop();
  }, [live, host]);
}
