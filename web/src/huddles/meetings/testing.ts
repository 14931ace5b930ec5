// A meeting record for tests: 10:00–10:30 UTC on Wed 16 Dec 2026, open from 09:55.
import type { Meeting } from "./types";

export function meeting(over: Partial<Meeting> = {}): Meeting {
  return {
    id: "mt-1",
    title: "Design review",
    roomId: "r-design",
    hostId: "m-ana",
    startsAt: "2026-12-16T10:00:00Z",
    endsAt: "2026-12-16T10:30:00Z",
    opensAt: "2026-12-16T09:55:00Z",
    durationMinutes: 30,
    timeZone: "UTC",
    repeat: null,
    invitees: [],
    ...over,
  };
}
