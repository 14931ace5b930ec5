// The To-dos page and pane against the stand-in: quick add, due dates, done and Undo, to-dos
// made from messages and /todo, and the pane.
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { hoverActions, openRoom, openSignedIn, postAs, row } from "./messages-fixtures";
import { mainComposer } from "./conversation-fixtures";

const MIRA = "mira@example.com";

// The To-dos page is the Work entry's when the workspace has no single Work view.
const withoutWorkView = (standin: Standin) =>
  standin.control("PUT", "/_control/features", { disable: ["work-one"] });

async function openTodos(page: Page) {
  const more = page.getByRole("button", { name: "More", exact: true });
  if ((await more.getAttribute("aria-expanded")) !== "true") await more.click();
  await page.getByRole("button", { name: "To-dos", exact: true }).click();
  return page.getByRole("list", { name: "To-dos" });
}

const section = (page: Page, title: string) =>
  page.getByRole("listitem").filter({ has: page.getByRole("heading", { name: title }) });
const todoRow = (page: Page, title: string) =>
  page.getByRole("list", { name: "To-dos" }).getByRole("listitem", { name: title, exact: true });
const pane = (page: Page) => page.getByRole("complementary", { name: "To-do" });

/** The titles under a section heading, in order, until the next heading. */
const titlesUnder = (page: Page, title: string) =>
  page.getByRole("list", { name: "To-dos" }).evaluate((list, title) => {
    const out: string[] = [];
    let inside = false;
    for (const item of list.querySelectorAll(":scope > [role=listitem]")) {
      const head = item.querySelector("h2");
      if (head) inside = head.textContent === title;
      else if (inside) out.push(item.getAttribute("aria-label") ?? "");
    }
    return out;
  }, title);

test.beforeEach(({ standin }) => withoutWorkView(standin));

test.describe("the To-dos page", () => {
  test("quick add, then due Tomorrow in the pane moves it to Upcoming; Escape closes the pane", async ({
    page,
    standin,
  }) => {
    await openSignedIn(page, standin, MIRA);
    await openTodos(page);
    const add = page.getByRole("textbox", { name: "Add a to-do" });
    await add.fill("Book the venue");
    await add.press("Enter");
    await expect(add).toHaveValue("");
    await expect.poll(() => titlesUnder(page, "No date")).toEqual(["Book the venue"]);

    await todoRow(page, "Book the venue").click();
    await expect(pane(page)).toBeVisible();
    await pane(page).getByRole("button", { name: "Tomorrow", exact: true }).click();
    await expect.poll(() => titlesUnder(page, "Upcoming")).toEqual(["Book the venue"]);
    await expect(section(page, "No date")).toHaveCount(0);
    await expect(todoRow(page, "Book the venue")).toContainText("Tomorrow");

    await page.keyboard.press("Escape");
    await expect(pane(page)).toBeHidden();
  });
});
