// The Work view's For you list against the stand-in: adding a task, dating it in the pane,
// searching, and its pictures.
import { expect, test } from "./fixtures";
import { bothThemes } from "./huddles/app";
import {
  dayAt,
  openWork,
  pane,
  scopeTab,
  seedProject,
  seedTasks,
  storedTask,
  taskList,
  taskRow,
  titlesUnder,
} from "./work-fixtures";

test("a new task lands in No date; due today in the pane moves it to Today", async ({
  page,
  standin,
}) => {
  // Morning, so that today's 17:00 is still ahead.
  await page.clock.install({ time: new Date(dayAt(0, 9)) });
  const mira = await openWork(page, standin);
  await expect(scopeTab(page, /^For you/)).toHaveAttribute("aria-selected", "true");
  await page.getByRole("button", { name: "New task", exact: true }).click();
  const field = page.getByRole("textbox", { name: "Task title, then press Enter" });
  await expect(field).toBeFocused();
  await field.fill("Book the venue");
  await field.press("Enter");
  // The adder stays open and empty for the next one.
  await expect(field).toHaveValue("");
  await expect(field).toBeFocused();
  await expect.poll(() => titlesUnder(page, "No date")).toEqual(["Book the venue"]);
  await field.press("Escape");

  await taskRow(taskList(page), "Book the venue").click();
  const side = pane(page);
  await expect(side.getByRole("textbox", { name: "Title" })).toHaveValue("Book the venue");
  await side.getByRole("button", { name: "Reminder, repeat and labels" }).click();
  await side.getByRole("button", { name: "Today", exact: true }).click();
  await expect.poll(() => titlesUnder(page, "Today")).toEqual(["Book the venue"]);
  await expect.poll(() => titlesUnder(page, "No date")).toEqual([]);
  const [task] = await mira
    .call<{ tasks: { task: { id: string; dueAt: string } }[] }>("GET", "/api/todos?scope=you")
    .then((r) => r.tasks);
  const due = new Date((await storedTask(standin, task!.task.id)).dueAt!);
  expect([due.toDateString(), due.getHours()]).toEqual([new Date().toDateString(), 17]);

  await page.keyboard.press("Escape");
  await expect(side).toBeHidden();
});

test("the search asks the server and shows only what matches, or says nothing does", async ({
  page,
  standin,
}) => {
  await seedTasks(standin, { title: "Send the invoice", dueAt: dayAt(1) });
  await seedTasks(standin, { title: "Draft the invoice template" });
  await seedTasks(standin, { title: "Water the plants" });
  await openWork(page, standin);
  await expect(taskRow(taskList(page), "Water the plants")).toBeVisible();
  const search = page.getByRole("searchbox", { name: "Search your tasks" });
  await search.fill("invoice");
  await expect(taskRow(taskList(page), "Water the plants")).toHaveCount(0);
  await expect(taskRow(taskList(page), "Send the invoice")).toBeVisible();
  await expect(taskRow(taskList(page), "Draft the invoice template")).toBeVisible();
  // Sections left empty by the search are hidden.
  await expect(taskList(page).getByRole("heading", { name: "Today" })).toHaveCount(0);

  await search.fill("glockenspiel");
  await expect(page.getByText("No task matches “glockenspiel”.")).toBeVisible();
  await search.fill("");
  await expect(taskRow(taskList(page), "Water the plants")).toBeVisible();
});

test("light and dark pictures of For you", async ({ page, standin }) => {
  await seedProject(standin, "Harbour", { key: "HRB" });
  await seedTasks(standin, { title: "Send the invoice", dueAt: dayAt(-1), priority: "high" });
  await seedTasks(standin, { title: "Call the caterer", dueAt: dayAt(0, 23) });
  await seedTasks(standin, {
    title: "Draft the launch notes",
    dueAt: dayAt(2),
    project: "Harbour",
    labels: ["launch"],
  });
  await seedTasks(standin, { title: "Tidy the shared drive" });
  await seedTasks(standin, { title: "Renew the domain", status: "done" });
  // Morning, so that each lands in its section whenever the picture is taken.
  await page.clock.install({ time: new Date(dayAt(0, 9)) });
  await openWork(page, standin);
  await expect(taskRow(taskList(page), "Draft the launch notes")).toBeVisible();
  await bothThemes(page, "work-for-you");
});
