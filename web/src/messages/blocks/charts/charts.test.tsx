import { act, cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { createApi } from "../../../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../../../lib/api/testing";
import type { Me } from "../../../lib/api/types";
import { WorkspaceProvider } from "../../../lib/live";
import { FakePage, fakeSockets, member } from "../../../lib/live/testing";
import type { Block } from "../../types";
import { CHART_TYPES, ChartBlock, TableBlock } from "./index";

const SERVER = "https://team.example.com";
const viewer = member({ id: "m-me", displayName: "Nelka Dev" });
const ossi = member({ id: "m-ossi", displayName: "Ossi Varga" });
const workspace = { id: "w-1", name: "Atlas", capabilities: { features: [], files: true } };
const me: Me = {
  user: { id: "u-1", name: "Nelka Dev", email: "nelka@example.com" },
  workspace,
  workspaces: [],
  member: viewer,
};

let fetch: FakeFetch;

afterEach(() => {
  cleanup();
  fetch.restore();
});

async function renderInWorkspace(ui: ReactNode) {
  fetch = installFakeFetch({
    "GET /api/workspace": { json: workspace },
    "GET /api/members": { json: [viewer, ossi] },
    "GET /api/conversations": { json: [] },
    "GET /api/gateways": { json: [] },
  });
  const api = createApi(SERVER, "tok", "w-1");
  const view = render(
    <WorkspaceProvider
      api={api}
      account={{ server: SERVER, token: "tok", userId: "u-1", name: "Nelka Dev", email: "" }}
      me={me}
      options={{ socket: fakeSockets().factory, page: new FakePage() }}
    >
      {ui}
    </WorkspaceProvider>,
  );
  await act(async () => {});
  return view;
}

const bodyRows = () => screen.getAllByRole("row").slice(1);
const firstCells = () => bodyRows().map((r) => within(r).getAllByRole("cell")[0]!.textContent);

describe("table blocks", () => {
  const rows = Array.from({ length: 25 }, (_, i) => ({
    name: `Service ${String.fromCharCode(65 + i)}`,
    cost: (i * 7) % 25,
    owner: i === 0 ? "m-ossi" : "m-me",
    state: i % 2 ? "Failed" : "Healthy",
  }));
  const table: Block = {
    type: "table",
    caption: "Services",
    sortable: true,
    columns: [
      { key: "name", label: "Name" },
      { key: "cost", label: "Cost", format: "currency" },
      { key: "owner", label: "Owner", format: "person" },
      { key: "state", label: "State", format: "status" },
    ],
    rows,
  };

  it("shows 10 of 25 rows until Show all, then all 25 until Show fewer", async () => {
    const user = userEvent.setup();
    await renderInWorkspace(<TableBlock block={table} />);
    expect(bodyRows()).toHaveLength(10);
    expect(screen.getByText("10 of 25")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Show all" }));
    expect(bodyRows()).toHaveLength(25);
    expect(screen.queryByText("10 of 25")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Show fewer" }));
    expect(bodyRows()).toHaveLength(10);
  });

  it("sorts by a header click, ascending then descending, across all rows", async () => {
    const user = userEvent.setup();
    await renderInWorkspace(<TableBlock block={table} />);
    const cost = screen.getByRole("button", { name: "Cost" });
    await user.click(cost);
    expect(screen.getByRole("columnheader", { name: "Cost" })).toHaveAttribute(
      "aria-sort",
      "ascending",
    );
    const costs = () => bodyRows().map((r) => within(r).getAllByRole("cell")[1]!.textContent);
    expect(costs().slice(0, 3)).toEqual(["$0", "$1", "$2"]);
    await user.click(cost);
    expect(screen.getByRole("columnheader", { name: "Cost" })).toHaveAttribute(
      "aria-sort",
      "descending",
    );
    expect(costs().slice(0, 3)).toEqual(["$24", "$23", "$22"]);
  });

  it("shows people by name and statuses as toned pills", async () => {
    await renderInWorkspace(<TableBlock block={table} />);
    const first = within(bodyRows()[0]!).getAllByRole("cell");
    expect(first[2]).toHaveTextContent("Ossi Varga");
    expect(within(first[3]!).getByText("Healthy")).toHaveClass("pm-badge--ok");
    expect(within(within(bodyRows()[1]!).getAllByRole("cell")[3]!).getByText("Failed")).toHaveClass(
      "pm-badge--danger",
    );
    expect(screen.getByRole("table", { name: "Services" })).toBeInTheDocument();
  });

  it("keeps a short table without sorting buttons or a fold", async () => {
    await renderInWorkspace(
      <TableBlock
        block={{
          type: "table",
          columns: [{ key: "a", label: "A" }],
          rows: [{ a: "x" }, { a: "y" }],
        }}
      />,
    );
    expect(firstCells()).toEqual(["x", "y"]);
    expect(screen.queryByRole("button")).toBeNull();
  });
});

describe("chart blocks", () => {
  it("switches a chart between drawing and table, with a summary for screen readers", async () => {
    const user = userEvent.setup();
    await renderInWorkspace(
      <ChartBlock
        block={{
          type: "chart",
          kind: "bar",
          title: "Latency",
          unit: "ms",
          labels: ["api", "web"],
          series: [{ name: "p50", values: [1200, 80] }],
        }}
      />,
    );
    const figure = screen.getByRole("figure", { name: "Latency" });
    expect(within(figure).getByText("Bar chart. api 1.2kms, web 80ms.")).toHaveClass(
      "pm-visually-hidden",
    );
    expect(figure.querySelectorAll("rect")).toHaveLength(2);
    await user.click(screen.getByRole("button", { name: "Show as table" }));
    expect(firstCells()).toEqual(["api", "web"]);
    expect(screen.getByRole("cell", { name: "1,200" })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Show as chart" }));
    expect(screen.queryByRole("table")).toBeNull();
  });

  it("uses the block's own summary when it has one", async () => {
    await renderInWorkspace(
      <ChartBlock
        block={{
          type: "chart",
          kind: "line",
          summary: "Flat all week.",
          labels: ["a"],
          series: [{ values: [1] }],
        }}
      />,
    );
    expect(screen.getByText("Flat all week.")).toBeInTheDocument();
  });

  it("fills the first line series, dashes later ones and dots every last value", async () => {
    const { container } = await renderInWorkspace(
      <ChartBlock
        block={{
          type: "chart",
          kind: "line",
          labels: ["a", "b", "c"],
          series: [
            { name: "this", values: [1, 2, 3] },
            { name: "last", values: [2, 2, null] },
          ],
        }}
      />,
    );
    expect(container.querySelectorAll(".pm-chart__fill")).toHaveLength(1);
    const lines = container.querySelectorAll(".pm-chart__line");
    expect(lines[0]).not.toHaveAttribute("stroke-dasharray");
    expect(lines[1]).toHaveAttribute("stroke-dasharray");
    expect(container.querySelectorAll(".pm-chart__dot")).toHaveLength(2);
    expect(screen.getByText("this")).toBeInTheDocument();
  });

  it.each([
    ["donut", "", "12"],
    ["donut", "%", null],
  ])("a %s with unit %o shows the total %s in its centre", async (kind, unit, total) => {
    const { container } = await renderInWorkspace(
      <ChartBlock
        block={{ type: "chart", kind, unit, labels: ["a", "b"], series: [{ values: [5, 7] }] }}
      />,
    );
    expect(screen.getByText(`a 5${unit}`)).toBeInTheDocument();
    expect(container.querySelector(".pm-chart__total")?.textContent ?? null).toBe(total);
  });

  it("shows people on a leaderboard by name, ranked by value", async () => {
    await renderInWorkspace(
      <ChartBlock
        block={{
          type: "leaderboard",
          unit: " pts",
          rows: [
            { label: "Bots", value: 3 },
            { person: "m-ossi", value: 12 },
          ],
        }}
      />,
    );
    expect(screen.getByText("1. Ossi Varga 12 pts; 2. Bots 3 pts")).toBeInTheDocument();
  });

  it("reads a heatmap's summary and draws its shades", async () => {
    const { container } = await renderInWorkspace(
      <ChartBlock
        block={{
          type: "heatmap",
          label: "Commits",
          days: [
            { date: "2025-01-06", value: 2 },
            { date: "2025-01-07", value: 8 },
          ],
        }}
      />,
    );
    expect(screen.getByText("Commits: 2 days, up to 8 a day")).toBeInTheDocument();
    expect(
      [...container.querySelectorAll(".pm-chart__heat")].map((r) => r.getAttribute("data-shade")),
    ).toEqual(["1", "4"]);
  });

  it("marks a stat's delta good or bad by its good direction", async () => {
    await renderInWorkspace(
      <ChartBlock
        block={{
          type: "stat",
          stats: [
            { label: "Errors", value: 12, delta: { direction: "up", value: "4%", good: "down" } },
            { label: "Users", value: 1500, trend: [1, 3, 2], delta: { direction: "up", value: 9 } },
          ],
        }}
      />,
    );
    expect(screen.getByText("▲ 4%")).toHaveAttribute("data-judgement", "bad");
    expect(screen.getByText("▲ 9")).toHaveAttribute("data-judgement", "good");
    expect(screen.getByText("1.5k")).toBeInTheDocument();
    expect(document.querySelectorAll(".pm-chart__spark")).toHaveLength(1);
  });

  it("compares before and after with the change in whole percent", async () => {
    await renderInWorkspace(
      <ChartBlock
        block={{
          type: "comparison",
          items: [{ label: "Build", before: 80, after: 60, unit: "s", good: "down" }],
        }}
      />,
    );
    expect(screen.getByText("→ 60s")).toBeInTheDocument();
    expect(screen.getByText("−25%")).toHaveAttribute("data-judgement", "good");
  });

  it("draws nothing for a type it does not know", async () => {
    const { container } = await renderInWorkspace(<ChartBlock block={{ type: "sankey" }} />);
    expect(container).toBeEmptyDOMElement();
  });
});

describe("hostile chart data", () => {
  const hostile: Block[] = [
    {
      type: "chart",
      kind: "bar",
      labels: ["a", "b"],
      y: { min: "NaN", max: "Infinity" },
      series: [{ name: "s", values: ["NaN", -5], tone: "x y" }],
    },
    {
      type: "chart",
      kind: "stacked-bar",
      labels: ["a"],
      series: [{ values: [0] }, { values: [0] }],
    },
    { type: "chart", kind: "line", labels: ["a", "b"], series: [{ values: [0, 0], tone: "x y" }] },
    { type: "chart", kind: "area", labels: [], series: [] },
    { type: "chart", kind: "pie", labels: ["a", "b"], series: [{ values: [0, "Infinity"] }] },
    { type: "chart", kind: "donut", labels: ["a"], series: [{ values: [-3] }] },
    {
      type: "chart",
      kind: "stacked-columns",
      labels: ["a"],
      y: { min: 5, max: 5 },
      series: [{ values: [1] }],
    },
    { type: "chart", kind: "pm-modal-scrim x", labels: ["a"], series: [{ values: ["NaN"] }] },
    {
      type: "stat",
      stats: [
        {
          label: "s",
          value: "NaN",
          trend: ["NaN", "NaN"],
          delta: { direction: "up", value: "Infinity" },
          tone: "x y",
        },
      ],
    },
    { type: "progress", items: [{ label: "p", value: "NaN", max: 0, tone: "x y" }] },
    {
      type: "gauge",
      label: "g",
      value: "NaN",
      min: 5,
      max: 5,
      bands: [{ to: "NaN", tone: "x y" }],
    },
    { type: "gauge", label: "g", value: 5, min: 5, max: 5, bands: [{ to: 10, tone: "x y" }] },
    {
      type: "heatmap",
      label: "h",
      days: [
        { date: "2025-01-01", value: 0 },
        { date: "2025-01-02", value: "NaN" },
      ],
    },
    {
      type: "leaderboard",
      rows: [
        { label: "l", value: "NaN" },
        { person: "m-nobody", value: -1 },
      ],
    },
    {
      type: "funnel",
      stages: [
        { label: "f", value: 0 },
        { label: "g", value: 3 },
        { label: "h", value: "NaN" },
      ],
    },
    { type: "timeline", items: [{ label: "t", start: "NaN", end: "Infinity", tone: "x y" }] },
    { type: "timeline", items: [{ label: "t", start: "2025-01-01", tone: "x y" }] },
    {
      type: "comparison",
      items: [
        { label: "c", before: 0, after: "NaN" },
        { label: "d", before: 0, after: 4 },
      ],
    },
  ];

  it.each(hostile.map((b) => [`${b.type} ${String(b.kind ?? "")}`.trim(), b]))(
    "%s never shows NaN or Infinity and keeps unknown tones neutral",
    async (_, block) => {
      const user = userEvent.setup();
      const { container } = await renderInWorkspace(<ChartBlock block={block as Block} />);
      const check = () => {
        const html = container.innerHTML;
        expect(container.textContent).not.toMatch(/NaN|Infinity/);
        expect(html).not.toMatch(/NaN|Infinity/);
        expect(html).not.toContain("x y");
        expect(html).not.toContain("pm-modal-scrim");
      };
      check();
      const toTable = screen.queryByRole("button", { name: "Show as table" });
      if (toTable) {
        await user.click(toTable);
        check();
      }
    },
  );

  it("colours a series with an unknown tone neutral", async () => {
    const { container } = await renderInWorkspace(<ChartBlock block={hostile[0]!} />);
    const bar = container.querySelector("rect");
    expect(bar?.getAttribute("style")).toContain("var(--bk-neutral)");
  });

  it("covers every chart type", () => {
    const covered = new Set(hostile.map((b) => b.type));
    expect(CHART_TYPES.filter((t) => !covered.has(t))).toEqual([]);
  });
});
