import { act, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import type { Run } from "../../lib/live";
import { ToastProvider } from "../../ui";
import { copyText, hostName, openSession } from "../../desktop";
import { DoneReceipt } from "./DoneReceipt";
import { RunCardView, type RunCardViewProps } from "./RunCardView";

vi.mock("../../desktop", async (original) => ({
  ...(await original<typeof import("../../desktop")>()),
  hostName: vi.fn(async () => null),
  openSession: vi.fn(async () => "opened"),
  copyText: vi.fn(async () => true),
}));

const NOW = Date.parse("2026-03-02T10:00:00Z");
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();

/** An IntersectionObserver the test moves: `set(false)` scrolls every card away. */
class FakeObserver {
  static all: FakeObserver[] = [];
  targets: Element[] = [];
  constructor(readonly callback: IntersectionObserverCallback) {
    FakeObserver.all.push(this);
  }
  observe(el: Element) {
    this.targets.push(el);
  }
  disconnect() {
    this.targets = [];
  }
  static set(shown: boolean) {
    for (const o of FakeObserver.all) {
      const entries = o.targets.map((target) => ({ target, isIntersecting: shown }));
      if (entries.length) o.callback(entries as IntersectionObserverEntry[], o as never);
    }
  }
}

beforeEach(() => {
  vi.useFakeTimers({
    toFake: ["setTimeout", "setInterval", "clearTimeout", "clearInterval", "Date"],
  });
  vi.setSystemTime(NOW);
  FakeObserver.all = [];
  vi.stubGlobal("IntersectionObserver", FakeObserver);
  vi.mocked(hostName).mockResolvedValue(null);
  vi.mocked(openSession).mockResolvedValue("opened");
  vi.mocked(copyText).mockResolvedValue(true);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const names: Record<string, string> = { "m-mira": "Mira", "m-tomas": "Tomás" };

function props(run: Partial<Run>, extra: Partial<RunCardViewProps> = {}): RunCardViewProps {
  return {
    run: { id: "r-1", agentMemberId: "a-scout", status: "running", createdAt: ago(60), ...run },
    agent: { id: "a-scout", name: "Scout", handle: "scout" },
    computer: { name: "Mira's laptop", online: false, lastSeenAt: null, hostname: "mira-laptop" },
    owner: "Mira",
    requester: "Tomás",
    approver: null,
    ownsAgent: false,
    canCancel: true,
    firstName: (id) => names[id] ?? null,
    actions: {
      cancel: vi.fn(async () => {}),
      approve: vi.fn(async () => {}),
      decline: vi.fn(async () => {}),
      retry: vi.fn(async () => {}),
      reassign: vi.fn(async () => {}),
    },
    ...extra,
  };
}

const wrap = (ui: ReactNode) => <ToastProvider>{ui}</ToastProvider>;
function mount(p: RunCardViewProps) {
  const view = render(wrap(<RunCardView {...p} />));
  return {
    ...view,
    update: (next: RunCardViewProps) => view.rerender(wrap(<RunCardView {...next} />)),
  };
}

const doing = () => document.querySelector(".pm-run__doing")?.textContent;
const announced = () => document.querySelector("[aria-live='polite']")?.textContent;
const button = (name: string | RegExp) => screen.getByRole("button", { name });
const settle = () => act(async () => {});

describe("a running run in its phase display", () => {
  it("follows the activity: starting, thinking, working with its trail, writing back", () => {
    const started = { startedAt: ago(5) };
    const card = mount(props(started));
    expect(doing()).toBe("Scout is getting started");
    expect(screen.getByText("Reading the thread…")).toBeVisible();
    expect(screen.getByRole("img", { name: "Scout, agent" })).toBeVisible();
    expect(announced()).toBe("Scout is getting started");

    card.update(
      props({
        ...started,
        activity: [{ kind: "status", text: "Thinking: about the failing build." }],
      }),
    );
    expect(doing()).toBe("Scout is thinking");
    expect(screen.getByText("Thinking about the failing build…")).toBeVisible();
    expect(announced()).toBe("Scout is thinking");

    const steps = [
      { kind: "tool", text: "Reading src/a.ts" },
      { kind: "tool", text: "Running npm test" },
    ];
    card.update(props({ ...started, activity: steps }));
    expect(doing()).toBe("Scout is running the tests");
    // The doing line says the last step, so the trail shows the one before it.
    expect(screen.getByRole("listitem")).toHaveTextContent("Read a.ts");
    expect(announced()).toBe("Scout is working");

    card.update(
      props({ ...started, activity: [...steps, { kind: "tool", text: "Editing src/a.ts" }] }),
    );
    expect(doing()).toBe("Scout is making changes");
    // Each step changes what's shown, not what's announced.
    expect(announced()).toBe("Scout is working");

    card.update(props({ ...started, activity: [...steps, { kind: "text", text: "Here's…" }] }));
    expect(doing()).toBe("Scout is writing back…");
    expect(document.querySelector(".pm-run__typing")).not.toBeNull();
    expect(announced()).toBe("Scout is writing back");
  });

  it("ticks its elapsed time each second only while on screen and live", () => {
    const card = mount(props({ startedAt: ago(5) }));
    const elapsed = () => document.querySelector(".pm-run__head .pm-run__elapsed")?.textContent;
    expect(elapsed()).toBe("0:05");
    act(() => vi.advanceTimersByTime(1000));
    expect(elapsed()).toBe("0:06");

    act(() => FakeObserver.set(false));
    expect(vi.getTimerCount()).toBe(0);
    act(() => vi.advanceTimersByTime(3000));
    expect(elapsed()).toBe("0:06");
    act(() => FakeObserver.set(true));
    expect(elapsed()).toBe("0:09");

    card.update(props({ startedAt: ago(9), status: "failed", error: "Out of disk." }));
    expect(vi.getTimerCount()).toBe(0);
    expect(screen.getByText("Scout couldn't finish: Out of disk.")).toBeVisible();
  });

  it("unfolds into the whole log, each row marked and timed from the start", () => {
    mount(
      props({
        startedAt: ago(100),
        activity: [
          { kind: "status", text: "Planning", at: ago(95) },
          { kind: "tool", text: "Using app_create (pellmora)", at: ago(70) },
          { kind: "text", text: "Writing the summary", at: ago(3) },
        ],
      }),
    );
    fireEvent.click(screen.getByTitle("Show what it has done"));
    const rows = screen.getByRole("list", { name: "What it has done" }).querySelectorAll("li");
    expect([...rows].map((r) => r.textContent)).toEqual([
      "·Planning0:05",
      "→Starting a new app0:30",
      "“Writing the summary1:37",
    ]);
    expect(rows[2]).toHaveAttribute("aria-current", "step");
  });
});

describe("a running run held up", () => {
  it("shows the viewer's requests as cards and the others as waiting lines", () => {
    const permission = vi.fn((r: { id: string }) => <p>card {r.id}</p>);
    const waiting = vi.fn((r: { id: string }) => <p>line {r.id}</p>);
    mount(
      props(
        { permissions: [{ id: "p-1", deciderIds: ["m-tomas"] }, { id: "p-2" }] },
        { decides: (id) => id === "p-2", decisions: { permission, waiting } },
      ),
    );
    expect(doing()).toBe("Scout needs your OK");
    expect(screen.getByText("line p-1")).toBeVisible();
    expect(screen.getByText("card p-2")).toBeVisible();
    expect(screen.queryByText("Reading the thread…")).toBeNull();
  });

  it("says what to do when its runtime asks for approval", () => {
    mount(props({ activity: [{ kind: "attention", text: "Wants to run rm" }] }));
    expect(doing()).toBe("Scout is waiting for your approval in Claude Code");
    expect(
      screen.getByText(
        "Scout asked to do something its access level doesn't allow on its own. Approve or deny it in Claude Code, and it carries on.",
      ),
    ).toBeVisible();
  });
});

describe("a waiting or queued run", () => {
  const waiting = { status: "queued", waitReason: "computer_offline", createdAt: ago(12 * 60) };

  it("explains the wait for a computer, with the owner's name for everyone else", async () => {
    const set = vi.fn();
    const p = props(waiting, {
      computer: {
        name: "Mira's laptop",
        lastSeenAt: ago(30 * 60),
        hostname: "mira-laptop",
        ownerFirst: "Mira",
      },
      notify: { initial: false, set },
      otherAgent: { id: "a-quill", name: "Quill" },
    });
    mount(p);
    expect(doing()).toBe("Scout is waiting for Mira's laptop to come online");
    expect(screen.getByText("· 12 min")).toBeVisible();
    fireEvent.click(screen.getByTitle("Why hasn't it started?"));
    expect(screen.queryByText("· 12 min")).toBeNull();
    const details = document.querySelector(".pm-run__details")!;
    expect(details).toHaveTextContent(
      /^Mira's laptop offlineLast seen today at .+ · mira-laptop · Mira's/,
    );
    expect([...details.querySelectorAll(".pm-run__timeline li")].map((l) => l.textContent)).toEqual(
      [
        "Request received12 min ago",
        "Waiting for Mira's laptop to connect",
        "Scout reads the thread and starts",
        "Reply lands in this thread",
      ],
    );
    expect(details).toHaveTextContent(
      "Nothing is lost while it waits. Ask Mira to wake the computer: its gateway reconnects on its own, and Settings → Computers shows how to restart it if not. Requests expire after 24 hours.",
    );

    const notify = button("Notify me when it starts");
    expect(notify).toHaveAttribute("aria-pressed", "false");
    fireEvent.click(notify);
    expect(set).toHaveBeenCalledWith(true);
    expect(notify).toHaveAttribute("aria-pressed", "true");

    fireEvent.click(button("Ask Quill instead"));
    await settle();
    expect(p.actions.reassign).toHaveBeenCalledWith("a-quill");
    expect(screen.getByText("Asked Quill instead")).toBeVisible();
  });

  it("tells the owner to wake their own computer, and never-connected ones say so", () => {
    mount(props(waiting, { ownsAgent: true, computer: { name: "Build box" } }));
    fireEvent.click(screen.getByTitle("Why hasn't it started?"));
    const details = document.querySelector(".pm-run__details")!;
    expect(details).toHaveTextContent("Never connected");
    expect(details).toHaveTextContent("Nothing is lost while it waits. Wake the computer: its");
    // Nothing to offer: no buttons beyond Cancel.
    expect(screen.queryByRole("button", { name: /instead|Notify/ })).toBeNull();
  });

  it.each([
    [2, "Waiting for 2 runs to finish"],
    [1, "Waiting for the current run to finish"],
  ])("behind %i runs says what's ahead", (position, step) => {
    mount(
      props(
        { status: "queued", position },
        { ahead: { text: "summarise the notes", where: "#general", startedAt: ago(65) } },
      ),
    );
    expect(screen.getByRole("button", { name: "Cancel" })).toBeVisible();
    fireEvent.click(screen.getByTitle("Why hasn't it started?"));
    const details = document.querySelector(".pm-run__details")!;
    expect(details).toHaveTextContent(
      "Ahead of thisScout is working on “summarise the notes” · #general 1:05",
    );
    expect(details).toHaveTextContent(step);
    expect(details).toHaveTextContent(
      "An agent works on one request at a time, in the order they arrive.",
    );
  });

  it("leaves a budget hold to its card, and without one reads as queued", () => {
    const budget = { budgetId: "b", scope: "agent", metric: "usd", limit: 10, period: "day" };
    const hold = { status: "queued", waitReason: "budget", budget };
    const card = mount(props(hold, { decisions: { budgetHold: () => <p>the hold card</p> } }));
    expect(screen.getByText("the hold card")).toBeVisible();
    card.update(props(hold));
    expect(doing()).toBe("Scout is queued");
  });
});

describe("approvals and ended runs", () => {
  it("lets the owner approve, disabling both buttons while it's sent", async () => {
    let answer!: () => void;
    const approve = vi.fn(() => new Promise<void>((done) => (answer = done)));
    const p = props({ status: "approval" }, { approver: "owner", ownsAgent: true });
    mount({ ...p, actions: { ...p.actions, approve } });
    expect(
      screen.getByText("Tomás wants to use Scout on your laptop. It will read the thread."),
    ).toBeVisible();
    fireEvent.click(button("Approve"));
    expect(button("Approve")).toBeDisabled();
    expect(button("Decline")).toBeDisabled();
    await act(async () => answer());
    expect(button("Approve")).toBeEnabled();
  });

  it("toasts the server's refusal and keeps the card as it was", async () => {
    const p = props({ status: "approval" }, { approver: "backup" });
    const decline = vi.fn(async () => {
      throw new Error("Only Mira can decide this run.");
    });
    mount({ ...p, actions: { ...p.actions, decline } });
    expect(screen.getByText(/on Mira's laptop/)).toBeVisible();
    fireEvent.click(button("Decline"));
    await settle();
    expect(screen.getByRole("alert")).toHaveTextContent("Only Mira can decide this run.");
    expect(button("Decline")).toBeEnabled();
  });

  it.each([
    [true, ["Cancel"]],
    [false, []],
  ])("someone else waiting on the owner (may cancel: %s)", (canCancel, buttons) => {
    mount(props({ status: "approval" }, { canCancel }));
    expect(screen.getByText("Scout is waiting for Mira to approve this run.")).toBeVisible();
    expect(screen.queryAllByRole("button").map((b) => b.textContent)).toEqual(buttons);
  });

  it("offers “Try again” only while the agent exists", async () => {
    const p = props({ status: "cancelled" });
    const card = mount(p);
    fireEvent.click(button("Try again"));
    await settle();
    expect(p.actions.retry).toHaveBeenCalled();
    card.update(props({ status: "failed" }, { agent: null }));
    expect(screen.getByText("Removed agent couldn't finish: unknown error")).toBeVisible();
    expect(screen.queryByRole("button", { name: "Try again" })).toBeNull();
  });

  it("puts the recovery card under an interrupted run, and nothing under a succeeded one", () => {
    const card = mount(
      props({ status: "interrupted" }, { decisions: { recovery: () => <p>recovery card</p> } }),
    );
    expect(screen.getByText(/^Scout was interrupted: its outcome isn't known\./)).toBeVisible();
    expect(screen.getByText("recovery card")).toBeVisible();
    card.update(props({ status: "succeeded" }));
    expect(document.querySelector(".pm-run")).toBeNull();
  });
});

describe("the session line", () => {
  const ID = "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d";
  const kept = {
    status: "failed",
    session: { mode: "headless", runtime: "claude-code", workdir: "/home/mira/app", sessionId: ID },
  };
  const command = `cd '/home/mira/app' && claude --resume ${ID}`;

  it("copies the exact command on another computer", async () => {
    mount(props(kept, { ownsAgent: true }));
    await settle();
    expect(screen.getByText("Saved as a Claude Code session")).toBeVisible();
    expect(screen.getByText(command)).toBeVisible();
    fireEvent.click(button("Copy command"));
    await settle();
    expect(copyText).toHaveBeenCalledWith(command);
    expect(
      screen.getByText("Command copied. Run it in a terminal on that computer."),
    ).toBeVisible();
  });

  it.each([
    ["opened", "Opened in a terminal", "status"],
    ["copied", "Command copied. Run it in a terminal on that computer.", "status"],
    ["failed", "Couldn't open or copy the command.", "alert"],
  ] as const)("on the agent's computer opens it, which %s", async (outcome, toast, role) => {
    vi.mocked(hostName).mockResolvedValue("mira-laptop");
    vi.mocked(openSession).mockResolvedValue(outcome);
    mount(props(kept, { ownsAgent: true }));
    await settle();
    fireEvent.click(button("Continue in Claude Code"));
    await settle();
    expect(openSession).toHaveBeenCalledWith(
      expect.objectContaining({ mode: "resume", id: ID, workdir: "/home/mira/app" }),
    );
    expect(screen.getByRole(role)).toHaveTextContent(toast);
  });

  it("shows nothing to anyone but the owner, nor a command for an unsafe id", async () => {
    const card = mount(props(kept));
    await settle();
    expect(document.querySelector(".pm-run__session")).toBeNull();
    const hostile = { ...kept.session, sessionId: "abc; rm -rf ~", note: "Kept on the laptop." };
    card.update(props({ ...kept, session: hostile }, { ownsAgent: true }));
    await settle();
    expect(screen.queryByText(/claude --resume/)).toBeNull();
    expect(screen.queryByRole("button", { name: /Copy command|Continue/ })).toBeNull();
    expect(screen.getByText("Kept on the laptop.")).toBeVisible();
  });

  it("shows a running run's session only once unfolded", async () => {
    const visible = {
      status: "running",
      session: { mode: "visible", workdir: "/home/mira/app", shortId: "a1b2c3" },
    };
    vi.mocked(hostName).mockResolvedValue("mira-laptop");
    mount(props(visible, { ownsAgent: true }));
    await settle();
    expect(screen.queryByText("In Claude Code")).toBeNull();
    fireEvent.click(screen.getByTitle("Show what it has done"));
    await settle();
    expect(screen.getByText("In Claude Code")).toBeVisible();
    expect(button("Open in Claude Code")).toBeVisible();
  });
});

describe("the Done receipt", () => {
  it("sums up the run and unfolds its steps", () => {
    render(
      <DoneReceipt
        run={{
          id: "r-1",
          agentMemberId: "a-scout",
          status: "succeeded",
          startedAt: ago(72),
          finishedAt: ago(0),
          usage: { toolCalls: 2, inputTokens: 1100, outputTokens: 134 },
          activity: [
            { kind: "status", text: "Thinking" },
            { kind: "tool", text: "Reading notes.md" },
            { kind: "text", text: "Writing back" },
            { kind: "tool", text: "Using room_history (pellmora)" },
          ],
        }}
      />,
    );
    expect(screen.getByText("Done · 1m · 2 steps · 1.2K tokens")).toBeVisible();
    fireEvent.click(button("View run"));
    expect(
      [...screen.getByRole("list", { name: "Steps" }).querySelectorAll("li")].map(
        (l) => l.textContent,
      ),
    ).toEqual(["·Thinking", "→Reading notes.md", "→Reading the conversation"]);
    fireEvent.click(button("Hide steps"));
    expect(screen.queryByRole("list")).toBeNull();
  });
});
