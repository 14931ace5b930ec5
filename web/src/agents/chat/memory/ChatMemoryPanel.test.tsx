import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../../../lib/api/errors";
import type { Conversation, Member, Run } from "../../../lib/live";
import { FakePage, conversation, member } from "../../../lib/live/testing";
import { setStorageForTests } from "../../../lib/prefs/storage";
import { memoryStorage } from "../../../lib/prefs/testing";
import { chatMemorySeenKey } from "../../../lib/storageKeys";
import { ToastProvider } from "../../../ui";
import { FORGET_UNDO_MS } from "../../memory/forget";
import type { MemoryRecord, RecallAnswer } from "../../memory/types";
import { ChatMemoryPanel } from "./ChatMemoryPanel";
import { RECALL_QUIET_MS } from "./RecallCheck";
import { REFRESH_EVERY_MS, REFRESH_GAP_MS, useChatMemory } from "./useChatMemory";

const live = vi.hoisted(() => ({ workspace: {} as unknown, client: {} as unknown }));
vi.mock("../../../lib/live", async (original) => ({
  ...(await original<typeof import("../../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));
vi.mock("../../memory/client", async (original) => ({
  ...(await original<typeof import("../../memory/client")>()),
  useMemoryClient: () => live.client,
}));

const NOW = new Date(2026, 2, 11, 15, 30);
const ago = (minutes: number) => new Date(NOW.getTime() - minutes * 60_000).toISOString();

const mira = member({ id: "u-mira", displayName: "Mira Sol" });
const tomas = member({ id: "u-tomas", displayName: "Tomás Ruiz" });
const scout: Member = member({
  id: "a-scout",
  kind: "agent",
  displayName: "Scout",
  agent: { ownerMemberId: "u-mira" },
});
const chat: Conversation = conversation({ id: "chat-1", kind: "agent", purpose: "agent_chat" });

function memory(id: string, fields: Partial<MemoryRecord> = {}): MemoryRecord {
  return { id, content: `Memory ${id}`, createdAt: ago(100), canChange: true, ...fields };
}

const MEMORIES = [
  memory("learned", {
    content: "Release notes go out on Fridays",
    source: "learned",
    learnedFrom: { id: "e1", roomId: "chat-1" },
    createdAt: ago(5),
    recallCount: 2,
  }),
  memory("mine", { source: "person", addedBy: "u-mira", roomId: "chat-1", createdAt: ago(3) }),
  memory("locked", { roomId: "chat-1", canChange: false, createdAt: ago(200) }),
  ...[1, 2, 3, 4, 5].map((n) => memory(`owner-${n}`, { createdAt: ago(n * 10) })),
];

function workspace(viewer: Member, runs: Run[] = []) {
  const members = new Map([mira, tomas, scout].map((m) => [m.id, m]));
  return {
    me: viewer,
    people: [mira, tomas],
    state: { runs: new Map(runs.map((r) => [r.id, r])) },
    member: (id: string) => members.get(id),
  };
}

let page: FakePage;
let client: {
  memories: ReturnType<typeof vi.fn>;
  remember: ReturnType<typeof vi.fn>;
  forget: ReturnType<typeof vi.fn>;
  testRecall: ReturnType<typeof vi.fn>;
};
let stored: Map<string, string>;

function Harness({ open, agent = scout }: { open: boolean; agent?: Member }) {
  const memory = useChatMemory(chat, agent, { page });
  return (
    <>
      <output aria-label="fresh">{memory.fresh.length}</output>
      {open && (
        <ChatMemoryPanel chat={chat} agent={agent} memory={memory} onClose={() => {}} page={page} />
      )}
    </>
  );
}

function show(open = true, viewer = mira) {
  live.workspace = workspace(viewer);
  const view = render(
    <ToastProvider>
      <Harness open={open} />
    </ToastProvider>,
  );
  const rerender = (next: { open?: boolean; runs?: Run[] } = {}) => {
    live.workspace = workspace(viewer, next.runs);
    view.rerender(
      <ToastProvider>
        <Harness open={next.open ?? open} />
      </ToastProvider>,
    );
  };
  return { ...view, rerender };
}

const flush = () => act(async () => {});
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const section = (name: string) => screen.getByRole("region", { name });

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  page = new FakePage();
  stored = new Map();
  setStorageForTests(memoryStorage(stored));
  client = {
    memories: vi.fn(async () => MEMORIES),
    remember: vi.fn(),
    forget: vi.fn(async () => undefined),
    testRecall: vi.fn(),
  };
  live.client = client;
});
afterEach(() => {
  setStorageForTests(null);
  vi.useRealTimers();
});

describe("loading and refreshing", () => {
  it("loads on open, then on focus or every 180 s while shown, never within 60 s of the last", async () => {
    show(false);
    await flush();
    expect(client.memories).toHaveBeenCalledTimes(1);

    await advance(REFRESH_GAP_MS - 1);
    page.fire("focus");
    expect(client.memories).toHaveBeenCalledTimes(1);
    await advance(1);
    page.fire("focus");
    expect(client.memories).toHaveBeenCalledTimes(2);

    // The interval's first tick comes 120 s after the focus load: allowed.
    await advance(REFRESH_EVERY_MS - REFRESH_GAP_MS);
    expect(client.memories).toHaveBeenCalledTimes(3);

    page.isVisible = false;
    await advance(REFRESH_EVERY_MS);
    page.fire("focus");
    expect(client.memories).toHaveBeenCalledTimes(3);
  });

  it("loads again when a run of this chat ends, and not for other runs", async () => {
    const { rerender } = show(false);
    await flush();
    const run = (id: string, status: string, roomId = "chat-1") =>
      ({ id, status, roomId, agentMemberId: "a-scout" }) as Run;

    rerender({
      runs: [run("r1", "running"), run("r2", "running", "elsewhere"), run("old", "succeeded")],
    });
    rerender({
      runs: [run("r1", "running"), run("r2", "failed", "elsewhere"), run("old", "succeeded")],
    });
    expect(client.memories).toHaveBeenCalledTimes(1);
    rerender({
      runs: [run("r1", "interrupted"), run("r2", "failed", "elsewhere"), run("old", "succeeded")],
    });
    await flush();
    expect(client.memories).toHaveBeenCalledTimes(2);
  });

  it("ignores an earlier load that answers after a later one", async () => {
    let answerFirst!: (list: MemoryRecord[]) => void;
    client.memories.mockImplementationOnce(
      () => new Promise<MemoryRecord[]>((resolve) => (answerFirst = resolve)),
    );
    client.memories.mockImplementationOnce(async () => [memory("new", { roomId: "chat-1" })]);
    show();
    await advance(REFRESH_GAP_MS);
    page.fire("focus");
    await flush();
    await act(async () => answerFirst(MEMORIES));
    const rows = within(section("From this chat")).getAllByRole("listitem");
    expect(rows.map((r) => r.textContent)).toEqual([expect.stringContaining("Memory new")]);
  });

  it("shows why the first load failed", async () => {
    client.memories.mockRejectedValueOnce(new ApiError("Scout's memory is off.", 403));
    show();
    await flush();
    expect(within(section("From this chat")).getByRole("alert")).toHaveTextContent(
      "Scout's memory is off.",
    );
  });
});

describe("the panel", () => {
  it("lists this chat's memories and the first three kept for the viewer", async () => {
    show();
    expect(within(section("From this chat")).getByRole("status")).toHaveTextContent("Loading…");
    await flush();
    const here = within(section("From this chat")).getAllByRole("listitem");
    expect(here.map((r) => r.querySelector(".pm-chat-memory__meta")?.textContent)).toEqual([
      "You added it · 11 Mar",
      "Learned · 11 Mar · recalled 2 times",
      "Saved by Scout · 11 Mar",
    ]);
    const forYou = section("Kept for you");
    expect(within(forYou).getAllByRole("listitem")).toHaveLength(3);
    expect(forYou).toHaveTextContent("2 more in its memory panel");
    // Only what the viewer may change can be forgotten.
    expect(screen.queryByRole("button", { name: "Forget “Memory locked”" })).toBeNull();
    expect(screen.getByRole("button", { name: "Forget “Memory mine”" })).toBeInTheDocument();
  });

  it("starts the seen marker on first open, and marks new memories when the panel opens", async () => {
    const { rerender } = show(false);
    await flush();
    expect(stored.get(chatMemorySeenKey("chat-1"))).toBe(NOW.toISOString());
    expect(screen.getByRole("status", { name: "fresh" })).toHaveTextContent("0");

    // The agent learns something later and it arrives with a refresh.
    const later = ago(-1);
    client.memories.mockResolvedValue([
      ...MEMORIES,
      memory("fresh", { roomId: "chat-1", createdAt: later, source: "agent" }),
      memory("fresh-mine", {
        roomId: "chat-1",
        createdAt: later,
        source: "person",
        addedBy: "u-mira",
      }),
    ]);
    await advance(REFRESH_EVERY_MS);
    expect(screen.getByRole("status", { name: "fresh" })).toHaveTextContent("1");

    rerender({ open: true });
    await flush();
    expect(screen.getByRole("status", { name: "fresh" })).toHaveTextContent("0");
    expect(stored.get(chatMemorySeenKey("chat-1"))).toBe(new Date().toISOString());
    const rows = within(section("From this chat")).getAllByRole("listitem");
    const marked = rows.filter((r) => within(r).queryByText("New"));
    expect(marked.map((r) => r.querySelector(".pm-chat-memory__content")?.textContent)).toEqual([
      "Memory fresh",
    ]);
    expect(screen.getByRole("dialog", { name: "What Scout remembers here" })).toHaveFocus();
  });

  it.each([
    [
      "the owner keeps it for all their requests",
      mira,
      { content: "I'm off on Fridays" },
      "For your requests, wherever you ask Scout.",
    ],
    [
      "someone else keeps it for this chat",
      tomas,
      { content: "I'm off on Fridays", scope: "conversation", roomId: "chat-1" },
      "For you, in this chat.",
    ],
  ])("remembers: %s", async (_, viewer, body, hint) => {
    client.remember.mockResolvedValue(
      memory("taught", {
        content: "I'm off on Fridays",
        roomId: "chat-1",
        createdAt: NOW.toISOString(),
      }),
    );
    show(true, viewer);
    await flush();
    const box = screen.getByRole("textbox", { name: "Remember something" });
    expect(box).toHaveAccessibleDescription(hint);
    expect(screen.getByRole("button", { name: "Remember" })).toBeDisabled();
    fireEvent.change(box, { target: { value: "  I'm off on Fridays " } });
    fireEvent.click(screen.getByRole("button", { name: "Remember" }));
    await flush();
    expect(client.remember).toHaveBeenCalledWith("a-scout", body);
    expect(box).toHaveValue("");
    expect(screen.getByText("Scout will remember it")).toBeInTheDocument();
    const first = within(section("From this chat")).getAllByRole("listitem")[0]!;
    expect(first).toHaveTextContent("I'm off on Fridays");
  });

  it("keeps the text and says why when remembering fails", async () => {
    client.remember.mockRejectedValue(new ApiError("", 500));
    show();
    await flush();
    const box = screen.getByRole("textbox", { name: "Remember something" });
    expect(box).toHaveAttribute("maxLength", "2000");
    fireEvent.change(box, { target: { value: "Standups at 9" } });
    fireEvent.keyDown(box, { key: "Enter" });
    await flush();
    expect(screen.getByRole("alert")).toHaveTextContent("Couldn't save it.");
    expect(box).toHaveValue("Standups at 9");
  });

  it("hides a forgotten memory at once and sends the forget after the undo window", async () => {
    show();
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Forget “Memory mine”" }));
    expect(screen.queryByText("Memory mine")).toBeNull();
    expect(screen.getByText("Scout will forget it")).toBeInTheDocument();
    await advance(FORGET_UNDO_MS);
    expect(client.forget).toHaveBeenCalledWith("a-scout", "mine", { keepalive: false });
    expect(screen.queryByText("Memory mine")).toBeNull();
  });

  it("opens the agent's whole memory in Settings", async () => {
    const opened = vi.fn();
    const listen = (e: Event) => opened((e as CustomEvent).detail);
    window.addEventListener("pellmora:open-settings", listen);
    show();
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "All of Scout's memory" }));
    window.removeEventListener("pellmora:open-settings", listen);
    expect(opened).toHaveBeenCalledWith({ tab: "agents", agentId: "a-scout", agentTab: "memory" });
  });
});

describe("the recall check", () => {
  const answer = (content: string): RecallAnswer => ({
    core: { items: [] },
    matched: { items: [{ memoryId: "learned", content }] },
    leftOut: { items: [] },
    total: 8,
  });

  async function openCheck() {
    show();
    await flush();
    fireEvent.click(
      screen.getByRole("button", { name: "Check what it would recall for a question" }),
    );
    return screen.getByRole("textbox", { name: "A question, as you'd ask Scout here" });
  }

  it("asks once, 400 ms after typing stops, and marks the matching words", async () => {
    client.testRecall.mockResolvedValue(answer("Release notes go out on Fridays"));
    const box = await openCheck();
    expect(
      screen.getByText("Nothing is sent or counted: it shows what a run here would be given."),
    ).toBeInTheDocument();
    fireEvent.change(box, { target: { value: "when do release" } });
    await advance(RECALL_QUIET_MS - 1);
    fireEvent.change(box, { target: { value: "when do releases go out on friday?" } });
    await advance(RECALL_QUIET_MS - 1);
    expect(client.testRecall).not.toHaveBeenCalled();
    await advance(1);
    expect(client.testRecall).toHaveBeenCalledExactlyOnceWith("a-scout", {
      askerId: "u-mira",
      roomId: "chat-1",
      message: "when do releases go out on friday?",
    });
    expect(
      screen.getByText(
        /A run here gets 0 core memories and the 1 memory that matches best\. This one matches your question:/,
      ),
    ).toBeInTheDocument();
    const marks = screen.getAllByRole("mark").map((m) => m.textContent);
    expect(marks).toEqual(["releases", "friday"]);
  });

  it("ignores an answer to an earlier question that arrives late", async () => {
    let answerFirst!: (a: RecallAnswer) => void;
    client.testRecall.mockImplementationOnce(
      () => new Promise<RecallAnswer>((resolve) => (answerFirst = resolve)),
    );
    client.testRecall.mockResolvedValueOnce(answer("Second answer"));
    const box = await openCheck();
    fireEvent.change(box, { target: { value: "first" } });
    await advance(RECALL_QUIET_MS);
    fireEvent.change(box, { target: { value: "second" } });
    await advance(RECALL_QUIET_MS);
    await act(async () => answerFirst(answer("First answer")));
    expect(screen.getByText("Second answer")).toBeInTheDocument();
    expect(screen.queryByText("First answer")).toBeNull();
  });

  it("warns when it couldn't check", async () => {
    client.testRecall.mockRejectedValue(new ApiError("", 502));
    const box = await openCheck();
    fireEvent.change(box, { target: { value: "anything" } });
    await advance(RECALL_QUIET_MS);
    expect(screen.getByRole("alert")).toHaveTextContent("Couldn't check.");
  });
});
