import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FakeReply } from "../../../lib/api/testing";
import { conversation, member } from "../../../lib/live/testing";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import { FORGET_UNDO_MS } from "../forget";
import type { MemoryRecord } from "../types";
import { useMemory } from "./context";
import { MemorySection } from "./MemorySection";
import { FLASH_MS, MemoryView } from "./MemoryView";

vi.setConfig({ testTimeout: 15_000 });

/** The memory the graph's stand-in shows. */
const shown = vi.hoisted(() => ({ id: "m-v1" }));

// The other tabs are their own areas': stand-ins that reach the view through `useMemory`.
vi.mock("../graph", async () => {
  const { useMemory } = await import("./context");
  return {
    GraphTab: () => {
      const { showMemory } = useMemory();
      return (
        <button type="button" onClick={() => showMemory(shown.id)}>
          Show the old version
        </button>
      );
    },
  };
});
vi.mock("../episodes", () => ({
  EpisodesTab: ({ loading }: { loading?: boolean }) => (
    <p>{loading ? "Episodes loading" : "Episodes"}</p>
  ),
  EpisodeDrawer: ({ episodeId, onClose }: { episodeId: string; onClose(): void }) => (
    <div role="dialog" aria-label={`Episode ${episodeId}`}>
      <button type="button" onClick={onClose}>
        Close
      </button>
    </div>
  ),
}));

const AGENT = "a-scout";
const BASE = `/api/agents/${AGENT}`;
const scout = (ownerMemberId: string) =>
  member({
    id: AGENT,
    kind: "agent",
    displayName: "Scout",
    handle: "scout",
    agent: { ownerMemberId, shareMode: "everyone" },
  });
const OTHER_NAME = "Tomás Ruiz";
const GENERAL = conversation({ id: "r-general", name: "general" });

// This year's dates read without a year.
const day = (d: number) => new Date(new Date().getFullYear(), 2, d, 9, 0).toISOString();

// Pinned and learned (with an older version), one from before per-person memory, a
// preference someone else added, and an expired one.
const MEMORIES: MemoryRecord[] = [
  {
    id: "m-train",
    content: "Releases go out on Thursdays.",
    kind: "decision",
    source: "learned",
    learnedFrom: {
      id: "ep-sync",
      kind: "huddle",
      name: "Huddle “Release sync”",
      roomId: "r-general",
    },
    scope: "workspace",
    createdAt: day(5),
    pinned: true,
    recallCount: 9,
    canChange: true,
  },
  {
    id: "m-v1",
    content: "Releases go out on Wednesdays.",
    kind: "decision",
    source: "migration",
    scope: "workspace",
    createdAt: day(1),
    supersededBy: "m-train",
    supersededAt: day(5),
    canChange: true,
  },
  {
    id: "m-vault",
    content: "Deploys use the staging key from the team vault.",
    kind: "procedure",
    source: "migration",
    createdAt: day(2),
    needsReview: true,
    recallCount: 4,
    canChange: true,
  },
  {
    id: "m-tomas",
    content: "Tomás likes short answers.",
    kind: "preference",
    source: "person",
    addedBy: "m-other",
    scope: "workspace",
    createdAt: day(3),
    recallCount: 1,
    canChange: false,
  },
  {
    id: "m-freeze",
    content: "Code freeze until Monday.",
    kind: "decision",
    source: "learned",
    scope: "workspace",
    createdAt: day(4),
    expiresAt: day(6),
    canChange: true,
  },
];

const STATS = {
  runsThisWeek: 3,
  memory: { pinned: 1, pinnedMax: 15, recalledPerRun: 2.5, denials: 0 },
};

interface Setup {
  owner?: string;
  memories?: MemoryRecord[];
  routes?: Record<string, FakeReply>;
  /** Inside a pane that scrolls, as in Settings. */
  pane?: boolean;
}

async function mount({ owner = ME.id, memories = MEMORIES, routes = {}, pane }: Setup = {}) {
  const section = <MemorySection agentId={AGENT} />;
  const ui = pane ? (
    <div data-testid="pane" style={{ overflowY: "auto" }}>
      {section}
    </div>
  ) : (
    section
  );
  const mounted = await mountInWorkspace(ui, {
    members: [ME, OTHER, scout(owner)],
    conversations: [GENERAL],
    routes: {
      [`GET ${BASE}/memories?history=1`]: { json: memories },
      [`GET ${BASE}/stats`]: { json: STATS },
      [`GET ${BASE}/episodes`]: { json: [] },
      ...routes,
    },
  });
  await screen.findByRole("tablist", { name: "Scout's memory" });
  const calls = (method: string, path = "") =>
    mounted.fetch.requests
      .filter((r) => r.method === method && new URL(r.url).pathname.startsWith(`${BASE}${path}`))
      .map((r) => [new URL(r.url).pathname.slice(BASE.length), r.body]);
  return { ...mounted, calls };
}

const row = (text: string) => screen.getByText(text).closest("li") as HTMLElement;
const toast = () => document.querySelector(".pm-toast")?.textContent ?? "";

afterEach(() => {
  shown.id = "m-v1";
  vi.useRealTimers();
  vi.restoreAllMocks();
  restoreFetch();
});

describe("the memory view", () => {
  it("refuses useMemory outside it", () => {
    function Reader() {
      useMemory();
      return null;
    }
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => render(<Reader />)).toThrow("useMemory outside MemoryView");
  });

  it("says it is loading until the list arrives", async () => {
    await mountInWorkspace(
      <MemoryView
        agent={scout(ME.id)}
        memories={null}
        setMemories={() => undefined}
        stats={null}
        canEdit
        openConversation={() => undefined}
      />,
      { routes: { [`GET ${BASE}/episodes`]: { json: [] } } },
    );
    expect(screen.getByRole("status")).toHaveTextContent("Loading what Scout remembers…");
    expect(screen.queryByRole("tablist")).toBeNull();
  });

  it("shows the numbers, the live count in its tab and the groups", async () => {
    await mount();
    expect(screen.getByRole("heading", { name: "Memory" })).toBeInTheDocument();
    expect(screen.getByRole("tab", { name: "Memories 4" })).toHaveAttribute(
      "aria-selected",
      "true",
    );
    expect(screen.getByRole("group", { name: "Recalled per run" })).toHaveTextContent(
      "2.5Last 7 days, 3 runs",
    );
    expect(screen.getByRole("group", { name: "Denials on record" })).toHaveTextContent(
      "None in the last 30 days.",
    );
    expect(screen.getByRole("meter", { name: "Core memories" })).toHaveAttribute(
      "aria-valuenow",
      "1",
    );
    const core = screen.getByRole("region", { name: "Core" });
    expect(
      within(core)
        .getAllByRole("listitem")
        .map((li) => li.id),
    ).toEqual(["memory-m-train"]);
    // The rest, most recalled first; the older version is folded under what replaced it.
    const rest = screen.getByRole("region", { name: "Recalled when they match" });
    expect(rest).toHaveTextContent("3 · a run gets the 12 that best match its message");
    expect(
      within(rest)
        .getAllByRole("listitem")
        .map((li) => li.id),
    ).toEqual(["memory-m-vault", "memory-m-tomas", "memory-m-freeze"]);
    await userEvent.click(within(core).getByRole("button", { name: "Replaces 1 older memory" }));
    expect(core).toHaveTextContent("Releases go out on Wednesdays.");
    expect(core).toHaveTextContent("Held 1 Mar to 5 Mar. No run gets it now.");
    expect(screen.queryByText(/You see what you could read yourself/)).toBeNull();
  });

  it("moves between tabs with the arrow keys, Home and End", async () => {
    await mount();
    const tabs = screen.getByRole("tablist", { name: "Scout's memory" });
    const selected = () => within(tabs).getByRole("tab", { selected: true }).textContent;
    within(tabs).getByRole("tab", { selected: true }).focus();
    await userEvent.keyboard("{ArrowLeft}");
    expect(selected()).toBe("Test recall");
    await userEvent.keyboard("{Home}");
    expect(selected()).toBe("Memories 4");
    await userEvent.keyboard("{ArrowRight}{ArrowRight}");
    expect(selected()).toBe("Where it's been 0");
    expect(screen.getByRole("tabpanel", { name: "Where it's been" })).toHaveTextContent("Episodes");
    await userEvent.keyboard("{End}");
    expect(selected()).toBe("Test recall");
  });

  it("filters by search, kind and Show, and says when nothing matches", async () => {
    await mount();
    const kinds = screen.getByRole("group", { name: "Kinds" });
    expect(within(kinds).getByRole("button", { name: "Decisions 2" })).toBeInTheDocument();
    await userEvent.click(within(kinds).getByRole("button", { name: "Decisions 2" }));
    expect(screen.getAllByRole("listitem").map((li) => li.id)).toEqual([
      "memory-m-train",
      "memory-m-freeze",
    ]);

    const search = screen.getByRole("searchbox", { name: "Search Scout's memories" });
    await userEvent.type(search, "payroll");
    expect(screen.getByText("No core memories match.")).toBeInTheDocument();
    expect(screen.getByText("No memories match “payroll”.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Clear search" }));
    expect(search).toHaveValue("");

    // The band's link shows what needs a check, whatever the kind was.
    await userEvent.click(within(kinds).getByRole("button", { name: "All 4" }));
    expect(screen.getByRole("note")).toHaveTextContent(
      "One memory is from before memory was kept per person and conversation, so it's Nelka Dev's alone until checked. Keep, fix or forget it.",
    );
    await userEvent.click(screen.getByRole("button", { name: "Show it" }));
    expect(screen.getByRole("button", { name: "Show" })).toHaveTextContent("Needs a check");
    expect(screen.getAllByRole("listitem").map((li) => li.id)).toEqual(["memory-m-vault"]);
  });

  it("pins with the server's answer, keeping canChange when the answer lacks it", async () => {
    const m = await mount({
      routes: {
        [`PUT ${BASE}/memories/m-vault`]: (req) => ({
          json: { ...MEMORIES[2], ...(req.body as object), canChange: undefined },
        }),
      },
    });
    const statsBefore = m.calls("GET", "/stats").length;
    await userEvent.click(
      within(row("Deploys use the staging key from the team vault.")).getByRole("button", {
        name: "Pin",
      }),
    );
    expect(m.calls("PUT")).toEqual([["/memories/m-vault", { pinned: true }]]);
    expect(toast()).toContain("Pinned: it's in every prompt now");
    const pinned = within(screen.getByRole("region", { name: "Core" })).getByText(
      "Deploys use the staging key from the team vault.",
    );
    // Still the viewer's to change, and the meter is fetched again.
    expect(within(pinned.closest("li")!).getByRole("button", { name: "Unpin" })).toHaveAttribute(
      "title",
      "Unpin: recall it only when it matches",
    );
    expect(m.calls("GET", "/stats").length).toBe(statsBefore + 1);
  });

  it("leaves the memory as it was when a change is refused", async () => {
    await mount({
      routes: {
        [`PUT ${BASE}/memories/m-train`]: { status: 409, json: { error: "Only 15 can be core." } },
      },
    });
    await userEvent.click(
      within(row("Releases go out on Thursdays.")).getByRole("button", { name: "Unpin" }),
    );
    expect(toast()).toContain("Only 15 can be core.");
    expect(
      within(screen.getByRole("region", { name: "Core" })).getByText(
        "Releases go out on Thursdays.",
      ),
    ).toBeInTheDocument();
  });

  it("keeps a memory that needs a check", async () => {
    const m = await mount({
      routes: {
        [`PUT ${BASE}/memories/m-vault`]: { json: { ...MEMORIES[2], needsReview: false } },
      },
    });
    await userEvent.click(
      within(row("Deploys use the staging key from the team vault.")).getByRole("button", {
        name: "Keep",
      }),
    );
    expect(m.calls("PUT")).toEqual([["/memories/m-vault", { reviewed: true }]]);
    expect(toast()).toContain("Kept");
    expect(screen.queryByRole("note")).toBeNull();
    expect(screen.queryByText("Check it")).toBeNull();
  });

  it("fixes only what changed; Escape cancels and nothing changed just closes", async () => {
    const m = await mount({
      routes: {
        [`PUT ${BASE}/memories/m-vault`]: (req) => ({
          json: { ...MEMORIES[2], ...(req.body as object) },
        }),
      },
    });
    const vault = () => row("Deploys use the staging key from the team vault.");
    await userEvent.click(within(vault()).getByRole("button", { name: "Fix" }));
    const box = screen.getByRole("textbox", { name: "Memory" });
    expect(box).toHaveFocus();
    expect(box).toHaveAttribute("maxLength", "2000");
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("textbox", { name: "Memory" })).toBeNull();

    await userEvent.click(within(vault()).getByRole("button", { name: "Fix" }));
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(screen.queryByRole("group", { name: "Fix this memory" })).toBeNull();
    expect(m.calls("PUT")).toEqual([]);

    await userEvent.click(within(vault()).getByRole("button", { name: "Fix" }));
    const edit = screen.getByRole("textbox", { name: "Memory" });
    await userEvent.clear(edit);
    expect(screen.getByRole("button", { name: "Save" })).toBeDisabled();
    await userEvent.type(edit, "  Deploys use the shared staging key. ");
    await userEvent.click(screen.getByRole("button", { name: "Expires" }));
    await userEvent.click(screen.getByRole("option", { name: "Expires: in 30 days" }));
    await userEvent.click(screen.getByRole("textbox", { name: "Memory" }));
    await userEvent.keyboard("{Control>}{Enter}{/Control}");
    const [[path, body]] = m.calls("PUT") as [[string, { content: string; expiresAt: string }]];
    expect(path).toBe("/memories/m-vault");
    expect(body.content).toBe("Deploys use the shared staging key.");
    expect(Object.keys(body).sort()).toEqual(["content", "expiresAt"]);
    const inDays = (new Date(body.expiresAt).getTime() - Date.now()) / 86_400_000;
    expect(inDays).toBeGreaterThan(29.9);
    expect(inDays).toBeLessThanOrEqual(30);
    expect(toast()).toContain("Fixed. Sessions that saw the old version start fresh.");
    expect(screen.getByText("Deploys use the shared staging key.")).toBeInTheDocument();
  });

  it("lets someone who isn't the owner flag a memory for them", async () => {
    const m = await mount({
      owner: OTHER.id,
      routes: {
        [`POST ${BASE}/memories/m-tomas/flag`]: { json: { ...MEMORIES[3], flaggedBy: ME.id } },
      },
    });
    expect(screen.getByText(/You see what you could read yourself\./)).toHaveTextContent(
      `You see what you could read yourself. ${OTHER_NAME} owns Scout and manages the rest; Flag it asks them to check a memory.`,
    );
    const flag = within(row("Tomás likes short answers.")).getByRole("button", { name: "Flag it" });
    expect(flag).toHaveAttribute("title", `Ask ${OTHER_NAME} to check it`);
    await userEvent.click(flag);
    expect(m.calls("POST").map(([path]) => path)).toEqual(["/memories/m-tomas/flag"]);
    expect(toast()).toContain(`Flagged. ${OTHER_NAME} will see it needs a check.`);
    const flagged = row("Tomás likes short answers.");
    expect(within(flagged).queryByRole("button", { name: "Flag it" })).toBeNull();
    expect(flagged).toHaveTextContent("Flagged by you");
  });

  it("steps through More for this memory, gives focus back, and shares with the workspace", async () => {
    const m = await mount({
      routes: {
        [`PATCH ${BASE}/memories/m-vault`]: { json: { ...MEMORIES[2], scope: "workspace" } },
      },
    });
    const vault = () => within(row("Deploys use the staging key from the team vault."));
    const more = vault().getByRole("button", { name: "More for this memory" });
    await userEvent.click(more);
    const menu = screen.getByRole("menu", { name: "More for this memory" });
    const items = within(menu).getAllByRole("menuitem");
    expect(items.map((i) => i.textContent)).toEqual([
      "Set when it expires",
      "Share with the workspaceEvery run of Scout gets it, whoever asks.",
    ]);
    expect(items[0]).toHaveFocus();
    await userEvent.keyboard("{ArrowDown}");
    expect(items[1]).toHaveFocus();
    await userEvent.keyboard("{ArrowDown}");
    expect(items[0]).toHaveFocus();
    await userEvent.keyboard("{End}");
    expect(items[1]).toHaveFocus();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(more).toHaveFocus();

    await userEvent.click(more);
    await userEvent.keyboard("{Tab}");
    expect(screen.queryByRole("menu")).toBeNull();
    await userEvent.click(more);
    fireEvent(window, new Event("resize"));
    expect(screen.queryByRole("menu")).toBeNull();

    await userEvent.click(more);
    await userEvent.click(screen.getByRole("menuitem", { name: /Share with the workspace/ }));
    expect(m.calls("PATCH")).toEqual([["/memories/m-vault", { scope: "workspace" }]]);
    expect(toast()).toContain("Shared with everyone's runs of it");
    expect(vault().getByText("Everyone in the workspace")).toBeInTheDocument();
  });

  it("opens where a memory came from in the drawer", async () => {
    await mount();
    await userEvent.click(
      screen.getByRole("button", { name: "Learned from huddle “Release sync” in #general" }),
    );
    expect(screen.getByRole("dialog", { name: "Episode ep-sync" })).toBeInTheDocument();
  });

  it("forgets after the undo time, sends nothing after Undo, and brings a refused one back", async () => {
    const m = await mount({
      routes: {
        [`DELETE ${BASE}/memories/m-vault`]: { json: {} },
        [`DELETE ${BASE}/memories/m-freeze`]: { status: 403, json: { error: "Only Nelka can." } },
      },
    });
    vi.useFakeTimers();
    const forget = (text: string) =>
      fireEvent.click(within(row(text)).getByRole("button", { name: "Forget" }));

    forget("Deploys use the staging key from the team vault.");
    expect(screen.queryByText("Deploys use the staging key from the team vault.")).toBeNull();
    expect(toast()).toContain("Scout will forget it");
    expect(screen.getByRole("tab", { name: "Memories 3" })).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(FORGET_UNDO_MS - 1));
    expect(m.calls("DELETE")).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(m.calls("DELETE")).toEqual([["/memories/m-vault", undefined]]);
    expect(screen.queryByText("Deploys use the staging key from the team vault.")).toBeNull();

    forget("Code freeze until Monday.");
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(screen.getByText("Code freeze until Monday.")).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(m.calls("DELETE", "/memories/m-freeze")).toEqual([]);

    forget("Code freeze until Monday.");
    await act(() => vi.advanceTimersByTimeAsync(FORGET_UNDO_MS));
    expect(toast()).toContain("Only Nelka can.");
    expect(screen.getByText("Code freeze until Monday.")).toBeInTheDocument();
  });

  it("sends a waiting forget at once when the view goes", async () => {
    const m = await mount({ routes: { [`DELETE ${BASE}/memories/m-vault`]: { json: {} } } });
    vi.useFakeTimers();
    fireEvent.click(
      within(row("Deploys use the staging key from the team vault.")).getByRole("button", {
        name: "Forget",
      }),
    );
    cleanup();
    expect(m.calls("DELETE")).toEqual([["/memories/m-vault", undefined]]);
  });

  it("shows a memory through what replaced it: list tab, filters reset, flashing for 2.4 s", async () => {
    await mount();
    await userEvent.type(
      screen.getByRole("searchbox", { name: "Search Scout's memories" }),
      "vault",
    );
    await userEvent.click(screen.getByRole("button", { name: "Preferences 0" }));
    await userEvent.click(screen.getByRole("tab", { name: "Graph" }));
    vi.useFakeTimers();
    fireEvent.click(screen.getByRole("button", { name: "Show the old version" }));
    expect(screen.getByRole("tab", { name: "Memories 4" })).toHaveAttribute(
      "aria-selected",
      "true",
    );
    expect(screen.getByRole("searchbox", { name: "Search Scout's memories" })).toHaveValue("");
    expect(screen.getByRole("button", { name: "All 4" })).toHaveAttribute("aria-pressed", "true");
    const train = document.getElementById("memory-m-train")!;
    expect(train).toHaveAttribute("data-flash");
    await act(() => vi.advanceTimersByTimeAsync(FLASH_MS - 1));
    expect(train).toHaveAttribute("data-flash");
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(train).not.toHaveAttribute("data-flash");
  });
});

describe("a long list of memories", () => {
  // jsdom lays nothing out: a pane 400 pixels high, rows of 100, and the recalled list 500
  // pixels down the pane's content, moving up as the pane scrolls.
  const PANE = 400;
  const LIST_TOP = 500;
  const ROW = 100;
  const COUNT = 60;
  const many: MemoryRecord[] = Array.from({ length: COUNT }, (_, i) => ({
    id: `m-${i}`,
    content: `Note ${i}`,
    kind: "fact",
    source: "learned",
    scope: "workspace",
    createdAt: day(1),
    recallCount: COUNT - i,
    canChange: true,
  }));
  const pane = () => screen.getByTestId("pane");
  const scrollTo = (top: number) => {
    pane().scrollTop = top;
    act(() => {
      fireEvent.scroll(pane());
    });
  };
  /** Past the list's end, whatever the rows not yet measured are taken to be. */
  const END = LIST_TOP + COUNT * ROW * 3;
  const mounted = () =>
    within(screen.getByRole("region", { name: "Recalled when they match" }))
      .getAllByRole("listitem")
      .map((li) => li.id);

  beforeEach(() => {
    const rect = Element.prototype.getBoundingClientRect;
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (
      this: Element,
    ) {
      const own = rect.call(this);
      if (!this.classList.contains("pm-memrows")) return own;
      const top = LIST_TOP - (this.closest<HTMLElement>("[data-testid=pane]")?.scrollTop ?? 0);
      return { ...own, top, y: top };
    });
    vi.spyOn(Element.prototype, "clientHeight", "get").mockImplementation(function (this: Element) {
      return (this as HTMLElement).dataset.testid === "pane" ? PANE : 0;
    });
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (
      this: HTMLElement,
    ) {
      return this.classList.contains("pm-memrow") ? ROW : 0;
    });
  });

  it("mounts the rows near the view, each telling its place in the whole list", async () => {
    await mount({ memories: many, pane: true });
    expect(mounted().length).toBeLessThan(15);
    expect(mounted()[0]).toBe("memory-m-0");
    expect(document.getElementById("memory-m-0")).toHaveAttribute("aria-posinset", "1");
    expect(document.getElementById("memory-m-0")).toHaveAttribute("aria-setsize", "60");
    // The gaps hold the place of the rest: nothing is counted as a memory.
    expect(screen.getByRole("region", { name: "Recalled when they match" })).toHaveTextContent(
      /^Recalled when they match60/,
    );

    scrollTo(END);
    expect(mounted()).toContain("memory-m-59");
    expect(mounted()).not.toContain("memory-m-0");
    expect(document.getElementById("memory-m-59")).toHaveAttribute("aria-posinset", "60");
  });

  it("keeps a half-typed fix, and the row holding focus, while the row scrolls away and back", async () => {
    await mount({ memories: many, pane: true });
    const first = () => document.getElementById("memory-m-1");
    await userEvent.click(within(first()!).getByRole("button", { name: "Fix" }));
    const box = within(first()!).getByRole("textbox", { name: "Memory" });
    await userEvent.type(box, " and more");
    await userEvent.click(within(first()!).getByRole("button", { name: "Expires" }));
    await userEvent.click(screen.getByRole("option", { name: "Expires: in 90 days" }));

    // Away with focus still in the form: the row stays.
    scrollTo(END);
    expect(first()).not.toBeNull();
    // Focus goes elsewhere: the row goes.
    const search = screen.getByRole("searchbox", { name: "Search Scout's memories" });
    act(() => search.focus());
    expect(first()).toBeNull();
    expect(mounted()).toContain("memory-m-59");

    scrollTo(0);
    const back = within(first()!).getByRole("textbox", { name: "Memory" });
    expect(back).toHaveValue("Note 1 and more");
    expect(within(first()!).getByRole("button", { name: "Expires" })).toHaveTextContent(
      "Expires: in 90 days",
    );
    // Shown again, it leaves the focus where it was.
    expect(search).toHaveFocus();
  });

  it("mounts a memory shown from another tab far down the list, and scrolls to it", async () => {
    const scrolled = vi.fn();
    const own = Element.prototype.scrollIntoView;
    Element.prototype.scrollIntoView = scrolled;
    onTestFinished(() => {
      Element.prototype.scrollIntoView = own;
    });
    shown.id = "m-50";
    await mount({ memories: many, pane: true });
    await userEvent.click(screen.getByRole("tab", { name: "Graph" }));
    await userEvent.click(screen.getByRole("button", { name: "Show the old version" }));
    const target = document.getElementById("memory-m-50");
    expect(target).toHaveAttribute("data-flash");
    expect(scrolled.mock.contexts).toContain(target);
    expect(scrolled).toHaveBeenLastCalledWith({ block: "center", behavior: "auto" });
    expect(mounted()).not.toContain("memory-m-30");
  });
});

describe("the memory section", () => {
  it("fetches the numbers again whenever one of the agent's runs changes status", async () => {
    const m = await mount();
    act(() => m.sockets.last().connect());
    await act(async () => {});
    const stats = () => m.calls("GET", "/stats").length;
    const before = stats();
    const push = (run: Record<string, unknown>) =>
      act(() => m.sockets.last().frame({ type: "run.updated", run }));
    const run = { id: "run-1", agentMemberId: AGENT, roomId: "r-general", status: "queued" };

    push(run);
    await act(async () => {});
    expect(stats()).toBe(before + 1);
    push({ ...run, status: "running" });
    await act(async () => {});
    expect(stats()).toBe(before + 2);
    // The same status again, or another agent's run, changes nothing.
    push({ ...run, status: "running", note: "still" });
    push({ ...run, id: "run-2", agentMemberId: "a-quill" });
    await act(async () => {});
    expect(stats()).toBe(before + 2);
  });

  it("tells a failed load and tries again", async () => {
    let fail = true;
    await mountInWorkspace(<MemorySection agentId={AGENT} />, {
      members: [ME, OTHER, scout(ME.id)],
      routes: {
        [`GET ${BASE}/memories?history=1`]: () =>
          fail ? { status: 500, json: { error: "The memory store is down." } } : { json: MEMORIES },
        [`GET ${BASE}/stats`]: { json: STATS },
        [`GET ${BASE}/episodes`]: { status: 500, json: {} },
      },
    });
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Couldn't load what Scout remembers: The memory store is down.",
    );
    fail = false;
    await userEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("tab", { name: "Memories 4" })).toBeInTheDocument();
    // Episodes that failed to load are none.
    await userEvent.click(screen.getByRole("tab", { name: "Where it's been 0" }));
    expect(screen.getByRole("tabpanel", { name: "Where it's been" })).toHaveTextContent("Episodes");
  });
});
