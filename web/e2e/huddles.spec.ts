// Huddles through the app's own screens, in Chromium with fake devices and the relay-backed
// fake media library: two people in two browser contexts, the stand-in as their server.
import type { Page } from "@playwright/test";
import { MIRA, NELKA, TOMAS } from "./conversation-fixtures";
import { expect, pauseClock, test, type Standin } from "./fixtures";
import { bothThemes, huddlesOn, huddleWindow, otherPerson, tile } from "./huddles/app";
import { fakeMediaLaunch } from "./huddles/media";
import { openRoom, openSignedIn, person } from "./messages-fixtures";

test.use({ launchOptions: fakeMediaLaunch });

const WAITING = "Waiting for others to join";

/** Mira's app with her huddle in #general started from its header, connected. */
async function mirasHuddle(page: Page, standin: Standin) {
  await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");
  await page.getByRole("button", { name: /^Start a huddle/ }).click();
  await expect(huddleWindow(page)).toContainText(WAITING);
  // Her microphone is published a moment after she is in: wait for the relay to have it.
  await expect
    .poll(async () => (await relay(standin)).media.flatMap((r) => r.participants))
    .toEqual([
      expect.objectContaining({ tracks: [expect.objectContaining({ source: "microphone" })] }),
    ]);
  return (await relay(standin)).huddles.find((h) => h.status === "live")!.id;
}

interface RelayState {
  huddles: { id: string; status: string }[];
  media: { participants: { tracks: { source: string }[] }[] }[];
}

const relay = (standin: Standin) => standin.control<RelayState>("GET", "/_control/huddles");

/** What the app sent the stand-in about huddles, as "METHOD path". */
const huddleCalls = (standin: Standin) =>
  standin
    .control<{ calls: { method: string; path: string }[] }>(
      "GET",
      "/_control/recorded?prefix=/api/huddles",
    )
    .then((r) => r.calls.map((c) => `${c.method} ${c.path}`));

test.describe("a huddle between two people", () => {
  test.beforeEach(({ context, standin }) => huddlesOn(context, standin));

  test("Mira starts one in #general, Tomás joins from the card, hears her mute and sees her camera, screen and reaction", async ({
    page,
    browser,
    appUrl,
    standin,
  }) => {
    await openSignedIn(page, standin, MIRA);
    await openRoom(page, "general");
    await page.getByRole("button", { name: /^Start a huddle/ }).click();
    await expect(huddleWindow(page)).toBeVisible();

    const tomas = await otherPerson(browser, appUrl, standin, TOMAS);
    await expect(
      tomas.getByRole("region", { name: "Rooms" }).getByRole("img", { name: /huddle/i }),
    ).toBeVisible();
    await openRoom(tomas, "general");
    const card = tomas.locator(".hd-card").filter({ hasText: "Live" });
    await expect(card.getByRole("button", { name: "Join" })).toBeVisible();
    await bothThemes(tomas, "huddle-card-live");
    await card.getByRole("button", { name: "Join" }).click();
    await expect(tile(tomas, /^Mira/)).toBeVisible();
    await expect(tile(page, /^Tomás/)).toBeVisible();

    await page.keyboard.press("Control+Shift+Space");
    await expect(tile(tomas, /^Mira.*, muted$/)).toBeVisible();
    await page.keyboard.press("Control+Shift+Space");
    await expect(tile(tomas, /^Mira/)).not.toHaveAccessibleName(/muted/);

    await huddleWindow(page).getByRole("button", { name: "Turn on your camera" }).click();
    await expect(tile(tomas, /^Mira/).locator("video")).toBeVisible();

    await huddleWindow(page).getByRole("button", { name: "Share your screen" }).click();
    const screen = huddleWindow(tomas).locator(".hw-screen");
    await expect(screen).toContainText("Mira");
    await expect(screen.locator("video")).toBeVisible();
    await bothThemes(tomas, "huddle-window-screen");

    await huddleWindow(page).getByRole("button", { name: "Reactions" }).click();
    await page.getByRole("menuitem", { name: "Send 👍" }).click();
    await expect(tomas.locator(".hw-reactions")).toContainText("👍");

    await huddleWindow(tomas).getByRole("button", { name: "Fill the app with the huddle" }).click();
    await expect(
      huddleWindow(tomas).getByRole("button", { name: "Make the window smaller" }),
    ).toBeVisible();
    await bothThemes(tomas, "huddle-window-fill");
  });
});

test.describe("one person's huddle and what ends it", () => {
  test.beforeEach(({ context, standin }) => huddlesOn(context, standin));

  test("Nelka is rung from the invite dialog and declines on her ring card", async ({
    page,
    browser,
    appUrl,
    standin,
  }) => {
    const nelka = await otherPerson(browser, appUrl, standin, NELKA);
    await mirasHuddle(page, standin);
    await huddleWindow(page).getByRole("button", { name: "Invite people" }).click();
    // Agents can be added here too, so the dialog has a People tab beside Agents.
    const dialog = page.getByRole("dialog", { name: "Add to the huddle" });
    await expect(dialog.getByRole("tab", { name: "People" })).toHaveAttribute(
      "aria-selected",
      "true",
    );
    await dialog.getByRole("searchbox", { name: "Search people" }).fill("Nelka");
    await dialog.getByRole("checkbox", { name: /Nelka/ }).check();
    await bothThemes(page, "huddle-invite-dialog");
    await dialog.getByRole("button", { name: "Invite", exact: true }).click();
    await expect(huddleWindow(page)).toContainText("Ringing Nelka…");

    const ring = nelka.locator(".hd-ring");
    await expect(ring).toContainText("Mira");
    await bothThemes(nelka, "huddle-ring-card");
    await ring.getByRole("button", { name: "Decline" }).click();
    await expect(ring).toHaveCount(0);
    await expect(huddleWindow(page)).toContainText(WAITING);
  });

  test("starting another huddle asks first, and Cancel keeps this one without a leave", async ({
    page,
    standin,
  }) => {
    await mirasHuddle(page, standin);
    // Counted from this page: the last test's page may still be saying goodbye to the
    // stand-in as it closed, for a huddle whose id this test's huddle now has.
    const leaves: string[] = [];
    page.on("request", (r) => {
      if (r.method() === "POST" && /\/api\/huddles\/[^/]+\/leave$/.test(r.url()))
        leaves.push(r.url());
    });
    await openRoom(page, "design");
    await page.getByRole("button", { name: /^Start a huddle/ }).click();
    const ask = page.getByRole("dialog", { name: "Leave the huddle in #general?" });
    await ask.getByRole("button", { name: "Cancel" }).click();
    await expect(ask).toHaveCount(0);
    await expect(huddleWindow(page)).toHaveAccessibleName("Huddle in #general");
    expect(leaves).toEqual([]);
  });

  test("dropped media comes back through Reconnecting…, and a refused rejoin leaves", async ({
    page,
    standin,
  }) => {
    const id = await mirasHuddle(page, standin);
    const mira = await person(standin, MIRA);
    const drop = (reason?: string) =>
      standin.control("POST", `/_control/huddles/${id}/drop`, { member: mira.memberId, reason });

    // The library's own reconnect.
    await drop();
    await expect(huddleWindow(page)).toContainText("Reconnecting…");
    await expect(huddleWindow(page)).toContainText(WAITING);

    // The connection ends: the app joins again, here refused, and leaves.
    await standin.control("POST", "/_control/huddles/refuse-join", { status: 403 });
    await drop("UNKNOWN_REASON");
    await expect(huddleWindow(page)).toContainText("Reconnecting…");
    await expect(page.getByText("The connection to the huddle was lost.")).toBeVisible();
    await expect(huddleWindow(page)).toHaveCount(0);
    expect(await huddleCalls(standin)).toContain(`POST /api/huddles/${id}/leave`);
  });

  test("joining from a second device ends the huddle on the first", async ({
    page,
    browser,
    appUrl,
    standin,
  }) => {
    await mirasHuddle(page, standin);
    const other = await otherPerson(browser, appUrl, standin, MIRA);
    await openRoom(other, "general");
    await other.getByRole("button", { name: "Join", exact: true }).first().click();
    await expect(huddleWindow(other)).toContainText(WAITING);
    await expect(page.getByText("You joined this huddle on another device.")).toBeVisible();
    await expect(huddleWindow(page)).toHaveCount(0);
  });

  test("alone for five minutes counts down; Stay keeps the huddle, the end of it leaves", async ({
    page,
    standin,
  }) => {
    await page.clock.install();
    const id = await mirasHuddle(page, standin);
    // The count down shows whole seconds: the clock stops, so a busy machine's real seconds
    // don't take any off it.
    await pauseClock(page);
    await page.clock.fastForward(300_000);
    await expect(huddleWindow(page)).toContainText("You're the only one here. Leaving in 30 s.");
    await huddleWindow(page).getByRole("button", { name: "Stay" }).click();
    await expect(huddleWindow(page)).toContainText(WAITING);

    await page.clock.fastForward(300_000);
    await expect(huddleWindow(page)).toContainText("Leaving in 30 s.");
    await page.clock.runFor(30_000);
    await expect(
      page.getByText("You left the huddle: you'd been the only one there for a while."),
    ).toBeVisible();
    await expect(huddleWindow(page)).toHaveCount(0);
    expect(await huddleCalls(standin)).toContain(`POST /api/huddles/${id}/leave`);
  });

  test("reloading the page leaves the huddle on the way out", async ({ page, standin }) => {
    const id = await mirasHuddle(page, standin);
    await page.reload();
    await expect.poll(() => huddleCalls(standin)).toContain(`POST /api/huddles/${id}/leave`);
  });
});

test.describe("a meeting's huddle", () => {
  test.beforeEach(({ context, standin }) => huddlesOn(context, standin));

  test("guests knock; a locked huddle holds them, unlocked one is let in and one is turned away", async ({
    page,
    standin,
  }) => {
    const meeting = await standin.control<{ id: string }>("POST", "/_control/huddles/meetings", {
      room: "general",
      host: "Mira",
      title: "Design review",
      access: "link",
      linkGuests: true,
    });
    const tomas = await person(standin, TOMAS);
    const { huddle } = await tomas.call<{ huddle: { id: string } }>(
      "POST",
      `/api/meetings/${meeting.id}/join`,
      { client: "desktop" },
    );
    await openSignedIn(page, standin, MIRA);
    await openRoom(page, "general");
    await page.getByRole("button", { name: "Join", exact: true }).first().click();
    const win = huddleWindow(page);
    await expect(tile(page, /^Tomás/)).toBeVisible();

    for (const name of ["Ada", "Bo"]) {
      await standin.control("POST", `/_control/huddles/${huddle.id}/waiting`, { name });
    }
    const knocks = win.getByRole("region", { name: "People asking to join" });
    await expect(knocks).toContainText("Ada wants to join · guest");
    await expect(knocks).toContainText("1 more waiting · See all");

    await win.getByRole("button", { name: "More", exact: true }).click();
    await page.getByRole("menuitem", { name: "Lock the huddle" }).click();
    await expect(knocks).toContainText("Ada is waiting · the huddle is locked");
    await expect(knocks.getByRole("button", { name: "Admit" })).toBeDisabled();

    await win.getByRole("button", { name: "More", exact: true }).click();
    await page.getByRole("menuitem", { name: "Unlock the huddle" }).click();
    await knocks.getByRole("button", { name: "Admit" }).click();
    await expect(knocks).toContainText("Bo wants to join · guest");
    await knocks.getByRole("button", { name: "Deny" }).click();
    await expect(knocks).toHaveCount(0);
    const calls = await huddleCalls(standin);
    expect(calls.filter((c) => /lock|admit|deny/.test(c)).map((c) => c.split("/").at(-1))).toEqual([
      "lock",
      "lock",
      "admit",
      "deny",
    ]);
  });
});

test("without the fake library, the real one loads under the app's policy and a refused address leaves with the reason", async ({
  page,
  standin,
  pageProblems,
}) => {
  test.slow();
  await standin.control("PUT", "/_control/capabilities", { huddles: true });
  await standin.control("POST", "/_control/huddles/refuse-media", {});
  await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");
  await page.getByRole("button", { name: /^Start a huddle/ }).click();
  // The real library's own words: it loaded, and the address refused it.
  await expect(
    page.getByText(/^Couldn't connect to the huddle: could not establish signal connection/),
  ).toBeVisible();
  await expect(huddleWindow(page)).toHaveCount(0);
  await expect
    .poll(() => huddleCalls(standin))
    .toContainEqual(expect.stringMatching(/^POST \/api\/huddles\/[^/]+\/leave$/));
  expect(pageProblems).toEqual([]);
});
