// The meetings' reminders, shown with the ring cards: one about to start, or starting now.
import { useLive, useLiveWorkspace } from "../../lib/live";
import { Button } from "../../ui";
import { useNow } from "../entry/useNow";
import { useHuddlesMaybe } from "../provider";
import { roomPlace } from "../texts";
import { CalendarTile } from "./CalendarTile";
import { JoinButton } from "./JoinButton";
import { useMeetingsMaybe } from "./MeetingsProvider";
import { isJoinable, untilPhrase } from "./rules";
import type { ReminderEntry } from "./types";
import "../entry/entry.css";
import "./meetings.css";

const TICK_MS = 15_000;
export const GUEST_NOTE =
  "You'll join as a guest: you're not in its conversation, so you won't see its messages.";

export function ReminderCards() {
  const meetings = useMeetingsMaybe();
  if (!meetings?.available) return null;
  return (
    <>
      {meetings.reminders.map((entry) => (
        <ReminderCard key={entry.key} entry={entry} />
      ))}
    </>
  );
}

function ReminderCard({ entry }: { entry: ReminderEntry }) {
  const meetings = useMeetingsMaybe();
  const huddles = useHuddlesMaybe();
  const viewerId = useLiveWorkspace().viewer.memberId;
  const members = useLive((s) => s.members);
  // The provider's record is the newer one: the reminder keeps what it came with.
  const m = meetings?.meetings.get(entry.meeting.id) ?? entry.meeting;
  const conversation = useLive((s) => s.conversations.get(m.roomId));
  const now = useNow(TICK_MS);
  const place = conversation ? roomPlace(conversation, members, viewerId) : null;
  const live = !!m.huddleId && !!huddles?.live.has(m.huddleId);
  const joinable = isJoinable(m, now, live);
  const start = entry.kind === "start";
  const host = m.hostId === viewerId ? null : members.get(m.hostId)?.displayName;

  const line = start
    ? [host && `${host} is hosting`, place].filter(Boolean).join(" · ")
    : `Starts ${untilPhrase(m.startsAt, now)}${place ? ` · ${place}` : ""}`;
  return (
    <section
      className="hd-ring hd-reminder"
      data-kind={entry.kind}
      aria-label={start ? `${m.title} is starting now` : `${m.title} is about to start`}
    >
      {!start && <CalendarTile startsAt={m.startsAt} />}
      <div className="hd-ring__body">
        {start && <p className="hd-reminder__now">Starting now</p>}
        <h2 className="hd-ring__heading">{m.title}</h2>
        {line && <p className="hd-ring__where">{line}</p>}
        {!conversation && <p className="hd-ring__note">{GUEST_NOTE}</p>}
        <div className="hd-ring__actions">
          <Button variant="secondary" size="sm" onClick={() => meetings?.dismiss(entry.key)}>
            Dismiss
          </Button>
          {joinable && <JoinButton meeting={m} size={start ? "lg" : "sm"} />}
        </div>
      </div>
    </section>
  );
}
