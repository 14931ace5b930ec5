// The page event-details.spec.ts drives: the event details panel for a pull request of 300
// files and 20,000 diff lines (the files, steps and diff blocks carried by the message), inside
// a workspace answered by a fake server. It times mounting the panel on Summary and opening its
// Files tab, each from the start until laid out and painted. Exposes window.__pmEventDetails once
// the room's messages are in the store.
import { useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { createApi } from "../../src/lib/api/client";
import { installFakeFetch } from "../../src/lib/api/testing";
import type { Me } from "../../src/lib/api/types";
import { WorkspaceProvider, useWorkspace } from "../../src/lib/live";
import { FakePage, conversation, fakeSockets, member } from "../../src/lib/live/testing";
import { EventDetailsPanel } from "../../src/messages/events/details/EventDetailsPanel";
import type { Block, MessageRecord } from "../../src/messages/types";
import { ToastProvider } from "../../src/ui";
import "../../src/styles/index.css";

export const FILES = 300;
export const DIFF_LINES = 20_000;
const SERVER = "https://team.example.com";
const ME = member({ id: "m-me", displayName: "Ana Reyes" });
const ROOM = conversation({ id: "r-1", name: "dev", memberIds: [ME.id] });

function patchOf(i: number, lines: number): string[] {
  const out = [
    `@@ -${i * 10 + 1},${lines} +${i * 10 + 1},${lines} @@ export function part${i}() {`,
  ];
  for (let n = 1; n < lines; n++) {
    const kind = n % 5;
    out.push(
      kind === 0
        ? `-  const old${n} = read(${n});`
        : kind === 1
          ? `+  const new${n} = read(${n}, { retry: true });`
          : `   keep(${n}); // line ${n} of part ${i}`,
    );
  }
  return out;
}

const files = Array.from({ length: FILES }, (_, i) => ({
  path: `src/area${i % 12}/part${i}.ts`,
  lines: Math.floor(DIFF_LINES / FILES) + (i < DIFF_LINES % FILES ? 1 : 0),
  i,
}));
const blocks: Block[] = [
  {
    type: "event",
    icon: "pull",
    title: "Split the uploader into parts #900",
    url: "https://github.com/acme/web/pull/900",
    status: { label: "Open", tone: "info" },
    source: "acme/web · pull request #900",
    meta: [{ text: "by ana" }, { code: "parts → main" }, { text: `in ${FILES} files` }],
    body: "Every part of the uploader gets a file of its own.",
    files: files.map((f) => ({
      path: f.path,
      status: f.i % 7 === 0 ? "added" : "modified",
      additions: Math.ceil(f.lines / 5),
      deletions: Math.floor(f.lines / 5),
      url: `https://github.com/acme/web/blob/parts/${f.path}`,
    })),
  },
  {
    type: "steps",
    title: "CI",
    steps: [
      { label: "Lint", state: "done" },
      { label: "Tests", state: "failed", detail: "1 failed" },
    ],
  },
  ...files.map((f) => ({ type: "diff", filename: f.path, diff: patchOf(f.i, f.lines) })),
];
const diffLines = files.reduce((n, f) => n + f.lines, 0);

const message: MessageRecord = {
  id: "m-pr",
  roomId: ROOM.id,
  parentId: null,
  kind: "message",
  authorMemberId: "m-other",
  body: "Pull request #900",
  createdAt: new Date().toISOString(),
  bot: { id: "b-1", name: "GitHub", kind: "github" },
  blocks,
};

let show: ((round: number) => void) | null = null;
let ready = false;

function Host() {
  const ws = useWorkspace();
  const [round, setRound] = useState(0);
  show = setRound;
  if (!ready && ws.state.ready) {
    ready = true;
    void ws.loadConversation(ROOM.id).then(() => {
      window.__pmEventDetails = { run };
    });
  }
  return round ? (
    <div style={{ position: "fixed", inset: "0 0 0 auto", display: "flex" }}>
      <EventDetailsPanel key={round} roomId={ROOM.id} messageId={message.id} onClose={() => {}} />
    </div>
  ) : null;
}

function mount(): void {
  // Without the pull request feature: everything comes from the message, nothing waits.
  const workspace = { id: "w-1", name: "Atlas", capabilities: { features: [], files: true } };
  installFakeFetch({
    "GET /api/workspace": { json: workspace },
    "GET /api/members": { json: [ME] },
    "GET /api/conversations": { json: [ROOM] },
    "GET /api/gateways": { json: [] },
    "GET /api/approvals": { json: [] },
    "GET /api/permissions": { json: [] },
    "GET /api/rooms/browse": { json: [] },
    "GET /api/rooms/r-1/messages": { json: [message] },
    "GET /api/rooms/r-1/runs": { json: [] },
  });
  const me: Me = {
    user: { id: "u-1", name: "Ana Reyes", email: "ana@example.com" },
    workspace,
    workspaces: [],
    member: ME,
  };
  createRoot(document.getElementById("root")!).render(
    <ToastProvider>
      <WorkspaceProvider
        api={createApi(SERVER, "tok", "w-1")}
        account={{ server: SERVER, token: "tok", userId: "u-1", name: "Ana Reyes", email: "" }}
        me={me}
        options={{ socket: fakeSockets().factory, page: new FakePage() }}
      >
        <Host />
      </WorkspaceProvider>
    </ToastProvider>,
  );
}

/** After the next frame has been rendered: layout and paint done. */
const nextPaint = () =>
  new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));

export interface Sample {
  react: number;
  laidOut: number;
  painted: number;
}

async function timed(work: () => void): Promise<Sample> {
  const start = performance.now();
  flushSync(work);
  const react = performance.now() - start;
  void document.body.scrollHeight;
  const laidOut = performance.now() - start;
  await nextPaint();
  return { react, laidOut, painted: performance.now() - start };
}

async function run(rounds: number) {
  const summary: Sample[] = [];
  const filesTab: Sample[] = [];
  let facts = "";
  for (let round = 1; round <= rounds; round++) {
    summary.push(await timed(() => show!(round)));
    const tab = [...document.querySelectorAll<HTMLElement>("[role=tab]")].find((t) =>
      t.textContent?.startsWith("Files"),
    );
    if (!tab) throw new Error("No Files tab.");
    filesTab.push(await timed(() => tab.click()));
    const rows = document.querySelectorAll(".pm-evd__file").length;
    const drawn = document.querySelectorAll(".pm-blocks__diff-line").length;
    facts = `${rows} file rows, ${drawn} of ${diffLines.toLocaleString("en-US")} diff lines drawn`;
    flushSync(() => show!(0));
    await nextPaint();
  }
  return { summary, filesTab, facts };
}

declare global {
  interface Window {
    __pmEventDetails?: { run: typeof run };
  }
}

mount();
