// "Share" and "Chat options": the two menus of the chat's header.
import { useRef } from "react";
import type { NotifyLevel } from "../../lib/live";
import { NOTIFY_CHOICES } from "../../rooms/header/menu";
import { HeaderMenu, MenuItem, MenuRadio } from "./HeaderMenu";

interface MenuState {
  open: boolean;
  onToggle(): void;
  onClose(): void;
}

export interface ShareMenuProps extends MenuState {
  /** The chat has messages to copy. */
  canCopy: boolean;
  /** The agent has answered. */
  canShareAnswer: boolean;
  onCopy(): void;
  onShareAnswer(): void;
}

export function ShareMenu({
  open,
  onToggle,
  onClose,
  canCopy,
  canShareAnswer,
  onCopy,
  onShareAnswer,
}: ShareMenuProps) {
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  return (
    <HeaderMenu
      icon="share"
      label="Share"
      open={open}
      onToggle={onToggle}
      onClose={onClose}
      trigger={trigger}
      menu={menu}
    >
      <MenuItem icon="copy" label="Copy chat as Markdown" disabled={!canCopy} onPick={onCopy} />
      <MenuItem
        icon="forward"
        label="Share last answer to a room…"
        disabled={!canShareAnswer}
        onPick={onShareAnswer}
      />
    </HeaderMenu>
  );
}

export interface OptionsMenuProps extends MenuState {
  /** Offered to those who manage the agent. */
  onSettings: (() => void) | null;
  onAbout(): void;
  /** Offered while the agent exists; null while it can't start one yet. */
  onStartNew: (() => void) | null;
  offerStartNew: boolean;
  onPast(): void;
  /** Offered when importing is allowed. */
  onImport: (() => void) | null;
  notify: NotifyLevel;
  onNotify(level: NotifyLevel): void;
}

export function OptionsMenu({
  open,
  onToggle,
  onClose,
  onSettings,
  onAbout,
  onStartNew,
  offerStartNew,
  onPast,
  onImport,
  notify,
  onNotify,
}: OptionsMenuProps) {
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  return (
    <HeaderMenu
      icon="ellipsis"
      label="Chat options"
      open={open}
      onToggle={onToggle}
      onClose={onClose}
      trigger={trigger}
      menu={menu}
    >
      {onSettings && <MenuItem icon="settings-2" label="Agent settings" onPick={onSettings} />}
      <MenuItem icon="info" label="About this agent" onPick={onAbout} />
      {offerStartNew && (
        <MenuItem
          icon="square-pen"
          label="Start a new conversation"
          disabled={!onStartNew}
          onPick={() => onStartNew?.()}
        />
      )}
      <MenuItem icon="history" label="Past conversations…" onPick={onPast} />
      {onImport && <MenuItem icon="download" label="Import history…" onPick={onImport} />}
      <div className="pm-chat__menu-sep" role="separator" />
      <div role="group" aria-label="Notify me about">
        <div className="pm-chat__menu-group">Notify me about</div>
        {NOTIFY_CHOICES.map((choice) => (
          <MenuRadio
            key={choice.value}
            label={choice.label}
            checked={notify === choice.value}
            onPick={() => onNotify(choice.value)}
          />
        ))}
      </div>
    </HeaderMenu>
  );
}
