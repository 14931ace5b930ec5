import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { Avatar, Icon, StatusDot, menuKeyDown, personAvatar } from "../ui";
import { serverHost } from "../lib/api/server";
import { useWorkspace } from "../lib/live";
import { EmojiGlyph } from "../emoji";
import { ownStatus } from "../people/status";
import { SignOutDialog } from "../auth/SignOutDialog";
import { openSettings, sendBus } from "./bus";
import { useMenuFrame } from "./menu";
import { roleLabel } from "./role";
import { shortcutLabel } from "./shortcuts";
import { statusLabel } from "./status";

const MENU_MAX = 304;
const EDGE = 12;

/** The button at the foot of the sidebar and its "Account and workspace" menu. */
export function UserMenu({ rail }: { rail: boolean }) {
  const ws = useWorkspace();
  const [shown, setShown] = useState(false);
  const [signingOut, setSigningOut] = useState(false);
  const [place, setPlace] = useState<{ left: number; bottom: number; width: number } | null>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setShown(false), []);
  const closeAndFocus = useCallback(() => {
    setShown(false);
    trigger.current?.focus();
  }, []);
  useMenuFrame(shown, menu, trigger, close);

  useLayoutEffect(() => {
    if (!shown) return;
    const measure = () => {
      const box = trigger.current?.getBoundingClientRect();
      if (!box) return;
      const width = Math.min(MENU_MAX, window.innerWidth - 24);
      const left = Math.max(EDGE, Math.min(box.left, window.innerWidth - width - EDGE));
      const bottom = Math.max(EDGE, window.innerHeight - box.top + 6);
      setPlace({ left, bottom, width });
    };
    measure();
    window.addEventListener("resize", measure);
    window.addEventListener("scroll", measure, true);
    return () => {
      window.removeEventListener("resize", measure);
      window.removeEventListener("scroll", measure, true);
    };
  }, [shown]);

  const name = ws.user?.name ?? ws.me?.displayName ?? "You";
  const role = roleLabel(ws.me?.role);
  const gateways = [...ws.state.gateways.values()];
  const online = gateways.filter((g) => g.online).length;
  const status = statusLabel(ownStatus(ws.user, ws.me));
  const go = (fn: () => void) => () => {
    close();
    fn();
  };
  return (
    <>
      <button
        ref={trigger}
        type="button"
        className="pm-user-button"
        aria-haspopup="menu"
        aria-expanded={shown}
        // The rail shows only the avatar; the full button is named by its own text.
        aria-label={rail ? `${name} · Settings & account` : undefined}
        title={rail ? name : undefined}
        onClick={() => setShown((s) => !s)}
      >
        <span className="pm-user-button__avatar">
          <Avatar {...personAvatar(ws.me, name)} size={28} />
          <StatusDot status="online" className="pm-user-button__dot" />
        </span>
        {!rail && (
          <span className="pm-user-button__text">
            <span className="pm-user-button__name">{name}</span>
            <span className="pm-user-button__sub">Settings &amp; account</span>
          </span>
        )}
      </button>
      {shown && (
        <div
          ref={menu}
          className="pm-user-menu"
          role="menu"
          aria-label="Account and workspace"
          style={place ? { left: place.left, bottom: place.bottom, width: place.width } : undefined}
          onKeyDown={(e) => menuKeyDown(e, closeAndFocus)}
        >
          <div className="pm-user-menu__me">
            <Avatar {...personAvatar(ws.me, name)} size={36} />
            <span className="pm-user-menu__who">
              <span className="pm-user-menu__name">{name}</span>
              <span className="pm-user-menu__sub">
                {ws.user?.email ?? ws.me?.email} · {role}
              </span>
            </span>
          </div>
          <button type="button" role="menuitem" onClick={go(() => sendBus("pellmora:set-status"))}>
            {status.emoji ? (
              <span className="pm-user-menu__emoji" aria-hidden>
                <EmojiGlyph emoji={status.emoji} />
              </span>
            ) : (
              <Icon name="smile" size={14} />
            )}
            {status.text}
          </button>
          <button
            type="button"
            role="menuitem"
            onClick={go(() => openSettings({ tab: "profile" }))}
          >
            <Icon name="user" size={14} />
            Your profile
          </button>
          <div className="pm-user-menu__group">{ws.state.workspace?.name}</div>
          <button type="button" role="menuitem" onClick={go(() => openSettings({ tab: "agents" }))}>
            <Icon name="agent" size={14} />
            Agents
            <span className="pm-user-menu__trail">{ws.agents.length}</span>
          </button>
          <button
            type="button"
            role="menuitem"
            onClick={go(() => openSettings({ tab: "computers" }))}
          >
            <Icon name="laptop" size={14} />
            Computers
            <span className="pm-user-menu__trail">
              {online > 0 && <span className="pm-user-menu__online" aria-hidden />}
              {online}/{gateways.length}
            </span>
          </button>
          <button
            type="button"
            role="menuitem"
            onClick={go(() => openSettings({ tab: "workspace" }))}
          >
            <Icon name="users" size={14} />
            Workspace &amp; invite
          </button>
          <button
            type="button"
            role="menuitem"
            onClick={go(() => openSettings({ tab: "profile" }))}
          >
            <Icon name="settings" size={14} />
            All settings
            <kbd className="pm-user-menu__trail">{shortcutLabel(",")}</kbd>
          </button>
          <div className="pm-user-menu__host">
            <span className="pm-user-menu__conn" data-state={ws.connection} aria-hidden />
            {serverHost(ws.account.server)}
          </div>
          <button
            type="button"
            role="menuitem"
            className="pm-user-menu__muted"
            onClick={go(() => setSigningOut(true))}
          >
            <Icon name="log-out" size={14} />
            Sign out
          </button>
        </div>
      )}
      {signingOut && <SignOutDialog onClose={() => setSigningOut(false)} />}
    </>
  );
}
