// What the server tells about an agent's memory: records, the conversations it learned in,
// its numbers and a recall test.

export type MemoryKind = "fact" | "preference" | "decision" | "commitment" | "procedure" | "person";
export type MemoryScope = "owner" | "workspace" | "project" | "conversation" | "episode";
export type EpisodeKind = "huddle" | "thread" | "chat" | "agent_chat" | "room_day";

/** Where a learned memory came from. */
export interface LearnedFrom {
  id: string;
  kind?: string;
  name?: string;
  roomId?: string | null;
  where?: string | null;
}

export interface MemoryRecord {
  id: string;
  content: string;
  /** "fact" when absent. */
  kind?: string | null;
  /** "learned", "person", "migration"; anything else was saved by the agent. */
  source?: string | null;
  learnedFrom?: LearnedFrom | null;
  roomId?: string | null;
  /** "owner" when absent. */
  scope?: string | null;
  requesterId?: string | null;
  addedBy?: string | null;
  createdAt: string;
  updatedAt?: string | null;
  updatedBy?: string | null;
  expiresAt?: string | null;
  pinned?: boolean;
  recallCount?: number;
  lastRecalledAt?: string | null;
  needsReview?: boolean;
  flaggedBy?: string | null;
  supersededBy?: string | null;
  supersededAt?: string | null;
  canChange?: boolean;
}

export interface EpisodePerson {
  memberId: string;
  role: string;
}

export interface Episode {
  id: string;
  kind: string;
  name: string;
  roomId?: string | null;
  where?: string | null;
  roles?: string[];
  startedAt: string;
  lastActivityAt: string;
  messages?: number;
  summary?: string | null;
  decisions?: number;
  actions?: number;
  learned?: number;
  people?: EpisodePerson[];
  threadRootId?: string | null;
}

export interface EpisodeDetail extends Episode {
  decisionList?: string[];
  actionList?: { task: string; owner?: string | null }[];
  openQuestions?: string[];
}

export interface Denial {
  runId: string;
  at: string;
  roomId?: string | null;
  where?: string | null;
  askedBy?: string | null;
  said?: string | null;
  episode?: {
    id: string;
    kind?: string;
    name?: string;
    roomId?: string | null;
    where?: string | null;
  } | null;
}

/** Counts of memories the viewer can't see, by why. */
export interface HiddenCounts {
  owner?: number;
  conversation?: number;
  project?: number;
  episode?: number;
  workspace?: number;
}

export interface MemoryNumbers {
  pinned?: number;
  /** 15 when absent. */
  pinnedMax?: number;
  hidden?: HiddenCounts;
  recalledPerRun?: number | null;
  denials?: number;
  denialList?: Denial[];
  /** Denials in conversations the viewer isn't in. */
  denialsHidden?: number;
}

/** GET /api/agents/{id}/stats: the memory numbers and more that other areas read. */
export interface AgentStats {
  memory?: MemoryNumbers;
  runsThisWeek?: number;
  [key: string]: unknown;
}

export interface RecallItem {
  memoryId: string;
  kind?: string;
  content: string;
  privateFrom?: string | null;
  reason?: string | null;
}

export interface RecallGroup {
  items: RecallItem[];
  /** How many of the group the viewer can't see. */
  unseen?: number;
}

export interface RecallAnswer {
  notInRoom?: boolean;
  core: RecallGroup;
  matched: RecallGroup;
  alsoGiven?: RecallGroup;
  leftOut: RecallGroup;
  matchedTotal?: number;
  unmatched?: number;
  /** Few enough memories that a run gets every one. */
  all?: boolean;
  total?: number;
  /** The lines of the memory part of the prompt. */
  prompt?: string[];
}

export interface RecallQuestion {
  askerId: string;
  roomId: string;
  message: string;
}

/** What `remember` sends; a non-owner keeps it for one conversation. */
export interface RememberBody {
  content: string;
  scope?: MemoryScope;
  roomId?: string;
  createdAt?: string;
}

/** What `reviewMemory` may change. */
export interface MemoryReview {
  pinned?: boolean;
  reviewed?: boolean;
  content?: string;
  kind?: MemoryKind;
  expiresAt?: string | null;
}
