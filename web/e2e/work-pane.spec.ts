// The task pane against the stand-in: the wide sheet's description, linked tasks, sub-tasks,
// the branch name, and its pictures.
import { expect, test } from "./fixtures";
import { bothThemes } from "./huddles/app";
import {
  dayAt,
  openWork,
  pane,
  seedProject,
  seedTasks,
  storedTask,
  taskList,
  taskRow,
} from "./work-fixtures";

test("the wide sheet's description is written in Markdown and kept as Markdown", async ({
  page,
  standin,
}) => {
  const [id] = await seedTasks(standin, { title: "Write the onboarding guide" });
  await openWork(page, standin);
  await taskRow(taskList(page), "Write the onboarding guide").click();
  await pane(page).getByRole("button", { name: "Open wide" }).click();
  const sheet = pane(page, true);
  await expect(sheet).toHaveAccessibleName("Task: Write the onboarding guide");

  await sheet.getByRole("button", { name: "Add a description" }).click();
  await sheet
    .getByRole("group", { name: "Editing mode" })
    .getByRole("button", { name: "Markdown" })
    .click();
  const text = "## First week\n\nRead [the handbook](https://example.com/handbook) first.";
  await sheet.getByRole("textbox", { name: "Page text, in Markdown" }).fill(text);
  await sheet.getByRole("button", { name: "Done", exact: true }).click();

  await expect(sheet.getByRole("heading", { name: "First week" })).toBeVisible();
  await expect(sheet.getByRole("link", { name: "the handbook" })).toBeVisible();
  await expect.poll(() => storedTask(standin, id!).then((t) => t.notes)).toBe(text);
  // Opened wide before the edit, it stays wide after it.
  await expect(sheet).toBeVisible();
  await bothThemes(page, "work-pane-wide");

  await sheet.getByRole("button", { name: "Back to the side panel" }).click();
  await expect(sheet).toBeHidden();
  await expect(pane(page).getByRole("heading", { name: "First week" })).toBeVisible();
});

test("editing the description from the side opens it wide, and Done goes back to the side", async ({
  page,
  standin,
}) => {
  const [id] = await seedTasks(standin, { title: "Plan the retreat" });
  await openWork(page, standin);
  await taskRow(taskList(page), "Plan the retreat").click();
  await pane(page).getByRole("button", { name: "Add a description" }).click();
  const sheet = pane(page, true);
  await expect(sheet).toBeVisible();
  await sheet.getByRole("button", { name: "Markdown" }).click();
  await sheet
    .getByRole("textbox", { name: "Page text, in Markdown" })
    .fill("Two nights, **near a lake**.");
  await sheet.getByRole("button", { name: "Done", exact: true }).click();
  await expect(sheet).toBeHidden();
  await expect(pane(page).getByText("near a lake")).toBeVisible();
  expect((await storedTask(standin, id!)).notes).toBe("Two nights, **near a lake**.");
});

test("the status select moves the task; Blocked asks first, and Cancel leaves it", async ({
  page,
  standin,
}) => {
  const project = await seedProject(standin, "Harbour", { key: "HRB" });
  const [id] = await seedTasks(standin, { title: "Fix the login page", project: "Harbour" });
  await openWork(page, standin);
  await taskRow(taskList(page), "Fix the login page").click();
  const side = pane(page);
  const status = side.getByRole("button", { name: "Status", exact: true });
  await expect(status).toHaveText("To do");

  await status.click();
  await page.getByRole("option", { name: "Blocked" }).click();
  const needs = side.getByRole("textbox", { name: "What does it need to move again?" });
  await expect(needs).toBeVisible();
  await side.getByRole("button", { name: "Cancel" }).click();
  await expect(needs).toBeHidden();
  await expect(status).toHaveText("To do");
  expect((await storedTask(standin, id!)).stage).toBe("todo");

  await status.click();
  await page.getByRole("option", { name: "In review" }).click();
  await expect(status).toHaveText("In review");
  const review = project.statuses.find((s) => s.kind === "review")!.id;
  await expect.poll(() => storedTask(standin, id!).then((t) => t.statusId)).toBe(review);
  // The row follows, with its new status.
  await expect(taskRow(taskList(page), "Fix the login page")).toContainText("In review");
});

test("Escape takes the wide sheet back to the side, then closes the pane", async ({
  page,
  standin,
}) => {
  await seedTasks(standin, { title: "Plan the retreat" });
  await openWork(page, standin);
  await taskRow(taskList(page), "Plan the retreat").click();
  await pane(page).getByRole("button", { name: "Open wide" }).click();
  await expect(pane(page, true)).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(pane(page, true)).toBeHidden();
  await expect(pane(page)).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(pane(page)).toBeHidden();
});

test("linking tasks, adding sub-tasks and copying the branch name", async ({
  page,
  standin,
  context,
}) => {
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  await seedProject(standin, "Atlas web", { key: "ATL" });
  const [id] = await seedTasks(standin, {
    title: "Fix the déploy script, now!",
    project: "Atlas web",
  });
  const [other] = await seedTasks(standin, { title: "Rotate the keys", project: "Atlas web" });
  await openWork(page, standin);
  await taskRow(taskList(page), "Fix the déploy script, now!").click();
  const side = pane(page);

  const links = side.getByRole("region", { name: "Linked tasks" });
  await links.getByRole("button", { name: "How it's linked" }).click();
  await page.getByRole("option", { name: /^Blocks/ }).click();
  await links.getByRole("button", { name: "Choose a task" }).click();
  await page.getByRole("option", { name: "Rotate the keys" }).click();
  await expect(page.getByText("Linked. That one now waits on this.")).toBeVisible();
  await expect(links).toContainText("Blocks");
  await expect(
    links.getByRole("button", { name: "Remove the link to Rotate the keys" }),
  ).toBeVisible();
  await expect
    .poll(() =>
      standin
        .control<{ dependsOn: string[] }>("GET", `/_control/todos/${other}`)
        .then((r) => r.dependsOn),
    )
    .toEqual([id]);

  const subs = side.getByRole("region", { name: "Sub-tasks" });
  const add = subs.getByRole("textbox", { name: "Add a sub-task, then press Enter" });
  await add.fill("Read the old script");
  await add.press("Enter");
  await expect(add).toHaveValue("");
  await expect(add).toBeFocused();
  await add.fill("Test on staging");
  await add.press("Enter");
  await expect(subs.getByRole("checkbox", { name: "Mark done: Test on staging" })).toBeVisible();
  await subs.getByRole("checkbox", { name: "Mark done: Read the old script" }).click();
  await expect(subs).toContainText("1 of 2 done");
  // A sub-task listed with its parent folds into the parent's row.
  await expect(taskRow(taskList(page), "Read the old script")).toHaveCount(0);
  await expect(taskRow(taskList(page), "Fix the déploy script, now!")).toContainText(
    "1 of 2 sub-tasks",
  );

  const git = side.getByRole("region", { name: "Git" });
  await git.getByRole("button", { name: "Copy branch name" }).click();
  await expect(page.getByText("Copied atl-1-fix-the-deploy-script-now")).toBeVisible();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
    "atl-1-fix-the-deploy-script-now",
  );
  // An open branch named by GitHub is copied instead.
  await standin.control("POST", `/_control/todos/${id}/git`, {
    links: [{ kind: "branch", ref: "atl-1-deploy", commits: 2 }],
  });
  await expect(git).toContainText("atl-1-deploy");
  await git.getByRole("button", { name: "Copy branch name" }).click();
  await expect(page.getByText("Copied atl-1-deploy", { exact: true })).toBeVisible();
});

test("light and dark pictures of the side pane", async ({ page, standin }) => {
  await seedProject(standin, "Harbour", { key: "HRB" });
  const [id] = await seedTasks(standin, {
    title: "Fix the login page",
    project: "Harbour",
    notes: "The form forgets the email after a wrong password.",
    dueAt: dayAt(2, 17),
    priority: "high",
    assignee: "Tomás",
    statuses: ["doing"],
  });
  await standin.control("POST", `/_control/todos/${id}/git`, {
    links: [
      { kind: "branch", ref: "hrb-1-login", commits: 3 },
      { kind: "pull_request", ref: "12", title: "Keep the email", state: "open" },
    ],
  });
  await openWork(page, standin);
  await taskRow(taskList(page), "Fix the login page").click();
  await expect(pane(page).getByRole("region", { name: "Git" })).toContainText("Keep the email");
  await bothThemes(page, "work-pane");
});
