// Work outside the Work view, against the stand-in: a room's Tasks tab, and the older Work page
// of a server without the single Work view.
import { expect, test } from "./fixtures";
import { openRoom, openSignedIn, roomIdOf } from "./messages-fixtures";
import { MIRA, seedProject, seedTasks, type Person } from "./work-fixtures";

test("a room's Tasks tab lists its project's tasks made in the room, and goes back", async ({
  page,
  standin,
}) => {
  const project = await seedProject(standin, "Harbour", { key: "HRB", rooms: ["general"] });
  const general = await roomIdOf(standin, "general");
  const design = await roomIdOf(standin, "design");
  const mira: Person = await openSignedIn(page, standin, MIRA);
  const make = (title: string, roomId: string) =>
    mira.call<{ id: string }>("POST", "/api/todos", {
      title,
      roomId,
      projectId: project.id,
      visibility: "project",
    });
  await make("Check the empty states", general);
  const shipped = await make("Ship the banner", general);
  await make("Redraw the logo", design);
  await mira.call("PATCH", `/api/todos/${shipped.id}`, { status: "done" });

  await openRoom(page, "general");
  const toggle = page.getByRole("button", { name: "Tasks in this room" });
  await toggle.click();
  const panel = page.getByRole("region", { name: "Tasks in this room" });
  await expect(panel.getByRole("heading", { name: "Tasks in #general" })).toBeVisible();
  await expect(panel).toContainText("Harbour’s tasks that were made in this room.");
  const list = panel.getByRole("list", { name: "Tasks made in this room" });
  await expect(list.getByRole("listitem", { name: "Check the empty states" })).toBeVisible();
  await expect(list.getByRole("listitem", { name: "Ship the banner" })).toBeVisible();
  // A task of the project made elsewhere isn't listed.
  await expect(list.getByRole("listitem", { name: "Redraw the logo" })).toHaveCount(0);

  // Done ones come after their heading.
  const names = await list
    .locator(":scope > [role=listitem]")
    .evaluateAll((all) => all.map((e) => e.getAttribute("aria-label") ?? e.textContent));
  expect(names.indexOf("Ship the banner")).toBeGreaterThan(names.indexOf("Check the empty states"));
  expect(names.some((n) => n?.startsWith("Done"))).toBe(true);

  const back = page.getByRole("button", { name: "Back to the conversation", pressed: true });
  await back.click();
  await expect(panel).toBeHidden();
  await expect(toggle).toHaveAttribute("aria-pressed", "false");
  await expect(page.getByRole("main", { name: "Conversation general" })).toBeVisible();
});

test("a linked room without tasks made in it says how to add one", async ({ page, standin }) => {
  await seedProject(standin, "Harbour", { key: "HRB", rooms: ["general"] });
  await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");
  await page.getByRole("button", { name: "Tasks in this room" }).click();
  const panel = page.getByRole("region", { name: "Tasks in this room" });
  await expect(panel).toContainText("No tasks made here yet");
  await expect(panel).toContainText("Add one from a message, or type it in the message box.");
  await expect(panel).toContainText("/task Check the empty states by Friday");
});

test("a room outside every project has no Tasks tab", async ({ page, standin }) => {
  await seedProject(standin, "Harbour", { key: "HRB", rooms: ["general"] });
  await openSignedIn(page, standin, MIRA);
  await openRoom(page, "design");
  await expect(page.getByRole("button", { name: "Tasks in this room" })).toHaveCount(0);
});

test.describe("without the single Work view", () => {
  test.beforeEach(({ standin }) =>
    standin.control("PUT", "/_control/features", { disable: ["work-one"] }),
  );

  test("the Work entry opens the older page, grouped by what the tasks need", async ({
    page,
    standin,
  }) => {
    await seedProject(standin, "Harbour", { key: "HRB", agents: ["Quill"] });
    await seedTasks(standin, { title: "Check the forms", project: "Harbour" });
    await seedTasks(standin, { title: "Ship the beta", project: "Harbour", status: "done" });
    await openSignedIn(page, standin, MIRA);
    const main = page.getByRole("main", { name: "Work" });
    await page
      .getByRole("navigation", { name: "Views" })
      .getByRole("button", { name: "Work", exact: true })
      .click();
    await expect(main.getByRole("heading", { name: "Work", level: 1 })).toBeVisible();
    await expect(page.getByRole("tablist", { name: "Scope" })).toHaveCount(0);
    await expect(main).toContainText("In progress");
    await expect(main).toContainText("Check the forms");
    await expect(main).toContainText("Done lately");
    await expect(main).toContainText("Ship the beta");
    await expect(main).toContainText("0 need you · 1 in progress");
  });
});

test("the older page says what shows there when nothing does", async ({ page, standin }) => {
  await standin.control("PUT", "/_control/features", { disable: ["work-one"] });
  await openSignedIn(page, standin, MIRA);
  await page
    .getByRole("navigation", { name: "Views" })
    .getByRole("button", { name: "Work", exact: true })
    .click();
  await expect(page.getByRole("main", { name: "Work" })).toContainText(
    "Nothing here yet. Tasks you hand to agents, and tasks shown to your projects, appear here.",
  );
});
