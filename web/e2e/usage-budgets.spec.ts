// Budgets and prices in the usage views: the workspace's owner adds a budget that pauses Scout,
// and sets what Codex's models cost, against the stand-in (bodies read from its recorder).
import type { Page } from "@playwright/test";
import { MIRA } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn } from "./messages-fixtures";
import { screenshot } from "./screens";
import { openSettingsEntry } from "./session";

// Each flow signs in and loads reports: slow on a busy machine.
test.beforeEach(() => test.slow());

type Theme = "light" | "dark";

interface Recorded {
  calls: { method: string; path: string; body: unknown }[];
}

const sent = async (standin: Standin, prefix: string) =>
  (await standin.control<Recorded>("GET", `/_control/recorded?prefix=${prefix}`)).calls.filter(
    (c) => c.method !== "GET",
  );

const toast = (page: Page, text: string) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

async function signIn(page: Page, standin: Standin, theme: Theme) {
  await page.setViewportSize({ width: 1200, height: 900 });
  await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
  await openSignedIn(page, standin, MIRA);
}

/** Picks a Settings entry, opening Settings first when they aren't open. */
async function settingsEntry(page: Page, entry: RegExp) {
  const nav = page.getByRole("navigation", { name: "Settings" });
  if (await nav.isVisible()) {
    await nav.getByRole("button", { name: entry }).click();
    return nav;
  }
  return openSettingsEntry(page, entry);
}

/** Settings › Agents › Scout › Usage. */
async function openScoutUsage(page: Page) {
  const nav = await settingsEntry(page, /^Agents/);
  await nav.getByRole("button", { name: "Scout" }).click();
  await expect(page.getByRole("heading", { name: "Scout", level: 2 })).toBeVisible();
  // In this width the sections are a select; Memory comes before Usage.
  const sections = page.getByRole("button", { name: "Scout's settings" });
  await sections.click();
  await page.getByRole("option", { name: "Usage", exact: true }).click();
  await expect(sections).toHaveText("Usage");
  const budgets = page.getByRole("region", { name: "Budgets" });
  await expect(budgets).toBeVisible();
  return budgets;
}

/** Settings › Usage (the workspace's). */
async function openWorkspaceUsage(page: Page) {
  await settingsEntry(page, /^Usage/);
  const prices = page.getByRole("region", { name: "Prices" });
  await expect(prices).toBeVisible();
  return prices;
}

/** Two Codex runs this week that reported no cost. */
const seedUnpriced = (standin: Standin) =>
  standin.control("POST", "/_control/usage/runs", {
    runs: [
      { agent: "quill", requestedBy: "tomas", room: "design", model: "gpt-5-codex", costUsd: null },
      { agent: "quill", requestedBy: "nelka", room: "design", model: "o4-mini", costUsd: null },
    ].map((r) => ({ ...r, seconds: 120, inputTokens: 400_000, outputTokens: 50_000 })),
  });

test("an owner adds a budget that pauses Scout's new runs", async ({
  page,
  standin,
  pageProblems,
}) => {
  await signIn(page, standin, "light");
  const budgets = await openScoutUsage(page);
  await expect(
    budgets.getByText(
      "No budgets. Add one to hear when Scout nears a limit, or to pause it there.",
    ),
  ).toBeVisible();
  await budgets.getByRole("button", { name: "Add a budget" }).click();

  const form = budgets.getByRole("form", { name: "Add a budget" });
  await expect(
    form.getByRole("radio", { name: /Everything Scout runs, whoever asks/ }),
  ).toBeChecked();
  await form.getByText("Day", { exact: true }).click();
  await form.getByLabel("Limit").fill("12.50");
  await expect(
    form.getByText("Its daily limit. Days start at midnight where you are."),
  ).toBeVisible();
  await form.getByText("Pause new runs").click();
  await form.getByRole("button", { name: "Add budget" }).click();

  await expect(toast(page, "Budget added")).toBeVisible();
  const card = budgets.getByRole("article", { name: "$12.50 a day" });
  await expect(card).toBeVisible();
  await expect(card.getByText("Pauses new runs")).toBeVisible();
  await expect(card.getByText("Everything Scout runs")).toBeVisible();
  await expect(card.getByText("On track")).toBeVisible();
  await expect(card.getByText("$0.00 of $12.50 today")).toBeVisible();

  const [added] = await sent(standin, "/api/usage/budgets");
  expect(added).toMatchObject({ method: "POST", path: "/api/usage/budgets" });
  expect(added!.body).toEqual({
    timeZone: expect.any(String),
    scope: "agent",
    agentId: expect.any(String),
    appliesTo: "all",
    memberId: null,
    period: "day",
    metric: "usd",
    limit: 12.5,
    onExceed: "pause",
  });

  // Changed to each person's own runs, then removed after the confirmation.
  await card.getByRole("button", { name: "Change this budget" }).click();
  const edit = budgets.getByRole("form", { name: "Change this budget" });
  await edit.getByText("Each person's own requests, the same for everyone").click();
  await edit.getByText("Runs", { exact: true }).click();
  await edit.getByLabel("Limit").fill("2.5");
  await expect(edit.getByText("A whole number of runs")).toBeVisible();
  await expect(edit.getByRole("button", { name: "Save" })).toBeDisabled();
  await edit.getByLabel("Limit").fill("3");
  await edit.getByRole("button", { name: "Save" }).click();
  await expect(toast(page, "Budget saved")).toBeVisible();
  const each = budgets.getByRole("article", { name: "3 runs a day" });
  await expect(each.getByText("Each person's own requests")).toBeVisible();
  const changed = (await sent(standin, "/api/usage/budgets")).at(-1)!;
  expect(changed.method).toBe("PATCH");
  expect(changed.body).toMatchObject({
    appliesTo: "each",
    memberId: null,
    metric: "runs",
    limit: 3,
  });

  await each.getByRole("button", { name: "Remove" }).click();
  await each.getByRole("button", { name: "Remove it" }).click();
  await expect(toast(page, "Budget removed")).toBeVisible();
  await expect(
    budgets.getByText(
      "No budgets. Add one to hear when Scout nears a limit, or to pause it there.",
    ),
  ).toBeVisible();
  expect((await sent(standin, "/api/usage/budgets")).at(-1)!.method).toBe("DELETE");
  expect(pageProblems).toEqual([]);
});

test("an owner sets prices for Codex's models: a star only alone, cache prices left as input", async ({
  page,
  standin,
  pageProblems,
}) => {
  await seedUnpriced(standin);
  await signIn(page, standin, "light");
  const prices = await openWorkspaceUsage(page);
  await expect(
    prices.getByText(
      "2 runs have no cost: Codex doesn't report one. Set what its models cost and reports price those runs, earlier ones too.",
    ),
  ).toBeVisible();
  await prices.getByRole("button", { name: "Set prices" }).click();

  const form = prices.getByRole("form", { name: "Prices" });
  const save = form.getByRole("button", { name: "Save prices" });
  await form.getByRole("textbox", { name: "Model" }).fill("gpt-*");
  await form.getByRole("textbox", { name: "Input", exact: true }).fill("1.25");
  await form.getByRole("textbox", { name: "Output" }).fill("10");
  await expect(form.getByText("* stands alone: it covers any other model.")).toBeVisible();
  await expect(save).toBeDisabled();
  await form.getByRole("textbox", { name: "Model" }).fill("gpt-5");
  await expect(save).toBeEnabled();

  await form.getByRole("button", { name: "Add a model" }).click();
  const model = form.getByRole("textbox", { name: "Model" }).nth(1);
  await model.fill(" GPT-5 ");
  await form.getByRole("textbox", { name: "Input", exact: true }).nth(1).fill("3");
  await form.getByRole("textbox", { name: "Output" }).nth(1).fill("15");
  await expect(form.getByText("GPT-5 is listed twice.")).toBeVisible();
  await expect(save).toBeDisabled();
  await model.fill("*");
  await form.getByRole("textbox", { name: "Cached input" }).nth(1).fill("0.3");
  await save.click();

  await expect(
    toast(page, "Prices saved. Reports use them for every run without a cost."),
  ).toBeVisible();
  const [put] = await sent(standin, "/api/usage/prices");
  expect(put).toMatchObject({ method: "PUT", path: "/api/usage/prices" });
  expect(put!.body).toEqual({
    prices: [
      { model: "gpt-5", input: 1.25, output: 10, cacheRead: null, cacheWrite: null },
      { model: "*", input: 3, output: 15, cacheRead: 0.3, cacheWrite: null },
    ],
  });
  const table = prices.getByRole("table");
  await expect(table.getByRole("row", { name: /gpt-5/ })).toContainText("$1.25$10As inputAs input");
  await expect(table.getByRole("row", { name: /Any other model/ })).toContainText(
    "$3$15$0.3As input",
  );
  await expect(prices.getByRole("button", { name: "Change" })).toBeVisible();
  expect(pageProblems).toEqual([]);
});

for (const theme of ["light", "dark"] as const) {
  test(`budget and price editors, ${theme}`, async ({ page, standin, pageProblems }) => {
    await seedUnpriced(standin);
    await signIn(page, standin, theme);
    const budgets = await openScoutUsage(page);
    await budgets.getByRole("button", { name: "Add a budget" }).click();
    const form = budgets.getByRole("form", { name: "Add a budget" });
    await form.getByText("Pause new runs").click();
    await form.scrollIntoViewIfNeeded();
    await screenshot(page, `budget-editor-${theme}`);

    const prices = await openWorkspaceUsage(page);
    await prices.getByRole("button", { name: "Set prices" }).click();
    const editor = prices.getByRole("form", { name: "Prices" });
    await editor.getByRole("textbox", { name: "Model" }).fill("gpt-5");
    await editor.getByRole("textbox", { name: "Input", exact: true }).fill("1.25");
    await editor.getByRole("textbox", { name: "Output" }).fill("10");
    await editor.getByRole("button", { name: "Add a model" }).click();
    await editor.getByRole("textbox", { name: "Model" }).nth(1).fill("gpt-*");
    await expect(editor.getByText("* stands alone: it covers any other model.")).toBeVisible();
    await editor.scrollIntoViewIfNeeded();
    await screenshot(page, `prices-editor-${theme}`);
    expect(pageProblems).toEqual([]);
  });
}
