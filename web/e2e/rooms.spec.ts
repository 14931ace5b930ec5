// Rooms end to end against the stand-in: browsing and joining, a room's icon and colour, and
// the create-room dialog in both themes.
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import { NELKA, TOMAS, person } from "./conversation-fixtures";
import { openRoom, openSignedIn, roomIdOf } from "./messages-fixtures";
import { screenshot } from "./screens";

const roomsSection = (page: Page) => page.getByRole("region", { name: "Rooms" });

async function openRoomsMenu(page: Page, item: "Create a room" | "Browse rooms") {
  await roomsSection(page).getByRole("button", { name: "Create or browse rooms" }).click();
  await page.getByRole("menuitem", { name: new RegExp(`^${item}`) }).click();
}

test.describe("rooms", () => {
  test("browse public rooms, find one by topic and join it; a joined room opens", async ({
    page,
    standin,
    pageProblems,
  }) => {
    const tomas = await person(standin, TOMAS);
    await tomas.call("PATCH", `/api/rooms/${await roomIdOf(standin, "random")}`, {
      topic: "Lunch spots and weekend plans",
    });
    await page.setViewportSize({ width: 1280, height: 820 });
    await openSignedIn(page, standin, NELKA);
    await expect(roomsSection(page).getByRole("button", { name: "random" })).toHaveCount(0);

    await openRoomsMenu(page, "Browse rooms");
    const dialog = page.getByRole("dialog", { name: "Browse rooms" });
    await expect(dialog).toContainText(/\d+ public rooms in Atlas/);
    await dialog.getByRole("searchbox", { name: "Find a room by name or topic" }).fill("lunch");
    await expect(dialog.getByRole("listitem")).toHaveCount(1);
    await dialog.getByRole("button", { name: "Join #random" }).click();

    await expect(page.getByText("You joined #random")).toBeVisible();
    await expect(page.getByRole("main", { name: "Conversation random" })).toBeVisible();
    await expect(roomsSection(page).getByRole("button", { name: "random" })).toBeVisible();
    const random = await roomIdOf(standin, "random");
    const mine = await (
      await person(standin, NELKA)
    ).call<{ id: string }[]>("GET", "/api/conversations");
    expect(mine.map((c) => c.id)).toContain(random);

    // Joined rooms read "Joined" with Open.
    await openRoomsMenu(page, "Browse rooms");
    await dialog.getByRole("searchbox").fill("#gen");
    await expect(dialog.getByRole("listitem")).toContainText("Joined");
    await dialog.getByRole("button", { name: "Open" }).click();
    await expect(page.getByRole("main", { name: "Conversation general" })).toBeVisible();
    expect(pageProblems).toEqual([]);
  });

  test("change a room's icon and colour: the header, the sidebar and the server agree", async ({
    page,
    standin,
    pageProblems,
  }) => {
    await page.setViewportSize({ width: 1280, height: 820 });
    const nelka = await openSignedIn(page, standin, NELKA);
    await openRoom(page, "design");
    await page.getByRole("main").getByRole("button", { name: "Edit room" }).click();
    const dialog = page.getByRole("dialog", { name: "Edit #design" });

    const icons = dialog.getByRole("radiogroup", { name: "Room icon" });
    await expect(icons.getByRole("radio")).toHaveCount(83);
    await icons.getByRole("radio", { name: "Hash" }).focus();
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowDown");
    // One to the right, then a row down: the tenth glyph after the first.
    await expect(icons.getByRole("radio", { checked: true })).toHaveAccessibleName("Metrics");
    await icons.getByRole("radio", { name: "Launch" }).click();
    await dialog
      .getByRole("radiogroup", { name: "Room colour" })
      .getByRole("radio", { name: "Coral" })
      .click();
    const preview = dialog.getByRole("complementary", { name: "Preview" });
    await expect(preview.locator('.pm-room-tile [data-glyph="rocket"]')).toHaveCount(4);
    await dialog.getByRole("button", { name: "Save" }).click();

    await expect(page.getByText("Room updated")).toBeVisible();
    await expect(dialog).toBeHidden();
    const design = await roomIdOf(standin, "design");
    const rooms = await nelka.call<{ id: string; icon: string; color: string | null }[]>(
      "GET",
      "/api/conversations",
    );
    expect(rooms.find((r) => r.id === design)).toMatchObject({ icon: "rocket", color: "coral" });
    const coral = "rgb(232, 145, 106)";
    for (const tile of [
      roomsSection(page).getByRole("button", { name: "design" }).locator(".pm-room-tile"),
      page.getByRole("main").getByRole("button", { name: "Edit room" }).locator(".pm-room-tile"),
    ]) {
      await expect(tile).toHaveCSS("background-color", coral);
      await expect(tile.locator("[data-glyph]")).toHaveAttribute("data-glyph", "rocket");
    }

    // Reset goes back to the hash on the automatic colour, sending both.
    await page.getByRole("main").getByRole("button", { name: "Edit room" }).click();
    await dialog.getByRole("button", { name: "Reset to default" }).click();
    await dialog.getByRole("button", { name: "Save" }).click();
    await expect(dialog).toBeHidden();
    await expect(
      roomsSection(page).getByRole("button", { name: "design" }).locator("[data-glyph]"),
    ).toHaveAttribute("data-glyph", "hash");
    const after = await nelka.call<{ id: string; icon: string; color: string | null }[]>(
      "GET",
      "/api/conversations",
    );
    expect(after.find((r) => r.id === design)).toMatchObject({ icon: "hash", color: null });
    expect(pageProblems).toEqual([]);
  });

  test("create a private room with a teammate and an agent; it opens and the name checks run", async ({
    page,
    standin,
  }) => {
    await page.setViewportSize({ width: 1280, height: 820 });
    await openSignedIn(page, standin, NELKA);
    await openRoomsMenu(page, "Create a room");
    const dialog = page.getByRole("dialog", { name: "Create a room" });
    const name = dialog.getByRole("textbox", { name: "Name" });
    await name.fill("Random");
    await expect(dialog.getByRole("alert")).toHaveText("#random is taken. Try another.");
    await name.fill("#Launch Plan!");
    await expect(dialog).toContainText("People and agents mention it as #launch-plan");
    await dialog.getByRole("radio", { name: /Private/ }).check();
    await dialog.getByRole("checkbox", { name: /Tomás Berg/ }).check();
    await dialog.getByRole("checkbox", { name: /Quill/ }).check();
    await dialog.getByRole("button", { name: "Create room" }).click();

    await expect(
      page.getByText("Created #launch-plan. Only the people and agents in it can see it."),
    ).toBeVisible();
    await expect(page.getByRole("main", { name: "Conversation launch-plan" })).toBeVisible();
    await expect(roomsSection(page).getByRole("button", { name: "launch-plan" })).toHaveAttribute(
      "title",
      "launch-plan · private",
    );
  });
});

for (const theme of ["light", "dark"] as const) {
  test(`create room screenshot, ${theme}`, async ({ page, standin }) => {
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await page.setViewportSize({ width: 1280, height: 820 });
    await openSignedIn(page, standin as Standin, NELKA);
    await page.evaluate(() => document.fonts.ready);
    await openRoomsMenu(page, "Create a room");
    const dialog = page.getByRole("dialog", { name: "Create a room" });
    await dialog.getByRole("textbox", { name: "Name" }).fill("Launch Plan");
    await dialog.getByRole("textbox", { name: "Topic" }).fill("Everything for the Q3 launch");
    await dialog.getByRole("radio", { name: /Private/ }).check();
    await dialog.getByRole("checkbox", { name: /Tomás Berg/ }).check();
    await screenshot(page, `create-room-${theme}`);
  });
}
