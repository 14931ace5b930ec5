// The scheduled meeting the current huddle was started for, as the guest tools read it: its
// host may manage guests, and its link is what "Copy the huddle's link" copies.
import { useEffect, useMemo, useState } from "react";
import { useMeetingsMaybe } from "../meetings/MeetingsProvider";
import type { Meeting } from "../meetings/types";
import type { GuestMeeting } from "../provider";
import { useHuddles } from "../provider";

export function guestMeetingOf(meeting: Meeting | null | undefined): GuestMeeting | null {
  if (!meeting) return null;
  return {
    hostId: meeting.hostId,
    link: meeting.link ?? null,
    access: meeting.access ?? "invited",
    linkGuests: !!meeting.linkGuests,
  };
}

export function useHuddleMeeting(): GuestMeeting | null {
  const meetings = useMeetingsMaybe();
  const meetingId = useHuddles().current?.meetingId ?? null;
  const known = meetingId ? meetings?.meetings.get(meetingId) : undefined;
  const [fetched, setFetched] = useState<Meeting | null>(null);
  const api = meetings?.available ? meetings.api : null;

  // A meeting already past its listing window is fetched once for this huddle.
  useEffect(() => {
    setFetched(null);
    if (!meetingId || known || !api) return;
    let live = true;
    api.get(meetingId).then(
      (meeting) => live && setFetched(meeting),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [meetingId, known, api]);

  const meeting = known ?? (fetched?.id === meetingId ? fetched : null);
  return useMemo(() => guestMeetingOf(meeting), [meeting]);
}
