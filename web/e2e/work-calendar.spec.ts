// The Work calendar against the stand-in: adding on a day, a span drawn across two weeks, and
// its pictures. The page's clock is held at 10 December 2026, a Thursday.
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { bothThemes } from "./huddles/app";
import {
  MIRA,
  openWork,
  person,
  pane,
  scopeTab,
  seedProject,
  seedTasks,
  showView,
  storedTask,
  type Person,
} from "./work-fixtures";
import type { Standin } from "./standin";

const local = (day: number, hour = 9) => new Date(2026, 11, day, hour);
const bars = (page: Page, title: string) => page.locator(".pm-cal__bar").filter({ hasText: title });

async function openCalendar(page: Page, standin: Standin): Promise<Person> {
  await page.clock.install({ time: local(10) });
  const mira = await openWork(page, standin);
  await scopeTab(page, "Team").click();
  await showView(page, "Calendar");
  await expect(page.getByText("December 2026")).toBeVisible();
  return mira;
}

test("adding on a day makes an all-day task due that day", async ({ page, standin }) => {
  await seedProject(standin, "Harbour", { key: "HRB" });
  const mira = await openCalendar(page, standin);
  await page.getByRole("button", { name: "Add a task on 17 Dec" }).click();
  const field = page.getByRole("textbox", { name: "New task on 17 Dec" });
  await expect(field).toBeFocused();
  await field.fill("Order the banners");
  await field.press("Enter");
  // It empties and keeps the focus for the next one.
  await expect(field).toHaveValue("");
  await expect(field).toBeFocused();
  await expect(bars(page, "Order the banners")).toHaveCount(1);
  await field.press("Escape");
  await expect(field).toBeHidden();

  const stored = await mira
    .call<{ tasks: { task: { title: string; dueAt: string; allDay: boolean } }[] }>(
      "GET",
      "/api/todos?scope=team",
    )
    .then((r) => r.tasks.map((i) => i.task).find((t) => t.title === "Order the banners")!);
  expect([stored.allDay, new Date(stored.dueAt).getTime()]).toEqual([
    true,
    new Date(2026, 11, 17, 23, 59).getTime(),
  ]);

  await bars(page, "Order the banners").click();
  await expect(pane(page).getByRole("textbox", { name: "Title" })).toHaveValue("Order the banners");
  await expect(bars(page, "Order the banners")).toHaveAttribute("data-open", "true");
});

test("a task from Friday to the next Tuesday is drawn as two bars", async ({ page, standin }) => {
  await seedProject(standin, "Harbour", { key: "HRB" });
  const [id] = await seedTasks(standin, {
    title: "Run the survey",
    project: "Harbour",
    dueAt: local(15, 17).toISOString(),
  });
  const mira = await openCalendar(page, standin);
  await mira.call("PATCH", `/api/todos/${id}`, { startAt: local(11, 0).toISOString() });
  const drawn = bars(page, "Run the survey");
  await expect(drawn).toHaveCount(2);
  await expect(drawn.first()).toHaveAttribute("data-into-next", "true");
  await expect(drawn.first()).not.toHaveAttribute("data-from-before", /.*/);
  await expect(drawn.last()).toHaveAttribute("data-from-before", "true");
  await expect(drawn.first()).toHaveAttribute("title", "Run the survey, 11 Dec to 15 Dec");
  // The first bar covers Friday to Sunday, the second Monday and Tuesday.
  const widths = await drawn.evaluateAll((all) => all.map((b) => b.getBoundingClientRect().width));
  expect(widths[0]! / widths[1]!).toBeCloseTo(3 / 2, 1);
  expect((await storedTask(standin, id!)).startAt).toBe(local(11, 0).toISOString());
});

test("light and dark pictures of the calendar", async ({ page, standin }) => {
  await seedProject(standin, "Harbour", { key: "HRB" });
  const mira = await person(standin, MIRA);
  const [survey] = await seedTasks(standin, {
    title: "Run the survey",
    project: "Harbour",
    dueAt: local(15, 17).toISOString(),
  });
  await mira.call("PATCH", `/api/todos/${survey}`, { startAt: local(11, 0).toISOString() });
  await seedTasks(standin, {
    title: "Review the budget",
    project: "Harbour",
    dueAt: local(9, 12).toISOString(),
    statuses: ["review"],
  });
  await seedTasks(standin, {
    title: "Print the flyers",
    project: "Harbour",
    dueAt: local(21, 12).toISOString(),
    statuses: ["doing"],
  });
  await seedTasks(standin, { title: "Find a venue", project: "Harbour" });
  await openCalendar(page, standin);
  await expect(bars(page, "Run the survey")).toHaveCount(2);
  await bothThemes(page, "work-calendar");
});
