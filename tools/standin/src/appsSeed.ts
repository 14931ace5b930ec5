// The showcase room's apps: "Release board" (live v2 over a retired v1, a changed draft and a
// candidate Scout asks to publish; tasks with selects and dates, enough to page; read-only
// release notes without a select field) and "Team links" (a page without data, live v1), and a
// message for each kind of app card. Built with the showcase (showcase.ts), so other tests pay
// nothing for it.
import {
  appsStore,
  cardBase,
  moveCard,
  newApp,
  newRecord,
  releaseCard,
  type AppRec,
  type MoveRequestRec,
  type RecordRec,
  type Schema,
  type VersionRec,
} from "./apps.ts";
import {
  newId,
  type ConversationRec,
  type MemberRec,
  type MessageRec,
  type State,
} from "./state.ts";

type Rec = Record<string, unknown>;

export type Put = (
  name: string,
  author: MemberRec | null,
  minutes: number,
  body: string,
  extra?: Partial<MessageRec>,
) => MessageRec;

export interface ShowcaseApps {
  board: string;
  links: string;
  /** Open request ids: "publish" (the board's candidate), "move" (the board), "archive" (links). */
  requests: Record<string, string>;
}

export interface SeedPeople {
  mira: MemberRec;
  tomas: MemberRec;
  nelka: MemberRec;
  scout: MemberRec;
}

const DAY = 86_400_000;
export const TASK_COUNT = 130;
/** The day twelve tasks are due: the 15th of this month. */
export const BUSY_DAY_COUNT = 12;

const STATUSES = ["Backlog", "In progress", "Review", "Done"];
const PRIORITIES = ["Low", "Medium", "High"];
const TAGS = ["web", "api", "docs", "design"];
const TASK_WORDS = [
  "Write the release notes",
  "Check the upgrade path",
  "Record the demo",
  "Fix the flaky upload test",
  "Review the icon set",
  "Update the pricing page",
  "Tidy the changelog",
  "Test on the slow network",
];

function boardSchema(withMilestones: boolean): Schema {
  const schema: Schema = {
    entities: {
      tasks: {
        label: "Tasks",
        titleField: "title",
        peopleCanEdit: true,
        fields: {
          title: { type: "text", label: "Title", required: true },
          status: { type: "select", label: "Status", options: STATUSES },
          priority: { type: "select", options: PRIORITIES },
          owner: { type: "person", label: "Owner" },
          due: { type: "date", label: "Due" },
          starts_at: { type: "datetime" },
          tags: { type: "multi_select", label: "Tags", options: TAGS },
          estimate: { type: "number", label: "Estimate (days)" },
          blocked: { type: "boolean" },
          link: { type: "url" },
          details: { type: "json" },
          notes: { type: "long_text" },
        },
      },
      release_notes: {
        label: "Release notes",
        titleField: "headline",
        peopleCanEdit: false,
        fields: {
          headline: { type: "text" },
          body: { type: "long_text" },
          link: { type: "url" },
        },
      },
    },
  };
  if (withMilestones) {
    schema.entities.milestones = {
      label: "Milestones",
      peopleCanEdit: true,
      fields: { name: { type: "text", required: true }, on: { type: "date", label: "On" } },
    };
  }
  return schema;
}

const day = (ms: number) => new Date(ms).toISOString().slice(0, 10);

function tasks(state: State, people: SeedPeople, count: number, now: number): RecordRec[] {
  const owners = [people.mira.id, people.tomas.id, people.nelka.id, null];
  const month = new Date(now);
  const busy = Date.UTC(month.getUTCFullYear(), month.getUTCMonth(), 15);
  return Array.from({ length: count }, (_, i) => {
    const at = new Date(now - (count - i) * 3_600_000).toISOString();
    const spread = now + (((i * 7) % 41) - 20) * DAY;
    // Only the first twelve fall on the busy day.
    const due = i < BUSY_DAY_COUNT ? busy : day(spread) === day(busy) ? spread + DAY : spread;
    const data: Rec = {
      title: `${TASK_WORDS[i % TASK_WORDS.length]} (${i + 1})`,
      status: i % 11 === 5 ? null : STATUSES[i % STATUSES.length],
      priority: PRIORITIES[i % PRIORITIES.length],
      owner: owners[i % owners.length],
      due: i >= BUSY_DAY_COUNT && i % 13 === 7 ? null : day(due),
      starts_at: new Date(due + 9 * 3_600_000).toISOString(),
      tags: TAGS.filter((_, t) => (i + t) % 3 === 0),
      estimate: (i % 5) + 0.5,
      blocked: i % 9 === 0,
      link: i % 4 === 0 ? `https://example.com/tasks/${i + 1}` : null,
      details: i % 6 === 0 ? { points: i % 8, area: TAGS[i % TAGS.length] } : null,
      notes: i % 3 === 0 ? "Agreed in the planning call.\nSecond line of notes." : "",
    };
    return newRecord(state, "tasks", data, people.scout, at, `T-${i + 1}`);
  });
}

function version(
  state: State,
  fields: Partial<VersionRec> & Pick<VersionRec, "status" | "createdAt" | "createdBy">,
): VersionRec {
  return {
    id: newId(state, "ver"),
    number: null,
    restoredFrom: null,
    publishedAt: null,
    publishedBy: null,
    note: "",
    files: 7,
    size: 52_400,
    schema: boardSchema(false),
    fromRev: 1,
    ...fields,
  };
}

/** Drops the apps of an earlier showcase in this room, then makes them again with their cards. */
export function seedShowcaseApps(
  state: State,
  room: ConversationRec,
  people: SeedPeople,
  put: Put,
  at: (minutes: number) => string,
  general: ConversationRec | undefined,
): ShowcaseApps {
  const store = appsStore(state);
  const old = new Set(store.apps.filter((a) => a.roomId === room.id).map((a) => a.id));
  store.apps = store.apps.filter((a) => !old.has(a.id));
  store.publishRequests = store.publishRequests.filter((r) => !old.has(r.appId));
  store.moveRequests = store.moveRequests.filter((r) => !old.has(r.appId));
  const { mira, tomas, scout } = people;
  const now = Date.now();
  const ago = (days: number) => new Date(now - days * DAY).toISOString();
  const act = (actorId: string, text: string, when: string) => ({
    id: newId(state, "act"),
    actorId,
    text,
    at: when,
  });

  // ---- Release board ----
  const board = newApp(state, room, scout, ago(6));
  const v1 = version(state, {
    number: 1,
    status: "retired",
    createdAt: ago(6),
    createdBy: scout.id,
    publishedAt: ago(6),
    publishedBy: mira.id,
    note: "First board: tasks by status.",
    files: 5,
    size: 40_100,
  });
  const v2 = version(state, {
    number: 2,
    status: "live",
    createdAt: ago(2),
    createdBy: scout.id,
    publishedAt: ago(2),
    publishedBy: mira.id,
    note: "Adds release notes and a calendar of due days.",
    fromRev: 2,
  });
  const candidate = version(state, {
    status: "candidate",
    createdAt: at(-30),
    createdBy: scout.id,
    note: "Adds **milestones** to the board.\nNew entity: milestones (name, on)",
    files: 8,
    size: 58_900,
    schema: boardSchema(true),
    fromRev: 3,
  });
  Object.assign(board, {
    name: "Release board",
    icon: "kanban",
    description: "Tasks for the 2.4 release, by status and due day.",
    updatedAt: at(-30),
    draft: { schema: boardSchema(true), files: 8, size: 58_900, rev: 3 },
    networkAllow: ["https://api.example.com"],
    versions: [v1, v2, candidate],
    activity: [
      act(scout.id, "made the draft", ago(6)),
      act(mira.id, "published v1", ago(6)),
      act(mira.id, "published v2", ago(2)),
      act(scout.id, "asked to publish a new version", at(-30)),
    ],
    views: [
      {
        id: newId(state, "view"),
        entity: "tasks",
        name: "Board by status",
        kind: "board",
        config: { filter: [], groupBy: "status" },
      },
    ],
    readingAutomations: 1,
  });
  const live = tasks(state, people, TASK_COUNT, now);
  live[0]!.comments.push(
    { id: newId(state, "cmt"), authorId: tomas.id, body: "Started on this.", createdAt: ago(1) },
    {
      id: newId(state, "cmt"),
      authorId: scout.id,
      body: "Draft is in the doc.",
      createdAt: ago(0.5),
    },
  );
  const notes = ["Faster search", "Pinned messages per room", "Better keyboard support"].map(
    (headline, i) =>
      newRecord(
        state,
        "release_notes",
        { headline, body: `${headline}, in detail.`, link: "https://example.com/launch-notes" },
        scout,
        ago(3 - i),
      ),
  );
  const milestones = [
    ["Code freeze", 3],
    ["Release", 10],
  ].map(([name, days]) =>
    newRecord(state, "milestones", { name, on: day(now + Number(days) * DAY) }, scout, at(-31)),
  );
  board.records = {
    live: [...live, ...notes],
    preview: [...tasks(state, people, 20, now), ...milestones],
  };

  // ---- Team links: a page without data, shared with the workspace ----
  const links = newApp(state, room, scout, ago(9));
  const links1 = version(state, {
    number: 1,
    status: "live",
    createdAt: ago(9),
    createdBy: scout.id,
    publishedAt: ago(9),
    publishedBy: tomas.id,
    note: "One page of links.",
    files: 1,
    size: 2_300,
    schema: { entities: {} },
  });
  Object.assign(links, {
    name: "Team links",
    icon: "📄",
    description: "Where the team's documents live.",
    visibility: "workspace",
    updatedAt: ago(9),
    versions: [links1],
    activity: [act(scout.id, "made the draft", ago(9)), act(tomas.id, "published v1", ago(9))],
  });
  store.apps.push(board, links);

  // ---- Cards, before the rest of the showcase ----
  const card = (app: AppRec, fields: Rec) => ({
    app: { ...cardBase(app), ...releaseCard(fields) },
  });
  put("appPublished", scout, -40, "Published v2 of Release board.", {
    ...card(board, {
      card: "published",
      status: "published",
      versionId: v2.id,
      number: 2,
      note: v2.note,
      decidedBy: mira.id,
    }),
  });
  put("appPreview", scout, -36, "A preview of the Release board draft.", {
    ...card(board, { card: "preview", status: "open", note: "Milestones, ready to look at." }),
  });
  const requestId = newId(state, "apr");
  const request = put(
    "appPublishRequest",
    scout,
    -30,
    "Asks to publish a new version of Release board.",
    {
      ...card(board, {
        card: "publish_request",
        status: "open",
        versionId: candidate.id,
        note: candidate.note,
        externalHosts: ["api.example.com", "cdn.example.net"],
        requestId,
      }),
    },
  );
  store.publishRequests.push({
    id: requestId,
    appId: board.id,
    versionId: candidate.id,
    agentId: scout.id,
    messageId: request.id,
    status: "open",
    decidedBy: null,
  });
  const requests: Record<string, string> = { publish: requestId };

  const moveRequest = (
    app: AppRec,
    name: string,
    minutes: number,
    to: ConversationRec | null,
    why: string,
  ) => {
    const kind = to ? "move" : "archive";
    const request: MoveRequestRec = {
      id: newId(state, "amr"),
      appId: app.id,
      kind,
      agentId: scout.id,
      requesterId: mira.id,
      toRoomId: to?.id ?? null,
      why,
      messageId: "",
      status: "open",
    };
    const body = to
      ? `Asks to move ${app.name} to #${to.name ?? "general"}.`
      : `Asks to archive ${app.name}.`;
    const move = moveCard(state, app, request, to);
    request.messageId = put(name, scout, minutes, body, { app: { ...cardBase(app), move } }).id;
    store.moveRequests.push(request);
    requests[kind] = request.id;
  };
  moveRequest(board, "appMoveRequest", -25, general ?? null, "The whole team tracks the release.");
  moveRequest(links, "appArchiveRequest", -20, null, "Nobody has opened it in weeks.");
  return { board: board.id, links: links.id, requests };
}
