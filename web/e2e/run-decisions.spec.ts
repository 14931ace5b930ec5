// Deciding about a run: a permission request counted down and allowed always (or not), the
// waiting line of someone who can't decide, a budget hold raised or let through once, and an
// interrupted run started again despite its warnings.
import type { Locator, Page } from "@playwright/test";
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, pauseClock, test, type Standin } from "./fixtures";
import { openRoom, openSignedIn, person, postAs, row } from "./messages-fixtures";
import { screenshot } from "./screens";

// Each flow signs in and waits on the stand-in's events: slow on a busy machine.
test.beforeEach(() => test.slow());

type Theme = "light" | "dark";

interface RunRecord {
  id: string;
  agentMemberId: string;
  status: string;
}

interface Recorded {
  calls: { method: string; path: string; body: unknown }[];
}

/** Tomás asks Scout in #general; the run it makes, moved on by `fields`. */
async function askScout(standin: Standin, text: string, fields: Record<string, unknown> = {}) {
  const messageId = await postAs(standin, TOMAS, "general", `@scout ${text}`);
  const { runs } = await standin.control<{ runs: RunRecord[] }>("GET", "/_control/runs");
  const run = runs.at(-1)!;
  if (Object.keys(fields).length > 0) {
    await standin.control("PATCH", `/_control/runs/${run.id}`, fields);
  }
  return { messageId, runId: run.id, agentId: run.agentMemberId };
}

const openPermission = (standin: Standin, runId: string, fields: Record<string, unknown>) =>
  standin.control("POST", `/_control/runs/${runId}/permissions`, {
    tool: "Bash",
    cwd: "/home/mira/app",
    deciderIds: ["mira"],
    ...fields,
  });

const recorded = async (standin: Standin, prefix: string) =>
  (await standin.control<Recorded>("GET", `/_control/recorded?prefix=${prefix}`)).calls.filter(
    (c) => c.method !== "GET",
  );

const toast = (page: Page, text: string) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

async function signIn(page: Page, standin: Standin, theme: Theme = "light", email = MIRA) {
  await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
  await openSignedIn(page, standin, email);
  await openRoom(page, "general");
}

/**
 * Holds the page's clock once the run's card is drawn (the list may wait for a frame to show
 * a new row): from here on time moves only by `runFor`.
 */
async function holdClock(page: Page, messageId: string): Promise<number> {
  await expect(row(page, messageId).locator(".pm-run")).toBeVisible();
  return pauseClock(page);
}

async function shoot(page: Page, card: Locator, name: string) {
  await card.scrollIntoViewIfNeeded();
  await page.evaluate(() => document.fonts.ready);
  await screenshot(page, name);
}

for (const theme of ["light", "dark"] as const) {
  test(`a permission card counts down and allows a narrow rule always, never a wide one (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    await page.clock.install();
    await signIn(page, standin, theme);
    const { messageId, runId } = await askScout(standin, "please tidy up the lint errors", {
      status: "running",
    });
    const now = await holdClock(page, messageId);
    await openPermission(standin, runId, {
      summary: "run the linter",
      input: "npm run lint -- --fix",
      suggestedRule: "Bash(npm run lint:*)",
      expiresAt: new Date(now + 91_000).toISOString(),
    });
    await openPermission(standin, runId, {
      summary: "run a script it wrote",
      input: "./scripts/cleanup.sh --all",
      suggestedRule: "Bash(*)",
      expiresAt: new Date(now + 600_000).toISOString(),
    });

    const lint = page.getByRole("article", { name: "Scout asks to: run the linter" });
    const wide = page.getByRole("article", { name: "Scout asks to: run a script it wrote" });
    await expect(lint.getByTitle("Nobody answering denies it")).toHaveText("denied in 2 min");
    await expect(lint).toContainText("npm run lint -- --fix");
    await expect(lint).toContainText("Bash · in /home/mira/app · #general");
    await page.clock.runFor(2_000);
    await expect(lint.getByTitle("Nobody answering denies it")).toHaveText("denied in 89 s");
    await expect(wide.getByTitle("Nobody answering denies it")).toHaveText("denied in 10 min");

    await expect(wide.getByRole("button", { name: /^Always allow/ })).toHaveCount(0);
    await expect(wide.getByRole("button", { name: "Allow for this run" })).toBeVisible();
    await expect(wide.getByRole("button", { name: "Allow", exact: true })).toBeVisible();
    await shoot(page, lint, `decision-permission-${theme}`);

    await page.clock.resume();
    await lint.getByRole("button", { name: "Always allow Bash(npm run lint:*)" }).click();
    await expect(toast(page, "Scout may now always Bash(npm run lint:*)")).toBeVisible();
    await expect(lint).toHaveCount(0);
    const decided = await recorded(standin, "/api/permissions");
    expect(decided.map((c) => c.body)).toEqual([
      { decision: "allow_always", rule: "Bash(npm run lint:*)" },
    ]);
    expect(pageProblems).toEqual([]);
  });
}

for (const theme of ["light", "dark"] as const) {
  test(`someone who can't decide sees who it waits for, counting down (${theme})`, async ({
    page,
    standin,
  }) => {
    await page.clock.install();
    await signIn(page, standin, theme, TOMAS);
    const { messageId, runId } = await askScout(standin, "please tidy up the lint errors", {
      status: "running",
    });
    const now = await holdClock(page, messageId);
    await openPermission(standin, runId, {
      summary: "run the linter",
      input: "npm run lint",
      expiresAt: new Date(now + 45_000).toISOString(),
    });
    const line = page.locator(".pm-decision-line");
    await expect(line).toContainText("Scout is waiting for Mira to allow: run the linter");
    await expect(line).toContainText("denied in 45 s");
    await page.clock.runFor(5_000);
    await expect(line).toContainText("denied in 40 s");
    await expect(page.getByRole("button", { name: "Allow", exact: true })).toHaveCount(0);
    await shoot(page, line, `decision-waiting-${theme}`);
  });
}

const BUDGET = {
  scope: "agent",
  metric: "usd",
  limit: 10,
  period: "day",
  memberId: null,
  resetsAt: "2030-01-07T00:00:00Z",
};

for (const theme of ["light", "dark"] as const) {
  test(`an agent's owner raises a used-up budget from $10 to $15 (${theme})`, async ({
    page,
    standin,
  }) => {
    await signIn(page, standin, theme);
    const { runId, agentId } = await askScout(standin, "summarise the launch thread");
    const mira = await person(standin, MIRA);
    const budget = await mira.call<{ id: string }>("POST", "/api/usage/budgets", {
      timeZone: "UTC",
      scope: "agent",
      agentId,
      appliesTo: "all",
      memberId: null,
      period: "day",
      metric: "usd",
      limit: 10,
      onExceed: "pause",
    });
    await standin.control("PATCH", `/_control/runs/${runId}`, {
      waitReason: "budget",
      budget: { ...BUDGET, budgetId: budget.id },
    });
    const card = page.getByRole("article", { name: "Budget reached" });
    await expect(card.locator("p")).toHaveText(
      /^Scout reached its daily budget \(\$10\.00\)\. This request waits until .+\.$/,
    );
    await shoot(page, card, `decision-budget-${theme}`);

    await card.getByRole("button", { name: "Raise it" }).click();
    const field = card.getByRole("textbox", { name: "New limit" });
    await expect(field).toHaveValue("15");
    await expect(card).toContainText("a day");
    await field.fill("10");
    await expect(card.getByRole("button", { name: "Raise", exact: true })).toBeDisabled();
    await field.fill("15");
    await shoot(page, card, `decision-budget-raise-${theme}`);
    await card.getByRole("button", { name: "Raise", exact: true }).click();
    await expect(toast(page, "Raised to $15.00")).toBeVisible();
    const sent = await recorded(standin, "/api/usage/budgets/");
    expect(sent.map((c) => [c.method, c.path, c.body])).toEqual([
      ["PATCH", `/api/usage/budgets/${budget.id}`, { limit: 15 }],
    ]);
  });
}

test("an agent's owner lets a held request through once", async ({ page, standin }) => {
  await signIn(page, standin);
  const { runId } = await askScout(standin, "summarise the launch thread", {
    waitReason: "budget",
    budget: { ...BUDGET, budgetId: "b-daily" },
  });
  const card = page.getByRole("article", { name: "Budget reached" });
  await card.getByRole("button", { name: "Run once anyway" }).click();
  await expect(toast(page, "Running it this once")).toBeVisible();
  await expect(card).toHaveCount(0);
  const sent = await recorded(standin, "/api/runs");
  expect(sent.map((c) => [c.path, c.body])).toEqual([[`/api/runs/${runId}/budget-override`, {}]]);
});

test("someone who can't raise a budget is told who can, and may only cancel", async ({
  page,
  standin,
}) => {
  await signIn(page, standin, "light", TOMAS);
  await askScout(standin, "summarise the launch thread", {
    waitReason: "budget",
    budget: { ...BUDGET, budgetId: "b-daily" },
  });
  const card = page.getByRole("article", { name: "Budget reached" });
  await expect(card.locator("p")).toHaveText(/, or until Mira raises it\.$/);
  await expect(card.getByRole("button")).toHaveText(["Cancel"]);
});

for (const theme of ["light", "dark"] as const) {
  test(`an interrupted run is started again only once its warnings are acknowledged (${theme})`, async ({
    page,
    standin,
  }) => {
    await signIn(page, standin, theme);
    const { runId } = await askScout(standin, "tidy the lint errors and open a pull request", {
      status: "running",
    });
    await standin.control("POST", `/_control/runs/${runId}/interrupt`, {
      error: "Mira's laptop went to sleep.",
      task: { title: "Tidy the lint errors" },
      lastActivity: "Running npm run lint -- --fix",
      worktree: { branch: "chore/lint", uncommitted: 4, computerName: "Mira's laptop" },
      restartWarnings: ["It had already posted a summary in #general."],
      resumeBlockedBy: "The session wasn't kept on the computer",
    });

    await page
      .getByRole("navigation", { name: "Views" })
      .getByRole("button", { name: /^Activity/ })
      .click();
    const main = page.getByRole("main", { name: "Activity" });
    await main.getByRole("tab", { name: /^Agents/ }).click();
    const card = main.getByRole("article", {
      name: "Scout was interrupted on “Tidy the lint errors”",
    });
    await expect(card).toContainText(
      "Mira's laptop went to sleep. It may have done part of it. Nothing is redone until you decide.",
    );
    await expect(card).toContainText("Last seen: Running npm run lint -- --fix");
    await expect(card).toContainText(
      "Its working copy, chore/lint with 4 changes not committed, is on Mira's laptop.",
    );
    await expect(card).toContainText("Can't resume: the session wasn't kept on the computer");
    await expect(card.getByRole("button", { name: "Resume" })).toBeDisabled();
    await shoot(page, card, `decision-recovery-${theme}`);

    await card.getByRole("button", { name: "Start again", exact: true }).click();
    expect(await recorded(standin, "/api/runs")).toEqual([]);
    await card.getByRole("button", { name: "Start again anyway" }).click();
    await expect(toast(page, "Started again")).toBeVisible();
    await expect(card).toHaveCount(0);
    const sent = await recorded(standin, "/api/runs");
    expect(sent.map((c) => [c.path, c.body])).toEqual([
      [`/api/runs/${runId}/recover`, { action: "restart", acknowledge: true }],
    ]);
  });
}
