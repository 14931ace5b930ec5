import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { ApiError } from "../../lib/api/errors";
import type { LiveEvent } from "../../lib/live";
import { member } from "../../lib/live/testing";
import { ToastProvider } from "../../ui";
import type { UsageClient, UsageReport } from "./client";
import { UsageView } from "./UsageView";

const live = vi.hoisted(() => ({ workspace: {} as unknown, client: {} as unknown }));
vi.mock("../../lib/live", async (original) => ({
  ...(await original<typeof import("../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));
vi.mock("./client", async (original) => ({
  ...(await original<typeof import("./client")>()),
  useUsageClient: () => live.client,
}));
// The budget and price sections are tested with their own folders.
vi.mock("./budgets", () => ({
  BudgetsSection: ({ budgets }: { budgets: unknown[] }) => <p>{budgets.length} budgets</p>,
}));
vi.mock("./prices", () => ({ PricesSection: () => <p>Price table</p> }));

const TODAY = new Date(2025, 2, 4, 10, 0);

function fakeWorkspace(features = ["usage"]) {
  const members = new Map(
    [
      member({ id: "m1", displayName: "Mira Okafor", role: "owner" }),
      member({ id: "m2", displayName: "Tomás Berg" }),
      member({ id: "a1", kind: "agent", displayName: "Scout" }),
    ].map((m) => [m.id, m]),
  );
  const listeners = new Set<(e: LiveEvent) => void>();
  const value = {
    me: members.get("m1"),
    state: { workspace: { id: "w1", name: "Atlas", capabilities: { features } } },
    member: (id: string) => members.get(id),
    displayName: (id: string) => members.get(id)?.displayName ?? "Removed member",
    onWorkspaceEvent: (l: (e: LiveEvent) => void) => {
      listeners.add(l);
      return () => listeners.delete(l);
    },
  };
  const emit = (event: LiveEvent) => act(() => listeners.forEach((l) => l(event)));
  return { value, emit };
}

const days = (n: number, from = 1) =>
  Array.from({ length: n }, (_, i) => ({
    day: `2025-03-${String(from + i).padStart(2, "0")}`,
    runs: i + 1,
    seconds: 60 * (i + 1),
    costUsd: i + 1,
    unpriced: 0,
  }));

function report(fields: Partial<UsageReport> = {}): UsageReport {
  const totals = {
    costUsd: 12,
    runs: 6,
    failed: 1,
    seconds: 900,
    toolCalls: 40,
    inputTokens: 1000,
    outputTokens: 500,
    unpriced: 0,
  };
  return {
    totals,
    previous: { ...totals, costUsd: 10 },
    days: days(4),
    agents: [],
    people: [],
    places: [],
    models: [],
    top: [],
    budgets: [],
    notices: [],
    timeZone: "Europe/Oslo",
    ...fields,
  };
}

type Deferred<T> = { promise: Promise<T>; resolve(v: T): void; reject(e: unknown): void };
function deferred<T>(): Deferred<T> {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

let client: { [K in keyof UsageClient]: ReturnType<typeof vi.fn> };
let ws: ReturnType<typeof fakeWorkspace>;

function setup(props: Partial<Parameters<typeof UsageView>[0]> = {}, features?: string[]) {
  ws = fakeWorkspace(features);
  live.workspace = ws.value;
  return render(
    <ToastProvider>
      <UsageView scope="workspace" {...props} />
    </ToastProvider>,
  );
}

const flush = () => act(async () => {});
const queryOf = (call: number) => client.report.mock.calls[call]![0] as Record<string, unknown>;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(TODAY);
  client = {
    report: vi.fn(async () => report()),
    exportLink: vi.fn(),
    exportCsv: vi.fn(),
    addBudget: vi.fn(),
    updateBudget: vi.fn(),
    removeBudget: vi.fn(),
    letThrough: vi.fn(),
    prices: vi.fn(),
    savePrices: vi.fn(),
    dismissNotice: vi.fn(async () => ({})),
  };
  live.client = client;
});
afterEach(() => {
  vi.useRealTimers();
});

it("loads the last 30 days, then shows figures and the foot", async () => {
  const first = deferred<UsageReport>();
  client.report.mockReturnValueOnce(first.promise);
  setup();
  expect(screen.getByRole("status")).toHaveTextContent("Loading…");
  expect(queryOf(0)).toMatchObject({ scope: "workspace", from: "2025-02-03", to: "2025-03-04" });
  first.resolve(report());
  await flush();
  expect(screen.getByRole("tab", { name: "30 days", selected: true })).toBeInTheDocument();
  expect(screen.getByText("+20% on the 30 days before")).toBeInTheDocument();
  expect(screen.getByText("1 didn't finish")).toBeInTheDocument();
  expect(screen.getByText(/Days are in your time zone \(Europe\/Oslo\)/)).toBeInTheDocument();
  expect(screen.getByText("Runs that cost the most")).toBeInTheDocument();
  expect(screen.getByText("Price table")).toBeInTheDocument();
});

it("opens compact on this month without people, models or the costliest runs", async () => {
  setup({ scope: "mine", compact: true });
  await flush();
  expect(queryOf(0)).toMatchObject({ scope: "mine", from: "2025-03-01", to: "2025-03-04" });
  const breakdown = screen.getByRole("tablist", { name: "Break down by" });
  expect(
    within(breakdown)
      .getAllByRole("tab")
      .map((t) => t.textContent),
  ).toEqual(["Agents", "Places"]);
  expect(screen.queryByText("Runs that cost the most")).toBeNull();
  // No budgets cover the viewer, so there's no budget section.
  expect(screen.queryByText("0 budgets")).toBeNull();
  expect(screen.queryByText("Price table")).toBeNull();
});

it("asks again at once when the range changes", async () => {
  setup();
  await flush();
  fireEvent.click(screen.getByRole("tab", { name: "Last month" }));
  await flush();
  expect(client.report).toHaveBeenCalledTimes(2);
  expect(queryOf(1)).toMatchObject({ from: "2025-02-01", to: "2025-02-28" });
});

describe("loading failures", () => {
  it("names an out-of-date server for a 404, and tries again", async () => {
    client.report.mockRejectedValueOnce(new ApiError("Not found.", 404));
    setup({}, []);
    await flush();
    expect(screen.getByRole("alert")).toHaveTextContent(
      "Couldn't load usage: This needs a newer Pellmora server (Atlas's is out of date).",
    );
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await flush();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("+20% on the 30 days before")).toBeInTheDocument();
  });

  it("shows other failures as they stand", async () => {
    client.report.mockRejectedValueOnce(new ApiError("The report is busy.", 503));
    setup();
    await flush();
    expect(screen.getByRole("alert")).toHaveTextContent("Couldn't load usage: The report is busy.");
  });
});

describe("refetching after events", () => {
  const finished = (status: string, agentMemberId = "a1", startedAt: string | null = "x") => ({
    type: "run.updated",
    run: { id: "r1", status, agentMemberId, startedAt },
  });

  it("waits 1.2 s after the last of a burst, keeping the old report dimmed meanwhile", async () => {
    setup();
    await flush();
    await ws.emit({ type: "usage.changed" });
    await act(() => vi.advanceTimersByTimeAsync(1000));
    await ws.emit({ type: "usage.notice", id: "n1" });
    await ws.emit(finished("succeeded"));
    await act(() => vi.advanceTimersByTimeAsync(1199));
    expect(client.report).toHaveBeenCalledTimes(1);

    const next = deferred<UsageReport>();
    client.report.mockReturnValueOnce(next.promise);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(client.report).toHaveBeenCalledTimes(2);
    const shown = document.querySelector(".pm-usage-report")!;
    expect(shown).toHaveAttribute("data-stale");
    expect(screen.getByText("+20% on the 30 days before")).toBeInTheDocument();

    next.resolve(report({ totals: { ...report().totals, costUsd: 15 } }));
    await flush();
    expect(shown).not.toHaveAttribute("data-stale");
    expect(screen.getByText("+50% on the 30 days before")).toBeInTheDocument();
  });

  it.each([
    ["a run still going", finished("running")],
    ["a run that never started", finished("cancelled", "a1", null)],
    ["another agent's run", finished("failed", "a2")],
    ["an unrelated event", { type: "message.created" }],
  ])("ignores %s in an agent's view", async (_, event) => {
    setup({ scope: "agent", agentId: "a1" });
    await flush();
    await ws.emit(event);
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(client.report).toHaveBeenCalledTimes(1);
    await ws.emit(finished("cancelled"));
    await act(() => vi.advanceTimersByTimeAsync(1200));
    expect(client.report).toHaveBeenCalledTimes(2);
  });

  it("stops listening when the view goes", async () => {
    const view = setup();
    await flush();
    await ws.emit({ type: "usage.changed" });
    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(5000));
    await ws.emit({ type: "usage.changed" });
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(client.report).toHaveBeenCalledTimes(1);
  });
});

it("dismisses a notice and fetches the report again", async () => {
  client.report.mockResolvedValueOnce(
    report({
      notices: [
        {
          id: "n1",
          agentId: "a1",
          memberId: null,
          period: "month",
          level: "warning",
          metric: "usd",
          used: 8,
          limit: 10,
          onExceed: "warn",
          resetsAt: "2025-04-01T00:00:00",
        },
      ],
    }),
  );
  setup();
  await flush();
  expect(
    screen.getByText(/^Monthly budget on Scout is 80% used\. \$8\.00 of \$10\.00\./),
  ).toBeInTheDocument();
  fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
  await flush();
  expect(client.dismissNotice).toHaveBeenCalledWith("n1");
  expect(client.report).toHaveBeenCalledTimes(2);
  expect(screen.queryByText(/Monthly budget on Scout/)).toBeNull();
});

describe("each day", () => {
  it("moves a focus through the days by keyboard, showing each day's tip", async () => {
    setup();
    await flush();
    const chart = screen.getByRole("group", { name: /Cost each day/ });
    const tip = () => chart.querySelector(".pm-usage-chart__tip")!.textContent;
    act(() => chart.focus());
    expect(tip()).toMatch(/^\$4\.00.*March 4, 2025.*4 runs · 4m · \$4\.00$/);
    fireEvent.keyDown(chart, { key: "ArrowLeft" });
    expect(tip()).toMatch(/^\$3\.00/);
    fireEvent.keyDown(chart, { key: "Home" });
    expect(tip()).toMatch(/^\$1\.00.*1 run · 1m/);
    fireEvent.keyDown(chart, { key: "Escape" });
    expect(tip()).toBe("");
  });

  it("switches metric and lists the days newest first as a table", async () => {
    setup();
    await flush();
    fireEvent.click(screen.getByRole("tab", { name: "Time" }));
    expect(screen.getByRole("heading", { name: "Time running each day" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("tab", { name: "Table" }));
    const rows = screen.getAllByRole("row").slice(1, 5);
    expect(rows.map((r) => r.firstChild?.textContent)).toEqual([
      "Tue 4 Mar",
      "Mon 3 Mar",
      "Sun 2 Mar",
      "Sat 1 Mar",
    ]);
  });
});
