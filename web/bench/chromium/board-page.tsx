// The page board.spec.ts drives: the Work view's board over 2,000 cards in seven status columns,
// inside a workspace answered by a fake server. It times a render from the start until the cards
// are laid out and painted, and a drag carried over every column: which columns re-render and
// what each drag event costs. Exposes window.__pmBoard once the workspace has its members.
import { useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { createApi } from "../../src/lib/api/client";
import { installFakeFetch } from "../../src/lib/api/testing";
import type { Me, Todo } from "../../src/lib/api/types";
import { WorkspaceProvider, useWorkspace, type Member } from "../../src/lib/live";
import { FakePage, fakeSockets, member } from "../../src/lib/live/testing";
import { ToastProvider } from "../../src/ui";
import { Board } from "../../src/work/board/Board";
import { BoardView } from "../../src/work/board/BoardView";
import { DRAG_TYPE } from "../../src/work/board/board";
import type { WorkItem } from "../../src/work/todos/client";
import { columnsOf } from "../../src/work/view/stages";
import type { TeamViewProps } from "../../src/work/view/teamView";
import "../../src/styles/index.css";

const CARDS = 2000;
const SERVER = "https://team.example.com";
const DAY = 86_400_000;

const STATUSES = [
  { id: "s-backlog", name: "Backlog", kind: "todo", builtIn: false, position: 0 },
  { id: "s-todo", name: "To do", kind: "todo", builtIn: true, position: 1 },
  { id: "s-doing", name: "In progress", kind: "doing", builtIn: true, position: 2 },
  { id: "s-blocked", name: "Blocked", kind: "blocked", builtIn: true, position: 3 },
  { id: "s-wait", name: "Waiting on client", kind: "blocked", builtIn: false, position: 4 },
  { id: "s-qa", name: "QA", kind: "review", builtIn: false, position: 5 },
  { id: "s-done", name: "Done", kind: "done", builtIn: true, position: 6 },
] as const;
const COLUMNS = columnsOf(STATUSES);

const PEOPLE: Member[] = Array.from({ length: 12 }, (_, i) =>
  member({ id: `m-${i}`, handle: `person${i}`, displayName: `Person ${i}` }),
);
const AGENTS: Member[] = ["scout", "quill", "atlas"].map((name) =>
  member({ id: `a-${name}`, kind: "agent", handle: name, displayName: name }),
);
const AGENT_STATES = ["working", "review", "plan", "failed"];
const NOTES =
  "Check the **numbers** in the quarterly sheet against the bank export, then write up what " +
  "differs and why. Ask [Finance](https://example.com/finance) before changing anything.";

/** A project's tasks as the Work view lists them: most with dates, people and a ref. */
function workItems(): WorkItem[] {
  const now = Date.now();
  return Array.from({ length: CARDS }, (_, i) => {
    // Uneven columns, as boards are: the backlog and done hold the most.
    const status = STATUSES[[0, 0, 1, 2, 2, 3, 4, 5, 6, 6, 6][i % 11]!]!;
    const task: Todo = {
      id: `t-${i}`,
      title: `Task ${i}: reconcile the ${["March", "April", "May"][i % 3]} invoices`,
      status: status.kind === "done" ? "done" : "open",
      projectId: "p-1",
      statusId: status.id,
      stage: status.kind,
      ref: `ATL-${i + 1}`,
      notes: i % 3 === 0 ? NOTES : null,
      priority: i % 7 === 0 ? "high" : "normal",
      dueAt: i % 4 === 0 ? null : new Date(now + ((i % 30) - 10) * DAY).toISOString(),
      allDay: i % 2 === 0,
      assigneeIds: i % 5 === 0 ? [] : [PEOPLE[i % 12]!.id, PEOPLE[(i + 5) % 12]!.id],
      agent: i % 6 === 0 ? { memberId: AGENTS[i % 3]!.id, state: AGENT_STATES[i % 4] } : null,
      blocked: status.kind === "blocked" ? { needs: "the signed contract" } : null,
      subtasks: i % 8 === 0 ? { total: 4, done: i % 5, blocked: 0 } : null,
    } as Todo;
    return { task, projectName: "Atlas launch", statusName: status.name };
  });
}

const ITEMS = workItems();

interface Shown {
  round: number;
  /** Counts column renders: the drag's board only. */
  onColumnRender?(key: string): void;
}

let show: ((next: Shown) => void) | null = null;

function Host() {
  const ws = useWorkspace();
  const [shown, setShown] = useState<Shown>({ round: 0 });
  const [adderId, setAdderId] = useState<string | null>(null);
  show = setShown;
  if (!shown.round || !ws.member(PEOPLE.at(-1)!.id) || !ws.member(AGENTS.at(-1)!.id)) return null;
  const props: TeamViewProps = {
    items: ITEMS,
    columns: COLUMNS,
    openTaskId: null,
    projectId: "p-1",
    ownColumns: true,
    canAdd: true,
    adderId,
    setAdderId,
    manage: { projectId: "p-1", changed: () => {} },
    open: () => {},
    move: async () => true,
    add: async () => null,
  };
  // BoardView is the Board the Work view shows; the drag's Board also counts column renders.
  return shown.onColumnRender ? (
    <Board key={shown.round} {...props} onColumnRender={shown.onColumnRender} />
  ) : (
    <BoardView key={shown.round} {...props} />
  );
}

function mount(): HTMLElement {
  const workspace = { id: "w-1", name: "Atlas", capabilities: { features: [], files: true } };
  installFakeFetch({
    "GET /api/workspace": { json: workspace },
    "GET /api/members": { json: [...PEOPLE, ...AGENTS] },
    "GET /api/conversations": { json: [] },
    "GET /api/gateways": { json: [] },
    "GET /api/approvals": { json: [] },
    "GET /api/permissions": { json: [] },
    "GET /api/rooms/browse": { json: [] },
  });
  const me: Me = {
    user: { id: "u-0", name: "Person 0", email: "person0@example.com" },
    workspace,
    workspaces: [],
    member: PEOPLE[0]!,
  };
  const host = document.getElementById("root")!;
  host.style.cssText = "width:1200px;height:860px;overflow:auto";
  createRoot(host).render(
    <ToastProvider>
      <WorkspaceProvider
        api={createApi(SERVER, "tok", "w-1")}
        account={{ server: SERVER, token: "tok", userId: "u-0", name: "Person 0", email: "" }}
        me={me}
        options={{ socket: fakeSockets().factory, page: new FakePage() }}
      >
        <Host />
      </WorkspaceProvider>
    </ToastProvider>,
  );
  return host;
}

/** After the next frame has been rendered: layout and paint done. */
const nextPaint = () =>
  new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));

function cardCount(host: HTMLElement): number {
  return host.querySelectorAll(".pm-board__card").length;
}

export interface RenderSample {
  /** React's render and commit alone. */
  react: number;
  /** From the start of the render to the cards committed and laid out (a forced layout read). */
  laidOut: number;
  /** To the frame after that, painted. */
  painted: number;
  /** Cards mounted: the columns mount only those in and near the view. */
  mounted: number;
}

async function renderOnce(host: HTMLElement, round: number): Promise<RenderSample> {
  const start = performance.now();
  flushSync(() => show!({ round }));
  const react = performance.now() - start;
  void host.scrollHeight;
  const laidOut = performance.now() - start;
  await nextPaint();
  const painted = performance.now() - start;
  const mounted = cardCount(host);
  if (mounted === 0) throw new Error("No cards were drawn.");
  flushSync(() => show!({ round: 0 }));
  await nextPaint();
  return { react, laidOut, painted, mounted };
}

export interface DragResult {
  /** Columns re-rendered on entering each column after the first: keys, in order. */
  steps: { entered: string; rendered: string[] }[];
  /** Column renders over the whole drag, and over the dragovers alone. */
  total: number;
  byDragover: number;
  /** Per dragover from dispatch through React's commit; and per enter with its leave. */
  dragover: number[];
  enter: number[];
}

const OVERS = 20;

/** After the tasks already queued: React renders a drag's update in a task of its own. */
const afterQueued = () =>
  new Promise<void>((done) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => done();
    channel.port2.postMessage(null);
  });

/** Fires a drag event and waits for what it set off; the time from dispatch to the commit. */
async function fire(
  target: Element,
  type: string,
  data: DataTransfer,
  related?: Element,
): Promise<number> {
  const event = new DragEvent(type, {
    bubbles: true,
    cancelable: true,
    dataTransfer: data,
    relatedTarget: related ?? null,
  });
  const start = performance.now();
  target.dispatchEvent(event);
  // Twice: a task React had queued before the event may carry the event's render after it.
  await afterQueued();
  await afterQueued();
  return performance.now() - start;
}

/** A card of the first column carried over every column to the last and out again. */
async function dragOnce(host: HTMLElement, round: number): Promise<DragResult> {
  let rendered: string[] = [];
  flushSync(() => show!({ round, onColumnRender: (key) => rendered.push(key) }));
  await nextPaint();
  const columns = [...host.querySelectorAll<HTMLElement>(".pm-board__column")];
  const card = columns[0]!.querySelector(".pm-board__card")!;
  const data = new DataTransfer();
  data.setData(DRAG_TYPE, card.getAttribute("data-task-id")!);
  rendered = [];
  const result: DragResult = {
    steps: [],
    total: 0,
    byDragover: 0,
    dragover: [],
    enter: [],
  };
  await fire(card, "dragstart", data);
  let previous: HTMLElement | null = null;
  for (const column of columns) {
    const before = rendered.length;
    // As a browser does: the new target's dragenter, then the old one's dragleave.
    let took = await fire(column, "dragenter", data, previous ?? undefined);
    if (previous) took += await fire(previous, "dragleave", data, column);
    result.enter.push(took);
    result.steps.push({ entered: column.dataset.column!, rendered: rendered.slice(before) });
    const overs = rendered.length;
    for (let i = 0; i < OVERS; i++) result.dragover.push(await fire(column, "dragover", data));
    result.byDragover += rendered.length - overs;
    previous = column;
  }
  await fire(previous!, "dragleave", data);
  await fire(card, "dragend", data);
  result.total = rendered.length;
  flushSync(() => show!({ round: 0 }));
  await nextPaint();
  return result;
}

async function ready(host: HTMLElement): Promise<void> {
  for (let i = 0; i < 600; i++) {
    flushSync(() => show!({ round: -1 }));
    if (cardCount(host) > 0) {
      flushSync(() => show!({ round: 0 }));
      return;
    }
    await new Promise((done) => setTimeout(done, 50));
  }
  throw new Error("The board never showed its cards.");
}

async function run(samples = 8) {
  const host = document.getElementById("root")!;
  await ready(host);
  await renderOnce(host, 1); // warm-up: the JIT, the icons' chunk, the fonts
  const renders: RenderSample[] = [];
  for (let i = 0; i < samples; i++) renders.push(await renderOnce(host, i + 2));
  await dragOnce(host, 100); // warm-up
  const drag = await dragOnce(host, 101);
  return {
    cards: CARDS,
    columns: COLUMNS.map(
      (c) => `${c.name} (${ITEMS.filter((i) => i.task.statusId === c.key).length})`,
    ),
    renders,
    drag,
  };
}

declare global {
  interface Window {
    __pmBoard?: { run: typeof run };
  }
}
mount();
window.__pmBoard = { run };
