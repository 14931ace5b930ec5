import { useEffect, useRef } from "react";
import { useSession } from "../lib/accounts/session";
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
  const { me, account } = useSession();
  const latest = useRef(handlers);
  // The session (the workspace list with its counts, the user) changes without the live store
  // hearing of it, so it is read from here and its changes rebuild the snapshot.
  const session = useRef({ me, account });
  const sync = useRef<TraySync | null>(null);
  useEffect(() => {
    latest.current = handlers;
  });
  useEffect(() => {
    session.current = { me, account };
    sync.current?.refresh();
  }, [me, account]);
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
    const traySync = new TraySync({
      host,
      server,
      hostName: desktop.hostName,
      source: {
        read: () => ({
          state: live.store.getState(),
          connection: live.getConnection().connection,
          server: session.current.account?.server ?? live.account.server,
          me: session.current.me ?? live.me,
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
    sync.current = traySync;
    traySync.start();
    return () => {
      sync.current = null;
      traySync.stop();
    };
  }, [live, host]);
}
