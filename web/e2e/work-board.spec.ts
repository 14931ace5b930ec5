// The Work board against the stand-in: dragging cards between columns (with the block form on
// the way into Blocked), unblocking, a maintainer's own columns, and its pictures.
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { bothThemes } from "./huddles/app";
import {
  dayAt,
  jumpTo,
  openWork,
  pane,
  scopeTab,
  seedProject,
  seedTasks,
  showView,
  storedTask,
  type ProjectDetail,
} from "./work-fixtures";

const column = (page: Page, name: string) =>
  page.locator("section.pm-board__column").filter({
    has: page.getByRole("heading", { name, exact: true }),
  });
const card = (page: Page, title: string) =>
  page.locator(".pm-board__card").filter({
    has: page.getByRole("button", { name: title, exact: true }),
  });
/** Drags a card by its title, where people take hold of it, onto a column. */
async function drag(page: Page, title: string, to: string) {
  await card(page, title)
    .getByRole("button", { name: title, exact: true })
    .dragTo(column(page, to), { sourcePosition: { x: 12, y: 6 } });
}
const cardsIn = (page: Page, name: string) =>
  column(page, name).locator(".pm-board__title").allTextContents();
const columnNames = (page: Page) => page.locator(".pm-board__name").allTextContents();

async function openTeamBoard(page: Page, standin: Parameters<typeof openWork>[1]) {
  const mira = await openWork(page, standin);
  await scopeTab(page, "Team").click();
  await showView(page, "Board");
  return mira;
}

test("cards move by dragging; into Blocked only through the block form", async ({
  page,
  standin,
}) => {
  const project = await seedProject(standin, "Harbour", { key: "HRB" });
  const [id] = await seedTasks(standin, { title: "Fix the login page", project: "Harbour" });
  await openTeamBoard(page, standin);
  await expect.poll(() => cardsIn(page, "To do")).toEqual(["Fix the login page"]);

  await drag(page, "Fix the login page", "In review");
  await expect.poll(() => cardsIn(page, "In review")).toEqual(["Fix the login page"]);
  await expect.poll(() => storedTask(standin, id!).then((t) => t.stage)).toBe("review");
  const review = project.statuses.find((s) => s.kind === "review")!.id;
  expect((await storedTask(standin, id!)).statusId).toBe(review);

  // Blocked asks what the task needs; cancelling leaves it where it was.
  await drag(page, "Fix the login page", "Blocked");
  const dialog = page.getByRole("dialog", { name: "Blocked: “Fix the login page”" });
  await expect(dialog).toBeVisible();
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await expect(dialog).toBeHidden();
  await expect.poll(() => cardsIn(page, "In review")).toEqual(["Fix the login page"]);
  expect((await storedTask(standin, id!)).stage).toBe("review");

  await drag(page, "Fix the login page", "Blocked");
  // Nothing is sent without saying what it needs.
  await dialog.getByRole("button", { name: "Mark blocked" }).click();
  await expect(
    dialog.getByText("Say what it needs first. A blocked task always says what would unblock it."),
  ).toBeVisible();
  expect((await storedTask(standin, id!)).stage).toBe("review");
  await dialog
    .getByRole("textbox", { name: "What does it need to move again?" })
    .fill("The staging password");
  await dialog.getByRole("button", { name: "Mark blocked" }).click();
  await expect(dialog).toBeHidden();
  await expect.poll(() => cardsIn(page, "Blocked")).toEqual(["Fix the login page"]);
  await expect(card(page, "Fix the login page")).toContainText("Needs: The staging password");
  expect((await storedTask(standin, id!)).blocked?.needs).toBe("The staging password");

  // Dropping on its own column sends nothing.
  const before = (await storedTask(standin, id!)) as unknown as { updatedAt: string };
  await drag(page, "Fix the login page", "Blocked");
  await expect(dialog).toBeHidden();
  expect(((await storedTask(standin, id!)) as unknown as { updatedAt: string }).updatedAt).toBe(
    before.updatedAt,
  );

  await card(page, "Fix the login page")
    .getByRole("button", { name: "Fix the login page" })
    .click();
  const blockedBox = pane(page).getByRole("group", { name: "Blocked" });
  await expect(blockedBox).toContainText("It needs: The staging password");
  await blockedBox.getByRole("button", { name: "Unblock", exact: true }).click();
  await expect(blockedBox).toBeHidden();
  await expect.poll(() => cardsIn(page, "Blocked")).toEqual([]);
  await expect.poll(() => storedTask(standin, id!).then((t) => t.stage)).not.toBe("blocked");
});

test("a blocked card dropped on a second blocked column moves without asking again", async ({
  page,
  standin,
}) => {
  const project = await seedProject(standin, "Harbour", { key: "HRB" });
  const mira = await openWork(page, standin);
  await mira.call("POST", `/api/projects/${project.id}/statuses`, {
    name: "Waiting on legal",
    kind: "blocked",
  });
  const legal = await mira
    .call<ProjectDetail>("GET", `/api/projects/${project.id}`)
    .then((p) => p.statuses.find((s) => s.name === "Waiting on legal")!);
  const [id] = await seedTasks(standin, { title: "Sign the lease", project: "Harbour" });
  await page.setViewportSize({ width: 2200, height: 900 });
  await jumpTo(page, "Harbour");
  await showView(page, "Board");
  await drag(page, "Sign the lease", "Blocked");
  const dialog = page.getByRole("dialog", { name: "Blocked: “Sign the lease”" });
  await dialog
    .getByRole("textbox", { name: "What does it need to move again?" })
    .fill("The landlord's signature");
  await dialog.getByRole("button", { name: "Mark blocked" }).click();
  await expect.poll(() => cardsIn(page, "Blocked")).toEqual(["Sign the lease"]);

  await drag(page, "Sign the lease", "Waiting on legal");
  await expect.poll(() => cardsIn(page, "Waiting on legal")).toEqual(["Sign the lease"]);
  await expect(dialog).toBeHidden();
  const stored = await storedTask(standin, id!);
  expect([stored.statusId, stored.blocked?.needs]).toEqual([legal.id, "The landlord's signature"]);
});

test("a maintainer adds a QA column, renames it, moves it and deletes it", async ({
  page,
  standin,
}) => {
  const project = await seedProject(standin, "Harbour", { key: "HRB" });
  const [id] = await seedTasks(standin, { title: "Check the forms", project: "Harbour" });
  // Wide enough for six columns side by side, so drags need no scrolling.
  await page.setViewportSize({ width: 2200, height: 900 });
  const mira = await openWork(page, standin);
  await jumpTo(page, "Harbour");
  await showView(page, "Board");
  const statuses = () =>
    mira
      .call<ProjectDetail>("GET", `/api/projects/${project.id}`)
      .then((p) => [...p.statuses].sort((a, b) => a.position - b.position));
  const builtIn = ["To do", "In progress", "Blocked", "In review", "Done"];
  await expect.poll(() => columnNames(page)).toEqual(builtIn);

  await page.getByRole("button", { name: "Add column" }).click();
  const form = page.getByRole("form", { name: "New column" });
  const name = form.getByRole("textbox", { name: "Name" });
  await expect(name).toBeFocused();
  await form.getByRole("button", { name: "Add column" }).click();
  await expect(form).toContainText("Give the column a name.");
  // Names are told apart whatever their case.
  await name.fill("in review");
  await form.getByRole("button", { name: "Add column" }).click();
  await expect(form).toContainText("There's already a column called In review.");
  await name.fill("QA");
  await form.getByRole("radio", { name: /^In review/ }).check();
  await form.getByRole("button", { name: "Add column" }).click();
  await expect(page.getByText("Added “QA”. It counts as in review.")).toBeVisible();
  await expect(form).toBeHidden();
  await expect.poll(() => columnNames(page)).toEqual([...builtIn, "QA"]);
  const qa = (await statuses()).find((s) => s.name === "QA")!;
  expect(qa.kind).toBe("review");

  // The task goes into QA, so that deleting it later has something to move.
  await drag(page, "Check the forms", "QA");
  await expect.poll(() => storedTask(standin, id!).then((t) => t.statusId)).toBe(qa.id);

  await page.getByRole("button", { name: "Options for QA" }).click();
  const menu = page.getByRole("menu", { name: "Options for QA" });
  await expect(menu.getByRole("menuitem", { name: /^Move right/ })).toBeDisabled();
  await menu.getByRole("menuitem", { name: /^Rename/ }).click();
  const rename = page.getByRole("textbox", { name: "Rename QA" });
  await rename.fill("  Testing  ");
  await rename.press("Enter");
  await expect.poll(() => columnNames(page)).toEqual([...builtIn, "Testing"]);
  expect((await statuses()).find((s) => s.id === qa.id)!.name).toBe("Testing");

  await page.getByRole("button", { name: "Options for Testing" }).click();
  await page
    .getByRole("menu", { name: "Options for Testing" })
    .getByRole("menuitem", { name: /^Move left/ })
    .click();
  const moved = ["To do", "In progress", "Blocked", "In review", "Testing", "Done"];
  await expect.poll(() => columnNames(page)).toEqual(moved);
  expect((await statuses()).map((s) => s.name)).toEqual(moved);

  await page.getByRole("button", { name: "Options for Testing" }).click();
  await page
    .getByRole("menu", { name: "Options for Testing" })
    .getByRole("menuitem", { name: /^Delete column/ })
    .click();
  await expect(page.getByText("Deleted “Testing”. Its tasks moved to In review.")).toBeVisible();
  await expect.poll(() => columnNames(page)).toEqual(builtIn);
  await expect.poll(() => cardsIn(page, "In review")).toEqual(["Check the forms"]);
  const review = project.statuses.find((s) => s.kind === "review")!.id;
  expect((await storedTask(standin, id!)).statusId).toBe(review);
});

test("light and dark pictures of the board", async ({ page, standin }) => {
  await seedProject(standin, "Harbour", { key: "HRB" });
  await seedProject(standin, "Lighthouse", { key: "LH" });
  await seedTasks(standin, {
    title: "Fix the login page",
    project: "Harbour",
    notes: "The form forgets the email after a wrong password.",
    dueAt: dayAt(1),
    priority: "high",
  });
  await seedTasks(standin, {
    title: "Write the release notes",
    project: "Lighthouse",
    statuses: ["doing"],
    assignee: "Tomás",
  });
  await seedTasks(standin, { title: "Check the forms", project: "Harbour", statuses: ["review"] });
  await seedTasks(standin, { title: "Ship the beta", project: "Harbour", statuses: ["done"] });
  await openTeamBoard(page, standin);
  await expect(card(page, "Write the release notes")).toBeVisible();
  await bothThemes(page, "work-board");
});
