// Seeded relays and the event messages they post in the showcase room, and the pull requests'
// details the GitHub and Bitbucket relays read on demand.
//
// Relays (made or reset by POST /_control/messages/showcase, or by POST /_control/relays/seed
// {workspaceId?} which answers their ids by key: github, ledger, pulse, polyglot…; ids
// as below in Atlas, with "-{workspaceId}" after them in any other workspace):
// - "relay-github" GitHub (kind github, the workspace's; no direct messages).
// - "relay-ledger" Ledger (custom, Mira's, every permission, webhook with every event, a
//   token "…k3Qz", /numbers and /release, actions "summarise" and "file-bug", shared with code
//   "LedgerShare24" and installed in Birch Studio as "relay-ledger-birch", which hasn't allowed
//   commands and message actions yet; activity of every kind, one entry older than 30 days).
// - "relay-pulse" Pulse (custom, Nelka's, Post only, one incoming webhook "Grafana alerts" into
//   #general, no token, no direct messages).
// - "relay-polyglot" Polyglot (installed from Birch Studio's "relay-polyglot-birch", Tomás's
//   there, shared with code "PolyglotBirch1"; it now also asks for People).
// - "relay-vercel" Vercel and "relay-bitbucket" Bitbucket (feed relays).
// Showcase messages (their ids come back in `ids` under these names):
// - githubPull: GitHub pull request #42 (files, a diff block, two steps groups with a failing
//   check, facts with reviews and checks, a 240-line log); its details have a description and
//   5 files, one without a patch.
// - githubPullMany: pull request #57 with 12 files; its details send none of their patches.
// - githubRun: a failed Actions run on main (two jobs as steps groups, a log).
// - githubPush: "pushed 3 new commits to main" with three commit items.
// - vercelDeploy: a production deploy (steps, log). bitbucketPull: merged pull request #7.
// - relayCard: Ledger's older-style card with content (eyebrow, state, meta, body, items, code,
//   fields, links, context); relayCardClassic: one without content; cardBlock: a card block.
// Controls: PUT /_control/relays/pull {messageId, error? (the details answer 502 with it; null
// clears), truncated? (only the first 3 files, marked cut), patches? (false drops them)}.
import type { Put } from "./appsSeed.ts";
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Router } from "./http.ts";
import { addRelay, perState, resetRelay, type RelayActivity, type RelayRec } from "./relays.ts";
import { workspaceOf } from "./named.ts";
import { conversationFor, inWorkspace } from "./rest.ts";
import {
  addMessage,
  type ConversationRec,
  type MemberRec,
  type State,
  type WorkspaceRec,
} from "./state.ts";

const MINUTE = 60_000;
const DAY = 24 * 60 * MINUTE;
const ago = (ms: number) => new Date(Date.now() - ms).toISOString();
const hashOfNothing = "0".repeat(64);

export interface SeededRelays {
  github: RelayRec;
  ledger: RelayRec;
  pulse: RelayRec;
  polyglot: RelayRec | null;
  vercel: RelayRec;
  bitbucket: RelayRec;
}

/** A relay with this id and these fields: made, brought back, or reset to them. */
function ensure(
  state: State,
  ws: WorkspaceRec,
  id: string,
  name: string,
  fields: Partial<RelayRec>,
): RelayRec {
  const member = state.members.find((m) => m.id === id);
  if (!member) return addRelay(state, ws, name, { ...fields, memberId: id });
  member.removedAt = null;
  return resetRelay(state, member, fields);
}

function roomIn(state: State, ws: WorkspaceRec, name: string): ConversationRec | undefined {
  return state.conversations.find(
    (c) => c.workspaceId === ws.id && c.kind === "room" && c.name === name,
  );
}

function activity(entries: [string, string, string | null, RelayActivity["via"], number][]) {
  return entries.map(([action, detail, roomId, via, minutesAgo], i) => ({
    id: `ra-seed-${i + 1}`,
    action,
    detail,
    roomId,
    via,
    at: ago(minutesAgo * MINUTE),
  }));
}

/** The seeded relays of a workspace (see the top of this file). */
export function seedRelays(state: State, ws: WorkspaceRec): SeededRelays {
  const suffix = ws.id === "w-atlas" ? "" : `-${ws.id}`;
  const live = state.members.filter((m) => m.workspaceId === ws.id && m.removedAt === null);
  const humans = live.filter((m) => m.kind === "human");
  const owner = humans.find((m) => m.role === "owner") ?? humans[0];
  const other = humans.find((m) => m !== owner && m.role !== "owner") ?? owner;
  const rooms = (...names: string[]) =>
    names.flatMap((n) => {
      const room = roomIn(state, ws, n);
      return room ? [room.id] : [];
    });
  const general = roomIn(state, ws, "general")?.id ?? null;
  const showcase = roomIn(state, ws, "showcase")?.id ?? null;

  const github = ensure(state, ws, `relay-github${suffix}`, "GitHub", {
    kind: "github",
    permissions: ["post", "read", "react", "people"],
    rooms: rooms("showcase", "general"),
    lastUsedAt: ago(5 * MINUTE),
    takesDms: false,
  });
  const ledger = ensure(state, ws, `relay-ledger${suffix}`, "Ledger", {
    description: "Weekly numbers, release checks and the books.",
    createdBy: owner?.id ?? null,
    permissions: ["post", "read", "react", "commands", "people", "message-actions"],
    rooms: rooms("general", "showcase"),
    lastUsedAt: ago(40 * MINUTE),
    token: { hash: hashOfNothing, hint: "k3Qz", createdAt: ago(12 * DAY) },
    eventUrl: "https://ledger.example.com/pellmora/events",
    events: ["dm", "mention", "reply", "message", "reaction"],
    signing: { hash: hashOfNothing },
    commands: [
      { name: "numbers", description: "This week's numbers", usage: "[week]" },
      { name: "release", description: "Where a release stands", usage: "[version]" },
    ],
    messageActions: [
      { id: "summarise", label: "Summarise for me" },
      { id: "file-bug", label: "File a bug" },
    ],
    distributable: true,
    installCode: `LedgerShare24${suffix}`,
    activity: activity([
      ["post", "Weekly numbers", showcase, "token", 40],
      ["edit", "Weekly numbers", showcase, "token", 38],
      ["event", "mention", general, "server", 90],
      ["command", "/numbers", general, "webhook", 120],
      ["action", "Summarise for me", showcase, "server", 150],
      ["react", ":shipit:", showcase, "token", 160],
      ["refused", "Tried to post in #random, which it isn't in", null, "token", 200],
      ["post", "Last month's numbers", general, "token", 45 * 24 * 60],
    ]),
  });
  const pulse = ensure(state, ws, `relay-pulse${suffix}`, "Pulse", {
    description: "Uptime checks for the public site.",
    createdBy: other?.id ?? null,
    permissions: ["post"],
    rooms: rooms("general"),
    lastUsedAt: ago(3 * DAY),
    webhooks: general
      ? [
          {
            id: `wh-pulse${suffix}`,
            name: "Grafana alerts",
            roomId: general,
            hash: hashOfNothing,
            hint: "9fQe",
            lastUsedAt: ago(3 * DAY),
          },
        ]
      : [],
  });
  const vercel = ensure(state, ws, `relay-vercel${suffix}`, "Vercel", {
    kind: "vercel",
    permissions: ["post"],
    rooms: rooms("showcase"),
    lastUsedAt: ago(70 * MINUTE),
    takesDms: false,
  });
  const bitbucket = ensure(state, ws, `relay-bitbucket${suffix}`, "Bitbucket", {
    kind: "bitbucket",
    permissions: ["post", "read"],
    rooms: rooms("showcase"),
    lastUsedAt: ago(2 * DAY),
    takesDms: false,
  });

  // Atlas and Birch Studio share a relay each way.
  let polyglot: RelayRec | null = null;
  const birch = state.workspaces.find((w) => w.id === "w-birch");
  if (ws.id === "w-atlas" && birch) {
    const birchOwner = state.members.find(
      (m) => m.workspaceId === birch.id && m.role === "owner" && m.removedAt === null,
    );
    const origin = ensure(state, birch, "relay-polyglot-birch", "Polyglot", {
      description: "Translates messages into the languages your team reads.",
      createdBy: birchOwner?.id ?? null,
      permissions: ["post", "people", "message-actions"],
      rooms: state.conversations
        .filter((c) => c.workspaceId === birch.id && c.name === "general")
        .map((c) => c.id),
      eventUrl: "https://polyglot.example.net/hooks",
      events: ["dm", "mention"],
      signing: { hash: hashOfNothing },
      messageActions: [{ id: "translate", label: "Translate" }],
      distributable: true,
      installCode: "PolyglotBirch1",
    });
    polyglot = ensure(state, ws, "relay-polyglot", "Polyglot", {
      originId: origin.id,
      createdBy: owner?.id ?? null,
      permissions: ["post", "message-actions"],
      rooms: rooms("showcase"),
      lastUsedAt: ago(2 * 60 * MINUTE),
    });
    ensure(state, birch, "relay-ledger-birch", "Ledger", {
      originId: ledger.id,
      createdBy: birchOwner?.id ?? null,
      permissions: ["post", "read"],
      declined: ["react", "people"],
      rooms: state.conversations
        .filter((c) => c.workspaceId === birch.id && c.name === "launch")
        .map((c) => c.id),
    });
  }
  return { github, ledger, pulse, polyglot, vercel, bitbucket };
}

// ---- Pull requests' details ----

interface PullFile {
  filename: string;
  status: string;
  additions: number;
  deletions: number;
  blob_url: string;
  patch?: string;
}

interface PullFixture {
  service: "github" | "bitbucket";
  description: string;
  files: PullFile[];
  truncated: boolean;
  error: string | null;
}

const pullsOf = perState(() => new Map<string, PullFixture>());

/** How many files a cut answer keeps. */
const CUT_AT = 3;

export function eventSeedApi(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  for (const service of ["github", "bitbucket"] as const) {
    const label = service === "github" ? "GitHub" : "Bitbucket";
    const feature = service === "github" ? "github-pull-details" : "bitbucket";
    r.on("GET", `/api/messages/:messageId/${service}/pull`, (ctx) => {
      const st = controls.state;
      const at = inWorkspace(st, ctx);
      const m = st.messages.find((x) => x.id === ctx.params.messageId && !x.deleted);
      if (!m) throw new HttpError(404, "That message isn't here.");
      conversationFor(st, at, m.roomId);
      if (!at.ws.features.includes(feature)) {
        throw new HttpError(403, `Pull request details from ${label} aren't turned on here.`);
      }
      const fixture = pullsOf(st).get(m.id);
      if (m.bot?.kind !== service || !fixture || fixture.service !== service) {
        throw new HttpError(404, `That message isn't about a ${label} pull request.`);
      }
      if (fixture.error) throw new HttpError(502, fixture.error);
      return {
        description: fixture.description,
        files: fixture.truncated ? fixture.files.slice(0, CUT_AT) : fixture.files,
        truncated: fixture.truncated,
      };
    });
  }
  return r;
}

export function eventSeedControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  // {workspaceId?}: the seeded relays, without the showcase room's messages.
  r.on("POST", "/_control/relays/seed", ({ body }) => {
    const ws = workspaceOf(controls.state, body);
    const seeded = seedRelays(controls.state, ws);
    return Object.fromEntries(Object.entries(seeded).map(([k, rec]) => [k, rec?.id ?? null]));
  });

  // {messageId, error?, truncated?, patches?}: how that message's pull request details answer.
  r.on("PUT", "/_control/relays/pull", ({ body }) => {
    const fixture = pullsOf(controls.state).get(text(body, "messageId"));
    if (!fixture) throw new HttpError(404, "That message has no pull request details.");
    const error = field(body, "error");
    if (typeof error === "string" || error === null) fixture.error = error || null;
    const truncated = field(body, "truncated");
    if (typeof truncated === "boolean") fixture.truncated = truncated;
    if (field(body, "patches") === false) {
      fixture.files = fixture.files.map(({ patch: _p, ...rest }) => rest);
    }
    return { ...fixture, files: fixture.files.length };
  });

  // {workspaceId?, files?, lines?}: a GitHub pull request of that many files and diff lines
  // (300 and 20,000) posted in #general, for the details panel's benchmark: the card lists every
  // file with a diff block each, and its details answer the same files. Answers {roomId,
  // messageId}.
  r.on("POST", "/_control/relays/big-pull", ({ body }) => {
    const st = controls.state;
    const ws = workspaceOf(st, body);
    const room = roomIn(st, ws, "general");
    if (!room) throw new HttpError(404, "That workspace has no #general.");
    const count = Number(field(body, "files") ?? 300);
    const lines = Number(field(body, "lines") ?? 20_000);
    if (!(count >= 1 && lines >= count)) throw new HttpError(400, "Ask for a file or more.");
    const relays = seedRelays(st, ws);
    const files = bigPullFiles(count, lines);
    const m = addMessage(st, room, null, `Pull request #900 opened: Split the uploader`);
    m.bot = { id: relays.github.id, name: "GitHub", kind: relays.github.kind };
    m.blocks = [
      {
        type: "event",
        icon: "pull",
        tone: "info",
        title: "Split the uploader into parts",
        url: `${GH}/pull/900`,
        status: { label: "Open", tone: "info" },
        source: `${REPO} · pull request #900`,
        meta: [{ text: "by mira-okafor" }, { code: "parts → main" }, { text: `in ${count} files` }],
        body: "Every part of the uploader gets a file of its own.",
        files: eventFiles(files),
      },
      ...files.map((f) => ({ type: "diff", filename: f.filename, diff: f.patch })),
    ];
    pullsOf(st).set(m.id, {
      service: "github",
      description: "Every part of the uploader gets a file of its own.",
      files,
      truncated: false,
      error: null,
    });
    return { roomId: room.id, messageId: m.id };
  });
  return r;
}

/** `count` files whose patches hold `lines` lines between them. */
function bigPullFiles(count: number, lines: number): PullFile[] {
  return Array.from({ length: count }, (_, i) => {
    const n = Math.floor(lines / count) + (i < lines % count ? 1 : 0);
    const patch = [`@@ -${i * 10 + 1},${n} +${i * 10 + 1},${n} @@ export function part${i}() {`];
    for (let k = 1; k < n; k++) {
      patch.push(
        k % 5 === 0
          ? `-  const old${k} = read(${k});`
          : k % 5 === 1
            ? `+  const new${k} = read(${k}, { retry: true });`
            : `   keep(${k}); // line ${k} of part ${i}`,
      );
    }
    const path = `src/area${i % 12}/part${i}.ts`;
    return {
      filename: path,
      status: i % 7 === 0 ? "added" : "modified",
      additions: Math.ceil(n / 5),
      deletions: Math.floor(n / 5),
      blob_url: `${GH}/blob/parts/${path}`,
      patch: patch.join("\n"),
    };
  });
}

// ---- The showcase's event messages ----

const REPO = "fernhill/web";
const GH = `https://github.com/${REPO}`;

const RETRY_PATCH = [
  "@@ -0,0 +1,14 @@",
  "+// Uploads that fail on a flaky network try again, waiting longer each time.",
  "+export async function withRetry<T>(task: () => Promise<T>, tries = 3): Promise<T> {",
  "+  let wait = 500;",
  "+  for (let i = 1; ; i++) {",
  "+    try {",
  "+      return await task();",
  "+    } catch (error) {",
  "+      if (i >= tries) throw error;",
  "+      await new Promise((done) => setTimeout(done, wait));",
  "+      wait *= 2;",
  "+    }",
  "+  }",
  "+}",
].join("\n");

const UPLOADER_PATCH = [
  '@@ -12,9 +12,10 @@ import { request } from "../lib/api";',
  ' import { progressOf } from "./progress";',
  '+import { withRetry } from "./retry";',
  " ",
  " export async function upload(file: File, to: string) {",
  '-  const answer = await request(to, { method: "PUT", body: file });',
  '+  const answer = await withRetry(() => request(to, { method: "PUT", body: file }));',
  "   if (!answer.ok) throw new Error(`The upload failed: ${answer.status}`);",
  "   return progressOf(answer);",
  " }",
  "@@ -40,6 +41,7 @@ export function cancel(id: string) {",
  "   const pending = uploads.get(id);",
  "   pending?.abort();",
  "+  uploads.delete(id);",
  " }",
  "\\ No newline at end of file",
].join("\n");

const TEST_PATCH = [
  "@@ -1,5 +1,22 @@",
  ' import { describe, expect, it, vi } from "vitest";',
  '+import { withRetry } from "./retry";',
  " ",
  '+describe("withRetry", () => {',
  '+  it("tries three times, then gives up", async () => {',
  '+    const task = vi.fn().mockRejectedValue(new Error("offline"));',
  '+    await expect(withRetry(task)).rejects.toThrow("offline");',
  "+    expect(task).toHaveBeenCalledTimes(3);",
  "+  });",
  "+});",
].join("\n");

function pullFiles(): PullFile[] {
  const blob = (path: string) => `${GH}/blob/retry-uploads/${path}`;
  return [
    {
      filename: "src/uploads/retry.ts",
      status: "added",
      additions: 14,
      deletions: 0,
      blob_url: blob("src/uploads/retry.ts"),
      patch: RETRY_PATCH,
    },
    {
      filename: "src/uploads/uploader.ts",
      status: "modified",
      additions: 3,
      deletions: 1,
      blob_url: blob("src/uploads/uploader.ts"),
      patch: UPLOADER_PATCH,
    },
    {
      filename: "src/uploads/retry.test.ts",
      status: "added",
      additions: 17,
      deletions: 0,
      blob_url: blob("src/uploads/retry.test.ts"),
      patch: TEST_PATCH,
    },
    {
      filename: "docs/uploads.md",
      status: "modified",
      additions: 150,
      deletions: 36,
      blob_url: blob("docs/uploads.md"),
      patch:
        "@@ -3,4 +3,5 @@\n ## Retries\n-Uploads fail at once.\n+Uploads try three times.\n+The wait doubles each time.\n ",
    },
    {
      // Binary: no patch.
      filename: "docs/retry-timeline.png",
      status: "added",
      additions: 0,
      deletions: 0,
      blob_url: blob("docs/retry-timeline.png"),
    },
  ];
}

const ICON_FILES = [
  "arrow-left",
  "arrow-right",
  "bell",
  "calendar",
  "check",
  "close",
  "folder",
  "home",
  "search",
  "settings",
  "star",
  "user",
];

/** The renamed icons of pull request #57: no patches. */
function iconFiles(): PullFile[] {
  return ICON_FILES.map((n) => ({
    filename: `src/icons/${n}.svg`,
    status: "renamed",
    additions: 0,
    deletions: 0,
    blob_url: `${GH}/blob/icons-rename/src/icons/${n}.svg`,
  }));
}

/** A pull request's files as an event block lists them. */
function eventFiles(files: PullFile[]) {
  return files.map((f) => ({
    path: f.filename,
    status: f.status,
    additions: f.additions,
    deletions: f.deletions,
    url: f.blob_url,
  }));
}

function ciLog(): string {
  const lines: string[] = [];
  for (let i = 1; i <= 228; i++) lines.push(`  ✓ uploads › case ${i} (${(i % 7) + 2} ms)`);
  lines.push(
    "  ✕ uploads › retries a failed part three times (31 ms)",
    "    Error: expect(received).toHaveBeenCalledTimes(expected)",
    "    Expected number of calls: 3",
    "    Received number of calls: 1",
    "      at src/uploads/uploader.test.ts:88:18",
    "  ✕ uploads › gives up after the third try (12 ms)",
    "    AssertionError: expected promise to reject",
    "",
    "Tests: 2 failed, 228 passed, 230 total",
    "Error: Process completed with exit code 1.",
  );
  return lines.join("\n");
}

/** The showcase's relay messages, between the app cards and the intro. */
export function putEventMessages(
  relays: SeededRelays,
  put: Put,
  at: (minutes: number) => string,
  state: State,
  agent: MemberRec | null,
): void {
  const bot = (rec: RelayRec, name: string) => ({ id: rec.id, name, kind: rec.kind });
  const github = bot(relays.github, "GitHub");
  const fixtures = pullsOf(state);

  const pr = put("githubPull", null, -18, "Pull request #42 opened: Retry failed uploads", {
    bot: github,
    blocks: [
      {
        type: "event",
        icon: "pull",
        tone: "info",
        title: "Retry failed uploads with `withRetry`",
        url: `${GH}/pull/42`,
        status: { label: "Open", tone: "info" },
        time: at(-18),
        source: `${REPO} · pull request #42`,
        meta: [
          { text: "by mira-okafor" },
          { code: "retry-uploads → main" },
          { text: "+184 -37" },
          { text: "in 5 files" },
          { text: "uploads, reliability" },
        ],
        body: "Uploads that fail on a flaky network now try three times before giving up.",
        files: eventFiles(pullFiles()),
        log: ciLog(),
      },
      {
        type: "steps",
        title: "CI",
        steps: [
          { label: "Lint", state: "done", detail: "12 s" },
          { label: "Type check", state: "done", detail: "31 s" },
          { label: "Unit tests", state: "failed", detail: "2 failed, 228 passed" },
          { label: "Build", state: "done", detail: "1 min 4 s" },
        ],
      },
      {
        type: "steps",
        title: "Preview deploy",
        steps: [
          { label: "Build preview", state: "done" },
          { label: "Smoke test", state: "running" },
          { label: "Publish", state: "waiting" },
          { label: "Notify", state: "skipped" },
        ],
      },
      {
        type: "facts",
        facts: [
          {
            label: "Reviews",
            value: "nelka-dev approved · tomas-berg asked for changes · waiting on scout",
          },
          { label: "Checks", value: "1 failing, 7 passed" },
          { label: "Milestone", value: "[2.5](https://github.com/fernhill/web/milestone/5)" },
        ],
      },
      { type: "diff", filename: "src/uploads/retry.ts", diff: RETRY_PATCH },
    ],
  });
  fixtures.set(pr.id, {
    service: "github",
    description:
      "Uploads that fail on a flaky network now **try three times**, waiting longer each time.\n\n" +
      "- `withRetry` wraps any task\n- the uploader uses it for every part\n\n" +
      "Closes [#38](https://github.com/fernhill/web/issues/38).",
    files: pullFiles(),
    truncated: false,
    error: null,
  });

  const many = put("githubPullMany", null, -16, "Pull request #57 opened: Rename the icon set", {
    bot: github,
    blocks: [
      {
        type: "event",
        icon: "pull",
        tone: "info",
        title: "Rename the icon set",
        url: `${GH}/pull/57`,
        status: { label: "Draft", tone: "neutral" },
        time: at(-16),
        source: `${REPO} · pull request #57`,
        meta: [{ text: "by nelka-dev" }, { code: "icons-rename → main" }, { text: "in 12 files" }],
        files: eventFiles(iconFiles()),
      },
    ],
  });
  fixtures.set(many.id, {
    service: "github",
    description: "Every icon gets the name it has in the design files.",
    files: iconFiles(),
    truncated: false,
    error: null,
  });

  put("githubRun", null, -15, "CI failed on main", {
    bot: github,
    blocks: [
      {
        type: "event",
        icon: "run",
        tone: "danger",
        title: "CI failed on `main`",
        url: `${GH}/actions/runs/1482`,
        status: { label: "failed", tone: "danger" },
        time: at(-15),
        source: `${REPO} · actions #1482`,
        meta: [{ text: "by tomas-berg" }, { code: "main" }],
        log: ciLog(),
      },
      {
        type: "steps",
        title: "test (node 20)",
        steps: [
          { label: "Set up job", state: "done" },
          { label: "Install", state: "done", detail: "22 s" },
          { label: "Test", state: "failed", detail: "2 failed" },
        ],
      },
      {
        type: "steps",
        title: "build",
        steps: [
          { label: "Set up job", state: "done" },
          { label: "Build", state: "skipped" },
        ],
      },
    ],
  });

  put("githubPush", null, -14, "Tomás pushed 3 new commits to main", {
    bot: github,
    blocks: [
      {
        type: "event",
        icon: "commit",
        tone: "neutral",
        title: "pushed 3 new commits to main",
        url: `${GH}/compare/4f1c2e0...9a7b3d1`,
        time: at(-14),
        source: `${REPO} · push`,
        meta: [{ text: "by tomas-berg" }],
        items: [
          {
            label: "1d2e3f4",
            url: `${GH}/commit/1d2e3f4`,
            text: "Count upload retries in the log",
          },
          { label: "5a6b7c8", url: `${GH}/commit/5a6b7c8`, text: "Fix the retry wait on Safari" },
          { label: "9a7b3d1", url: `${GH}/commit/9a7b3d1`, text: "Bump the upload timeout" },
        ],
      },
    ],
  });

  put("vercelDeploy", null, -12, "Production deploy of web is ready", {
    bot: bot(relays.vercel, "Vercel"),
    blocks: [
      {
        type: "event",
        icon: "deploy",
        tone: "success",
        title: "Production deploy of `web`",
        url: "https://vercel.com/fernhill/web/deployments/dpl_7Hq2",
        status: { label: "Ready", tone: "success" },
        time: at(-12),
        source: "web · production",
        meta: [{ text: "by mira-okafor" }, { code: "main" }, { text: "took 48 s" }],
        log: "Cloning github.com/fernhill/web (main)\nInstalling dependencies\nBuilding\nBuild completed in 41 s\nDeploying to production\nReady: https://web.example.com",
      },
      {
        type: "steps",
        title: "Deploy",
        steps: [
          { label: "Build", state: "done", detail: "41 s" },
          { label: "Deploy", state: "done", detail: "7 s" },
        ],
      },
    ],
  });

  const merged = put("bitbucketPull", null, -10, "Pull request #7 merged: Move the build", {
    bot: bot(relays.bitbucket, "Bitbucket"),
    blocks: [
      {
        type: "event",
        icon: "merge",
        tone: "merged",
        title: "Move the build to pipelines #7",
        url: "https://bitbucket.org/fernhill/api/pull-requests/7",
        status: { label: "merged", tone: "merged" },
        time: at(-10),
        source: "fernhill/api · pull request #7",
        meta: [{ text: "by nelka-dev" }, { code: "pipelines → main" }],
      },
    ],
  });
  fixtures.set(merged.id, {
    service: "bitbucket",
    description: "The build runs in Bitbucket Pipelines now; the old runner goes next week.",
    files: [
      {
        filename: "bitbucket-pipelines.yml",
        status: "added",
        additions: 4,
        deletions: 0,
        blob_url: "https://bitbucket.org/fernhill/api/src/pipelines/bitbucket-pipelines.yml",
        patch:
          "@@ -0,0 +1,4 @@\n+pipelines:\n+  default:\n+    - step:\n+        script: [make test]",
      },
      {
        filename: ".ci/runner.sh",
        status: "removed",
        additions: 0,
        deletions: 2,
        blob_url: "https://bitbucket.org/fernhill/api/src/main/.ci/runner.sh",
        patch: "@@ -1,2 +0,0 @@\n-#!/bin/sh\n-make test",
      },
    ],
    truncated: false,
    error: null,
  });

  const ledger = bot(relays.ledger, "Ledger");
  put("relayCard", null, -8, "Version 2.4 is live", {
    bot: ledger,
    card: {
      icon: "release",
      tone: "info",
      state: { label: "Shipped", tone: "success" },
      eyebrow: "Release 2.4",
      title: "Version 2.4 is live",
      url: "https://ledger.example.com/releases/2.4",
      meta: [{ text: "by tomas-berg" }, { code: "v2.4.0" }],
      body: "Faster search, pinned messages per room and better keyboard support in the picker. Every region took it without downtime, and the old search index goes next week.",
      items: [
        {
          label: "Changelog",
          url: "https://ledger.example.com/releases/2.4/changes",
          text: "18 changes",
        },
        { label: "Known issues", text: "None yet" },
      ],
      code: "build 1482 ✓\ndeploy eu-west ✓\ndeploy us-east ✓\ndeploy ap-south ✓\nsmoke tests ✓\ncache warm ✓\nannounce ✓",
      fields: [
        { title: "Regions", value: "all three", short: true },
        { title: "Downtime", value: "none", short: true },
      ],
      links: [
        { label: "Open on GitHub", url: `${GH}/releases/tag/v2.4.0` },
        { label: "Release notes", url: "https://ledger.example.com/releases/2.4/notes" },
      ],
      context: "Posted by Ledger's release job",
    },
  });
  put("relayCardClassic", null, -6, "Invoice 1042 paid", {
    bot: ledger,
    card: {
      title: "Invoice 1042 paid",
      url: "https://ledger.example.com/invoices/1042",
      fields: [
        { title: "Amount", value: "€1,200", short: true },
        { title: "Customer", value: "Birch Studio", short: true },
        { title: "Note", value: "Paid a week early.", short: false },
      ],
      links: [{ label: "Open the invoice", url: "https://ledger.example.com/invoices/1042" }],
      context: "Ledger · billing",
    },
  });
  put("cardBlock", agent, -4, "Where the release stands", {
    blocks: [
      {
        type: "card",
        icon: "release",
        tone: "warning",
        state: { label: "At risk", tone: "warning" },
        eyebrow: "Release 2.5",
        title: "Two checks still failing",
        meta: [{ text: "due Friday" }],
        body: "The upload retries fail on Safari; the icon rename waits for review.",
      },
    ],
  });
}
