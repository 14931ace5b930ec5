// The huddles client, over the main client's transport. It says "desktop" as the client
// kind, so the server knows which app a participant is in.
import type { Api } from "../lib/api/client";
import { query, seg } from "../lib/api/request";
import type {
  AddAgentAnswer,
  HeardLine,
  Huddle,
  HuddleHistory,
  HuddleList,
  HuddleSettings,
  HuddleSettingsChange,
  JoinAnswer,
  NotesListen,
  NotesPage,
  SuggestionStatus,
} from "./types";

export type HuddlesTransport = Pick<Api, "call">;

const CLIENT = "desktop";

export function createHuddlesApi(api: HuddlesTransport) {
  const { call } = api;
  const huddle = (id: string) => `/api/huddles/${seg(id)}`;
  const guest = (id: string, guestId: string, what: "admit" | "deny" | "remove") =>
    `${huddle(id)}/guests/${seg(guestId)}/${what}`;

  return {
    list: () => call<HuddleList>("GET", "/api/huddles"),
    /** Ended huddles, newest first; `before` is the last page's cursor. */
    history: (before?: string | null) =>
      call<HuddleHistory>("GET", `/api/huddles/history${query({ before })}`),
    get: (id: string) => call<Huddle>("GET", huddle(id)),
    start: (roomId: string) => call<JoinAnswer>("POST", "/api/huddles", { roomId, client: CLIENT }),
    join: (id: string) => call<JoinAnswer>("POST", `${huddle(id)}/join`, { client: CLIENT }),
    leave: (id: string) => call<unknown>("POST", `${huddle(id)}/leave`, {}),
    decline: (id: string) => call<unknown>("POST", `${huddle(id)}/decline`, {}),
    invite: (id: string, memberIds: readonly string[]) =>
      call<Huddle>("POST", `${huddle(id)}/people`, { memberIds }),
    end: (id: string) => call<Huddle>("POST", `${huddle(id)}/end`, {}),
    addAgent: (id: string, agentId: string) =>
      call<AddAgentAnswer>("POST", `${huddle(id)}/agents`, { agentId }),
    removeAgent: (id: string, agentId: string) =>
      call<Huddle>("DELETE", `${huddle(id)}/agents/${seg(agentId)}`),
    notesOn: (id: string) => call<Huddle>("POST", `${huddle(id)}/notes`, {}),
    notesOff: (id: string) => call<Huddle>("DELETE", `${huddle(id)}/notes`),
    /** Notes and the lines after line `after` (0 for all). */
    notes: (id: string, after = 0) =>
      call<NotesPage>("GET", `${huddle(id)}/notes${after ? query({ after }) : ""}`),
    listen: (id: string) => call<NotesListen>("POST", `${huddle(id)}/notes/listen`, {}),
    noteLines: (id: string, lines: readonly HeardLine[]) =>
      call<unknown>("POST", `${huddle(id)}/notes/lines`, { lines }),
    /** A still of a shared screen, as a JPEG data URL. */
    noteScreen: (id: string, image: string) =>
      call<unknown>("POST", `${huddle(id)}/notes/screen`, { image }),
    decideSuggestion: (
      id: string,
      suggestionId: string,
      status: Exclude<SuggestionStatus, "open">,
    ) => call<unknown>("POST", `${huddle(id)}/notes/suggestions/${seg(suggestionId)}`, { status }),
    admitGuest: (id: string, guestId: string) =>
      call<unknown>("POST", guest(id, guestId, "admit"), {}),
    denyGuest: (id: string, guestId: string) =>
      call<unknown>("POST", guest(id, guestId, "deny"), {}),
    removeGuest: (id: string, guestId: string) =>
      call<unknown>("POST", guest(id, guestId, "remove"), {}),
    lock: (id: string, locked: boolean) => call<unknown>("POST", `${huddle(id)}/lock`, { locked }),
    settings: () => call<HuddleSettings>("GET", "/api/workspace/settings/huddles"),
    saveSettings: (change: HuddleSettingsChange) =>
      call<HuddleSettings>("PUT", "/api/workspace/settings/huddles", change),
  };
}

export type HuddlesApi = ReturnType<typeof createHuddlesApi>;
