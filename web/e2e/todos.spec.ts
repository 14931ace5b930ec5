// The To-dos page and pane against the stand-in: quick add, due dates, done and Undo, to-dos
// made from messages and /todo, and the pane.
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { hoverActions, openRoom, openSignedIn, postAs, row } from "./messages-fixtures";
import { typeAndSend } from "./conversation-fixtures";

const MIRA = "mira@example.com";

// The To-dos page is the Work entry's when the workspace has no single Work view.
const withoutWorkView = (standin: Standin) =>
  standin.control("PUT", "/_control/features", { disable: ["work-one"] });

async function openTodos(page: Page) {
  const more = page
    .getByRole("navigation", { name: "Views" })
    .getByRole("button", { name: "More", exact: true });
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

  test("done moves a row to Done, and the toast's Undo brings it back", async ({
    page,
    standin,
  }) => {
    const {
      ids: [id],
    } = await standin.control<{ ids: string[] }>("POST", "/_control/todos/seed", {
      member: "Mira",
      title: "Water the plants",
    });
    const status = () =>
      standin
        .control<{ todo: { status: string } }>("GET", `/_control/todos/${id}`)
        .then((r) => r.todo.status);
    await openSignedIn(page, standin, MIRA);
    await openTodos(page);
    await page.getByRole("checkbox", { name: "Mark “Water the plants” done" }).click();
    const toast = page.getByText("Done: Water the plants");
    await expect(toast).toBeVisible();
    await expect.poll(status).toBe("done");
    // Done is folded: the row is counted there, not shown.
    await expect(section(page, "Done")).toContainText("1");
    await expect(todoRow(page, "Water the plants")).toHaveCount(0);

    await page.getByRole("button", { name: "Undo" }).click();
    await expect.poll(status).toBe("open");
    await expect.poll(() => titlesUnder(page, "No date")).toEqual(["Water the plants"]);
    await expect(section(page, "Done")).toHaveCount(0);
  });

  test("light and dark pictures of the page and the pane", async ({ page, standin }) => {
    const seed = (body: Record<string, unknown>) =>
      standin.control("POST", "/_control/todos/seed", { member: "Mira", ...body });
    const day = (days: number) => new Date(Date.now() + days * 86_400_000).toISOString();
    await seed({ title: "Send the invoice", dueAt: day(-1), priority: "high" });
    await seed({ title: "Draft the agenda", dueAt: day(2), labels: ["planning"] });
    await seed({ title: "Tidy the shared drive", labels: ["ops"] });
    await seed({ title: "Renew the domain", status: "done" });
    await openSignedIn(page, standin, MIRA);
    await openTodos(page);
    await expect(todoRow(page, "Draft the agenda")).toBeVisible();
    await bothThemes(page, "todos-page");
    await todoRow(page, "Draft the agenda").click();
    await expect(pane(page).getByRole("textbox", { name: "Title" })).toHaveValue(
      "Draft the agenda",
    );
    await bothThemes(page, "todos-pane");
  });
});

test.describe("arranging the page", () => {
  test("dragging a row in No date reorders it, and the order is kept", async ({
    page,
    standin,
  }) => {
    const { ids } = await standin.control<{ ids: string[] }>("POST", "/_control/todos/seed", {
      member: "Mira",
      title: "Step",
      count: 3,
    });
    // Seeded in one go they share a creation time: a known order to start from.
    const me = await openSignedIn(page, standin, MIRA);
    await me.call("POST", "/api/todos/reorder", { ids });
    await openTodos(page);
    await expect.poll(() => titlesUnder(page, "No date")).toEqual(["Step 1", "Step 2", "Step 3"]);
    await todoRow(page, "Step 3").dragTo(todoRow(page, "Step 1"));
    await expect.poll(() => titlesUnder(page, "No date")).toEqual(["Step 3", "Step 1", "Step 2"]);
    await page.reload();
    await openTodos(page);
    await expect.poll(() => titlesUnder(page, "No date")).toEqual(["Step 3", "Step 1", "Step 2"]);
  });

  test("a label filter shows only its to-dos until cleared", async ({ page, standin }) => {
    await seedOne(standin, "Fix the printer", { labels: ["office"] });
    await seedOne(standin, "Order chairs", { labels: ["Office", "budget"] });
    await seedOne(standin, "Plan the offsite", { labels: ["budget"] });
    await openSignedIn(page, standin, MIRA);
    await openTodos(page);
    const filters = page.getByRole("group", { name: "Filters" });
    // One choice per label whatever its case.
    await expect(filters.getByRole("button", { name: /^office$/i })).toHaveCount(1);
    await filters.getByRole("button", { name: /^office$/i }).click();
    const shown = () => titlesUnder(page, "No date").then((t) => t.sort());
    await expect.poll(shown).toEqual(["Fix the printer", "Order chairs"]);
    await filters.getByRole("button", { name: "budget" }).click();
    await expect.poll(shown).toEqual(["Order chairs"]);
    await filters.getByRole("button", { name: "Clear filters" }).click();
    await expect.poll(shown).toEqual(["Fix the printer", "Order chairs", "Plan the offsite"]);
  });

  test("the bell's choices survive a reload", async ({ page, standin }) => {
    await openSignedIn(page, standin, MIRA);
    await openTodos(page);
    const bell = page.getByRole("button", { name: "Task notifications" });
    const choices = page.getByRole("dialog", { name: "Task notifications" });
    await bell.click();
    const assignments = choices.getByRole("switch", { name: "Assignments" });
    await expect(assignments).toBeChecked();
    await assignments.click();
    await expect(assignments).not.toBeChecked();
    await page.reload();
    await openTodos(page);
    await bell.click();
    await expect(choices.getByRole("switch", { name: "Assignments" })).not.toBeChecked();
    await expect(choices.getByRole("switch", { name: "Agents that need you" })).toBeChecked();
  });
});

test.describe("to-dos from conversations", () => {
  test("Add to-do on a message, then the toggle removes it with Undo", async ({
    page,
    standin,
  }) => {
    const id = await postAs(standin, "tomas@example.com", "general", "Please review the budget");
    await openSignedIn(page, standin, MIRA);
    await openRoom(page, "general");
    const message = await hoverActions(page, id);
    await message.getByRole("button", { name: "Add to-do" }).click();
    await expect(page.getByText("Added to your to-dos.")).toBeVisible();
    const on = message.getByRole("button", { name: "In your to-dos", pressed: true });
    await expect(on).toBeVisible();
    // The marker under the message says it too.
    await expect(message.locator(".td-marker")).toHaveText("In your to-dos");
    const mine = () =>
      standin
        .control<{ sourceMessageId?: string; title: string }[]>("GET", "/_control/commands/todos")
        .then((all) => all.filter((t) => t.sourceMessageId === id).map((t) => t.title));
    await expect.poll(mine).toEqual(["Please review the budget"]);

    // A plain to-do of one's own: the toggle takes it away again.
    await row(page, id).hover();
    await on.click();
    await expect(page.getByText("Removed from your to-dos")).toBeVisible();
    await row(page, id).hover();
    await expect(message.getByRole("button", { name: "Add to-do", pressed: false })).toBeVisible();
    await expect(message.locator(".td-marker")).toHaveCount(0);
    await expect.poll(mine).toEqual([]);
    await page.getByRole("button", { name: "Undo" }).click();
    await expect.poll(mine).toEqual(["Please review the budget"]);
    await expect(message.locator(".td-marker")).toHaveText("In your to-dos");
  });

  test("/todo in a conversation shows on the open To-dos page without a reload", async ({
    page,
    standin,
  }) => {
    await openSignedIn(page, standin, MIRA);
    // The page has loaded its list before the command runs.
    await openTodos(page);
    await expect(page.getByText(/^Nothing to do yet/)).toBeVisible();
    await openRoom(page, "general");
    await typeAndSend(page, "/todo Call the printer");
    await expect(page.getByText(/^Added “Call the printer”/)).toBeVisible();
    await openTodos(page);
    await expect.poll(() => titlesUnder(page, "No date")).toEqual(["Call the printer"]);
  });
});

/** Notifications the page shows, recorded instead of shown. */
async function recordNotifications(page: Page) {
  await page.addInitScript(() => {
    const shown: { title: string; body: string }[] = [];
    (window as unknown as { shownNotifications: typeof shown }).shownNotifications = shown;
    class Recorded {
      static permission = "granted";
      static requestPermission = async () => "granted";
      onclick: (() => void) | null = null;
      constructor(title: string, options?: { body?: string }) {
        shown.push({ title, body: options?.body ?? "" });
      }
      close() {}
    }
    Object.defineProperty(window, "Notification", { value: Recorded, configurable: true });
  });
  return () =>
    page.evaluate(
      () => (window as unknown as { shownNotifications: unknown[] }).shownNotifications,
    );
}

const agentState = (standin: Standin, id: string) =>
  standin
    .control<{ todo: { status: string; agent?: { state: string } } }>(
      "GET",
      `/_control/todos/${id}`,
    )
    .then((r) => ({ status: r.todo.status, agent: r.todo.agent?.state ?? null }));

async function seedOne(standin: Standin, title: string, extra: Record<string, unknown> = {}) {
  const { ids } = await standin.control<{ ids: string[] }>("POST", "/_control/todos/seed", {
    member: "Mira",
    title,
    ...extra,
  });
  return ids[0]!;
}

test.describe("to-dos with agents", () => {
  test("hand off, review with a notification, send back, then mark done", async ({
    page,
    standin,
  }) => {
    const id = await seedOne(standin, "Write the release notes");
    const notifications = await recordNotifications(page);
    await openSignedIn(page, standin, MIRA);
    await openTodos(page);
    await todoRow(page, "Write the release notes").click();
    await pane(page).getByRole("button", { name: "Hand off" }).click();
    await pane(page).getByRole("textbox", { name: "Instructions" }).fill("Keep it short");
    await pane(page).getByRole("button", { name: "Hand off" }).click();
    await expect(page.getByText(/^Handed to /)).toBeVisible();
    await expect.poll(() => agentState(standin, id)).toMatchObject({ agent: "working" });

    // Notifications only show when the page isn't in front.
    await page.evaluate(() => {
      Object.defineProperty(document, "hasFocus", { value: () => false, configurable: true });
    });
    await standin.control("POST", `/_control/todos/${id}/agent`, {
      state: "review",
      summary: "Drafted the notes from the merged changes.",
    });
    await expect.poll(notifications).toContainEqual({
      title: "Ready for review",
      body: expect.stringContaining("ready for review"),
    });
    await expect(pane(page)).toContainText("Drafted the notes from the merged changes.");

    const feedback = pane(page).getByRole("textbox", { name: "Feedback" });
    const sendBack = pane(page).getByRole("button", { name: "Send back" });
    await expect(sendBack).toBeDisabled();
    await feedback.fill("Add the upgrade steps");
    await sendBack.click();
    await expect.poll(() => agentState(standin, id)).toMatchObject({ agent: "working" });
    await expect(feedback).toHaveCount(0);

    await standin.control("POST", `/_control/todos/${id}/agent`, {
      state: "review",
      summary: "Added the upgrade steps.",
    });
    await pane(page).getByRole("button", { name: "Mark done" }).click();
    await expect(page.getByText("Marked done")).toBeVisible();
    await expect.poll(() => agentState(standin, id)).toMatchObject({ status: "done" });
  });

  test("approving a plan makes its sub-tasks", async ({ page, standin }) => {
    const id = await seedOne(standin, "Prepare the launch");
    const state = await standin.control<{
      members: { id: string; workspaceId: string; kind: string; displayName: string }[];
    }>("GET", "/_control/state");
    const agent = state.members.find((m) => m.workspaceId === "w-atlas" && m.kind === "agent")!;
    const me = await openSignedIn(page, standin, MIRA);
    await me.call("POST", `/api/todos/${id}/handoff`, { agentId: agent.id, finish: "review" });
    await standin.control("POST", `/_control/todos/${id}/agent`, {
      state: "plan",
      note: "Two parts",
      items: [
        { title: "Write the announcement", agentId: agent.id },
        { title: "Update the website", agentId: agent.id },
      ],
    });
    await openTodos(page);
    await todoRow(page, "Prepare the launch").click();
    await pane(page).getByRole("button", { name: "Approve plan" }).click();
    await expect(page.getByText("Plan approved: the sub-tasks are on their way")).toBeVisible();
    await expect(pane(page).getByLabel("Sub-tasks")).toContainText("Sub-tasks · 0 of 2 done");
    await expect(pane(page).getByLabel("Sub-tasks")).toContainText("Write the announcement");
    await expect(pane(page).getByLabel("Sub-tasks")).toContainText("Update the website");
  });
});
