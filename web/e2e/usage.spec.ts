// The usage report against the stand-in: Your usage with its ranges and the chart's keys, the
// workspace's report exported by link, by the direct download and, in the shell, into Downloads.
import { readFile } from "node:fs/promises";
import type { Locator, Page } from "@playwright/test";
import { MIRA } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn } from "./messages-fixtures";
import { screenshot } from "./screens";
import { openSettingsEntry } from "./session";

// Each flow signs in and reads reports from the stand-in: slow on a busy machine.
test.beforeEach(() => test.slow());
test.use({ timezoneId: "America/New_York" });

type Theme = "light" | "dark";

// Tuesday 10 March 2026, noon in New York.
const TODAY = new Date("2026-03-10T16:00:00Z");
const CSV_NAME = "pellmora-usage-2026-02-09-to-2026-03-10.csv";

/** Runs on known days (New York time); every one Mira's but the last. */
const seedRuns = (standin: Standin) =>
  standin.control("POST", "/_control/usage/runs", {
    runs: [
      {
        startedAt: "2026-03-09T15:00:00Z",
        seconds: 600,
        costUsd: 1.5,
        inputTokens: 10000,
        outputTokens: 2000,
        toolCalls: 12,
      },
      {
        startedAt: "2026-03-09T17:00:00Z",
        seconds: 300,
        costUsd: 0.5,
        inputTokens: 2000,
        outputTokens: 500,
        toolCalls: 3,
        status: "failed",
      },
      {
        agent: "quill",
        room: "design",
        startedAt: "2026-03-05T15:00:00Z",
        seconds: 120,
        costUsd: null,
        model: "gpt-5-codex",
        inputTokens: 3000,
        outputTokens: 1500,
        toolCalls: 4,
      },
      {
        startedAt: "2026-03-02T15:00:00Z",
        seconds: 900,
        costUsd: 2.5,
        inputTokens: 5000,
        outputTokens: 1000,
        toolCalls: 8,
      },
      {
        startedAt: "2026-02-20T15:00:00Z",
        seconds: 1200,
        costUsd: 4,
        inputTokens: 4000,
        outputTokens: 1000,
        toolCalls: 5,
      },
      {
        requestedBy: "tomas",
        startedAt: "2026-03-08T15:00:00Z",
        seconds: 240,
        costUsd: 3,
        inputTokens: 1000,
        outputTokens: 200,
        toolCalls: 2,
      },
    ],
  });

async function open(page: Page, standin: Standin, theme: Theme, entry: RegExp) {
  await page.clock.setFixedTime(TODAY);
  await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
  await seedRuns(standin);
  await openSignedIn(page, standin, MIRA);
  // The shortcut is heard once the workspace is live.
  const sidebar = page.getByRole("complementary", { name: "Sidebar" });
  await expect(sidebar.getByRole("status")).toHaveText("Live");
  await openSettingsEntry(page, entry);
  const view = page.locator(".pm-usage");
  await expect(view.locator(".pm-usage-report")).toBeVisible();
  await expect(view.locator(".pm-usage-report")).not.toHaveAttribute("data-stale");
  return view;
}

const figure = (view: Locator, id: string) => view.locator(`[data-figure="${id}"]`);

/** A figure's value, label and detail, as read. */
async function expectFigure(view: Locator, id: string, value: string, detail?: string) {
  await expect(figure(view, id).locator(".pm-usage-figure__value")).toHaveText(value);
  if (detail !== undefined) {
    await expect(figure(view, id).locator(".pm-usage-figure__detail")).toHaveText(detail);
  }
}

const lastReportQuery = async (standin: Standin) => {
  const { calls } = await standin.control<{ calls: { query: Record<string, string> }[] }>(
    "GET",
    "/_control/recorded?prefix=/api/usage/report",
  );
  return calls.at(-1)!.query;
};

async function settled(view: Locator) {
  await expect(view.locator(".pm-usage-report")).not.toHaveAttribute("data-stale");
}

async function shoot(page: Page, name: string) {
  await page.evaluate(() => document.fonts.ready);
  await screenshot(page, name);
}

for (const theme of ["light", "dark"] as const) {
  test(`Your usage moves through its ranges and the chart's days by keyboard (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    const view = await open(page, standin, theme, /^AI tools & usage/);

    // The compact view opens on this month: Mira's own four runs, against the ten days before.
    await expect(view.getByRole("tab", { name: "This month", selected: true })).toBeVisible();
    await expect
      .poll(() => lastReportQuery(standin))
      .toMatchObject({
        scope: "mine",
        from: "2026-03-01",
        to: "2026-03-10",
        tz: "America/New_York",
      });
    await expectFigure(view, "cost", "$4.50", "+13% on the 10 days before");
    await expectFigure(view, "runs", "4", "1 didn't finish");
    await expectFigure(view, "running", "32m", "27 tool calls");
    await expectFigure(view, "tokens", "25K", "20K in · 5K out");
    await expect(view.getByText(/^1 run has no cost: its runtime didn't report one/)).toBeVisible();
    await expect(view.getByText("Only your own requests.", { exact: false })).toBeVisible();
    await expect(view.getByText(/time zone \(America\/New York\)/)).toBeVisible();
    await expect(view.getByRole("tab", { name: "People" })).toHaveCount(0);
    await expect(view.getByText("Runs that cost the most")).toHaveCount(0);
    // Quill's codex run has no cost.
    const quill = view.getByRole("row", { name: /^Quill/ });
    await expect(quill.getByTitle("1 run without a cost")).toHaveText("+?");
    await shoot(page, `usage-mine-${theme}`);

    await view.getByRole("tab", { name: "7 days" }).click();
    await settled(view);
    await expect
      .poll(() => lastReportQuery(standin))
      .toMatchObject({ from: "2026-03-04", to: "2026-03-10" });
    await expectFigure(view, "cost", "$2.00", "\u221220% on the 7 days before");

    // Seven days: every weekday labelled; the keyboard walks the days from the last.
    const chart = view.getByRole("group", { name: /^Cost each day/ });
    await expect(chart.locator("text.pm-usage-chart__day")).toHaveText([
      "Wed",
      "Thu",
      "Fri",
      "Sat",
      "Sun",
      "Mon",
      "Tue",
    ]);
    const tip = chart.locator(".pm-usage-chart__tip");
    await chart.focus();
    await expect(tip).toHaveText("$0.00Tuesday, March 10, 20260 runs · 0s · $0.00");
    await page.keyboard.press("ArrowLeft");
    await expect(tip).toHaveText("$2.00Monday, March 9, 20262 runs · 15m · $2.00");
    await chart.scrollIntoViewIfNeeded();
    await shoot(page, `usage-chart-${theme}`);
    await page.keyboard.press("Home");
    await expect(tip).toHaveText("$0.00Wednesday, March 4, 20260 runs · 0s · $0.00");
    await page.keyboard.press("ArrowRight");
    await expect(tip).toHaveText(
      "$0.00Thursday, March 5, 20261 run · 2m · $0.00 · 1 without a cost",
    );
    await page.keyboard.press("Escape");
    await expect(tip).toBeEmpty();

    await view.getByRole("tab", { name: "Last month" }).click();
    await settled(view);
    await expect
      .poll(() => lastReportQuery(standin))
      .toMatchObject({ from: "2026-02-01", to: "2026-02-28" });
    await expectFigure(view, "cost", "$4.00");
    await expectFigure(view, "runs", "1", undefined);

    await view.getByRole("tab", { name: "Custom" }).click();
    const from = view.getByRole("textbox", { name: "From" });
    await expect(from).toHaveValue("Sun Feb 1");
    await expect(view.getByRole("textbox", { name: "To" })).toHaveValue("Sat Feb 28");
    await from.fill("2026-02-25");
    await from.press("Enter");
    await settled(view);
    await expect
      .poll(() => lastReportQuery(standin))
      .toMatchObject({ from: "2026-02-25", to: "2026-02-28" });
    await expect(view.getByRole("button", { name: "Export CSV" })).toBeDisabled();
    await expect(view.getByText("Nothing in this range.")).toBeVisible();

    expect(pageProblems).toEqual([]);
  });
}

for (const theme of ["light", "dark"] as const) {
  test(`the workspace's usage exports by the server's link (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    const view = await open(page, standin, theme, /^Usage/);
    await expectFigure(view, "runs", "6", "1 didn't finish");
    await expect(view.getByText("Runs that cost the most")).toBeVisible();
    await expect(view.getByText(/^Set prices for its models below\./)).toHaveCount(0);
    await expect(view.getByText(/Set prices for its models below\.$/)).toBeVisible();
    await shoot(page, `usage-workspace-${theme}`);

    const popup = page.waitForEvent("popup");
    await view.getByRole("button", { name: "Export CSV" }).click();
    await expect(
      page.getByText(`Exporting 6 runs: your browser downloads ${CSV_NAME}.`),
    ).toBeVisible();
    // The new window fetches the file from the link the server made, signed in by its address.
    await popup;
    await expect
      .poll(async () => {
        const { calls } = await standin.control<{ calls: { method: string; path: string }[] }>(
          "GET",
          "/_control/recorded?prefix=/api/usage/export/",
        );
        return calls.map((c) => c.method);
      })
      .toEqual(["GET"]);

    // The table of days, newest first; then a place opens its conversation.
    await view.getByRole("tab", { name: "Table" }).click();
    await expect(view.locator(".pm-usage-daily tbody th").first()).toHaveText("Tue 10 Mar");
    await shoot(page, `usage-table-${theme}`);
    await view.getByRole("tab", { name: "Places" }).click();
    await view.locator(".pm-usage-top").scrollIntoViewIfNeeded();
    await shoot(page, `usage-breakdown-${theme}`);
    await view.locator(".pm-usage-breakdown").getByRole("button", { name: "#design" }).click();
    await expect(page.getByRole("main", { name: "Conversation design" })).toBeVisible();
    expect(pageProblems).toEqual([]);
  });
}

const failExportLink = (standin: Standin) =>
  standin.control("POST", "/_control/fail-next", {
    status: 500,
    error: "Export is down.",
    method: "POST",
    path: "/api/usage/export",
  });

test("without the link, a browser downloads the CSV itself", async ({ page, standin }) => {
  const view = await open(page, standin, "light", /^Usage/);
  await failExportLink(standin);
  const download = page.waitForEvent("download");
  await view.getByRole("button", { name: "Export CSV" }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe(CSV_NAME);
  const csv = await readFile((await file.path())!, "utf8");
  expect(csv.split("\r\n")[0]).toMatch(/^run,started,day,agent,/);
  expect(csv.trim().split("\r\n")).toHaveLength(7);
  await expect(view.getByRole("button", { name: "Export CSV" })).toBeEnabled();
});

test("inside the shell the fallback saves into Downloads and says where", async ({
  page,
  standin,
  bridge,
}) => {
  const saved: { name: string; contents: string }[] = [];
  bridge.handle("save_download", (args) => {
    const { name, contents } = args as { name: string; contents: string };
    saved.push({ name, contents });
    return `/home/mira/Downloads/${name}`;
  });
  await bridge.install();
  const view = await open(page, standin, "light", /^Usage/);
  await failExportLink(standin);
  await view.getByRole("button", { name: "Export CSV" }).click();
  await expect(page.getByText(`Saved to /home/mira/Downloads/${CSV_NAME}.`)).toBeVisible();
  expect(saved.map((s) => s.name)).toEqual([CSV_NAME]);
  expect(saved[0]!.contents).toMatch(/^run,started,day,agent,/);
});
