// Meetings for the end-to-end specs, made through the stand-in's REST API.
import { MIRA, TOMAS } from "./conversation-fixtures";
import type { Standin } from "./fixtures";
import { person, roomIdOf, type Person } from "./messages-fixtures";

/** A meeting as the stand-in answers it. */
export interface StoredMeeting {
  id: string;
  title: string;
  roomId: string;
  startsAt: string;
  durationMinutes: number;
  timeZone: string;
  repeat: unknown;
  remindMinutes: number | null;
  invitees: { memberId?: string; response: string }[];
}

/** Mira schedules "Design review" in #general two hours from now, in Berlin, inviting Tomás. */
export async function miraSchedules(
  standin: Standin,
): Promise<{ mira: Person; tomas: Person; meeting: StoredMeeting }> {
  const [mira, tomas] = await Promise.all([person(standin, MIRA), person(standin, TOMAS)]);
  const meeting = await mira.call<StoredMeeting>("POST", "/api/meetings", {
    title: "Design review",
    description: "Icons for the new sidebar.",
    startsAt: new Date(Date.now() + 2 * 3_600_000).toISOString(),
    durationMinutes: 30,
    timeZone: "Europe/Berlin",
    repeat: null,
    repeatUntil: null,
    remindMinutes: 10,
    notify: true,
    roomId: await roomIdOf(standin, "general"),
    invite: { memberIds: [tomas.memberId] },
  });
  return { mira, tomas, meeting };
}
