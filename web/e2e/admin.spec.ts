// Settings › Workspace › Overview and Members against the stand-in's Atlas seed: Mira, an
// owner, edits the workspace profile and uploads a logo through the crop; then, with a few more
// people added, searches Members, makes Tomás an owner and removes Nelka, whose agents wait for
// a new owner.
import type { Page } from "@playwright/test";
import { recordedBodies, toastWith } from "./agent-fixtures";
import { setCapabilities } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { drawnPng, openSignedIn, person } from "./messages-fixtures";
import { openSettingsEntry } from "./session";

test.beforeEach(() => test.slow());
// Join dates in the screenshots read the same wherever the test runs.
test.use({ timezoneId: "UTC", locale: "en-US" });

interface WorkspaceRecord {
  name: string;
  description?: string;
  logoUrl: string | null;
}

/** Atlas as the server keeps it, read by Mira. */
const workspaceOf = async (standin: Standin) =>
  (await person(standin, "mira@example.com")).call<WorkspaceRecord>("GET", "/api/workspace");

async function openOverview(page: Page) {
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSettingsEntry(page, /^Overview/);
  await expect(page.getByRole("heading", { name: "Overview", level: 2 })).toBeVisible();
}

async function openMembers(page: Page) {
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSettingsEntry(page, /^Members/);
  await expect(page.getByRole("heading", { name: "Members", level: 2 })).toBeVisible();
}

test("the workspace profile: name and description saved, a cropped logo uploaded", async ({
  page,
  standin,
}) => {
  await setCapabilities(standin, { files: true });
  await openSignedIn(page, standin);
  await openOverview(page);
  const header = page.getByRole("region", { name: "About the workspace" });
  await expect(header).toContainText("Add a line about what this workspace is for.");
  await expect(header).toContainText(`On ${new URL(standin.url).host}`);
  await expect(page.getByRole("button", { name: "3 people" })).toBeVisible();
  await bothThemes(page, "admin-overview");

  await header.getByRole("button", { name: "Edit" }).click();
  const dialog = page.getByRole("dialog", { name: "Workspace profile" });
  const name = dialog.getByRole("textbox", { name: "Name" });
  await name.fill("   ");
  await expect(dialog.getByText("Enter a name")).toBeVisible();
  await expect(dialog.getByRole("button", { name: "Save" })).toBeDisabled();
  await name.fill("  Atlas Labs ");
  const about = dialog.getByRole("textbox", { name: "What it's for" });
  await about.fill("Where the launch team plans and ships.");
  await expect(dialog.getByText("38/280 · One or two lines.", { exact: false })).toBeVisible();
  await dialog.getByRole("button", { name: "Save" }).click();
  await expect(toastWith(page, "Workspace profile saved")).toBeVisible();
  await expect(dialog).toBeHidden();
  await expect(header.getByRole("heading", { name: "Atlas Labs" })).toBeVisible();
  await expect(header).toContainText("Where the launch team plans and ships.");
  expect(await workspaceOf(standin)).toMatchObject({
    name: "Atlas Labs",
    description: "Where the launch team plans and ships.",
  });

  await header.getByRole("button", { name: "Edit" }).click();
  await dialog.getByLabel("Choose a logo").setInputFiles({
    name: "logo.png",
    mimeType: "image/png",
    buffer: await drawnPng(page, 128, "#2e6a5c"),
  });
  const crop = page.getByRole("dialog", { name: "Workspace logo" });
  await crop.getByRole("button", { name: "Use this picture" }).click();
  await expect(toastWith(page, "Logo updated")).toBeVisible();
  await expect(header.locator("img.pm-ws-tile")).toHaveAttribute("src", /\/logo\?v=/);
  // Nothing changed in the fields (spaces aside): Save just closes.
  await name.fill("Atlas Labs  ");
  await dialog.getByRole("button", { name: "Save" }).click();
  await expect(dialog).toBeHidden();
  // One profile change sent, trimmed.
  expect(await recordedBodies(standin, "/api/workspace", "PATCH")).toEqual([
    { name: "Atlas Labs", description: "Where the launch team plans and ships." },
  ]);
  expect((await workspaceOf(standin)).logoUrl).toMatch(/\/api\/workspaces\/w-atlas\/logo/);
});

test("a member sees the profile without Edit, and the owners' line", async ({ page, standin }) => {
  await openSignedIn(page, standin, "nelka@example.com");
  await openOverview(page);
  const header = page.getByRole("region", { name: "About the workspace" });
  await expect(header.getByRole("button", { name: "Invite people" })).toBeVisible();
  await expect(header.getByRole("button", { name: "Edit" })).toHaveCount(0);
  await expect(header).not.toContainText("Add a line about");
  await expect(
    page.getByText("Owners change the workspace profile, invite codes and services."),
  ).toBeVisible();
});

const MORE_PEOPLE = [
  { name: "Rina Solberg", handle: "rina", title: "Product designer", email: "rina@birch.example" },
  { name: "Arlo Fenwick", handle: "arlo", title: "Backend engineer", email: "arlo@birch.example" },
  { name: "Ines Duarte", handle: "ines", title: "Support lead", email: "ines@ops.example" },
  { name: "Kofi Mensah", handle: "kofi", title: "Designer, brand", email: "kofi@ops.example" },
  { name: "Lea Brandt", handle: "lea", title: "Data analyst", email: "lea@ops.example" },
];

test("members: search, make an owner, remove someone whose agents wait", async ({
  page,
  standin,
}) => {
  await standin.control("POST", "/_control/bench/workspace", {
    viewer: "mira@example.com",
    people: MORE_PEOPLE,
    agents: [{ name: "Pip", handle: "pip", ownerHandle: "nelka-dev" }],
  });
  await openSignedIn(page, standin);
  await openMembers(page);
  const list = page.getByRole("list", { name: "Members" });
  await expect(page.getByText("8 people in Atlas. Open someone for their profile.")).toBeVisible();
  // The user first, then by name.
  await expect(list.locator(".pm-wsadmin-member__name").first()).toContainText("Mira Okafor");
  await expect(list.locator(".pm-wsadmin-member__name").nth(1)).toContainText("Arlo Fenwick");
  await bothThemes(page, "admin-members");

  const search = page.getByRole("searchbox", { name: "Search members" });
  await search.fill("designer");
  await expect(list.locator("li.pm-wsadmin-member")).toHaveCount(3);
  // Every word must match; an owner also matches e-mail addresses.
  await search.fill("designer ops.example");
  await expect(list.locator("li.pm-wsadmin-member")).toHaveCount(1);
  await expect(list).toContainText("Kofi Mensah");
  await search.fill("nobody here");
  await expect(page.getByText("Nobody matches “nobody here”.")).toBeVisible();
  await search.fill("");

  // The row menu: arrow keys move, Escape closes and gives focus back.
  const more = page.getByRole("button", { name: "More for Tomás Berg" });
  await more.click();
  const menu = page.getByRole("menu", { name: "More for Tomás Berg" });
  await expect(menu.getByRole("menuitem", { name: "View profile" })).toBeFocused();
  await page.keyboard.press("ArrowDown");
  await expect(menu.getByRole("menuitem", { name: "Message" })).toBeFocused();
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("ArrowUp");
  await expect(menu.getByRole("menuitem", { name: "Make owner" })).toBeFocused();
  expect((await menu.boundingBox())!.width).toBe(210);
  await page.keyboard.press("Escape");
  await expect(menu).toBeHidden();
  await expect(more).toBeFocused();

  await more.click();
  await menu.getByRole("menuitem", { name: "Make owner" }).click();
  const confirm = page.getByRole("dialog", { name: "Make Tomás Berg an owner?" });
  await expect(confirm).toContainText("Only give this to someone you trust with all of that.");
  await confirm.getByRole("button", { name: "Make owner" }).click();
  await expect(toastWith(page, "Tomás Berg is now an owner")).toBeVisible();
  const tomas = list.locator("li.pm-wsadmin-member").filter({ hasText: "Tomás Berg" });
  await expect(tomas.locator(".pm-wsadmin-member__role")).toHaveText("Owner");

  const nelka = list.locator("li.pm-wsadmin-member").filter({ hasText: "Nelka Dev" });
  await expect(nelka.locator(".pm-wsadmin-member__agents")).toHaveText("1");
  await page.getByRole("button", { name: "More for Nelka Dev" }).click();
  await page.getByRole("menuitem", { name: "Remove from workspace" }).click();
  const remove = page.getByRole("dialog", { name: "Remove Nelka Dev?" });
  await expect(remove).toContainText("Their 1 agent pauses, without their MCP servers");
  await remove.getByRole("button", { name: "Remove" }).click();
  await expect(
    toastWith(page, "Nelka Dev was removed. 1 agent waits for a new owner."),
  ).toBeVisible();
  await expect(nelka).toHaveCount(0);
  await expect(page.getByText("7 people in Atlas.", { exact: false })).toBeVisible();

  // A row opens the person's profile card.
  await list.locator("li.pm-wsadmin-member").filter({ hasText: "Rina Solberg" }).click();
  await expect(page.getByRole("dialog", { name: "Rina Solberg's profile" })).toBeVisible();
});

test("members: 5,000 people mount only the rows near the view", async ({ page, standin }) => {
  await standin.control("POST", "/_control/bench/workspace", {
    viewer: "mira@example.com",
    people: Array.from({ length: 5000 }, (_, i) => ({
      name: `Person ${String(i).padStart(4, "0")}`,
      handle: `p${i}`,
      title: i % 7 === 0 ? "Designer" : "Engineer",
    })),
  });
  await openSignedIn(page, standin);
  await openMembers(page);
  const rows = page.getByRole("list", { name: "Members" }).locator("li.pm-wsadmin-member");
  await expect(rows.first()).toContainText("Mira Okafor");
  expect(await rows.count()).toBeLessThan(100);
  await page.getByRole("searchbox", { name: "Search members" }).fill("person 4999");
  await expect(rows).toHaveCount(1);
  await expect(rows).toContainText("Person 4999");
});
