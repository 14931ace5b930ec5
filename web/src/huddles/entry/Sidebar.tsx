// What the sidebar shows of huddles: the marker on a room with one, the badge on a person in
// one, and the "Huddles" entry's title and counts.
import { useLive, useLiveWorkspace } from "../../lib/live";
import { Icon } from "../../ui";
import { useHuddlesMaybe } from "../provider";
import { entryTitle, markerTitle } from "./texts";
import { useNow } from "./useNow";
import "./entry.css";

export function RoomHuddleMarker({ roomId }: { roomId: string }) {
  const huddles = useHuddlesMaybe();
  const viewerId = useLiveWorkspace().viewer.memberId;
  const members = useLive((s) => s.members);
  const huddle = huddles?.available ? huddles.byRoom(roomId) : undefined;
  if (!huddles || !huddle) return null;
  const inIt = huddles.currentRoomId === roomId;
  const count = huddle.participants.length;
  const title = markerTitle(huddle, inIt, members, viewerId);
  return (
    <span
      className="hd-marker"
      data-in={inIt ? "true" : undefined}
      role="img"
      aria-label={title}
      title={title}
    >
      <Icon name="headphones" size={12} />
      {count > 0 && <span className="hd-marker__count">{count}</span>}
    </span>
  );
}

export function InHuddleBadge({ memberId }: { memberId: string }) {
  const huddles = useHuddlesMaybe();
  if (!huddles?.available || !huddles.inHuddle.has(memberId)) return null;
  return (
    <span className="hd-badge">
      <Icon name="headphones" size={12} />
      In a huddle
    </span>
  );
}

export interface HuddlesEntry {
  title: string;
  /** Huddles live now. */
  live: number;
  /** Whether the entry shows its live dot. */
  liveDot: boolean;
  /** The trailing count: meetings later today. */
  count: number;
}

const MINUTE_MS = 60_000;

/**
 * The "Huddles" entry of the sidebar. `laterToday` counts today's upcoming meetings; the
 * entry renders anew every minute so a count worked out in the caller's render follows the clock.
 */
export function useHuddlesEntry(laterToday: number): HuddlesEntry {
  const huddles = useHuddlesMaybe();
  useNow(MINUTE_MS);
  const live = huddles?.available ? huddles.live.size : 0;
  return { title: entryTitle(live, laterToday), live, liveDot: live > 0, count: laterToday };
}
