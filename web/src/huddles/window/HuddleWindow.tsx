// The huddle window: header, stage, notices, controls and a side pane. The host places it
// (floating, filling the app, or in its own pop-out); everything inside is drawn here.
import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useState,
  type CSSProperties,
  type PointerEvent,
  type Ref,
} from "react";
import { ThreadPanel } from "../../conversation/thread/ThreadPanel";
import { desktop } from "../../desktop/wrappers";
import { useLive, useLiveWorkspace, useWorkspace } from "../../lib/live";
import { firstName } from "../../lib/live/lookups";
import { probeMedia } from "../../lib/media";
import { Icon, Isolate } from "../../ui";
import { useHuddleExtensions } from "../extensions";
import { shortcutLabels, useGuestTools, useHuddles } from "../provider";
import { huddleElapsed, huddlePlace } from "../texts";
import { Controls, type MoreEntries, type SidePane } from "./Controls";
import { KnockPanel } from "./KnockPanel";
import { ReactionsOverlay, useReactions } from "./Reactions";
import { agentTiles, peopleTiles } from "./rules";
import { Stage } from "./Stage";
import { useStatusLine } from "./status";
import { AgentTileView, PersonTileView } from "./Tiles";
import { InviteDialog } from "./invite/InviteDialog";
import { useHuddleMeeting } from "./meeting";
import "./window.css";

export type WindowMode = "floating" | "expanded" | "own";

/** What the host hands the header so it can drag the floating window. */
export interface HeaderHandlers {
  onPointerDown?(event: PointerEvent<HTMLElement>): void;
  onPointerMove?(event: PointerEvent<HTMLElement>): void;
  onPointerUp?(event: PointerEvent<HTMLElement>): void;
  onPointerCancel?(event: PointerEvent<HTMLElement>): void;
  onDoubleClick?(): void;
}

export interface HuddleWindowProps {
  mode: WindowMode;
  header?: HeaderHandlers;
  frameRef?: Ref<HTMLElement>;
  style?: CSSProperties;
  /** Runs after "Go to {where}" (the pop-out brings the main window forward). */
  onGoTo?(): void;
}

/** The open side pane, for views drawn in the window (the notes toggle opens the notes pane). */
export const WindowPaneContext = createContext<{
  pane: SidePane;
  setPane(pane: SidePane): void;
} | null>(null);

export function useWindowPane() {
  return useContext(WindowPaneContext);
}

/** The current time, once a second while `running`. */
function useClock(running: boolean): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    if (!running) return;
    setNow(new Date());
    const timer = setInterval(() => setNow(new Date()), 1000);
    return () => clearInterval(timer);
  }, [running]);
  return now;
}

export function HuddleWindow(props: HuddleWindowProps) {
  const h = useHuddles();
  const { current } = h;
  if (!current || !h.view) return null;
  return <WindowBody {...props} />;
}

// A floating window grows by its side pane rather than squeezing the tiles beside it.
const FLOATING_WITH_PANE = { width: "calc(100vw - 32px)", maxWidth: "860px" };

function WindowBody({ mode, header, frameRef, style, onGoTo }: HuddleWindowProps) {
  const h = useHuddles();
  const current = h.current!;
  const view = h.view!;
  const ws = useWorkspace();
  const viewerId = useLiveWorkspace().viewer.memberId;
  const conversation = useLive((s) => s.conversations.get(current.roomId));
  const members = useLive((s) => s.members);
  const tools = useGuestTools(useHuddleMeeting());
  const extensions = useHuddleExtensions();
  const slots = extensions.slots ?? {};
  const status = useStatusLine();
  const [pane, setPane] = useState<SidePane>(null);
  const [inviting, setInviting] = useState<"people" | "agents" | null>(null);
  const reactions = useReactions(h.media);
  const support = useMemo(() => probeMedia(), []);
  const shortcuts = shortcutLabels(desktop.platform);
  const now = useClock(current.status === "live");

  const place = huddlePlace(current, conversation, members, viewerId);
  const nameOf = (id: string) => ws.displayName(id);
  const people = peopleTiles(current, view, viewerId, nameOf);
  const agents = agentTiles(current, h.bridges, view, viewerId, nameOf);
  const count = current.participants.length + (current.webGuests?.length ?? 0);
  const ownBridges = h.bridges.filter((b) => b.huddleId === current.id);
  const starting = ownBridges.filter((b) => b.status === "starting");
  const startingOnly = starting.filter((b) => !agents.some((a) => a.agentId === b.agentId));

  const goTo = () => {
    if (h.expanded) h.setExpanded(false);
    const messageId = current.cardMessageId ?? undefined;
    if (messageId) h.hideWindow();
    h.open(current.roomId, messageId);
    onGoTo?.();
  };

  const owner = ws.me?.role === "owner";
  const more: MoreEntries | null =
    h.member || tools.canManage
      ? {
          goTo: h.member ? place : null,
          link: tools.link ? { open: tools.linkOpen } : null,
          lock: current.meetingId && tools.canManage ? { locked: !!current.locked } : null,
          end:
            conversation?.kind === "room" &&
            !conversation.purpose &&
            (conversation.createdBy === viewerId || owner),
        }
      : null;

  const thread = !current.cardMessageId
    ? "hidden"
    : !h.member
      ? "members-only"
      : pane === "thread"
        ? "open"
        : "closed";

  const tiles = {
    count: people.length + agents.length,
    render: (compact: boolean) => (
      <>
        {people.map((tile) => (
          <PersonTileView
            key={tile.identity}
            tile={tile}
            member={tile.guest === "link" ? undefined : ws.member(tile.identity)}
            media={h.media}
            compact={compact}
            onRemove={
              tile.webGuestId && tools.canManage
                ? () => void tools.remove(tile.webGuestId!, tile.name)
                : undefined
            }
          />
        ))}
        {agents.map((tile) => (
          <AgentTileView
            key={tile.agentId}
            tile={tile}
            compact={compact}
            onAsk={() => h.askAgent(tile.agentId)}
            onRemove={() => void h.removeAgent(tile.agentId)}
          />
        ))}
      </>
    ),
  };

  const firstNameOf = (id: string) =>
    firstName(id.startsWith("guest:") ? tools.guestName(id) : ws.displayName(id));
  const NotesStatus = slots.notesStatus;
  const NotesPane = slots.notesPane;
  const live = current.status === "live";

  return (
    <WindowPaneContext.Provider value={{ pane, setPane }}>
      <section
        ref={frameRef}
        style={mode === "floating" && pane ? { ...style, ...FLOATING_WITH_PANE } : style}
        className={`hw-window hw-window--${mode}${pane ? " hw-window--pane" : ""}`}
        aria-label={`Huddle in ${place}`}
      >
        <div className="hw-main">
          <header
            className="hw-header"
            onPointerDown={header?.onPointerDown}
            onPointerMove={header?.onPointerMove}
            onPointerUp={header?.onPointerUp}
            onPointerCancel={header?.onPointerCancel}
            onDoubleClick={(event) => {
              // Two quick presses on a header button aren't a double click on the header.
              if ((event.target as Element).closest("button")) return;
              header?.onDoubleClick?.();
            }}
          >
            <span className={`hw-live${live ? " hw-live--on" : ""}`} aria-hidden="true" />
            <Icon name="headphones" size={14} className="hw-header__mark" />
            {h.member ? (
              <button
                type="button"
                className="hw-header__place"
                aria-label={`Go to ${place}`}
                title={`Go to ${place}`}
                onClick={goTo}
              >
                {place}
              </button>
            ) : (
              <span className="hw-header__place">{place}</span>
            )}
            {live && <span className="hw-header__time">{huddleElapsed(current, now)}</span>}
            <span className="hw-header__count" title={`${count} in the huddle`}>
              <Icon name="users" size={12} />
              {count}
            </span>
            {current.locked && (
              <span className="hw-header__locked" title="Locked: nobody new can join">
                <Icon name="lock" size={12} />
                Locked
              </span>
            )}
            <span className="hw-header__gap" />
            {mode !== "own" && (
              <>
                <button
                  type="button"
                  className="hw-header__btn"
                  aria-label={
                    h.expanded ? "Make the window smaller" : "Fill the app with the huddle"
                  }
                  title={h.expanded ? "Make the window smaller" : "Fill the app with the huddle"}
                  onClick={() => h.setExpanded(!h.expanded)}
                >
                  <Icon name={h.expanded ? "minimize-2" : "maximize-2"} size={14} />
                </button>
                <button
                  type="button"
                  className="hw-header__btn"
                  aria-label="Close the window. The huddle goes on in the sidebar."
                  title="Close the window. The huddle goes on in the sidebar."
                  onClick={h.hideWindow}
                >
                  <Icon name="x" size={14} />
                </button>
              </>
            )}
          </header>

          <Stage
            layout={mode}
            media={h.media}
            videos={view.videos}
            tiles={tiles}
            firstNameOf={firstNameOf}
            whiteboard={slots.whiteboard}
            screens={slots}
            overlay={
              <ReactionsOverlay
                reactions={reactions}
                nameOf={(id) => (id === viewerId ? "You" : firstNameOf(id))}
              />
            }
          />

          <div className="hw-notices">
            <KnockPanel />
            {NotesStatus && <NotesStatus />}
            {starting.map((b) => (
              <p key={b.agentId} className="hw-notice">
                Adding <Isolate>{ws.displayName(b.agentId)}</Isolate>…
              </p>
            ))}
            {agents
              .filter((a) => a.state !== "joining")
              .map((a) => (
                <p key={a.agentId} className="hw-notice">
                  <Isolate>{a.name}</Isolate> is listening to this huddle
                  <button
                    type="button"
                    className="hw-notice__btn"
                    onClick={() => void h.removeAgent(a.agentId)}
                  >
                    Remove
                  </button>
                </p>
              ))}
            {status && (
              <p className={`hw-notice hw-notice--${status.tone}`} role="status">
                {status.text}
                {status.stay && (
                  <button type="button" className="hw-notice__btn" onClick={h.stayAlone}>
                    Stay
                  </button>
                )}
              </p>
            )}
            {view.soundBlocked && (
              <p className="hw-notice hw-notice--warning">
                Sound is off until you click.
                <button
                  type="button"
                  className="hw-notice__btn"
                  onClick={() => void h.media?.startSound()}
                >
                  Turn on sound
                </button>
              </p>
            )}
          </div>

          <Controls
            view={view}
            media={h.media}
            shortcuts={shortcuts}
            screenCapture={support.screen}
            outputChoice={support.outputChoice}
            agents={h.agentsOffered ? agents.length + startingOnly.length : null}
            thread={thread}
            more={more}
            whiteboardButton={slots.whiteboardButton}
            notesToggle={slots.notesToggle}
            setMuted={h.setMuted}
            setCamera={h.setCamera}
            setSharing={h.setSharing}
            react={h.react}
            onInvite={setInviting}
            onThread={() => setPane(pane === "thread" ? null : "thread")}
            onGoTo={goTo}
            onCopyLink={() => void tools.copyLink()}
            onLock={(locked) => void tools.lock(locked)}
            onEnd={() => void h.end(current.id)}
            onLeave={h.leave}
          />
        </div>

        {pane === "thread" && current.cardMessageId && (
          <ThreadPanel rootId={current.cardMessageId} huddle onClose={() => setPane(null)} />
        )}
        {pane === "notes" && NotesPane && (
          <div className="hw-pane">
            <NotesPane />
          </div>
        )}
        {inviting && <InviteDialog initialTab={inviting} onClose={() => setInviting(null)} />}
      </section>
    </WindowPaneContext.Provider>
  );
}
