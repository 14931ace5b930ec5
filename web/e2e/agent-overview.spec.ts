// Scout's Overview in Settings › Agents against the stand-in's admin seed: Mira edits its
// purpose and a suggested question and saves them, meets a handle another member has, discards,
// and removes an agent from the danger zone.
import type { Page } from "@playwright/test";
import {
  openAgentPage,
  recordedCalls,
  seedAgentAdmin,
  toastWith,
  unsavedBar,
} from "./agent-fixtures";
import { MIRA } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn, person } from "./messages-fixtures";

test.beforeEach(() => test.slow());

/** What the page changed on an agent, reads left out. */
const changes = async (standin: Standin, agentId: string) =>
  (await recordedCalls(standin, `/api/agents/${agentId}`))
    .filter((c) => c.method === "PATCH" || c.method === "DELETE")
    .map((c) => [c.method, c.body]);

/** Settings › Agents showing `name`'s Overview. */
async function openOverview(page: Page, name: string) {
  const frame = await openAgentPage(page, name);
  await expect(page.getByRole("heading", { name: new RegExp(`^${name} @`) })).toBeVisible();
  return frame;
}

test("Mira edits Scout's purpose and a question, meets a taken handle, and discards", async ({
  page,
  standin,
}) => {
  const { agentId } = await seedAgentAdmin(standin);
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSignedIn(page, standin, MIRA);
  await openOverview(page, "Scout");

  const purpose = page.getByRole("textbox", { name: "Purpose" });
  await expect(purpose).toHaveValue("Research and release notes");
  await expect(unsavedBar(page)).toHaveCount(0);
  await purpose.fill("  Release notes ");
  await expect(unsavedBar(page)).toContainText("1 unsaved change");
  await page
    .getByRole("textbox", { name: "Suggested question 2" })
    .fill("Summarise the open pull requests");
  await expect(page.getByRole("textbox", { name: "Suggested question 3" })).toBeVisible();
  await expect(unsavedBar(page)).toContainText("2 unsaved changes");

  await unsavedBar(page).getByRole("button", { name: "Save changes" }).click();
  await expect(toastWith(page, "Saved Scout")).toBeVisible();
  await expect(unsavedBar(page)).toHaveCount(0);
  await expect(purpose).toHaveValue("Release notes");
  expect(await changes(standin, agentId)).toEqual([
    [
      "PATCH",
      {
        purpose: "Release notes",
        starters: ["What changed in the API this week?", "Summarise the open pull requests"],
      },
    ],
  ]);

  // Quill (Tomás's) already answers to @quill.
  const handle = page.getByRole("textbox", { name: "Handle" });
  await handle.fill("Quill");
  await expect(handle).toHaveValue("quill");
  await unsavedBar(page).getByRole("button", { name: "Save changes" }).click();
  const error = page.getByText("Another member already uses that handle.");
  await expect(error).toBeVisible();
  await expect(handle).toHaveAttribute("aria-invalid", "true");
  await expect(unsavedBar(page)).toContainText("1 unsaved change");

  await handle.fill("quill-");
  await expect(error).toHaveCount(0);
  await unsavedBar(page).getByRole("button", { name: "Discard" }).click();
  await expect(handle).toHaveValue("scout");
  await expect(unsavedBar(page)).toHaveCount(0);
  await expect(page.getByRole("heading", { name: "Scout @scout" })).toBeVisible();
  expect(await changes(standin, agentId)).toHaveLength(2);
});

test("Mira removes an agent from its danger zone", async ({ page, standin }) => {
  await seedAgentAdmin(standin);
  const mira = await person(standin, MIRA);
  const made = await mira.call<{ id: string }>("POST", "/api/agents", { name: "Scratch" });
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSignedIn(page, standin, MIRA);
  await openOverview(page, "Scratch");

  const remove = page.getByRole("button", { name: "Remove", exact: true });
  await remove.click();
  // The first press only asks.
  await expect(
    page.getByRole("button", { name: "Remove Scratch and forget its memory" }),
  ).toBeVisible();
  expect(await changes(standin, made.id)).toEqual([]);
  await page.getByRole("button", { name: "Remove Scratch and forget its memory" }).click();

  await expect(toastWith(page, "Removed Scratch")).toBeVisible();
  expect(await changes(standin, made.id)).toEqual([["DELETE", null]]);
  await expect(page.getByRole("region", { name: "Scratch settings" })).toHaveCount(0);
  await expect(page.getByRole("region", { name: "Scout settings" })).toBeVisible();
});
