// The huddle and scheduling buttons of a conversation's header.
import { createContext, useContext, type ReactNode } from "react";
import { NO_SCHEDULING } from "../meetings/MeetingsProvider";
import type { HeaderAction, HeaderActionProps } from "../../conversation/slots";
import { desktop } from "../../desktop";
import { useLive, useLiveWorkspace } from "../../lib/live";
import { Button, Icon, IconButton, useToast } from "../../ui";
import { Faces } from "../faces/Faces";
import { canHoldHuddle, shortcutLabels, useHuddlesMaybe } from "../provider";
import { huddleNames } from "./texts";
import "./entry.css";

// The header calls its actions as functions, so each hands over to a component of its own
// that may use hooks.

/** A huddle's button: start, join, or show the window of the one the user is in. */
export const HuddleHeaderButton: HeaderAction = (props) => <HuddleButton {...props} />;

/** "Schedule a huddle", where meetings are there and a huddle could be held. */
export const ScheduleHuddleButton: HeaderAction = (props) => <ScheduleButton {...props} />;

function HuddleButton({ conversation: c, compact }: HeaderActionProps) {
  const huddles = useHuddlesMaybe();
  const viewerId = useLiveWorkspace().viewer.memberId;
  const members = useLive((s) => s.members);
  if (!huddles?.available || !canHoldHuddle(c, viewerId)) return null;
  const shortcut = shortcutLabels(desktop.platform).huddle;
  const inThis = huddles.currentRoomId === c.id;
  const live = (inThis ? huddles.current : null) ?? huddles.byRoom(c.id);
  const ids = (live?.participants ?? []).map((p) => p.memberId);
  const faces = (view: typeof huddles.view) =>
    compact || ids.length === 0 ? null : (
      // The title names who is in it; the faces add nothing to the button's name.
      <span aria-hidden="true" className="hd-headbtn__faces">
        <Faces memberIds={ids} view={view} max={3} size={20} />
      </span>
    );

  if (inThis) {
    return (
      <Button
        variant="secondary"
        size="sm"
        className="hd-headbtn"
        aria-pressed="true"
        title="Show the huddle window"
        onClick={huddles.showWindow}
      >
        {faces(huddles.view) ?? <Icon name="headphones" size={14} />}
        In huddle
      </Button>
    );
  }
  if (live) {
    return (
      <Button
        variant="primary"
        size="sm"
        className="hd-headbtn"
        title={`Join the huddle with ${huddleNames(live, members, viewerId)} (${shortcut})`}
        disabled={huddles.busy}
        onClick={() => void huddles.join(live.id)}
      >
        {faces(null)}
        Join
      </Button>
    );
  }
  return (
    <IconButton
      icon="headphones"
      label={`Start a huddle (${shortcut})`}
      disabled={huddles.busy}
      onClick={() => void huddles.start(c.id)}
    />
  );
}

export const SCHEDULING_MISSING = NO_SCHEDULING;

export interface HuddleScheduling {
  /** The workspace has meetings. */
  meetingsAvailable: boolean;
  /** Opens the scheduling dialog, for a conversation when given. */
  schedule?: (roomId: string | null) => void;
}

const SchedulingContext = createContext<HuddleScheduling>({ meetingsAvailable: false });

export function HuddleSchedulingProvider({
  value,
  children,
}: {
  value: HuddleScheduling;
  children: ReactNode;
}) {
  return <SchedulingContext.Provider value={value}>{children}</SchedulingContext.Provider>;
}

/** Whether meetings are there, and what scheduling does: a plain note until it exists. */
export function useScheduling(): {
  meetingsAvailable: boolean;
  schedule: (roomId: string | null) => void;
} {
  const { meetingsAvailable, schedule } = useContext(SchedulingContext);
  const toast = useToast();
  return { meetingsAvailable, schedule: schedule ?? (() => toast(SCHEDULING_MISSING)) };
}

function ScheduleButton({ conversation: c }: HeaderActionProps) {
  const { meetingsAvailable, schedule } = useScheduling();
  const viewerId = useLiveWorkspace().viewer.memberId;
  if (!meetingsAvailable || c.archivedAt || !canHoldHuddle(c, viewerId)) return null;
  return <IconButton icon="calendar" label="Schedule a huddle" onClick={() => schedule(c.id)} />;
}
