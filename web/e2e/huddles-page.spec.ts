// The Huddles page, its start dialog, the cards a huddle leaves in its conversation, and
// Settings › Huddles, against the stand-in with the fake media library.
import type { Page } from "@playwright/test";
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes, huddlesOn, huddleWindow } from "./huddles/app";
import { fakeMediaLaunch, startHuddle } from "./huddles/media";
import { openSignedIn, person, type Person } from "./messages-fixtures";
import { openSettingsEntry } from "./session";

test.use({ launchOptions: fakeMediaLaunch });

interface Conversation {
  id: string;
  kind: string;
  name?: string;
  memberIds: string[];
}

/** The direct message of exactly these two people, as `who` sees it. */
async function dmOf(who: Person, other: Person): Promise<Conversation> {
  const all = await who.call<Conversation[]>("GET", "/api/conversations");
  return all.find(
    (c) =>
      c.kind === "dm" &&
      c.memberIds.length === 2 &&
      c.memberIds.includes(who.memberId) &&
      c.memberIds.includes(other.memberId),
  )!;
}

/** Tomás holds `count` huddles on his own in #general, each ended as he leaves. */
async function pastHuddles(tomas: Person, count: number) {
  for (let i = 0; i < count; i++) {
    const { huddle } = await startHuddle(tomas, "general");
    await tomas.call("POST", `/api/huddles/${huddle.id}/leave`, {});
  }
}

/** Tomás rings Mira in their direct message and gives up: a missed huddle for her. */
async function missedCall(tomas: Person, dm: Conversation) {
  const { huddle } = await tomas.call<{ huddle: { id: string } }>("POST", "/api/huddles", {
    roomId: dm.id,
    client: "desktop",
  });
  await tomas.call("POST", `/api/huddles/${huddle.id}/leave`, {});
}

async function openHuddlesPage(page: Page) {
  await page.getByRole("button", { name: /^Huddles/ }).click();
  const main = page.getByRole("main", { name: "Huddles" });
  await expect(main.getByRole("heading", { name: "History" })).toBeVisible();
  return main;
}

/** Live huddles on the stand-in, with the conversation each is in. */
const liveHuddles = (standin: Standin) =>
  standin
    .control<{ huddles: { id: string; roomId: string; status: string }[] }>(
      "GET",
      "/_control/huddles",
    )
    .then((r) => r.huddles.filter((h) => h.status === "live"));

test.describe("the Huddles page and the cards", () => {
  test.beforeEach(({ context, standin }) => huddlesOn(context, standin));

  test("history pages with Show older, Missed keeps the missed call, and the page looks right", async ({
    page,
    standin,
  }) => {
    const [mira, tomas] = await Promise.all([person(standin, MIRA), person(standin, TOMAS)]);
    // The missed call is the oldest: only the second page has it.
    await missedCall(tomas, await dmOf(tomas, mira));
    await pastHuddles(tomas, 20);
    await openSignedIn(page, standin, MIRA);
    const main = await openHuddlesPage(page);
    const rows = main.locator(".hd-row--history");
    await expect(rows.first()).toContainText("With Tomás");
    await bothThemes(page, "huddles-page");

    await main.getByRole("tab", { name: "Missed" }).click();
    await expect(rows).toHaveCount(0);
    await main.getByRole("button", { name: "Show older" }).click();
    await expect(rows).toHaveCount(1);
    await expect(rows).toContainText("You missed it: Tomás rang you");
    await expect(main.getByRole("button", { name: "Show older" })).toHaveCount(0);
  });

  test("Call back on a missed card starts a huddle in that direct message", async ({
    page,
    standin,
  }) => {
    const [mira, tomas] = await Promise.all([person(standin, MIRA), person(standin, TOMAS)]);
    const dm = await dmOf(tomas, mira);
    await missedCall(tomas, dm);
    await openSignedIn(page, standin, MIRA);
    await page
      .getByRole("region", { name: "Direct messages" })
      .getByRole("button", { name: /Tomás/ })
      .click();

    const card = page.locator(".hd-card--missed");
    await expect(card).toContainText("Missed");
    await bothThemes(page, "huddle-card-missed");
    await card.getByRole("button", { name: "Call back" }).click();
    await expect(huddleWindow(page)).toBeVisible();
    await expect
      .poll(async () => (await liveHuddles(standin)).map((h) => h.roomId))
      .toEqual([dm.id]);
  });

  test("the start dialog rings someone in the direct message there already", async ({
    page,
    standin,
  }) => {
    const [mira, tomas] = await Promise.all([person(standin, MIRA), person(standin, TOMAS)]);
    const dm = await dmOf(mira, tomas);
    const before = (await mira.call<Conversation[]>("GET", "/api/conversations")).length;
    await openSignedIn(page, standin, MIRA);
    const main = await openHuddlesPage(page);

    await main.getByRole("button", { name: "Start a huddle" }).click();
    const dialog = page.getByRole("dialog", { name: "Start a huddle" });
    await dialog.getByRole("searchbox", { name: "Search people by name" }).fill("Tom");
    await dialog.getByRole("button", { name: /Tomás/ }).first().click();
    await expect(dialog).toContainText("Rings Tomás now.");
    await bothThemes(page, "huddles-start-dialog");
    await dialog.getByRole("button", { name: "Start now" }).click();

    await expect(huddleWindow(page)).toBeVisible();
    await expect(dialog).toHaveCount(0);
    await expect
      .poll(async () => (await liveHuddles(standin)).map((h) => h.roomId))
      .toEqual([dm.id]);
    expect((await mira.call<Conversation[]>("GET", "/api/conversations")).length).toBe(before);
  });
});

test.describe("Settings › Huddles", () => {
  test("an owner turns huddles off and on and lets guests in through links", async ({
    page,
    standin,
  }) => {
    await standin.control("PUT", "/_control/capabilities", { huddles: true });
    await openSignedIn(page, standin, MIRA);
    const nav = await openSettingsEntry(page, /^Calls & huddles/);
    const settings = page.getByRole("main");
    await expect(settings.getByText("The media server answered just now.")).toBeVisible();
    await bothThemes(page, "huddles-settings");

    await settings.getByRole("button", { name: "Turn huddles off" }).click();
    await expect(page.getByText("Huddles are off. Huddles under way have ended.")).toBeVisible();
    await expect(settings.getByRole("button", { name: "Turn huddles on" })).toBeVisible();
    const guests = settings.getByRole("switch", {
      name: "Let people without an account join through a link",
    });
    await expect(guests).toBeDisabled();

    await settings.getByRole("button", { name: "Turn huddles on" }).click();
    await expect(settings.getByRole("button", { name: "Turn huddles off" })).toBeVisible();
    await expect(guests).toBeEnabled();
    const was = await guests.isChecked();
    await guests.click();
    await expect(guests).toBeChecked({ checked: !was });
    const saved = await person(standin, MIRA).then((m) =>
      m.call<{ enabled: boolean; linkGuests: boolean }>("GET", "/api/workspace/settings/huddles"),
    );
    expect(saved).toMatchObject({ enabled: true, linkGuests: !was });
    await expect(nav).toBeVisible();
  });

  test("a member sees whether huddles are on and that only owners change it", async ({
    page,
    standin,
  }) => {
    await standin.control("PUT", "/_control/capabilities", { huddles: true });
    await openSignedIn(page, standin, TOMAS);
    await openSettingsEntry(page, /^Calls & huddles/);
    // The entry holds Voice calls first, then Huddles: the huddles' part is looked at.
    const settings = page.getByRole("main").locator(".hd-settings");
    await expect(settings.getByText("Huddles are on", { exact: true })).toBeVisible();
    await expect(settings.getByText("Only workspace owners can change this.")).toBeVisible();
    await expect(settings.getByRole("button", { name: /Turn huddles/ })).toHaveCount(0);
  });
});
