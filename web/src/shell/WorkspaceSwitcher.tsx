import { useCallback, useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { ConnectionPill, Icon, menuKeyDown, type IconName } from "../ui";
import { useSession } from "../lib/accounts/session";
import { serverHost } from "../lib/api/server";
import { elapsed } from "../lib/dates";
import type { ConnectionStatus } from "../lib/live";
import { openSettings } from "./bus";
import { switcherPlace, useMenuFrame } from "./menu";
import { shortcutLabel } from "./shortcuts";
import {
  entryDetail,
  findWorkspaces,
  isCurrent,
  otherMentions,
  type OpenWorkspace,
  type SwitcherEntry,
} from "./switcher";
import { countText } from "./tiles";
import { WorkspaceTile } from "./WorkspaceTile";

export interface WorkspaceSwitcherProps {
  entries: readonly SwitcherEntry[];
  open: OpenWorkspace;
  connection: ConnectionStatus;
  /** Teammates online while live; null when not known. */
  online: number | null;
  rail: boolean;
}

/** The sidebar's header: the open workspace and the menu that switches to another. */
export function WorkspaceSwitcher({
  entries,
  open,
  connection,
  online,
  rail,
}: WorkspaceSwitcherProps) {
  const [shown, setShown] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setShown(false), []);
  const closeAndFocus = useCallback(() => {
    setShown(false);
    trigger.current?.focus();
  }, []);
  useMenuFrame(shown, menu, trigger, close);
  const [place, setPlace] = useState<CSSProperties | undefined>(undefined);
  useLayoutEffect(() => {
    if (!shown) return;
    const measure = () => {
      const box = trigger.current?.getBoundingClientRect();
      if (box)
        setPlace(switcherPlace(box, { width: window.innerWidth, height: window.innerHeight }));
    };
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [shown]);
  const others = entries.filter((e) => !isCurrent(e, open));
  const mentions = otherMentions(entries, open);
  const title = entries.length > 1 ? `${open.name} · ${entries.length} workspaces` : open.name;
  return (
    <div className="pm-ws-header" data-rail={rail ? "1" : undefined}>
      <button
        ref={trigger}
        type="button"
        className="pm-ws-header__trigger"
        aria-label="Switch workspace"
        aria-haspopup="menu"
        aria-expanded={shown}
        title={title}
        onClick={() => setShown((s) => !s)}
      >
        <span className="pm-ws-header__tiles">
          {!rail &&
            others
              .slice(0, 2)
              .reverse()
              .map((e, i) => (
                <span key={`${e.server}|${e.workspace.id}`} className="pm-ws-header__behind">
                  <WorkspaceTile
                    id={e.workspace.id}
                    name={e.workspace.name}
                    logoUrl={e.workspace.logoUrl}
                    size={i === 0 ? 30 : 34}
                  />
                </span>
              ))}
          <WorkspaceTile
            id={open.id}
            name={open.name}
            logoUrl={open.logoUrl}
            size={rail ? 40 : 36}
          />
          {!rail && others.length > 2 && (
            <span className="pm-ws-header__more">+{others.length - 2}</span>
          )}
          {rail && mentions > 0 && <span className="pm-ws-header__dot" aria-hidden />}
        </span>
        {!rail && (
          <span className="pm-ws-header__text">
            <span className="pm-ws-header__name">
              {open.name}
              <Icon name="chevron-down" size={14} />
            </span>
          </span>
        )}
      </button>
      {!rail && (
        <div className="pm-ws-header__status">
          <ConnectionPill state={connection} light />
          {online !== null && <span className="pm-ws-header__online">{`${online} online`}</span>}
          {mentions > 0 && (
            <span className="pm-ws-header__mentions" title="Mentions in your other workspaces">
              @{countText(mentions)}
            </span>
          )}
        </div>
      )}
      {shown && (
        <SwitcherMenu
          menuRef={menu}
          entries={entries}
          open={open}
          close={closeAndFocus}
          style={place}
        />
      )}
    </div>
  );
}

function SwitcherMenu({
  menuRef,
  entries,
  open,
  close,
  style,
}: {
  menuRef: React.RefObject<HTMLDivElement | null>;
  entries: readonly SwitcherEntry[];
  open: OpenWorkspace;
  close: () => void;
  style: CSSProperties | undefined;
}) {
  const session = useSession();
  const [find, setFind] = useState("");
  const shownEntries = findWorkspaces(entries, find);
  const servers = session.directory.map((d) => d.account.server);
  for (const e of entries) if (!servers.includes(e.server)) servers.unshift(e.server);
  const footer: { icon: IconName; label: string; run: () => void }[] = [
    {
      icon: "settings",
      label: `${open.name} settings & invite`,
      run: () => openSettings({ tab: "workspace" }),
    },
    {
      icon: "ticket",
      label: "Join with an invite code",
      run: () => session.startOnboarding("workspace"),
    },
    { icon: "plus", label: "Create a workspace", run: () => session.startOnboarding("workspace") },
    { icon: "server", label: "Add another server", run: session.addServer },
  ];
  const choose = (e: SwitcherEntry) => {
    close();
    if (!isCurrent(e, open)) session.switchWorkspace(e.server, e.workspace.id);
  };
  return (
    <div
      ref={menuRef}
      className="pm-ws-menu"
      style={style}
      role="menu"
      aria-label="Switch workspace"
      onKeyDown={(e) => menuKeyDown(e, close)}
    >
      {entries.length > 5 && (
        <input
          className="pm-ws-menu__find"
          aria-label="Find a workspace"
          placeholder="Find a workspace"
          value={find}
          onChange={(e) => setFind(e.target.value)}
        />
      )}
      {servers.map((server) => {
        const dir = session.directory.find((d) => d.account.server === server);
        const list = shownEntries.filter((e) => e.server === server);
        const reachable = dir ? dir.reachable : true;
        return (
          <div
            key={server}
            role="group"
            aria-label={serverHost(server)}
            className="pm-ws-menu__group"
          >
            <div className="pm-ws-menu__host" aria-hidden>
              <span className="pm-ws-menu__host-dot" data-reachable={reachable ? "1" : "0"} />
              {serverHost(server)}
            </div>
            {list.length === 0 && !find && dir && (
              <div className="pm-ws-menu__unreachable">
                <p>Can't reach this server. Is it running?</p>
                <button
                  type="button"
                  role="menuitem"
                  onClick={() => void session.refreshDirectory()}
                >
                  Try again
                </button>
                <button type="button" role="menuitem" onClick={() => session.forgetServer(server)}>
                  Sign out
                </button>
              </div>
            )}
            {list.map((e) => {
              const index = entries.indexOf(e);
              const current = isCurrent(e, open);
              const unread = Number(e.workspace.unread) || 0;
              const mentions = Number(e.workspace.mentions) || 0;
              return (
                <button
                  key={e.workspace.id}
                  type="button"
                  role="menuitem"
                  className="pm-ws-menu__item"
                  aria-current={current ? "true" : undefined}
                  onClick={() => choose(e)}
                >
                  <WorkspaceTile
                    id={e.workspace.id}
                    name={e.workspace.name}
                    logoUrl={e.workspace.logoUrl}
                    size={28}
                  />
                  <span className="pm-ws-menu__text">
                    <span className="pm-ws-menu__name">{e.workspace.name}</span>
                    <span className="pm-ws-menu__detail">
                      {e.reachable
                        ? entryDetail(e)
                        : `Can't reach server · ${e.lastSeenAt ? `${elapsed(e.lastSeenAt)} ago` : "not yet"}`}
                    </span>
                  </span>
                  <span className="pm-ws-menu__trail">
                    {current ? (
                      <Icon name="check" size={14} />
                    ) : !e.reachable ? (
                      <Icon name="wifi-off" size={14} />
                    ) : mentions > 0 ? (
                      `@${countText(mentions)}`
                    ) : unread > 0 ? (
                      countText(unread)
                    ) : null}
                    {index < 9 && (
                      <kbd className="pm-ws-menu__key">{shortcutLabel(String(index + 1))}</kbd>
                    )}
                  </span>
                </button>
              );
            })}
          </div>
        );
      })}
      <div className="pm-ws-menu__footer">
        {footer.map((item) => (
          <button
            key={item.label}
            type="button"
            role="menuitem"
            onClick={() => {
              close();
              item.run();
            }}
          >
            <Icon name={item.icon} size={14} />
            {item.label}
          </button>
        ))}
      </div>
    </div>
  );
}
