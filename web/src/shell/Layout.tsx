import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useToast } from "../ui";
import { useSession } from "../lib/accounts/session";
import { useWorkspace } from "../lib/live";
import { SIDEBAR_KEY, SIDEBAR_WIDTH_KEY, readStored, writeStored } from "../lib/storageKeys";
import { conversationIdOf, onBus, openSettings, sendBus } from "./bus";
import { MainView } from "./MainView";
import { openingConversation, readMemory, remember, writeMemory } from "./memory";
import { shellShortcut } from "./shortcuts";
import { Sidebar } from "./Sidebar";
import { SidebarResizer } from "./SidebarResizer";
import {
  NARROW_WINDOW,
  OVERLAY_WINDOW,
  RAIL_WIDTH,
  clampSidebar,
  parseStoredSidebar,
  sidebarForm,
} from "./sizing";
import { SidePanelColumn, escapeTakenAbove, panelPriority } from "./sidePanel";
import { useSidePanelSlots } from "./sidebarSlots";
import { hasFeature } from "../lib/api/features";
import { OPEN_TODOS_EVENT } from "../desktop/navigation";
import { ThreadPanel, threadTarget, type ThreadTarget } from "../conversation/thread";
import { selectEvent, useSelectedEvent } from "../messages/events/selection";
import { EventDetails } from "../messages/events/details/lazy";
import type { SearchTarget } from "../search";
import { goToResult } from "../search/route";
import { SearchDialog } from "../search/lazy";
import { switcherEntries, type OpenWorkspace } from "./switcher";
import type { PageView } from "./views";

function readFolded(): boolean {
  try {
    return (JSON.parse(readStored(SIDEBAR_KEY) ?? "{}") as { folded?: unknown }).folded === true;
  } catch {
    return false;
  }
}

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const onResize = () => setWidth(window.innerWidth);
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  return width;
}

export interface LayoutProps {
  /** Settings cover the frame: its keyboard shortcuts rest meanwhile. */
  hidden?: boolean;
}

/** The frame of an open workspace: sidebar, main view, and the shortcuts and bus around them. */
export function Layout({ hidden = false }: LayoutProps) {
  const ws = useWorkspace();
  const session = useSession();
  const toast = useToast();
  const windowWidth = useWindowWidth();
  const [folded, setFolded] = useState(readFolded);
  const [storedWidth, setStoredWidth] = useState(() =>
    parseStoredSidebar(readStored(SIDEBAR_WIDTH_KEY)),
  );
  const [dragWidth, setDragWidth] = useState<number | null>(null);
  const [overlayOpen, setOverlayOpen] = useState(false);
  const [page, setPage] = useState<PageView | null>(null);
  // The to-do open in its side panel; with "work-one" the Work view's task pane takes them.
  const [todoId, setTodoId] = useState<string | null>(null);
  const [taskId, setTaskId] = useState<string | null>(null);
  const { todo: TodoPanel, task: TaskPanel, app: AppPanel } = useSidePanelSlots();
  // The app shown beside the conversation, and what its opener asked for.
  const [appPanel, setAppPanel] = useState<{
    id: string;
    target: Record<string, unknown>;
  } | null>(null);
  // The computer "pellmora:new-agent" asked the new-agent page to preselect.
  const [newAgentGateway, setNewAgentGateway] = useState<string | null>(null);
  const closePage = useCallback(() => setPage(null), []);
  // The conversation the Files page is limited to ("Files in this conversation").
  const [filesRoom, setFilesRoom] = useState<string | null>(null);
  const server = ws.account.server;
  const workspaceId = ws.state.workspace?.id ?? "";
  const [chosen, setChosen] = useState<string | null>(null);
  const [thread, setThread] = useState<ThreadTarget | null>(null);
  // Grows with every conversation opened from the sidebar or the bus: the view scrolls to
  // its end and focuses its composer.
  const [revealKey, setRevealKey] = useState(0);
  const layoutRef = useRef<HTMLDivElement>(null);
  // The open search: its starting query and scope; `seq` starts it afresh when asked again.
  const [search, setSearch] = useState<{
    query: string;
    roomId: string | null;
    seq: number;
  } | null>(null);
  const openSearch = useCallback((query: string, roomId: string | null) => {
    setSearch((now) => ({ query, roomId, seq: (now?.seq ?? 0) + 1 }));
  }, []);

  const open: OpenWorkspace = useMemo(
    () => ({
      server,
      id: workspaceId,
      name: ws.state.workspace?.name ?? "",
      logoUrl: ws.state.workspace?.logoUrl,
      role: ws.me?.role,
      memberId: ws.me?.id,
      agents: ws.agents.length,
    }),
    [server, workspaceId, ws.state.workspace, ws.me, ws.agents.length],
  );
  const entries = useMemo(
    () => switcherEntries(session.directory, open),
    [session.directory, open],
  );

  const openConversation = useCallback((id: string) => {
    setPage(null);
    setChosen(id);
    setOverlayOpen(false);
    setThread(null);
    setTodoId(null);
    setTaskId(null);
    setAppPanel(null);
    setRevealKey((k) => k + 1);
  }, []);
  const openPage = useCallback((view: PageView) => {
    setPage(view);
    setFilesRoom(null);
    setOverlayOpen(false);
    setThread(null);
    setTodoId(null);
    setTaskId(null);
    setAppPanel(null);
  }, []);
  const closeApp = useCallback(() => setAppPanel(null), []);
  const closeTodo = useCallback(() => setTodoId(null), []);
  const closeTask = useCallback(() => setTaskId(null), []);
  const workOneRef = useRef(false);
  workOneRef.current = hasFeature(ws.state.workspace, "work-one");
  const openThread = useCallback((rootId: string) => {
    setThread((now) => threadTarget(now, rootId));
  }, []);
  const closeThread = useCallback(() => setThread(null), []);
  // The event card whose details are open, over the conversation.
  const selectedEvent = useSelectedEvent();
  const eventOpen = !!selectedEvent && !page;
  const closeEvent = useCallback(() => selectEvent(null), []);

  // Start where the viewer left off, else "general", else the first room. The start is worked
  // out in the render that first sees the loaded workspace, so no frame shows it with nothing
  // open; the effect below then keeps it as the choice.
  const { ready } = ws.state;
  const conversations = ws.state.conversations;
  const current = openingConversation({
    chosen,
    ready,
    conversations,
    remembered: () => readMemory(server, workspaceId).last,
  });
  useEffect(() => {
    if (!chosen && current) setChosen(current);
  }, [chosen, current]);

  const { setActiveConversation, loadConversation } = ws;
  // A conversation the store no longer holds (one just left) has nothing to load.
  const known = !!current && (conversations.has(current) || ws.state.archived.has(current));
  const loaded = current && known ? ws.state.messages.has(current) : true;
  useEffect(() => {
    if (!current || !workspaceId) return;
    writeMemory(server, workspaceId, remember(readMemory(server, workspaceId), current));
  }, [current, server, workspaceId]);
  useEffect(() => {
    setActiveConversation(page ? null : current);
  }, [current, page, setActiveConversation]);
  useEffect(() => {
    if (!current || loaded) return;
    loadConversation(current).catch((error: unknown) =>
      toast(error instanceof Error ? error.message : String(error), { tone: "danger" }),
    );
  }, [current, loaded, loadConversation, toast]);

  const fold = useCallback(() => {
    if (window.innerWidth < NARROW_WINDOW) {
      setOverlayOpen((o) => !o);
      return;
    }
    setFolded((f) => {
      writeStored(SIDEBAR_KEY, JSON.stringify({ folded: !f }));
      return !f;
    });
  }, []);

  // Keyboard shortcuts of the layout, listening from the commit as Settings' does.
  const { switchWorkspace } = session;
  useLayoutEffect(() => {
    if (hidden) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && overlayOpen) {
        setOverlayOpen(false);
        return;
      }
      // A composer that used the Escape stops it; dialogs, search and pop-overs take theirs.
      if (event.key === "Escape" && thread && !event.defaultPrevented && !escapeTakenAbove()) {
        setThread(null);
        return;
      }
      if (event.key === "Escape" && eventOpen && !event.defaultPrevented && !escapeTakenAbove()) {
        closeEvent();
        return;
      }
      const shortcut = shellShortcut(event);
      if (!shortcut) return;
      switch (shortcut.kind) {
        case "switch": {
          event.preventDefault();
          const target = entries[shortcut.index];
          if (target && !(target.server === server && target.workspace.id === workspaceId)) {
            switchWorkspace(target.server, target.workspace.id);
          }
          break;
        }
        case "fold":
          event.preventDefault();
          fold();
          break;
        case "activity":
          event.preventDefault();
          openPage("inbox");
          break;
        case "search":
          // The composer's link editor keeps its own Ctrl+K.
          if (event.defaultPrevented) break;
          event.preventDefault();
          if (search) setSearch(null);
          else openSearch("", null);
          break;
        case "search-room":
          event.preventDefault();
          openSearch("", page ? null : current);
          break;
        default:
          break;
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [
    entries,
    server,
    workspaceId,
    switchWorkspace,
    fold,
    openPage,
    overlayOpen,
    hidden,
    thread,
    eventOpen,
    closeEvent,
    search,
    openSearch,
    page,
    current,
  ]);

  // The app bus: requests for navigation from anywhere in the page.
  useEffect(() => {
    const stops = [
      onBus("pellmora:open-conversation", (detail) => {
        const id = conversationIdOf(detail);
        if (id) openConversation(id);
      }),
      onBus<{ roomId?: unknown; messageId?: unknown; parentId?: unknown }>("pellmora:jump", (d) => {
        if (typeof d?.roomId !== "string" || !d.roomId) return;
        // The view flashes a message of its main stream itself; a reply flashes in its thread.
        setPage(null);
        setChosen(d.roomId);
        setOverlayOpen(false);
        const parentId = typeof d.parentId === "string" && d.parentId ? d.parentId : null;
        const messageId = typeof d.messageId === "string" ? d.messageId : null;
        setThread((now) => (parentId ? threadTarget(now, parentId, messageId) : null));
      }),
      onBus<{ query?: unknown; roomId?: unknown } | null>("pellmora:open-search", (d) =>
        openSearch(
          typeof d?.query === "string" ? d.query : "",
          typeof d?.roomId === "string" && d.roomId ? d.roomId : null,
        ),
      ),
      onBus<{ gatewayId?: unknown } | null | undefined>("pellmora:new-agent", (detail) => {
        const gatewayId = detail?.gatewayId;
        setNewAgentGateway(typeof gatewayId === "string" && gatewayId ? gatewayId : null);
        openPage("newAgent");
      }),
      onBus<{ roomId?: string } | undefined>("pellmora:open-files", (detail) => {
        openPage("files");
        setFilesRoom(detail?.roomId ?? null);
      }),
      onBus<{ id?: unknown } | null | undefined>(OPEN_TODOS_EVENT, (detail) => {
        const workOne = workOneRef.current;
        openPage(workOne ? "work" : "todos");
        const id = detail?.id;
        if (typeof id === "string" && id) (workOne ? setTaskId : setTodoId)(id);
      }),
      onBus("pellmora:open-knowledge", () => openPage("knowledge")),
      onBus("pellmora:open-automations", () => openPage("automations")),
      onBus<Record<string, unknown> | null | undefined>("pellmora:open-app", (detail) => {
        const target = detail && typeof detail === "object" ? detail : {};
        const appId = typeof target.appId === "string" && target.appId ? target.appId : null;
        if (!(target.panel === true && appId)) {
          openPage("apps");
          return;
        }
        // Beside the conversation it was opened from, else beside the one shown.
        const from = target.from as { roomId?: unknown } | null | undefined;
        if (typeof from?.roomId === "string" && from.roomId) openConversation(from.roomId);
        else {
          setPage(null);
          setThread(null);
        }
        setAppPanel({ id: appId, target });
      }),
      onBus("pellmora:sidebar-width", () =>
        setStoredWidth(parseStoredSidebar(readStored(SIDEBAR_WIDTH_KEY))),
      ),
    ];
    return () => stops.forEach((stop) => stop());
  }, [openConversation, openPage, openSearch]);

  // Room links anywhere in the page: a primary click or Enter opens a room the store knows,
  // through the bus so that Settings close too. A room the viewer has not joined opens the room
  // browser on its name.
  const { rooms } = ws;
  useEffect(() => {
    const activate = (event: Event) => {
      if (event.defaultPrevented) return;
      const target = event.target as Element | null;
      if (target?.closest?.('[contenteditable="true"], input, textarea')) return;
      const link = target?.closest?.<HTMLElement>("[data-room-id]");
      const id = link?.dataset.roomId;
      if (!link || !id) return;
      event.preventDefault();
      if (conversations.has(id)) {
        sendBus("pellmora:open-conversation", { id });
        return;
      }
      const name =
        rooms.find((r) => r.id === id)?.name ?? (link.textContent ?? "").trim().replace(/^#/, "");
      sendBus("pellmora:browse-rooms", { query: name });
    };
    const onClick = (event: MouseEvent) => event.button === 0 && activate(event);
    const onKey = (event: KeyboardEvent) => event.key === "Enter" && activate(event);
    document.addEventListener("click", onClick);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("click", onClick);
      document.removeEventListener("keydown", onKey);
    };
  }, [conversations, rooms]);

  const { agentChat, canUseAgent, upsertConversation, api } = ws;
  const viewerId = ws.me?.id ?? "";
  const goTo = useCallback(
    (target: SearchTarget) => {
      setSearch(null);
      void goToResult(target, {
        viewerId,
        conversations: conversations.values(),
        agentChat,
        canUseAgent,
        makeAgentChat: (agentId) => api.agentChat(agentId),
        makeDm: (personId) => api.openDm({ memberIds: [personId] }),
        upsert: upsertConversation,
        open: openConversation,
        jump: (detail) => sendBus("pellmora:jump", detail),
        openAgentSettings: (agentId) => openSettings({ tab: "agents", agentId }),
        fail: (text) => toast(text, { tone: "danger" }),
      });
    },
    [
      viewerId,
      conversations,
      agentChat,
      canUseAgent,
      api,
      upsertConversation,
      openConversation,
      toast,
    ],
  );

  const form = sidebarForm(windowWidth, folded);
  const width = dragWidth ?? clampSidebar(storedWidth, windowWidth);
  const narrow = windowWidth < NARROW_WINDOW;
  const sideWidth = form === "rail" ? RAIL_WIDTH : width;
  const overlayPanel = windowWidth < OVERLAY_WINDOW;
  const panel = panelPriority({
    thread: !!thread && !page && !!current,
    task: !!taskId && !!TaskPanel && hasFeature(ws.state.workspace, "work-one"),
    todo: !!todoId && !!TodoPanel,
    app: !!appPanel && !page && !!AppPanel,
    eventInspector: eventOpen,
  });
  // The details always lie over the conversation, never in a column of their own.
  const docked = panel !== null && panel !== "eventInspector" && !overlayPanel;
  // The temporary sidebar belongs to a narrow window; widening closes it for good.
  if (!narrow && overlayOpen) setOverlayOpen(false);
  const sidebarProps = {
    switcher: { entries, open },
    current,
    page,
    openConversation,
    openPage,
    openMissing: openPage,
    onFold: fold,
  };
  return (
    <div
      ref={layoutRef}
      className="pm-layout"
      data-compact={overlayPanel ? "1" : undefined}
      style={{
        gridTemplateColumns: `${sideWidth}px minmax(0, 1fr)${docked ? " auto" : ""}`,
      }}
    >
      <div className="pm-layout__side">
        <Sidebar rail={form === "rail"} {...sidebarProps} />
        {form === "full" && (
          <SidebarResizer
            width={width}
            windowWidth={windowWidth}
            onPreview={setDragWidth}
            onCommit={(w) => {
              setDragWidth(null);
              setStoredWidth(w);
              writeStored(SIDEBAR_WIDTH_KEY, String(w));
            }}
          />
        )}
      </div>
      <MainView
        conversationId={current}
        page={page}
        filesRoomId={filesRoom}
        onShowAllFiles={() => setFilesRoom(null)}
        openThreadId={panel === "thread" ? thread?.rootId : null}
        onOpenThread={openThread}
        revealKey={revealKey}
        focusKey={revealKey}
        compact={overlayPanel}
        newAgentGatewayId={newAgentGateway}
        onClosePage={closePage}
      />
      {panel === "thread" && thread && (
        <SidePanelColumn
          overlay={overlayPanel}
          layout={layoutRef}
          mainLeft={sideWidth}
          onClose={closeThread}
        >
          <ThreadPanel
            key={thread.rootId}
            rootId={thread.rootId}
            onClose={closeThread}
            flashId={thread.flashId}
            flashSeq={thread.seq}
          />
        </SidePanelColumn>
      )}
      {panel === "task" && taskId && TaskPanel && (
        <SidePanelColumn
          overlay={overlayPanel}
          layout={layoutRef}
          mainLeft={sideWidth}
          onClose={closeTask}
        >
          <TaskPanel key={taskId} id={taskId} onClose={closeTask} />
        </SidePanelColumn>
      )}
      {panel === "todo" && todoId && TodoPanel && (
        <SidePanelColumn
          overlay={overlayPanel}
          layout={layoutRef}
          mainLeft={sideWidth}
          onClose={closeTodo}
        >
          <TodoPanel key={todoId} id={todoId} onClose={closeTodo} />
        </SidePanelColumn>
      )}
      {panel === "app" && appPanel && AppPanel && (
        <SidePanelColumn
          overlay={overlayPanel}
          layout={layoutRef}
          mainLeft={sideWidth}
          onClose={closeApp}
        >
          <AppPanel
            key={appPanel.id}
            id={appPanel.id}
            target={appPanel.target}
            onClose={closeApp}
          />
        </SidePanelColumn>
      )}
      {panel === "eventInspector" && selectedEvent && (
        <SidePanelColumn overlay layout={layoutRef} mainLeft={sideWidth} onClose={closeEvent}>
          <EventDetails
            roomId={selectedEvent.roomId}
            messageId={selectedEvent.messageId}
            onClose={closeEvent}
          />
        </SidePanelColumn>
      )}
      {search && !hidden && (
        <SearchDialog
          key={search.seq}
          initialQuery={search.query}
          roomId={search.roomId}
          recentIds={readMemory(server, workspaceId).recent}
          onClose={() => setSearch(null)}
          onGo={goTo}
        />
      )}
      {narrow && overlayOpen && (
        <>
          <div className="pm-layout__scrim" onClick={() => setOverlayOpen(false)} />
          <div
            className="pm-layout__overlay"
            style={{ width: clampSidebar(storedWidth, windowWidth) }}
          >
            <Sidebar rail={false} overlay {...sidebarProps} />
          </div>
        </>
      )}
    </div>
  );
}
