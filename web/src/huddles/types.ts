// Huddle records and answers as the server sends them; the client never builds a huddle itself.

export interface HuddleParticipant {
  memberId: string;
}

/** Someone without an account who came in through a meeting link. */
export interface WebGuest {
  id: string;
  /** Their media identity; begins "guest:". */
  identity: string;
  name: string;
}

/** A link guest asking to be let in. */
export interface WaitingGuest {
  id: string;
  name: string;
  email: string;
}

export interface HuddleAgent {
  agentId: string;
  /** The member who added it. */
  addedBy: string;
  connected: boolean;
}

export type NotesStatus = "on" | "paused" | "off";

export interface HuddleNotes {
  status: NotesStatus;
  /** The member whose app takes the notes. */
  by: string;
  /** Lines so far. */
  lines: number;
  /** Changes whenever the notes change. */
  version: number;
}

export interface Huddle {
  id: string;
  roomId: string;
  /** For when the conversation isn't in the local store. */
  roomName?: string | null;
  /** "live" while running; anything else means it's over. */
  status: string;
  startedBy: string;
  startedAt: string;
  endedAt: string | null;
  participants: HuddleParticipant[];
  /** Member ids being rung. */
  ringing: string[];
  /** Member ids in the huddle who aren't members of its conversation. */
  guests: string[];
  webGuests?: WebGuest[];
  waiting?: WaitingGuest[];
  locked?: boolean;
  meetingId?: string | null;
  agents?: HuddleAgent[];
  notes?: HuddleNotes | null;
  /** The huddle's card in its conversation, root of the huddle's thread. */
  cardMessageId?: string | null;

  // Once it has ended.
  /** Everyone who was in it. */
  people?: string[];
  agentsEver?: string[];
  /** Member ids rung who didn't come. */
  missed?: string[];
  guestNames?: string[];
  /** The meeting's title when it was scheduled. */
  title?: string | null;
  movedTo?: { roomId: string } | null;
}

export interface HuddleList {
  live: Huddle[];
  /** Huddles ringing the viewer. */
  ringing: Huddle[];
}

export interface HuddleHistory {
  /** Ended huddles the viewer can see, newest first. */
  huddles: Huddle[];
  nextBefore: string | null;
}

/** Where the media server is and the pass into it; the pass stays with the media controller. */
export interface MediaConnect {
  url: string;
  token: string;
}

/** The answer of start, join and a meeting's join. */
export interface JoinAnswer {
  huddle: Huddle;
  participantId: string;
  connect: MediaConnect;
}

/** An agent's call in a huddle, from `addAgent`. */
export interface AgentCall {
  id: string;
  maxSeconds: number;
  actions: unknown;
}

export interface AddAgentAnswer {
  huddle: Huddle;
  call: AgentCall;
  /** What the voice link needs to open the provider's session. */
  voice: unknown;
  /** The agent's own way into the media server. */
  media: MediaConnect;
}

export interface HuddleSettings {
  enabled: boolean;
  /** The server has a media server configured. */
  serverReady: boolean;
  reachable: boolean;
  url: string | null;
  /** Why the media server didn't answer. */
  problem: string | null;
  /** Absent on servers without link guests. */
  linkGuests?: boolean;
}

export type HuddleSettingsChange = { enabled: boolean } | { linkGuests: boolean };

/** A notes line as read back. */
export interface NoteLine {
  id: number;
  /** "screen" for a still's description, else speech. */
  kind: string;
  speakerName: string;
  text: string;
  startedAt: string;
}

/** A notes line as the notes capture posts it. */
export interface HeardLine {
  id: string;
  speaker: string;
  text: string;
  startedAt: string;
  endedAt: string;
}

export type SuggestionStatus = "open" | "accepted" | "dismissed";

/** An agent's correction to the notes. */
export interface NoteSuggestion {
  id: string;
  lineId: number | null;
  agentId: string;
  status: SuggestionStatus;
  correction: string;
  why?: string | null;
  about?: string | null;
  createdAt: string;
  decidedAt: string | null;
  decidedBy: string | null;
}

export interface NotesPage {
  body: string;
  writtenAt: string | null;
  suggestions: NoteSuggestion[];
  /** A page of lines after the id asked for. */
  lines: NoteLine[];
  more: boolean;
}

export interface NotesListen {
  /** What the voice link needs. */
  connect: unknown;
  renewAt: string;
}

/** Realtime events about huddles. */
export type HuddleLeftReason = "replaced" | "removed" | "ended" | "left" | "moved" | "dropped";

export interface HuddleLeftEvent {
  huddleId: string;
  participantId: string;
  reason: HuddleLeftReason;
  movedTo?: { huddleId: string; participantId: string; roomId: string } | null;
}

export interface HuddleRingingEvent {
  huddle: Huddle;
  invitedBy: string | null;
}

/** Fixed values. */
export const MAX_HUDDLE_PEOPLE = 50;
export const MAX_HUDDLE_AGENTS = 3;
export const HUDDLE_REACTIONS = ["👍", "❤️", "😂", "🎉", "👏", "😮", "🙌", "🔥"] as const;
export type HuddleReaction = (typeof HUDDLE_REACTIONS)[number];
