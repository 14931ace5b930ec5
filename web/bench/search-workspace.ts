// A large workspace for the search figures: 5,000 people, 300 agents and 2,000 conversations
// the viewer is in (rooms, direct messages and group messages), with names, handles, topics
// and purposes like a real one's. The same plan seeds the stand-in for the Chromium figures
// (chromium/search.spec.ts) and builds the store's maps for search.bench.ts.
import type { Conversation, Member } from "../src/lib/live";

export interface PlannedPerson {
  name: string;
  handle: string;
  title: string;
}
export interface PlannedAgent {
  name: string;
  handle: string;
  purpose: string;
  ownerHandle: string;
}
export interface PlannedRoom {
  name: string;
  topic: string;
  /** Handles of people in it besides the viewer. */
  members: string[];
}
export interface PlannedDm {
  /** Handles of people in it besides the viewer. */
  members: string[];
  /** Handles of agents brought in. */
  agents: string[];
}
export interface WorkspacePlan {
  people: PlannedPerson[];
  agents: PlannedAgent[];
  rooms: PlannedRoom[];
  dms: PlannedDm[];
}

// 50 × 100 = 5,000 distinct names; none is a seeded member's.
// prettier-ignore
const FIRST = [
  "Ada", "Amir", "Ana", "Ben", "Bo", "Carla", "Chen", "Cleo", "Dara", "Dmitri",
  "Eli", "Elif", "Emma", "Farah", "Fern", "Gus", "Hana", "Hugo", "Ines", "Ivo",
  "Jae", "Jun", "Kai", "Kofi", "Lara", "Leon", "Lina", "Luca", "Maya", "Milo",
  "Nadia", "Nico", "Noor", "Oskar", "Pia", "Priya", "Quinn", "Rafa", "Rosa", "Sami",
  "Sofia", "Tariq", "Thea", "Uma", "Vera", "Wen", "Yara", "Yusuf", "Zoe", "Zain",
];
// prettier-ignore
const LAST = [
  "Abbott", "Adeyemi", "Alves", "Andersen", "Bakker", "Banerjee", "Barros", "Bauer", "Bianchi", "Brandt",
  "Campbell", "Castro", "Chowdhury", "Costa", "Dahl", "Diaz", "Dubois", "Eze", "Farouk", "Ferreira",
  "Fischer", "Fontaine", "Frost", "Gale", "Garcia", "Gomez", "Haddad", "Hansen", "Holm", "Horvat",
  "Ibrahim", "Ines", "Ito", "Jansen", "Jensen", "Joy", "Kaur", "Keller", "Kim", "Kowalski",
  "Kruger", "Larsen", "Laurent", "Lee", "Lindqvist", "Lopez", "Mahmoud", "Marino", "Martin", "Meyer",
  "Moreau", "Murphy", "Nakamura", "Nguyen", "Novak", "Nowak", "Obi", "Olsen", "Ortiz", "Park",
  "Patel", "Perez", "Petrov", "Quinto", "Rahman", "Reyes", "Rossi", "Russo", "Sato", "Schmidt",
  "Silva", "Singh", "Sousa", "Suzuki", "Tanaka", "Torres", "Tran", "Umar", "Varga", "Vargas",
  "Vega", "Visser", "Wagner", "Walsh", "Wang", "Weber", "Wolff", "Wong", "Xu", "Yamada",
  "Yilmaz", "Young", "Zhang", "Ziegler", "Zimmer", "Zubiri", "Ahmed", "Berger", "Cruz", "Demir",
];
// prettier-ignore
const TITLES = [
  "Product designer", "Engineer", "Support lead", "Data analyst", "Account manager",
  "Engineering manager", "Researcher", "Writer", "Recruiter", "Finance",
];
// 30 × 10 = 300 agents.
// prettier-ignore
const JOBS = [
  "Triage", "Release", "Docs", "Billing", "Onboarding", "Incident", "Metrics", "Hiring",
  "Security", "Backlog", "Standup", "Design", "Legal", "Sales", "Support", "Research",
  "Roadmap", "Budget", "Payroll", "Travel", "Events", "Content", "Social", "Quality",
  "Infra", "Mobile", "Search", "Growth", "Pricing", "Feedback",
];
// prettier-ignore
const ROLES = [
  "Bot", "Helper", "Scribe", "Watcher", "Planner", "Checker", "Reviewer", "Digest", "Runner", "Keeper",
];
// 30 × 50 = 1,500 rooms.
// prettier-ignore
const TEAMS = [
  "design", "launch", "infra", "billing", "mobile", "web", "support", "sales", "marketing", "data",
  "security", "legal", "finance", "hiring", "research", "platform", "growth", "docs", "qa", "ops",
  "partners", "events", "brand", "api", "search", "payments", "onboarding", "desktop", "android", "ios",
];
// prettier-ignore
const SUBJECTS = [
  "review", "standup", "planning", "incidents", "releases", "hiring", "feedback", "metrics", "roadmap", "backlog",
  "triage", "retro", "oncall", "alerts", "budget", "offsite", "wins", "questions", "help", "announcements",
  "experiments", "research", "docs", "bugs", "support", "customers", "pricing", "contracts", "vendors", "security",
  "interviews", "onboarding", "design-crit", "launch-plan", "q3-goals", "q4-goals", "tooling", "migrations", "perf", "accessibility",
  "localization", "handoff", "demos", "notes", "reading", "random", "social", "travel", "pairing", "archive-2024",
];
export const ROOMS = TEAMS.length * SUBJECTS.length;
export const PEOPLE = FIRST.length * LAST.length;
export const AGENTS = JOBS.length * ROLES.length;
/** Conversations: every room, then direct messages with one person and groups of three. */
export const CONVERSATIONS = 2000;

const handleOf = (name: string) => name.toLowerCase().replace(/[^a-z0-9]+/g, "-");

/** The plan; the same every time. */
export function workspacePlan(): WorkspacePlan {
  const people: PlannedPerson[] = [];
  for (let i = 0; i < PEOPLE; i++) {
    // Spread so neighbours in the list don't share a first name.
    const name = `${FIRST[i % FIRST.length]} ${LAST[Math.floor(i / FIRST.length)]}`;
    people.push({ name, handle: handleOf(name), title: TITLES[i % TITLES.length]! });
  }
  const agents: PlannedAgent[] = [];
  for (let i = 0; i < AGENTS; i++) {
    const job = JOBS[i % JOBS.length]!;
    const name = `${job} ${ROLES[Math.floor(i / JOBS.length)]}`;
    agents.push({
      name,
      handle: handleOf(name),
      purpose: `Keeps ${job.toLowerCase()} moving: summaries, reminders and first drafts`,
      ownerHandle: people[(i * 17) % PEOPLE]!.handle,
    });
  }
  const someone = (n: number) => people[(n * 7919) % PEOPLE]!.handle;
  const rooms: PlannedRoom[] = [];
  for (let i = 0; i < ROOMS; i++) {
    const team = TEAMS[i % TEAMS.length]!;
    const subject = SUBJECTS[Math.floor(i / TEAMS.length)]!;
    rooms.push({
      name: `${team}-${subject}`,
      topic: i % 3 === 2 ? "" : `Where the ${team} team keeps its ${subject.replace(/-/g, " ")}`,
      members: [0, 1, 2, 3].map((k) => someone(i * 4 + k)),
    });
  }
  const dms: PlannedDm[] = [];
  for (let i = 0; rooms.length + dms.length < CONVERSATIONS; i++) {
    if (i % 10 === 9) {
      dms.push({
        members: [someone(10_000 + i), someone(20_000 + i)],
        agents: i % 20 === 19 ? [agents[i % AGENTS]!.handle] : [],
      });
    } else {
      dms.push({ members: [someone(30_000 + i)], agents: [] });
    }
  }
  return { people, agents, rooms, dms };
}

/** The store's members and conversations for the plan, as the client holds them. */
export function planMaps(plan: WorkspacePlan, viewer: Member) {
  const members = new Map<string, Member>([[viewer.id, viewer]]);
  const idOf = new Map<string, string>();
  plan.people.forEach((p, i) => {
    const id = `m-p${i}`;
    idOf.set(p.handle, id);
    members.set(id, { id, kind: "human", displayName: p.name, handle: p.handle, title: p.title });
  });
  plan.agents.forEach((a, i) => {
    const id = `m-a${i}`;
    idOf.set(a.handle, id);
    members.set(id, {
      id,
      kind: "agent",
      displayName: a.name,
      handle: a.handle,
      agent: { ownerMemberId: idOf.get(a.ownerHandle), purpose: a.purpose } as Member["agent"],
    });
  });
  const conversations = new Map<string, Conversation>();
  const ids = (handles: string[]) => [viewer.id, ...handles.map((h) => idOf.get(h)!)];
  plan.rooms.forEach((r, i) => {
    const id = `r-${i}`;
    conversations.set(id, {
      id,
      kind: "room",
      name: r.name,
      topic: r.topic,
      memberIds: ids(r.members),
      observerIds: [],
      canPost: true,
    } as Conversation);
  });
  plan.dms.forEach((d, i) => {
    const id = `d-${i}`;
    conversations.set(id, {
      id,
      kind: "dm",
      memberIds: ids(d.members),
      observerIds: [],
      canPost: true,
      agents: d.agents.map((h) => ({ memberId: idOf.get(h)! })),
    } as Conversation);
  });
  return { members, conversations };
}

/** Queries typed letter by letter: a room, a person, an agent, and one author's messages. */
export const QUERIES = ["design review", "hana costa", "triage bot", "from:@ivo-dahl"];
