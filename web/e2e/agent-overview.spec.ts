// Scout's Overview in Settings › Agents against the stand-in's admin seed: Mira edits its
// purpose and a suggested question and saves them, meets a handle another member has, discards,
// and removes an agent from the danger zone.
import type { Page } from "@playwright/test";
import { MIRA } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn, person } from "./messages-fixtures";
import { openSettingsEntry } from "./session";

test.beforeEach(() => test.slow());

interface AdminSeed {
  agentId: string;
}

interface Recorded {
  calls: { method: string; path: string; body: unknown }[];
}

const seedAdmin = (standin: Standin) =>
  standin.control<AdminSeed>("POST", "/_control/agents/admin-seed", {});

/** What the page changed on an agent, reads left out. */
const changes = async (standin: Standin, agentId: string) =>
  (await standin.control<Recorded>("GET", `/_control/recorded?prefix=/api/agents/${agentId}`)).calls
    .filter((c) => c.method === "PATCH" || c.method === "DELETE")
    .map((c) => [c.method, c.body]);

const toast = (page: Page, text: string) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

const saveBar = (page: Page) => page.getByRole("region", { name: "Unsaved changes" });

/** Settings › Agents showing `name`'s Overview. */
async function openOverview(page: Page, name: string) {
  await expect(page.getByRole("navigation", { name: "Views" })).toBeVisible();
  await openSettingsEntry(page, /^Agents/);
  const frame = page.getByRole("region", { name: `${name} settings` });
  if (!(await frame.isVisible())) {
    await page.getByTitle("Switch agent").click();
    await page.getByRole("menuitemradio", { name: new RegExp(`^${name}`) }).click();
  }
  await expect(frame).toBeVisible();
  const heading = page.getByRole("heading", { name: new RegExp(`^${name} @`) });
  await expect(heading).toBeVisible();
  return frame;
}

test("Mira edits Scout's purpose and a question, meets a taken handle, and discards", async ({
  page,
  standin,
}) => {
  const { agentId } = await seedAdmin(standin);
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSignedIn(page, standin, MIRA);
  await openOverview(page, "Scout");

  const purpose = page.getByRole("textbox", { name: "Purpose" });
  await expect(purpose).toHaveValue("Research and release notes");
  await expect(saveBar(page)).toHaveCount(0);
  await purpose.fill("  Release notes ");
  await expect(saveBar(page)).toContainText("1 unsaved change");
  await page
    .getByRole("textbox", { name: "Suggested question 2" })
    .fill("Summarise the open pull requests");
  await expect(page.getByRole("textbox", { name: "Suggested question 3" })).toBeVisible();
  await expect(saveBar(page)).toContainText("2 unsaved changes");

  await saveBar(page).getByRole("button", { name: "Save changes" }).click();
  await expect(toast(page, "Saved Scout")).toBeVisible();
  await expect(saveBar(page)).toHaveCount(0);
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
  await saveBar(page).getByRole("button", { name: "Save changes" }).click();
  const error = page.getByText("Another member already uses that handle.");
  await expect(error).toBeVisible();
  await expect(handle).toHaveAttribute("aria-invalid", "true");
  await expect(saveBar(page)).toContainText("1 unsaved change");

  await handle.fill("quill-");
  await expect(error).toHaveCount(0);
  await saveBar(page).getByRole("button", { name: "Discard" }).click();
  await expect(handle).toHaveValue("scout");
  await expect(saveBar(page)).toHaveCount(0);
  await expect(page.getByRole("heading", { name: "Scout @scout" })).toBeVisible();
  expect(await changes(standin, agentId)).toHaveLength(2);
});

test("Mira removes an agent from its danger zone", async ({ page, standin }) => {
  await seedAdmin(standin);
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

  await expect(toast(page, "Removed Scratch")).toBeVisible();
  expect(await changes(standin, made.id)).toEqual([["DELETE", null]]);
  await expect(page.getByRole("region", { name: "Scratch settings" })).toHaveCount(0);
  await expect(page.getByRole("region", { name: "Scout settings" })).toBeVisible();
});
