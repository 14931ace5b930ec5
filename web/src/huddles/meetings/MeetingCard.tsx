// The card a scheduled meeting leaves in its conversation: when, who is coming, the answer, and
// the way in once it opens.
import { useState } from "react";
import { errorText } from "../../lib/api";
import { useLive, useLiveWorkspace } from "../../lib/live";
import type { MessageRecord } from "../../messages/types";
import { ConfirmButton, Button, useToast } from "../../ui";
import { useNow } from "../entry/useNow";
import { useHuddlesMaybe } from "../provider";
import { CalendarTile } from "./CalendarTile";
import { JoinButton } from "./JoinButton";
import { useMeetingsMaybe } from "./MeetingsProvider";
import { RsvpControl } from "./RsvpControl";
import { answersPhrase, canManage, cardLine, isCancelled, isJoinable, untilPhrase } from "./rules";
import type { Meeting } from "./types";
import "../entry/entry.css";
import "./meetings.css";

const TICK_MS = 15_000;

/** The message's copy of its meeting, when it carries a usable one. */
export function cardMeeting(message: Pick<MessageRecord, "scheduledHuddle">): Meeting | null {
  const m = message.scheduledHuddle as Partial<Meeting> | null | undefined;
  if (!m || typeof m !== "object") return null;
  const fields = [m.id, m.title, m.roomId, m.hostId, m.startsAt, m.endsAt];
  if (fields.some((f) => typeof f !== "string")) return null;
  return {
    invitees: [],
    repeat: null,
    durationMinutes: 0,
    timeZone: "",
    opensAt: "",
    ...m,
  } as Meeting;
}

export function MeetingCardView({ message }: { message: MessageRecord }) {
  const meetings = useMeetingsMaybe();
  // What our own cancel answered: the provider lets cancelled meetings go.
  const [cancelled, setCancelled] = useState<Meeting | null>(null);
  const copy = cardMeeting(message);
  if (!copy) return null;
  const meeting = cancelled ?? meetings?.meetings.get(copy.id) ?? copy;
  return <MeetingCard meeting={meeting} onCancelled={setCancelled} />;
}

function MeetingCard({
  meeting: m,
  onCancelled,
}: {
  meeting: Meeting;
  onCancelled(meeting: Meeting): void;
}) {
  const meetings = useMeetingsMaybe();
  const huddles = useHuddlesMaybe();
  const viewerId = useLiveWorkspace().viewer.memberId;
  const hostName = useLive((s) => s.members.get(m.hostId)?.displayName);
  const toast = useToast();
  const now = useNow(TICK_MS);
  const live = !!m.huddleId && !!huddles?.live.has(m.huddleId);
  const cancelled = isCancelled(m);
  const over = m.state === "over" && !live;
  const hosting = m.hostId === viewerId;
  const answered =
    m.invitees.some((i) => i.memberId === viewerId) || (!!m.myResponse && m.myResponse !== "none");
  const ahead = !cancelled && !over;

  const status = [cancelled && "Cancelled", live && "Live", cardLine(m, now)]
    .filter(Boolean)
    .join(" · ");
  const hostLine = `${hosting ? "You're hosting" : `${hostName ?? "Someone"} is hosting`} · ${answersPhrase(m.invitees)}`;

  const cancel = async () => {
    if (!meetings) return;
    try {
      const answer = await meetings.api.cancel(m.id);
      meetings.upsert(answer);
      onCancelled(answer);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };

  return (
    <div className="hd-card hd-meeting" data-cancelled={cancelled || undefined}>
      <div className="hd-meeting__top">
        <CalendarTile startsAt={m.startsAt} />
        <div className="hd-meeting__head">
          <p className="hd-card__heading">{cancelled ? <s>{m.title}</s> : m.title}</p>
          <p className="hd-card__line">{status}</p>
        </div>
      </div>
      <p className="hd-card__line">{hostLine}</p>
      {m.description && <p className="hd-meeting__description">{m.description}</p>}
      {meetings && answered && !hosting && ahead && <RsvpControl meeting={m} />}
      <div className="hd-card__foot">
        {ahead &&
          (isJoinable(m, now, live) ? (
            <JoinButton meeting={m} />
          ) : (
            <span className="hd-meeting__until">{untilPhrase(m.startsAt, now)}</span>
          ))}
        {meetings && ahead && canManage(m, viewerId) && (
          <span className="hd-meeting__tools">
            <Button size="sm" variant="ghost" onClick={() => meetings.schedule({ meeting: m })}>
              Edit
            </Button>
            <ConfirmButton
              size="sm"
              variant="ghost"
              confirmLabel="Cancel it for everyone"
              onConfirm={() => void cancel()}
            >
              Cancel
            </ConfirmButton>
          </span>
        )}
      </div>
    </div>
  );
}
