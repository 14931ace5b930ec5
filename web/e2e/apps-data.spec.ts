// An app's Data tab against the stand-in's "Release board": the table with grouping and paging,
// a record edited in its panel, a filter kept as a saved view, the board with a move that fails
// and returns, the calendar's crowded day, and their pictures.
import type { Locator, Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openSignedIn, seedShowcase, type Showcase } from "./messages-fixtures";

type WithApps = Showcase & { apps: { board: string } };

const openApp = (page: Page, detail: Record<string, unknown>) =>
  page.evaluate(
    (d) => window.dispatchEvent(new CustomEvent("pellmora:open-app", { detail: d })),
    detail,
  );

/** The board app's Data tab, asked of the Apps page once it shows. */
async function showData(page: Page, appId: string) {
  await openApp(page, {});
  await expect(page.getByRole("heading", { name: "Apps", level: 1 })).toBeVisible();
  await openApp(page, { appId, tab: "data" });
  await expect(page.getByRole("button", { name: "What" })).toContainText("Tasks · 130");
}

async function openData(page: Page, standin: Standin) {
  const { apps } = (await seedShowcase(standin)) as WithApps;
  const mira = await openSignedIn(page, standin);
  await showData(page, apps.board);
  return { appId: apps.board, mira };
}

/** Chooses `option` in the list button named `label`; the list opens outside `scope`. */
async function choose(scope: Locator | Page, label: string, option: string) {
  await scope.getByRole("button", { name: label, exact: true }).click();
  const page = "page" in scope ? scope.page() : scope;
  await page.getByRole("option", { name: option, exact: true }).click();
}

// Each flow signs in, opens an app and works through its 130 records: slow on a busy machine.
test.beforeEach(() => test.slow());

const toast = (page: Page) => page.locator(".pm-toast");
const rows = (page: Page) => page.locator(".pm-data-table__row");
const panel = (page: Page) => page.getByRole("complementary", { name: "Record" });
const column = (page: Page, name: string) =>
  page.locator("section.pm-data-board__column").filter({
    has: page.locator(".pm-data-board__head span").first().getByText(name, { exact: true }),
  });
const titlesIn = (page: Page, name: string) =>
  column(page, name).locator(".pm-data-card__title").allTextContents();

test("the table pages, groups, and edits a record in its panel", async ({ page, standin }) => {
  await openData(page, standin);
  await expect(page.getByText("130 records")).toBeVisible();
  await expect(rows(page)).toHaveCount(100);
  await page.getByRole("button", { name: "Show more" }).click();
  await expect(rows(page)).toHaveCount(130);
  await expect(page.getByRole("button", { name: "Show more" })).toBeHidden();

  await choose(page, "Grouping", "Group by Status");
  const heads = page.locator(".pm-data-table__group th");
  await expect(heads.first()).toBeVisible();
  const groups = (await heads.allTextContents()).map((t) => t.replace(/\s+\d+$/, ""));
  expect(groups.sort()).toEqual(["Backlog", "Done", "In progress", "Review", "—"]);
  await bothThemes(page, "apps-data-table");

  await choose(page, "Grouping", "No grouping");
  await rows(page).filter({ hasText: "Write the release notes (1)" }).click();
  await expect(panel(page).getByRole("heading", { level: 3 })).toHaveText(
    "Write the release notes (1)",
  );
  await expect(panel(page)).toContainText("Started on this.");
  await expect(panel(page)).toContainText("Added by Scout");
  await bothThemes(page, "apps-data-record");

  const title = panel(page).getByRole("textbox", { name: "Title" });
  await title.fill("Write the release notes for 2.4");
  await panel(page).getByRole("button", { name: "Save changes" }).click();
  await expect(toast(page)).toHaveText("Saved");
  await expect(panel(page).getByRole("heading", { level: 3 })).toHaveText(
    "Write the release notes for 2.4",
  );
  await expect(rows(page).filter({ hasText: "Write the release notes for 2.4" })).toHaveCount(1);

  // Invalid json stays in the panel with the reason.
  await panel(page).getByRole("textbox", { name: "Details" }).fill("{ not json");
  await panel(page).getByRole("button", { name: "Save changes" }).click();
  await expect(panel(page).getByRole("alert")).toContainText("Details isn't valid JSON");

  await panel(page).getByRole("textbox", { name: "Add a comment" }).fill("Copy is ready.");
  await panel(page).getByRole("button", { name: "Comment" }).click();
  await expect(panel(page)).toContainText("Copy is ready.");
});

test("a filter narrows the records and is kept as a saved view", async ({ page, standin }) => {
  await openData(page, standin);
  await page.getByRole("button", { name: "Filter", exact: true }).click();
  const form = page.getByRole("form", { name: "Filter" });
  await choose(form, "Field", "Status");
  await choose(form, "Condition", "is");
  await choose(form, "Value", "Done");
  await bothThemes(page, "apps-data-filter");
  await form.getByRole("button", { name: "Add" }).click();
  await expect(page.getByRole("list", { name: "Filters" })).toContainText("Status is Done");
  await expect(page.getByText(/^\d+ records$/)).not.toHaveText("130 records");
  const done = await rows(page).count();
  expect(done).toBeGreaterThan(0);
  for (const status of await rows(page).locator("td:nth-child(2)").allTextContents()) {
    expect(status).toBe("Done");
  }

  await page.getByRole("button", { name: "Save view" }).click();
  const dialog = page.getByRole("dialog", { name: "Save view" });
  await dialog.getByRole("textbox", { name: "Name" }).fill("Finished work");
  await dialog.getByRole("button", { name: "Save" }).click();
  await expect(toast(page)).toHaveText("Saved “Finished work”");

  // Back to everything, then the saved view restores its filter.
  await page.getByRole("button", { name: "Remove Status is Done" }).click();
  await expect(page.getByText("130 records")).toBeVisible();
  await choose(page, "Saved views", "Finished work");
  await expect(page.getByRole("list", { name: "Filters" })).toContainText("Status is Done");
  await expect(rows(page)).toHaveCount(done);
});

test("a board move that fails to save returns the card", async ({ page, standin }) => {
  const { appId, mira } = await openData(page, standin);
  await page.getByRole("tab", { name: "Board" }).click();
  await expect(column(page, "Backlog")).toBeVisible();
  const card = "Write the release notes (1)";
  await expect.poll(() => titlesIn(page, "Backlog")).toContain(card);
  await bothThemes(page, "apps-data-board");

  await standin.control("POST", `/_control/apps/${appId}/fail-update`, {
    status: 503,
    error: "The records are busy. Try again.",
  });
  const drag = () =>
    column(page, "Backlog")
      .locator(".pm-data-card", { hasText: card })
      .dragTo(column(page, "Done").locator(".pm-data-board__cards"));
  await drag();
  await expect(toast(page)).toHaveText("The records are busy. Try again.");
  await expect.poll(() => titlesIn(page, "Backlog")).toContain(card);
  expect(await titlesIn(page, "Done")).not.toContain(card);

  await drag();
  await expect.poll(() => titlesIn(page, "Done")).toContain(card);
  const stored = () =>
    mira
      .call<{ records: { data: { title: string; status: string } }[] }>(
        "POST",
        `/api/apps/${appId}/records/search`,
        { env: "live", entity: "tasks", filter: [], search: card, limit: 5, cursor: null },
      )
      .then((answer) => answer.records.map((r) => r.data.status));
  await expect.poll(stored).toEqual(["Done"]);
});

test("the calendar shows three records of the busy day and counts the rest", async ({
  page,
  standin,
}) => {
  await openData(page, standin);
  await page.getByRole("tab", { name: "Calendar" }).click();
  const now = new Date(await page.evaluate(() => Date.now()));
  const busy = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, "0")}-15`;
  const day = page.locator(`[data-day="${busy}"]`);
  await expect(day.locator(".pm-data-calendar__item")).toHaveCount(3);
  await expect(day.getByRole("button", { name: "+9 more" })).toBeVisible();
  await bothThemes(page, "apps-data-calendar");
  await day.getByRole("button", { name: "+9 more" }).click();
  await expect(day.locator(".pm-data-calendar__item")).toHaveCount(12);
});

test("in a narrow window the table fits its pane, the board scrolls by its buttons, and Escape closes the record first", async ({
  page,
  standin,
}) => {
  await page.setViewportSize({ width: 900, height: 640 });
  await openData(page, standin);
  const table = page.locator(".pm-data-table");
  await expect(table).toHaveAttribute("data-squeezed", "");
  const overflow = () => table.evaluate((el) => el.scrollWidth - el.clientWidth);
  expect(await overflow()).toBeLessThanOrEqual(1);

  await rows(page).filter({ hasText: "Write the release notes (1)" }).click();
  await expect(panel(page)).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(panel(page)).toBeHidden();
  await expect(page.getByRole("button", { name: "What" })).toBeVisible();

  await page.getByRole("tab", { name: "Board" }).click();
  await expect(column(page, "Backlog")).toBeVisible();
  const track = page.locator(".pm-data-board__track");
  await expect(page.getByRole("button", { name: "Scroll the board left" })).toBeHidden();
  await page.getByRole("button", { name: "Scroll the board right" }).click();
  await expect.poll(() => track.evaluate((el) => el.scrollLeft)).toBeGreaterThan(0);
  await expect(page.getByRole("button", { name: "Scroll the board left" })).toBeVisible();

  await page.keyboard.press("Escape");
  await expect(page.getByRole("heading", { name: "Apps", level: 1 })).toBeVisible();
});
