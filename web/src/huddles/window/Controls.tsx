// The window's row of controls, in a fixed order: microphone, camera, screen, reactions,
// whiteboard, invite, agents, notes, thread, more, leave.
import type { ComponentType, ReactNode } from "react";
import { Icon, type IconName } from "../../ui";
import { CAMERA_NEEDS_SERVER, SCREEN_NEEDS_SERVER } from "../media/HuddleMedia";
import type { HuddleMedia } from "../media/HuddleMedia";
import type { MediaView } from "../media/view";
import { HUDDLE_REACTIONS, type HuddleReaction } from "../types";
import { DeviceMenu } from "./DeviceMenu";
import { usePopover } from "./popover";

export const REACTIONS_NEED_SERVER =
  "Reactions need a newer Pellmora server. Ask whoever runs yours to update it.";
export const DRAWING_NEEDS_SERVER =
  "Drawing needs a newer Pellmora server. Ask whoever runs yours to update it.";
export const THREAD_MEMBERS_ONLY = "Only people in the conversation see the huddle's thread";

export type SidePane = "thread" | "notes" | null;

export interface MoreEntries {
  goTo: string | null;
  /** The link to copy, with whether only invitees may use it. */
  link: { open: boolean } | null;
  /** Whether the huddle is locked, when the user may lock it. */
  lock: { locked: boolean } | null;
  end: boolean;
}

export interface ControlsProps {
  view: MediaView;
  media: Pick<HuddleMedia, "devices" | "useDevice"> | null;
  shortcuts: { mute: string; huddle: string };
  /** The web view can capture the screen. */
  screenCapture: boolean;
  outputChoice: boolean;
  /** Agents in the huddle (starting ones too), or null when agents aren't offered. */
  agents: number | null;
  /** "hidden" when the huddle has no thread to show. */
  thread: "open" | "closed" | "members-only" | "hidden";
  more: MoreEntries | null;
  whiteboardButton?: ComponentType;
  notesToggle?: ComponentType;
  setMuted(muted: boolean): void;
  setCamera(on: boolean): void;
  setSharing(on: boolean): void;
  react(emoji: HuddleReaction): void;
  onInvite(tab: "people" | "agents"): void;
  onThread(): void;
  onGoTo(): void;
  onCopyLink(): void;
  onLock(locked: boolean): void;
  onEnd(): void;
  onLeave(): void;
}

function Ctl({
  icon,
  label,
  on,
  danger,
  disabled,
  onClick,
  children,
  ...aria
}: {
  icon: IconName;
  label: string;
  on?: boolean;
  danger?: boolean;
  disabled?: boolean;
  onClick?(): void;
  children?: ReactNode;
  "aria-haspopup"?: "menu" | "dialog";
  "aria-expanded"?: boolean;
  "aria-pressed"?: boolean;
}) {
  const classes = ["hw-ctl"];
  if (on) classes.push("hw-ctl--on");
  if (danger) classes.push("hw-ctl--danger");
  return (
    <button
      type="button"
      className={classes.join(" ")}
      aria-label={label}
      title={label}
      disabled={disabled}
      onClick={onClick}
      {...aria}
    >
      <Icon name={icon} size={16} />
      {children}
    </button>
  );
}

function DeviceMenuButton(props: {
  label: string;
  media: Pick<HuddleMedia, "devices" | "useDevice">;
  kind: "sound" | "camera";
  outputChoice: boolean;
}) {
  const { open, setOpen, box } = usePopover();
  return (
    <div className="hw-pop" ref={box}>
      <button
        type="button"
        className="hw-ctl hw-ctl--menu"
        aria-label={props.label}
        title={props.label}
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <Icon name="chevron-down" size={12} />
      </button>
      {open && (
        <div className="hw-pop__panel">
          <DeviceMenu media={props.media} kind={props.kind} outputChoice={props.outputChoice} />
        </div>
      )}
    </div>
  );
}

function ReactionsButton({
  disabled,
  react,
}: {
  disabled: boolean;
  react(e: HuddleReaction): void;
}) {
  const { open, setOpen, box } = usePopover();
  return (
    <div className="hw-pop" ref={box}>
      <Ctl
        icon="smile-plus"
        label="Reactions"
        disabled={disabled}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      />
      {open && (
        <div className="hw-pop__panel hw-emoji" role="menu" aria-label="Reactions">
          {HUDDLE_REACTIONS.map((emoji) => (
            <button
              key={emoji}
              type="button"
              role="menuitem"
              className="hw-emoji__one"
              aria-label={`Send ${emoji}`}
              title={`Send ${emoji}`}
              onClick={() => {
                react(emoji);
                setOpen(false);
              }}
            >
              {emoji}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function MoreButton({
  more,
  ...act
}: { more: MoreEntries } & Pick<ControlsProps, "onGoTo" | "onCopyLink" | "onLock" | "onEnd">) {
  const { open, setOpen, box } = usePopover();
  const item = (label: string, run: () => void, extra?: ReactNode, danger?: boolean) => (
    <button
      type="button"
      role="menuitem"
      className={`hw-menu__item${danger ? " hw-menu__item--danger" : ""}`}
      onClick={() => {
        setOpen(false);
        run();
      }}
    >
      {label}
      {extra}
    </button>
  );
  return (
    <div className="hw-pop" ref={box}>
      <Ctl
        icon="ellipsis"
        label="More"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      />
      {open && (
        <div className="hw-pop__panel hw-menu" role="menu" aria-label="More">
          {more.goTo && item(`Go to ${more.goTo}`, act.onGoTo)}
          {more.link &&
            item(
              "Copy the huddle's link",
              act.onCopyLink,
              !more.link.open && <span className="hw-menu__note">invitees only</span>,
            )}
          {more.lock &&
            item(more.lock.locked ? "Unlock the huddle" : "Lock the huddle", () =>
              act.onLock(!more.lock!.locked),
            )}
          {more.end && item("End the huddle for everyone", act.onEnd, null, true)}
        </div>
      )}
    </div>
  );
}

export function agentsLabel(n: number): string {
  if (n === 0) return "Add an agent";
  if (n === 1) return "An agent is in this huddle: add another";
  return `${n} agents are in this huddle`;
}

export function Controls(props: ControlsProps) {
  const { view, media } = props;
  const live = view.phase === "live";
  const remoteScreens = view.videos.filter((v) => v.source === "screen" && !v.local).length;
  const twoSharing = remoteScreens >= 2 && !view.sharing;

  const cameraLabel = view.cameraOn
    ? "Turn off your camera"
    : !view.allowed.camera
      ? CAMERA_NEEDS_SERVER
      : "Turn on your camera";
  const screenLabel = view.sharing
    ? "Stop sharing your screen"
    : !view.allowed.screen
      ? SCREEN_NEEDS_SERVER
      : twoSharing
        ? "Two people are sharing already"
        : "Share your screen";
  const WhiteboardButton = props.whiteboardButton;
  const NotesToggle = props.notesToggle;
  const hasMore =
    props.more && (props.more.goTo || props.more.link || props.more.lock || props.more.end);

  return (
    <div className="hw-controls" role="toolbar" aria-label="Huddle controls">
      <span className="hw-controls__pair">
        <Ctl
          icon={view.muted ? "mic-off" : "mic"}
          label={view.muted ? `Unmute (${props.shortcuts.mute})` : `Mute (${props.shortcuts.mute})`}
          on={view.muted}
          onClick={() => props.setMuted(!view.muted)}
        />
        {media && (
          <DeviceMenuButton
            label="Microphone and speaker"
            media={media}
            kind="sound"
            outputChoice={props.outputChoice}
          />
        )}
      </span>
      <span className="hw-controls__pair">
        <Ctl
          icon={view.cameraOn ? "video" : "video-off"}
          label={cameraLabel}
          on={view.cameraOn}
          disabled={!view.cameraOn && (!live || !view.allowed.camera)}
          onClick={() => props.setCamera(!view.cameraOn)}
        />
        {media && (
          <DeviceMenuButton label="Camera" media={media} kind="camera" outputChoice={false} />
        )}
      </span>
      {props.screenCapture && (
        <Ctl
          icon={view.sharing ? "screen-share-off" : "screen-share"}
          label={screenLabel}
          on={view.sharing}
          disabled={!view.sharing && (!live || !view.allowed.screen || twoSharing)}
          onClick={() => props.setSharing(!view.sharing)}
        />
      )}
      {view.allowed.reactions ? (
        <ReactionsButton disabled={!live} react={props.react} />
      ) : (
        <Ctl icon="smile-plus" label={REACTIONS_NEED_SERVER} disabled />
      )}
      {WhiteboardButton &&
        (view.allowed.reactions ? (
          <WhiteboardButton />
        ) : (
          <Ctl icon="presentation" label={DRAWING_NEEDS_SERVER} disabled />
        ))}
      <Ctl icon="user-plus" label="Invite people" onClick={() => props.onInvite("people")} />
      {props.agents !== null && (
        <Ctl icon="bot" label={agentsLabel(props.agents)} onClick={() => props.onInvite("agents")}>
          {props.agents > 1 && <span className="hw-ctl__count">{props.agents}</span>}
        </Ctl>
      )}
      {NotesToggle && <NotesToggle />}
      {props.thread !== "hidden" && (
        <Ctl
          icon="messages-square"
          label={
            props.thread === "open"
              ? "Hide the huddle's thread"
              : props.thread === "members-only"
                ? THREAD_MEMBERS_ONLY
                : "The huddle's thread"
          }
          on={props.thread === "open"}
          aria-pressed={props.thread === "open"}
          disabled={props.thread === "members-only"}
          onClick={props.onThread}
        />
      )}
      {props.more && hasMore && (
        <MoreButton
          more={props.more}
          onGoTo={props.onGoTo}
          onCopyLink={props.onCopyLink}
          onLock={props.onLock}
          onEnd={props.onEnd}
        />
      )}
      <button
        type="button"
        className="hw-leave"
        title={`Leave the huddle (${props.shortcuts.huddle})`}
        onClick={props.onLeave}
      >
        <Icon name="phone-off" size={16} />
        Leave
      </button>
    </div>
  );
}
