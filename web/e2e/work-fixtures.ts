// The Work specs' shared pieces: opening the Work view, its lists, the task pane, and seeding
// tasks and projects on the stand-in.
import { expect, type Locator, type Page } from "@playwright/test";
import type { Standin } from "./standin";
import { openSignedIn, person, type Person } from "./messages-fixtures";

export const MIRA = "mira@example.com";
export const TOMAS = "tomas@example.com";

export interface StoredTask {
  id: string;
  title: string;
  notes: string;
  status: string;
  stage?: string;
  statusId?: string | null;
  dueAt: string | null;
  startAt?: string | null;
  parentId?: string | null;
  blocked?: { needs: string } | null;
  planning?: Record<string, unknown> | null;
}

export interface ProjectDetail {
  id: string;
  key: string | null;
  statuses: { id: string; name: string; kind: string; position: number; builtIn: boolean }[];
}

/** Signs in and opens the sidebar's Work entry. */
export async function openWork(page: Page, standin: Standin, email = MIRA): Promise<Person> {
  const who = await openSignedIn(page, standin, email);
  await page
    .getByRole("navigation", { name: "Views" })
    .getByRole("button", { name: "Work", exact: true })
    .click();
  await expect(page.getByRole("tablist", { name: "Scope" })).toBeVisible();
  return who;
}

export const scopeTab = (page: Page, name: string | RegExp) =>
  page.getByRole("tablist", { name: "Scope" }).getByRole("tab", { name });

export const taskList = (page: Page) => page.getByRole("list", { name: "Tasks" });

export const taskRow = (scope: Page | Locator, title: string) =>
  scope.getByRole("listitem", { name: title, exact: true });

/** The task titles under a section heading of the list, in order, until the next heading. */
export const titlesUnder = (page: Page, heading: string) =>
  taskList(page).evaluate((list, heading) => {
    const out: string[] = [];
    let inside = false;
    for (const item of list.querySelectorAll(":scope > [role=listitem]")) {
      const head = item.querySelector("h2");
      if (head) inside = head.textContent === heading;
      else if (inside && item.classList.contains("wk-row"))
        out.push(item.getAttribute("aria-label") ?? "");
    }
    return out;
  }, heading);

/** The side panel, or the wide sheet when `wide`. */
export const pane = (page: Page, wide = false) =>
  wide
    ? page.getByRole("dialog", { name: /^Task: / })
    : page.getByRole("complementary", { name: "Task" });

/** Chooses `option` in the list button named `label` (its list opens in a portal). */
export async function choose(scope: Locator, label: string, option: string | RegExp) {
  await scope.getByRole("button", { name: label, exact: true }).click();
  await scope.page().getByRole("option", { name: option }).click();
}

export const seedTasks = (standin: Standin, body: Record<string, unknown>) =>
  standin
    .control<{ ids: string[] }>("POST", "/_control/todos/seed", { member: "Mira", ...body })
    .then((r) => r.ids);

export const storedTask = (standin: Standin, id: string) =>
  standin.control<{ todo: StoredTask }>("GET", `/_control/todos/${id}`).then((r) => r.todo);

/** Mira's project with Tomás in it; `more` adds to the control's body. */
export async function seedProject(
  standin: Standin,
  name: string,
  more: Record<string, unknown> = {},
): Promise<ProjectDetail> {
  return standin.control<ProjectDetail>("POST", "/_control/projects", {
    name,
    maintainer: "Mira",
    members: ["Tomás"],
    ...more,
  });
}

/** Opens the Team scope's board or calendar, or a project's, from the view switch. */
export async function showView(page: Page, view: "List" | "Board" | "Calendar") {
  await page.getByRole("tablist", { name: "View" }).getByRole("tab", { name: view }).click();
}

/** Opens a project's scope through "Jump to project". */
export async function jumpTo(page: Page, project: string) {
  await page.getByRole("button", { name: "Jump to project", exact: true }).click();
  await page.getByRole("menuitem", { name: new RegExp(`^${project}`) }).click();
}

export { person, type Person };

/** A local day `days` from today at `hour`:00, as the API takes it. */
export function dayAt(days: number, hour = 12): string {
  const d = new Date();
  d.setDate(d.getDate() + days);
  d.setHours(hour, 0, 0, 0);
  return d.toISOString();
}
