// "Your profile" and personal statuses against the stand-in: editing with the live preview,
// a photo through the crop, and a status set from the user menu.
import type { Locator, Page } from "@playwright/test";
import { NELKA, TOMAS, setCapabilities } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { drawnPng, openSignedIn, person } from "./messages-fixtures";
import { screenshot } from "./screens";

// Nelka's seeded zone is Asia/Kolkata: from UTC that is always 5.5 hours ahead.
test.use({ timezoneId: "UTC" });

const userMenuButton = (page: Page) => page.locator("button.pm-user-button");

async function openProfile(page: Page) {
  await userMenuButton(page).click();
  await page.getByRole("menu", { name: "Account and workspace" }).getByText("Your profile").click();
  const form = page.getByRole("form", { name: "Your profile" });
  await expect(form).toBeVisible();
  return {
    form,
    preview: page.getByRole("complementary", { name: "How teammates see you" }),
    field: (name: string) => form.getByRole("textbox", { name, exact: true }),
  };
}

interface MemberRecord {
  handle: string;
  displayName: string;
  title?: string;
  pronouns?: string;
  about?: string;
  photoUrl?: string | null;
  status?: { emoji: string; text: string; expiresAt: string | null } | null;
}

/** Nelka as a teammate reads her record. */
async function nelkaSeenBy(standin: Standin): Promise<MemberRecord> {
  const tomas = await person(standin, TOMAS);
  const members = await tomas.call<MemberRecord[]>("GET", "/api/members");
  return members.find((m) => m.displayName === "Nelka Dev")!;
}

const cardText = (preview: Locator) => preview.locator(".pm-profile-card");

test("profile edit: the preview follows the typing before Save sends it", async ({
  page,
  standin,
  pageProblems,
}) => {
  await openSignedIn(page, standin, NELKA);
  const { form, preview, field } = await openProfile(page);
  const host = standin.url.replace(/^https?:\/\//, "");
  await expect(
    page.getByText(
      `What teammates see when they open your profile. The same in every workspace on ${host}, except your photo.`,
    ),
  ).toBeVisible();

  // The saved record, as the card shows it: pronouns after the handle, the zone's time line.
  await expect(field("What you do")).toHaveValue("Product designer");
  await expect(cardText(preview)).toContainText("she/her");
  await expect(cardText(preview)).toContainText("5.5 hours ahead of you");
  const save = form.getByRole("button", { name: "Save" });
  await expect(save).toBeDisabled();

  await field("What you do").fill("  Design systems lead ");
  await form.getByRole("button", { name: "Pronouns" }).click();
  await page.getByRole("option", { name: "Something else…" }).click();
  await field("Your pronouns").fill("xe/xem");
  await expect(cardText(preview)).toContainText("Design systems lead");
  await expect(cardText(preview)).toContainText("xe/xem");

  await save.click();
  await expect(page.getByText("Profile saved")).toBeVisible();
  await expect(save).toBeDisabled();
  expect(await nelkaSeenBy(standin)).toMatchObject({
    title: "Design systems lead",
    pronouns: "xe/xem",
  });
  expect(pageProblems).toEqual([]);
});

test("profile photo: uploaded through the square crop, for this workspace", async ({
  page,
  standin,
}) => {
  await setCapabilities(standin, { files: true });
  await openSignedIn(page, standin, NELKA);
  const { form } = await openProfile(page);
  await expect(form.getByText("For Atlas only. Each workspace keeps its own.")).toBeVisible();
  await form.getByLabel("Choose a photo").setInputFiles({
    name: "me.png",
    mimeType: "image/png",
    buffer: await drawnPng(page, 96, "#5b9cf0"),
  });
  const crop = page.getByRole("dialog", { name: "Your photo" });
  await crop.getByRole("button", { name: "Use this picture" }).click();
  await expect(page.getByText("Photo updated")).toBeVisible();
  await expect(form.getByRole("button", { name: "Change photo" })).toBeVisible();
  expect((await nelkaSeenBy(standin)).photoUrl).toMatch(/\/photo/);
});

test("a status set from the user menu reaches teammates and the menu", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin, NELKA);
  await userMenuButton(page).click();
  await page.getByRole("menuitem", { name: "Set a status" }).click();
  const dialog = page.getByRole("dialog", { name: "Set a status" });
  // The emoji pop-over takes focus, and Escape there closes only the pop-over.
  await dialog.getByRole("button", { name: "Choose an emoji" }).click();
  const search = page.locator(".pm-status-emoji-pop").getByPlaceholder("Search emoji");
  await expect(search).toBeFocused();
  await page.keyboard.press("Escape");
  await expect(search).toBeHidden();
  await expect(dialog).toBeVisible();
  await dialog.getByRole("button", { name: /In a meeting/ }).click();
  await expect(dialog.getByRole("textbox", { name: "Status" })).toHaveValue("In a meeting");
  await expect(dialog.getByRole("button", { name: "Clear after" })).toHaveText("1 hour");
  const before = Date.now();
  await dialog.getByRole("button", { name: "Save" }).click();
  await expect(page.getByText("Status set")).toBeVisible();

  const seen = await nelkaSeenBy(standin);
  expect(seen.status).toMatchObject({ emoji: "🗓️", text: "In a meeting" });
  const ends = Date.parse(seen.status!.expiresAt!);
  expect(ends - before).toBeGreaterThan(59 * 60_000);
  expect(ends - before).toBeLessThan(61 * 60_000);

  await userMenuButton(page).click();
  await expect(page.getByRole("menuitem", { name: "In a meeting" })).toBeVisible();
});

test("the profile page's status row shows the status with its end, and clears it", async ({
  page,
  standin,
}) => {
  await standin.control("PUT", "/_control/people/status", {
    email: NELKA,
    status: { emoji: "🚌", text: "Commuting" },
    expiresInMinutes: 30,
  });
  await openSignedIn(page, standin, NELKA);
  const { preview } = await openProfile(page);
  const row = page.locator(".pm-status-row");
  await expect(row).toContainText("Commuting");
  await expect(row).toContainText(/Until (tomorrow, )?\d{1,2}:\d{2} [AP]M/);
  await expect(cardText(preview)).toContainText("Commuting");

  await row.getByRole("button", { name: "Clear" }).click();
  await expect(page.getByText("Status cleared")).toBeVisible();
  await expect(row).toContainText("What's your status?");
  await expect(cardText(preview)).not.toContainText("Commuting");
  expect((await nelkaSeenBy(standin)).status ?? null).toBeNull();
});

for (const theme of ["light", "dark"] as const) {
  test(`profile page screenshot, ${theme}`, async ({ page, standin }) => {
    await page.setViewportSize({ width: 1280, height: 860 });
    await setCapabilities(standin, { files: true });
    await standin.control("PUT", "/_control/people/status", {
      email: NELKA,
      status: { emoji: "🎨", text: "Reviewing icons" },
      expiresInMinutes: 90,
    });
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await openSignedIn(page, standin, NELKA);
    const { preview, field } = await openProfile(page);
    await field("What you do").fill("Product designer, icons");
    await expect(cardText(preview)).toContainText("Product designer, icons");
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, `profile-page-${theme}`);
  });
}
