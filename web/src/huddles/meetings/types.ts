// Meeting records as the server sends them: a huddle set for a time, with its invitees.

export type Rsvp = "yes" | "maybe" | "no" | "none";

export interface Invitee {
  memberId?: string | null;
  email?: string | null;
  response: Rsvp;
}

export interface WeeklyRepeat {
  kind: "weekly";
  /** 0 = Sunday … 6 = Saturday. */
  days: number[];
}

export interface Meeting {
  id: string;
  title: string;
  description?: string | null;
  /** The conversation it lives in. */
  roomId: string;
  hostId: string;
  /** This occurrence. */
  startsAt: string;
  endsAt: string;
  /** From when it can be joined. */
  opensAt: string;
  firstStartsAt?: string;
  durationMinutes: number;
  /** IANA name. */
  timeZone: string;
  repeat: WeeklyRepeat | null;
  /** YYYY-MM-DD. */
  repeatUntil?: string | null;
  remindMinutes?: number | null;
  access?: "invited" | "link";
  linkGuests?: boolean;
  link?: string | null;
  invitees: Invitee[];
  myResponse?: Rsvp;
  /** Absent: the host may. */
  canManage?: boolean;
  status?: string;
  state?: string;
  huddleId?: string | null;
  cardMessageId?: string | null;
}

export interface MeetingFields {
  title: string;
  description: string;
  startsAt: string;
  durationMinutes: number;
  timeZone: string;
  repeat: WeeklyRepeat | null;
  repeatUntil: string | null;
  remindMinutes: number | null;
  access?: "invited" | "link";
  notify: boolean;
}

export interface MeetingCreate extends MeetingFields {
  roomId?: string;
  invite: { memberIds: string[] };
}

export interface MeetingUpdatedEvent {
  meeting: Meeting;
  change?: string | null;
  edited?: boolean;
}

/** An occurrence that ended without a huddle. */
export interface PassedEntry {
  /** "{meetingId}:{startsAt}". */
  key: string;
  meeting: Meeting;
}

/** What the scheduling dialog is opened on: a conversation, a meeting to edit, or neither. */
export type ScheduleTarget = { roomId: string } | { meeting: Meeting } | Record<string, never>;

/** A reminder shown with the ring cards: "{meetingId}:{occurrenceAt}:{kind}". */
export interface ReminderEntry {
  key: string;
  meeting: Meeting;
  kind: "before" | "start";
  occurrenceAt: string;
}
