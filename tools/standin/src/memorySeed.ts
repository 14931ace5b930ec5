// Scout's memory as POST /_control/agents/chat-seed lays it out in Atlas: its memories,
// the conversations it learned in ("episodes"), its denials and its numbers. Plain data with
// names instead of ids, so other suites can read the texts; memory.ts turns it into records.
//
// People are "mira" (Scout's owner), "tomas" and "nelka". Places are "general", "releases"
// (a private room of Mira, Nelka and Scout that the seed adds), "chat" (Mira's private chat
// with Scout) or null (a conversation nobody here can open). Times count back from the seed's
// `now` in hours.
//
// What each person sees (the server limits every list to what they could read):
// - Mira owns Scout: all 29 live memories (32 with the replaced ones), all changeable.
// - Nelka: 16 live (workspace ones, episode ones from #general and #releases, the one kept for
//   her in #releases); hidden: owner 8, conversation 2, project 1, episode 2.
// - Tomás: 13 live (workspace ones, episode ones from #general, the two kept for him in
//   #general, of which he may change the one he added); hidden: owner 8, conversation 1,
//   project 1, episode 6.

export type SeedPerson = "mira" | "tomas" | "nelka";
export type SeedPlace = "general" | "releases" | "chat";

export interface SeedMemory {
  id: string;
  content: string;
  kind: "fact" | "preference" | "decision" | "commitment" | "procedure" | "person";
  /** "agent" stands for any source other than the three named ones: saved by Scout. */
  source: "learned" | "person" | "migration" | "agent";
  /** The episode it was learned from (or, for a saved one, saved in). */
  episode?: string;
  /** The conversation it was saved in. */
  place?: SeedPlace;
  scope: "owner" | "workspace" | "project" | "conversation" | "episode";
  requester?: SeedPerson;
  addedBy?: SeedPerson;
  createdHoursAgo: number;
  /** Fixed later by someone: hours ago and who. */
  fixed?: { hoursAgo: number; by: SeedPerson };
  /** Days from now; below zero it has expired. */
  expiresInDays?: number;
  pinned?: boolean;
  recallCount?: number;
  lastRecalledHoursAgo?: number;
  needsReview?: boolean;
  flaggedBy?: SeedPerson;
  /** Replaced by that memory, hours ago. */
  supersededBy?: { id: string; hoursAgo: number };
}

export interface SeedEpisode {
  id: string;
  kind: "huddle" | "thread" | "chat" | "agent_chat" | "room_day";
  name: string;
  place: SeedPlace | null;
  /** The label for a place nobody here can open. */
  where?: string;
  roles: string[];
  startedHoursAgo: number;
  minutes: number;
  messages: number;
  summary: string | null;
  decisionList: string[];
  actionList: { task: string; owner: SeedPerson | null }[];
  openQuestions: string[];
  people: { who: SeedPerson; role: string }[];
  /** The thread the seed starts in #general for it. */
  thread?: boolean;
}

export interface SeedDenial {
  runId: string;
  hoursAgo: number;
  place: SeedPlace;
  askedBy: SeedPerson;
  said: string;
  episode: string;
}

const DAY = 24;

export const SCOUT_PURPOSE = "Research and release notes";
export const SCOUT_WORKDIR = "~/code/app/";

/** The #general thread the "Moving the release to Thursday" episode points at. */
export const RELEASE_THREAD = {
  root: {
    who: "tomas" as SeedPerson,
    body: "Can we move the 0.7 release to Thursday? @scout what's still open?",
    hoursAgo: 3 * DAY + 2,
  },
  replies: [
    {
      who: "scout" as const,
      body: "Two things are open: the import dialog's review step and the Windows signing cert. Both are on track for Wednesday.",
      hoursAgo: 3 * DAY + 1.9,
    },
    {
      who: "nelka" as SeedPerson,
      body: "Thursday works for design. I'll have the new icons in by Tuesday.",
      hoursAgo: 3 * DAY + 1.5,
    },
  ],
};

export const EPISODES: SeedEpisode[] = [
  {
    id: "ep-release-sync",
    kind: "huddle",
    name: "Huddle in #general “Release sync”",
    place: "general",
    roles: ["listened", "answered"],
    startedHoursAgo: 2 * DAY + 5,
    minutes: 35,
    messages: 12,
    summary:
      "Mira, Tomás and Nelka went through what's left for 0.7. Releases move to Thursdays after the 14:00 check-in, and nothing ships on a Friday. Tomás takes the signing certificate; Nelka finishes the icon pass.",
    decisionList: [
      "Releases go out on Thursdays after the 14:00 check-in.",
      "Nothing ships on a Friday.",
    ],
    actionList: [
      { task: "Renew the Windows signing certificate", owner: "tomas" },
      { task: "Finish the icon pass for the import dialog", owner: "nelka" },
      { task: "Draft the 0.7 release notes", owner: "mira" },
    ],
    openQuestions: ["Do we announce the history import in the app or only in the notes?"],
    people: [
      { who: "mira", role: "asked" },
      { who: "tomas", role: "answered" },
      { who: "nelka", role: "listened" },
    ],
  },
  {
    id: "ep-release-thread",
    kind: "thread",
    name: "Moving the release to Thursday",
    place: "general",
    roles: ["mentioned", "answered"],
    startedHoursAgo: 3 * DAY + 2,
    minutes: 40,
    messages: 3,
    summary:
      "Tomás asked to move 0.7 to Thursday. Scout listed what was still open; Nelka confirmed design is ready by Tuesday.",
    decisionList: ["0.7 moves to Thursday."],
    actionList: [{ task: "Deliver the new icons", owner: "nelka" }],
    openQuestions: [],
    people: [
      { who: "tomas", role: "asked" },
      { who: "nelka", role: "answered" },
    ],
    thread: true,
  },
  {
    id: "ep-release-notes-chat",
    kind: "chat",
    name: "Release notes for 0.7",
    place: "chat",
    roles: ["answered"],
    startedHoursAgo: 1 * DAY + 3,
    minutes: 25,
    messages: 8,
    summary:
      "Mira and Scout planned the 0.7 release notes: lead with the new history import, keep one line per change, and put the draft in docs/releases/0.7.md.",
    decisionList: ["The 0.7 notes lead with the history import."],
    actionList: [{ task: "Write docs/releases/0.7.md", owner: null }],
    openQuestions: ["Should the notes link to the import guide?"],
    people: [{ who: "mira", role: "asked" }],
  },
  {
    id: "ep-changelog-thread",
    kind: "thread",
    name: "Changelog wording",
    place: "releases",
    roles: ["answered"],
    startedHoursAgo: 5 * DAY,
    minutes: 90,
    messages: 14,
    summary:
      "Nelka and Mira agreed on the changelog's voice: no emoji, plain past tense, and the import limit of 20 sessions spelled out. The launch date stays private until the announcement.",
    decisionList: [
      "No emoji in release notes.",
      "The history import's limit of 20 sessions is written in the notes.",
      "The launch date stays private until the announcement.",
    ],
    actionList: [{ task: "Send the final wording to Nelka for review", owner: "mira" }],
    openQuestions: [],
    people: [
      { who: "nelka", role: "asked" },
      { who: "mira", role: "answered" },
    ],
  },
  {
    id: "ep-general-tuesday",
    kind: "room_day",
    name: "Day in #general “Tuesday in #general”",
    place: "general",
    roles: ["answered", "mentioned"],
    startedHoursAgo: 8 * DAY,
    minutes: 9 * 60,
    messages: 41,
    summary:
      "A busy day: staging was rebuilt twice, the hotfix procedure was written down, and Tomás flagged that CI takes about 12 minutes because of the desktop build.",
    decisionList: ["Hotfixes branch from the last tag."],
    actionList: [{ task: "Speed up the desktop build in CI", owner: "tomas" }],
    openQuestions: ["Can staging keep its data over a rebuild?"],
    people: [
      { who: "tomas", role: "asked" },
      { who: "mira", role: "answered" },
      { who: "nelka", role: "was there" },
    ],
  },
  {
    id: "ep-quill-export",
    kind: "agent_chat",
    name: "Icon export script",
    place: null,
    where: "a chat with Quill",
    roles: ["asked"],
    startedHoursAgo: 12 * DAY,
    minutes: 15,
    messages: 6,
    summary:
      "Scout asked Quill where the icon export lands. Quill's script writes to design/export/ and Scout shouldn't change it.",
    decisionList: [],
    actionList: [],
    openQuestions: [],
    people: [],
  },
  {
    id: "ep-staging-url",
    kind: "thread",
    name: "Where's the staging URL?",
    place: "general",
    roles: ["answered"],
    startedHoursAgo: 3,
    minutes: 2,
    messages: 2,
    summary: null,
    decisionList: [],
    actionList: [],
    openQuestions: [],
    people: [{ who: "nelka", role: "asked" }],
  },
  {
    id: "ep-freeze-day",
    kind: "room_day",
    name: "Day in #general “Monday in #general”",
    place: "general",
    roles: ["listened"],
    startedHoursAgo: 24 * DAY,
    minutes: 8 * 60,
    messages: 27,
    summary:
      "The team froze code for 0.6.9 until the following Monday and went through the CI times.",
    decisionList: ["Code freeze for 0.6.9 until Monday 09:00."],
    actionList: [],
    openQuestions: [],
    people: [
      { who: "mira", role: "listened" },
      { who: "tomas", role: "answered" },
    ],
  },
];

export const MEMORIES: SeedMemory[] = [
  // Core (pinned).
  {
    id: "mem-release-train",
    content: "Releases go out on Thursdays after the 14:00 check-in; nothing ships on a Friday.",
    kind: "decision",
    source: "learned",
    episode: "ep-release-sync",
    scope: "workspace",
    createdHoursAgo: 2 * DAY + 4,
    pinned: true,
    recallCount: 31,
    lastRecalledHoursAgo: 1,
  },
  {
    id: "mem-changelog-style",
    content:
      "Release notes use plain past tense, one line per change, grouped under Added, Changed and Fixed.",
    kind: "procedure",
    source: "agent",
    place: "chat",
    scope: "owner",
    createdHoursAgo: 6 * DAY,
    pinned: true,
    recallCount: 18,
    lastRecalledHoursAgo: 20,
  },
  {
    id: "mem-mira-bullets",
    content: "Mira prefers short bullet summaries with links over long paragraphs.",
    kind: "preference",
    source: "person",
    addedBy: "mira",
    scope: "owner",
    createdHoursAgo: 14 * DAY,
    pinned: true,
    recallCount: 12,
    lastRecalledHoursAgo: 26,
  },
  {
    id: "mem-repo-layout",
    content:
      "The app lives in ~/code/app: the desktop shell is in native/ and the web client in web/.",
    kind: "fact",
    source: "migration",
    scope: "owner",
    createdHoursAgo: 40 * DAY,
    pinned: true,
    recallCount: 44,
    lastRecalledHoursAgo: 2,
    needsReview: true,
  },
  {
    id: "mem-launch-private",
    content: "The 0.7 launch date stays private until the announcement.",
    kind: "decision",
    source: "learned",
    episode: "ep-changelog-thread",
    scope: "episode",
    createdHoursAgo: 5 * DAY - 1,
    pinned: true,
    recallCount: 3,
    lastRecalledHoursAgo: 30,
  },

  // People.
  {
    id: "mem-tomas-hours",
    content: "Tomás works from Lisbon and is usually online 09:00–17:30 his time.",
    kind: "person",
    source: "learned",
    episode: "ep-release-sync",
    scope: "episode",
    createdHoursAgo: 2 * DAY + 4,
    recallCount: 4,
    lastRecalledHoursAgo: 28,
  },
  {
    id: "mem-nelka-design",
    content:
      "Nelka Dev is the product designer: she owns the icon set and the design system, and prefers reviews in the morning.",
    kind: "person",
    source: "learned",
    episode: "ep-release-sync",
    scope: "workspace",
    createdHoursAgo: 2 * DAY + 4,
    recallCount: 7,
    lastRecalledHoursAgo: 50,
  },
  {
    id: "mem-nelka-icons",
    content: "Send visual questions to Nelka first; she decides on icons.",
    kind: "person",
    source: "learned",
    episode: "ep-changelog-thread",
    scope: "episode",
    createdHoursAgo: 5 * DAY - 1,
    recallCount: 2,
    lastRecalledHoursAgo: 70,
  },
  {
    id: "mem-tomas-deploys",
    content: "Tomás Berg works on the backend and owns deploys and the billing service.",
    kind: "person",
    source: "migration",
    scope: "workspace",
    createdHoursAgo: 40 * DAY,
    recallCount: 9,
    lastRecalledHoursAgo: 60,
  },

  // Kept for one person in one conversation.
  {
    id: "mem-tomas-billing-heads-up",
    content: "Tomás wants a heads-up in #general the day before any release that touches billing.",
    kind: "commitment",
    source: "agent",
    place: "general",
    scope: "conversation",
    requester: "tomas",
    createdHoursAgo: 4 * DAY,
    recallCount: 2,
    lastRecalledHoursAgo: 72,
  },
  {
    id: "mem-staging-resets",
    content: "The staging database resets every Sunday night.",
    kind: "fact",
    source: "person",
    addedBy: "tomas",
    place: "general",
    scope: "conversation",
    requester: "tomas",
    createdHoursAgo: 9 * DAY,
  },
  {
    id: "mem-nelka-reviews",
    content: "Nelka reviews copy changes on Tuesday mornings; book them before 11:00 her time.",
    kind: "commitment",
    source: "agent",
    place: "releases",
    scope: "conversation",
    requester: "nelka",
    createdHoursAgo: 5 * DAY - 2,
    recallCount: 1,
    lastRecalledHoursAgo: 90,
  },

  // Mira's own, and from her chat with Scout ("here" in that chat).
  {
    id: "mem-spend-cap",
    content: "Keep Scout's monthly spend under $40; ask Mira before long research runs.",
    kind: "decision",
    source: "person",
    addedBy: "mira",
    scope: "owner",
    createdHoursAgo: 20 * DAY,
    recallCount: 5,
    lastRecalledHoursAgo: 100,
  },
  {
    id: "mem-notes-lead-import",
    content: "Mira wants the 0.7 release notes to lead with the new history import.",
    kind: "preference",
    source: "learned",
    episode: "ep-release-notes-chat",
    scope: "episode",
    createdHoursAgo: 1 * DAY + 2,
    recallCount: 1,
    lastRecalledHoursAgo: 5,
  },
  {
    id: "mem-notes-draft-path",
    content: "Draft release notes go in docs/releases/ as 0.7.md before they're posted.",
    kind: "procedure",
    source: "agent",
    episode: "ep-release-notes-chat",
    place: "chat",
    scope: "owner",
    createdHoursAgo: 1 * DAY + 1,
  },
  {
    id: "mem-mira-review-day",
    content: "Mira reviews release notes on Wednesday afternoons.",
    kind: "commitment",
    source: "person",
    addedBy: "mira",
    place: "chat",
    scope: "owner",
    createdHoursAgo: 1 * DAY,
  },
  {
    id: "mem-one-computer",
    content: "Mira's laptop is the only computer Scout runs on.",
    kind: "fact",
    source: "agent",
    scope: "owner",
    createdHoursAgo: 30 * DAY,
    recallCount: 2,
    lastRecalledHoursAgo: 200,
  },
  {
    id: "mem-vault-key",
    content: "Deploys use the staging key from the team vault, never a personal one.",
    kind: "procedure",
    source: "migration",
    scope: "owner",
    createdHoursAgo: 40 * DAY,
    needsReview: true,
    recallCount: 6,
    lastRecalledHoursAgo: 150,
  },

  // For everyone.
  {
    id: "mem-staging-url",
    content: "Staging runs at staging.atlas.dev and is rebuilt from main every hour.",
    kind: "fact",
    source: "learned",
    episode: "ep-general-tuesday",
    scope: "workspace",
    createdHoursAgo: 8 * DAY - 3,
    recallCount: 15,
    lastRecalledHoursAgo: 3,
  },
  {
    id: "mem-hotfix",
    content:
      "For a hotfix: branch from the last tag, bump the patch version, and tag it once CI passes.",
    kind: "procedure",
    source: "learned",
    episode: "ep-general-tuesday",
    scope: "workspace",
    createdHoursAgo: 8 * DAY - 4,
    recallCount: 5,
    lastRecalledHoursAgo: 40,
  },
  {
    id: "mem-ci-time",
    content: "CI takes about 12 minutes; the desktop build is the slow part.",
    kind: "fact",
    source: "learned",
    episode: "ep-general-tuesday",
    scope: "workspace",
    createdHoursAgo: 8 * DAY - 5,
    recallCount: 9,
    lastRecalledHoursAgo: 30,
  },
  {
    id: "mem-node-version",
    content: "The app builds with Node 18.",
    kind: "fact",
    source: "learned",
    episode: "ep-freeze-day",
    scope: "workspace",
    createdHoursAgo: 24 * DAY,
    recallCount: 11,
    lastRecalledHoursAgo: 12,
    flaggedBy: "tomas",
  },
  {
    id: "mem-weekly-digest",
    content: "Scout posts a weekly digest of merged changes in #general on Fridays at 16:00.",
    kind: "commitment",
    source: "agent",
    episode: "ep-general-tuesday",
    place: "general",
    scope: "workspace",
    createdHoursAgo: 8 * DAY - 6,
    recallCount: 6,
    lastRecalledHoursAgo: 80,
  },
  {
    id: "mem-away-december",
    content: "Mira is away 23–27 December; route release questions to Tomás.",
    kind: "fact",
    source: "person",
    addedBy: "mira",
    scope: "workspace",
    createdHoursAgo: 3 * DAY,
    expiresInDays: 20,
    fixed: { hoursAgo: 2 * DAY, by: "mira" },
  },
  {
    id: "mem-code-freeze",
    content: "Code freeze for 0.6.9 until Monday 09:00.",
    kind: "decision",
    source: "learned",
    episode: "ep-freeze-day",
    scope: "workspace",
    createdHoursAgo: 24 * DAY,
    expiresInDays: -17,
    recallCount: 8,
    lastRecalledHoursAgo: 18 * DAY,
  },

  // Only where they came from.
  {
    id: "mem-import-limit",
    content: "The history import takes at most 20 sessions at once.",
    kind: "decision",
    source: "learned",
    episode: "ep-changelog-thread",
    scope: "episode",
    createdHoursAgo: 5 * DAY - 1,
    recallCount: 2,
    lastRecalledHoursAgo: 48,
  },
  {
    id: "mem-no-emoji",
    content: "Nobody wants emoji in release notes.",
    kind: "preference",
    source: "learned",
    episode: "ep-changelog-thread",
    scope: "episode",
    createdHoursAgo: 5 * DAY - 1,
    recallCount: 4,
    lastRecalledHoursAgo: 22,
  },
  {
    id: "mem-quill-export",
    content: "Quill's icon export script writes to design/export/; Scout shouldn't edit it.",
    kind: "fact",
    source: "learned",
    episode: "ep-quill-export",
    scope: "episode",
    createdHoursAgo: 12 * DAY,
  },
  {
    id: "mem-billing-flag",
    content: "The billing rewrite stays behind the billing-v2 flag until the March audit.",
    kind: "fact",
    source: "agent",
    place: "general",
    scope: "project",
    createdHoursAgo: 10 * DAY,
    recallCount: 3,
    lastRecalledHoursAgo: 120,
  },

  // Older versions, replaced (only with ?history=1).
  {
    id: "mem-release-day-v2",
    content: "Releases go out on Wednesdays after the design check.",
    kind: "decision",
    source: "learned",
    episode: "ep-freeze-day",
    scope: "workspace",
    createdHoursAgo: 24 * DAY,
    recallCount: 14,
    lastRecalledHoursAgo: 3 * DAY,
    supersededBy: { id: "mem-release-train", hoursAgo: 2 * DAY + 4 },
  },
  {
    id: "mem-release-day-v1",
    content: "Releases go out on Wednesdays.",
    kind: "decision",
    source: "migration",
    scope: "workspace",
    createdHoursAgo: 40 * DAY,
    recallCount: 20,
    lastRecalledHoursAgo: 25 * DAY,
    supersededBy: { id: "mem-release-day-v2", hoursAgo: 24 * DAY },
  },
  {
    id: "mem-changelog-wiki",
    content: "Release notes are written in the team wiki.",
    kind: "procedure",
    source: "person",
    addedBy: "mira",
    scope: "owner",
    createdHoursAgo: 30 * DAY,
    recallCount: 3,
    lastRecalledHoursAgo: 7 * DAY,
    supersededBy: { id: "mem-changelog-style", hoursAgo: 6 * DAY },
  },
];

export const DENIALS: SeedDenial[] = [
  {
    runId: "run-denial-1",
    hoursAgo: 2 * DAY,
    place: "general",
    askedBy: "tomas",
    said: "I wasn't in a release sync, so I don't know what was decided.",
    episode: "ep-release-sync",
  },
  {
    runId: "run-denial-2",
    hoursAgo: 4 * DAY,
    place: "releases",
    askedBy: "nelka",
    said: "I don't know how the changelog should be worded.",
    episode: "ep-changelog-thread",
  },
  {
    runId: "run-denial-3",
    hoursAgo: 20,
    place: "chat",
    askedBy: "mira",
    said: "I haven't talked about the 0.7 notes with you before.",
    episode: "ep-release-notes-chat",
  },
];

/** The rest of Scout's numbers. */
export const NUMBERS = {
  pinnedMax: 15,
  recalledPerRun: 4.3,
  runsThisWeek: 23,
};
