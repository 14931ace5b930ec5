import { Fragment, useCallback, useMemo, useRef, useState } from "react";
import {
  AgentMark,
  Avatar,
  Icon,
  IconButton,
  StatusDot,
  menuKeyDown,
  personAvatar,
  useToast,
} from "../ui";
import { placePopup } from "../ui/placement";
import { hasFeature } from "../lib/api/features";
import { useWorkspace, type Conversation, type Member } from "../lib/live";
import { useOnlineCount, usePresenceOf } from "../people";
import { RoomTile } from "../rooms";
import { useSidebarActivity } from "../activity";
import { readStored, SIDEBAR_MORE_KEY, writeStored } from "../lib/storageKeys";
import { MissingFeatureEntry } from "../auth/MissingFeature";
import { useEntryExtras, useSidebarSlots } from "./sidebarSlots";
import { VersionNotice } from "../auth/VersionNotice";
import { KeepAwakeBadge, UpdateBanner, useUpdateBannerShown } from "../desktop/settings";
import {
  agentTooltip,
  agentTrailing,
  agentWaiting,
  openAgent,
  openOrMake,
  removedAgentChats,
  runtimeName,
} from "./agents";
import { appUpdater } from "./appUpdater";
import { openSettings, sendBus } from "./bus";
import { useMenuFrame } from "./menu";
import { NavItem } from "./NavItem";
import { conversationCount, countText } from "./tiles";
import { UserMenu } from "./UserMenu";
import {
  PAGE_FEATURES,
  PAGE_ICONS,
  PAGE_TITLES,
  activityTitle,
  workTitle,
  type PageView,
} from "./views";
import { WorkspaceSwitcher, type WorkspaceSwitcherProps } from "./WorkspaceSwitcher";
import { ScheduledEntry } from "../conversation/scheduled";
import { useFilesCount } from "../files/page/count";

export interface SidebarProps {
  rail: boolean;
  switcher: Omit<WorkspaceSwitcherProps, "rail" | "connection" | "online">;
  current: string | null;
  page: PageView | null;
  openConversation(id: string): void;
  openPage(view: PageView): void;
  /** The missing-feature page of a view the server lacks. */
  openMissing(view: PageView): void;
  onFold(): void;
  /** The temporary sidebar over a narrow window; the rail under it answers the bus. */
  overlay?: boolean;
}

// Pages whose entries an area may fill; what an area gives wins over the defaults here.
const SLOT_PAGES: readonly PageView[] = ["work", "projects", "huddles", "automations", "apps"];

const byTitle = (title: (c: Conversation) => string) => (a: Conversation, b: Conversation) =>
  title(a).localeCompare(title(b));

export function Sidebar(props: SidebarProps) {
  const { rail, current, page, openConversation } = props;
  const ws = useWorkspace();
  const updateShown = useUpdateBannerShown();
  const updater = useMemo(() => appUpdater(), []);
  const online = useOnlineCount();
  const activity = useSidebarActivity();
  const filesCount = useFilesCount();
  const workspace = ws.state.workspace;
  const [moreOpen, setMoreOpen] = useState(() => readStored(SIDEBAR_MORE_KEY) === "open");
  const [archivedOpen, setArchivedOpen] = useState(false);
  const conversations = [...ws.state.conversations.values()];
  const rooms = conversations.filter((c) => c.kind === "room").sort(byTitle((c) => c.name ?? ""));
  const archived = [...ws.state.archived.values()].filter((c) => c.kind === "room");
  const dms = conversations
    .filter((c) => c.kind === "dm" && c.purpose !== "notes")
    .sort(byTitle(ws.conversationTitle));
  const agents = ws.agents.filter((a) => ws.canUseAgent(a.id) || ws.agentChat(a.id));
  const notes = conversations.find((c) => c.kind === "dm" && c.purpose === "notes");
  const selfAvatar = <Avatar {...personAvatar(ws.me, ws.displayName(ws.me?.id))} size={18} />;
  const removedChats = removedAgentChats(conversations, (id) => !!ws.member(id));
  const joined = new Set(ws.state.conversations.keys());
  const toast = useToast();
  const archivedShown = archivedOpen || archived.some((c) => c.id === current);
  const slots = useSidebarSlots();
  const extras = useEntryExtras(slots, SLOT_PAGES);

  const pageEntry = (
    view: PageView,
    extra?: { trailing?: string; title?: string; dot?: boolean; unread?: boolean },
  ) => {
    const { shown, after, onClick, ...fromArea } = extras[view] ?? {};
    if (shown === false) return null;
    const feature = PAGE_FEATURES[view];
    if (feature && !hasFeature(workspace, feature)) {
      if (rail) return null;
      return (
        <MissingFeatureEntry
          key={view}
          feature={feature}
          icon={<Icon name={PAGE_ICONS[view]} size={16} />}
          onOpen={() => props.openMissing(view)}
        />
      );
    }
    const item = (
      <NavItem
        key={view}
        rail={rail}
        glyph={<Icon name={PAGE_ICONS[view]} size={16} />}
        label={PAGE_TITLES[view]}
        active={page === view}
        onClick={onClick ?? (() => props.openPage(view))}
        {...extra}
        {...fromArea}
      />
    );
    return after ? (
      <Fragment key={view}>
        {item}
        {after(rail)}
      </Fragment>
    ) : (
      item
    );
  };

  const workOne = hasFeature(workspace, "work-one");
  const RoomMarker = slots.roomMarker;
  const MemberBadge = slots.memberBadge;
  const Foot = slots.foot;
  const conversationItem = (
    c: Conversation,
    glyph: React.ReactNode,
    title?: string,
    mark?: React.ReactNode,
  ) => {
    const count = conversationCount(c);
    const watching = c.kind !== "room" && !!ws.me && c.observerIds?.includes(ws.me.id);
    return (
      <li key={c.id}>
        <NavItem
          rail={rail}
          glyph={glyph}
          label={ws.conversationTitle(c)}
          title={title}
          active={page === null && current === c.id}
          muted={c.notify === "off"}
          unread={!!c.unread && c.notify !== "off"}
          mark={mark}
          trailing={
            count ? (
              countText(count)
            ) : watching ? (
              <span className="pm-nav-item__watching" title="You're watching this conversation">
                <Icon name="eye" size={12} />
                Watching
              </span>
            ) : null
          }
          onClick={() => openConversation(c.id)}
        />
      </li>
    );
  };

  return (
    <aside className="pm-sidebar" aria-label="Sidebar" data-rail={rail ? "1" : undefined}>
      <WorkspaceSwitcher
        {...props.switcher}
        rail={rail}
        connection={ws.connection}
        online={online}
      />
      <div className="pm-sidebar__scroll">
        <nav className="pm-sidebar__nav" aria-label="Views">
          {pageEntry("inbox", {
            title: activityTitle(activity.fresh, activity.waiting),
            dot: activity.waiting > 0,
            unread: activity.fresh > 0,
            trailing: activity.fresh > 0 ? countText(activity.fresh) : undefined,
          })}
          {(workOne || hasFeature(workspace, "work-view")) &&
            pageEntry("work", { title: workTitle(workOne) })}
          {ws.capabilities.files &&
            pageEntry("files", { trailing: filesCount === null ? undefined : String(filesCount) })}
          {pageEntry("knowledge")}
          {(slots.entries?.huddles || hasFeature(workspace, "huddles")) && pageEntry("huddles")}
          <button
            type="button"
            className="pm-sidebar__group-toggle"
            aria-expanded={moreOpen}
            aria-label={rail ? "More" : undefined}
            title={rail ? "More" : undefined}
            onClick={() => {
              setMoreOpen(!moreOpen);
              writeStored(SIDEBAR_MORE_KEY, moreOpen ? "closed" : "open");
            }}
          >
            <Icon name={moreOpen ? "chevron-down" : "chevron-right"} size={14} />
            {!rail && "More"}
          </button>
          {moreOpen && (
            <>
              {!workOne && pageEntry("todos")}
              {!workOne && pageEntry("projects")}
              {pageEntry("automations")}
              {pageEntry("apps")}
            </>
          )}
          <ScheduledEntry
            rail={rail}
            listen={!props.overlay}
            onOpenConversation={openConversation}
          />
        </nav>

        <section className="pm-sidebar__section" aria-label="Rooms">
          {!rail && <h2 className="pm-sidebar__heading">Rooms</h2>}
          <ul>
            {rooms.map((c) =>
              conversationItem(
                c,
                <RoomTile room={c} size={18} />,
                c.private ? `${c.name} · private` : undefined,
                RoomMarker && <RoomMarker roomId={c.id} />,
              ),
            )}
          </ul>
          {archived.length > 0 && (
            <>
              <button
                type="button"
                className="pm-sidebar__group-toggle"
                data-muted="1"
                aria-expanded={archivedShown}
                aria-label={rail ? `Archived ${archived.length}` : undefined}
                title={rail ? `Archived ${archived.length}` : undefined}
                onClick={() => setArchivedOpen(!archivedOpen)}
              >
                <Icon name="archive" size={14} />
                {!rail && `Archived ${archived.length}`}
              </button>
              {archivedShown && (
                <ul>
                  {archived.map((c) =>
                    conversationItem(c, <Icon name="archive" size={16} />, `${c.name} · archived`),
                  )}
                </ul>
              )}
            </>
          )}
          {!rail && <RoomsMenu />}
        </section>

        <section className="pm-sidebar__section" aria-label="Agents">
          {!rail && <h2 className="pm-sidebar__heading">Agents</h2>}
          <ul>
            {agents.map((a) => {
              const chat = ws.agentChat(a.id);
              const ownerId = a.agent?.ownerMemberId;
              const state = {
                name: a.displayName,
                otherOwner: ownerId && ownerId !== ws.me?.id ? ws.displayName(ownerId) : null,
                runtime: runtimeName(a),
                running: !!ws.agentRunning(a.id),
                online: ws.agentOnline(a.id),
                waiting: agentWaiting(
                  a.id,
                  ownerId === ws.me?.id,
                  ws.state.approvals,
                  ws.state.permissions,
                  joined,
                ),
                canUse: ws.canUseAgent(a.id),
              };
              return (
                <li key={a.id}>
                  <NavItem
                    rail={rail}
                    glyph={
                      <Avatar
                        kind="agent"
                        name={a.displayName}
                        memberId={a.id}
                        photo={a.photoUrl}
                        size={18}
                        working={state.running}
                        offline={!state.online}
                      />
                    }
                    label={a.displayName}
                    mark={<AgentMark size={12} title="AI agent" className="pm-nav-item__mark" />}
                    presence={state.online ? "online" : "offline"}
                    title={agentTooltip(state)}
                    active={page === null && !!chat && current === chat.id}
                    trailing={agentTrailing(state)}
                    onClick={() =>
                      void openAgent({
                        chat,
                        canUse: state.canUse,
                        create: () => ws.api.agentChat(a.id),
                        upsert: ws.upsertConversation,
                        open: openConversation,
                        openSettings: () => openSettings({ tab: "agents", agentId: a.id }),
                        fail: (text) => toast(text, { tone: "danger" }),
                      })
                    }
                  />
                </li>
              );
            })}
            {removedChats.map((c) => (
              <li key={c.id}>
                <NavItem
                  rail={rail}
                  glyph={<Avatar kind="agent" name="Removed agent" size={18} offline />}
                  label="Removed agent"
                  title="Removed agent · read-only chat"
                  active={page === null && current === c.id}
                  trailing="removed"
                  onClick={() => openConversation(c.id)}
                />
              </li>
            ))}
          </ul>
          {!rail && (
            <button
              type="button"
              className="pm-sidebar__add"
              onClick={() => sendBus("pellmora:new-agent")}
            >
              <Icon name="plus" size={14} />
              {agents.length ? "New agent" : "Set up your first agent"}
            </button>
          )}
        </section>

        <section className="pm-sidebar__section" aria-label="Direct messages">
          {!rail && <h2 className="pm-sidebar__heading">Direct messages</h2>}
          <ul>
            {hasFeature(workspace, "notes") &&
              (notes ? (
                conversationItem(notes, selfAvatar, "Your direct message with yourself")
              ) : (
                <li>
                  <NavItem
                    rail={rail}
                    glyph={selfAvatar}
                    label={`${ws.displayName(ws.me?.id)} (you)`}
                    title="Your direct message with yourself"
                    onClick={() =>
                      void openOrMake({
                        existing: undefined,
                        create: () => ws.api.openNotes(),
                        upsert: ws.upsertConversation,
                        open: openConversation,
                        fail: (text) => toast(text, { tone: "danger" }),
                      })
                    }
                  />
                </li>
              ))}
            {dms.map((c) => {
              const others = ws.dmOthers(c);
              return conversationItem(
                c,
                others.length ? (
                  <DmFace
                    member={others[0]!}
                    presence={(c.memberIds ?? []).filter((id) => id !== ws.me?.id).length === 1}
                  />
                ) : (
                  <Icon name="user" size={16} />
                ),
                c.agents?.length ? `${ws.conversationTitle(c)} · with agents` : undefined,
                MemberBadge && others.length === 1 && <MemberBadge memberId={others[0]!.id} />,
              );
            })}
          </ul>
          {!rail && (
            <>
              <button
                type="button"
                className="pm-sidebar__add"
                onClick={() => sendBus("pellmora:new-message")}
              >
                <Icon name="plus" size={14} />
                New direct message
              </button>
              {hasFeature(workspace, "dm-archive") && (
                <button
                  type="button"
                  className="pm-sidebar__add"
                  onClick={() => sendBus("pellmora:archived-conversations")}
                >
                  <Icon name="archive" size={14} />
                  Archived conversations
                </button>
              )}
            </>
          )}
        </section>
      </div>
      <div className="pm-sidebar__foot">
        {Foot && <Foot rail={rail} />}
        {!rail && <UpdateBanner />}
        {!rail && workspace && (
          <VersionNotice
            workspace={workspace}
            isOwner={ws.me?.role === "owner"}
            desktopUpdateShown={updateShown}
            updater={updater}
          />
        )}
        <KeepAwakeBadge rail={rail} onOpen={() => openSettings({ tab: "account" })} />
        <div className="pm-sidebar__foot-row">
          <UserMenu rail={rail} />
          {!rail && (
            <IconButton
              icon="panel-left-close"
              label="Fold the sidebar"
              onDark
              onClick={props.onFold}
            />
          )}
        </div>
        {rail && (
          <IconButton
            icon="panel-left-open"
            label="Unfold the sidebar"
            onDark
            onClick={props.onFold}
          />
        )}
      </div>
    </aside>
  );
}

/** The other member's face; a one-to-one conversation adds their presence when it is known. */
function DmFace({ member, presence }: { member: Member; presence: boolean }) {
  const state = usePresenceOf(presence && member.kind !== "relay" ? member.id : null);
  const agent = member.kind === "agent";
  return (
    <>
      <Avatar {...personAvatar(member)} kind={agent ? "agent" : "human"} size={18} />
      {state !== "unknown" && (
        <StatusDot
          status={state === "away" ? "waiting" : state}
          agent={agent}
          className="pm-nav-item__presence"
        />
      )}
    </>
  );
}

const ROOMS_MENU_WIDTH = 240;

/** "Create or browse rooms": a small menu of the two ways into a room. */
function RoomsMenu() {
  const [place, setPlace] = useState<React.CSSProperties | null>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setPlace(null), []);
  useMenuFrame(!!place, menu, trigger, close);
  const toggle = () => {
    if (place) return close();
    const box = trigger.current!.getBoundingClientRect();
    // Fixed on the page: the sidebar's scrolling list would clip it.
    const at = placePopup(
      { top: box.top, bottom: box.bottom, left: box.left, width: ROOMS_MENU_WIDTH },
      {
        viewWidth: window.innerWidth,
        viewHeight: window.innerHeight,
        maxHeight: 200,
        flipBelow: 140,
      },
    );
    setPlace({
      position: "fixed",
      left: at.left,
      width: at.width,
      maxHeight: at.maxHeight,
      ...(at.upward ? { bottom: at.bottom } : { top: at.top }),
    });
  };
  const choose = (event: string) => {
    close();
    sendBus(event);
  };
  return (
    <>
      <button
        ref={trigger}
        type="button"
        className="pm-sidebar__add"
        aria-haspopup="menu"
        aria-expanded={!!place}
        onClick={toggle}
      >
        <Icon name="plus" size={14} />
        Create or browse rooms
      </button>
      {place && (
        <div
          ref={menu}
          role="menu"
          aria-label="Create or browse rooms"
          className="pm-user-menu pm-rooms-menu"
          style={place}
          onKeyDown={(e) =>
            menuKeyDown(e, () => {
              close();
              trigger.current?.focus();
            })
          }
        >
          <button type="button" role="menuitem" onClick={() => choose("pellmora:create-room")}>
            <Icon name="plus" size={16} />
            <span>
              <span className="pm-rooms-menu__label">Create a room</span>
              <span className="pm-rooms-menu__detail">
                Public, or private to the people you add
              </span>
            </span>
          </button>
          <button type="button" role="menuitem" onClick={() => choose("pellmora:browse-rooms")}>
            <Icon name="search" size={16} />
            <span>
              <span className="pm-rooms-menu__label">Browse rooms</span>
              <span className="pm-rooms-menu__detail">Find public rooms and join them</span>
            </span>
          </button>
        </div>
      )}
    </>
  );
}
