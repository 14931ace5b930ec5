// The meetings client, over the main client's transport.
import { seg } from "../../lib/api/request";
import type { HuddlesTransport } from "../client";
import type { JoinAnswer } from "../types";
import type { Meeting, MeetingCreate, MeetingFields, Rsvp } from "./types";

/**
 * The meetings' REST operations. `links` says whether the server has the feature
 * "huddle-links": without it a meeting's `access` is never sent.
 */
export function createMeetingsApi(api: HuddlesTransport, links: () => boolean = () => true) {
  const { call } = api;
  const meeting = (id: string) => `/api/meetings/${seg(id)}`;
  const sent = <T extends Partial<MeetingFields>>(fields: T): T => {
    if (links() || !("access" in fields)) return fields;
    const rest = { ...fields };
    delete rest.access;
    return rest;
  };
  return {
    list: () => call<Meeting[]>("GET", "/api/meetings"),
    get: (id: string) => call<Meeting>("GET", meeting(id)),
    create: (fields: MeetingCreate) => call<Meeting>("POST", "/api/meetings", sent(fields)),
    update: (id: string, fields: Partial<MeetingFields>) =>
      call<Meeting>("PATCH", meeting(id), sent(fields)),
    /** Leaves a huddle under way running. */
    cancel: (id: string) => call<Meeting>("POST", `${meeting(id)}/cancel`, { endLive: false }),
    invite: (id: string, memberIds: readonly string[]) =>
      call<Meeting>("POST", `${meeting(id)}/invitees`, { memberIds }),
    uninvite: (id: string, memberId: string) =>
      call<Meeting>("DELETE", `${meeting(id)}/invitees/${seg(memberId)}`),
    answer: (id: string, response: Exclude<Rsvp, "none">) =>
      call<Meeting>("POST", `${meeting(id)}/rsvp`, { response }),
    resetLink: (id: string) => call<Meeting>("POST", `${meeting(id)}/link/reset`, {}),
    join: (id: string) => joinMeeting(api, id),
  };
}

export type MeetingsApi = ReturnType<typeof createMeetingsApi>;

/** A meeting's join, for the huddle provider's `joinMeeting`. */
export function joinMeeting(api: HuddlesTransport, meetingId: string): Promise<JoinAnswer> {
  return api.call<JoinAnswer>("POST", `/api/meetings/${seg(meetingId)}/join`, {
    client: "desktop",
  });
}
