// A room following GitHub repositories and a feed service through slash commands.
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import { MIRA, mainComposer, outcomePanel, typeAndSend } from "./conversation-fixtures";
import { openRoom, openSignedIn, roomIdOf } from "./messages-fixtures";

// Each flow signs in and waits on the stand-in's events: slow on a busy machine.
test.beforeEach(() => test.slow());

interface Follows {
  github: Record<string, { repository: string; features: string[] }[]>;
  feeds: Record<string, { service: string; scope: string; features: string[] }[]>;
}

const followsOnStandin = (standin: Standin) => standin.control<Follows>("GET", "/_control/follows");

const toast = (page: Page, text: string) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

/** Runs a command from an empty box. */
async function command(page: Page, text: string) {
  await mainComposer(page).click();
  await page.keyboard.press("ControlOrMeta+A");
  await page.keyboard.press("Backspace");
  await typeAndSend(page, text);
}

/** Records what the page's "pellmora:room-{service}" events carry. */
async function listenForManage(page: Page, service: string) {
  await page.evaluate((name) => {
    const seen: unknown[] = [];
    (window as unknown as { manageSeen: unknown[] }).manageSeen = seen;
    window.addEventListener(name, (event) => seen.push((event as CustomEvent).detail));
  }, `pellmora:room-${service}`);
  return () => page.evaluate(() => (window as unknown as { manageSeen: unknown[] }).manageSeen);
}

/** Manage opened the room's details at that tab: closes them. */
async function closeDetails(page: Page, tab: string) {
  const details = page.getByRole("dialog", { name: "#general details" });
  await expect(details.getByRole("tab", { name: tab })).toHaveAttribute("aria-selected", "true");
  await page.keyboard.press("Escape");
  await expect(details).toBeHidden();
}

async function openGeneral(page: Page, standin: Standin): Promise<string> {
  await standin.control("POST", "/_control/work-seed", {});
  await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");
  return roomIdOf(standin, "general");
}

test("/github subscribes, lists with Manage, and unsubscribe alone stops every repository", async ({
  page,
  standin,
}) => {
  const general = await openGeneral(page, standin);

  await command(page, "/github help");
  await expect(outcomePanel(page)).toContainText("GitHub in this room");
  await expect(outcomePanel(page)).toContainText(
    "/github unsubscribe alone stops every repository",
  );
  await outcomePanel(page).getByRole("button", { name: "Close" }).click();
  await expect(outcomePanel(page)).toBeHidden();

  await command(page, "/github subscribe fernhill/atlas reviews");
  await expect(
    toast(
      page,
      "This room now follows fernhill/atlas: issues, pulls, commits, releases, deployments and reviews.",
    ),
  ).toBeVisible();
  await command(page, "/github subscribe https://github.com/fernhill/web.git");
  await expect(toast(page, "This room now follows fernhill/web:")).toBeVisible();
  expect((await followsOnStandin(standin)).github[general]?.map((s) => s.repository)).toEqual([
    "fernhill/atlas",
    "fernhill/web",
  ]);

  const manageSeen = await listenForManage(page, "github");
  await command(page, "/github list");
  const list = toast(
    page,
    "fernhill/atlas: issues, pulls, commits, releases, deployments, reviews · fernhill/web: issues, pulls, commits, releases, deployments",
  );
  await expect(list).toBeVisible();
  await list.getByRole("button", { name: "Manage" }).click();
  expect(await manageSeen()).toEqual([{ roomId: general }]);
  await closeDetails(page, "GitHub");

  await command(page, "/github unsubscribe");
  await expect(
    toast(page, "This room no longer follows fernhill/atlas and fernhill/web."),
  ).toBeVisible();
  expect((await followsOnStandin(standin)).github[general]).toEqual([]);

  await command(page, "/github list");
  await expect(
    toast(page, "This room doesn't follow any repository. /github subscribe owner/repo"),
  ).toBeVisible();
});

test("/github refuses a bad option with its message, keeping what was typed", async ({
  page,
  standin,
}) => {
  await openGeneral(page, standin);
  await command(page, "/github subscribe fernhill/atlas drafts:maybe");
  await expect(outcomePanel(page)).toContainText(
    "drafts: is on (hear about draft pull requests) or off (only once they're ready).",
  );
  await expect(mainComposer(page)).toContainText("/github subscribe fernhill/atlas drafts:maybe");
});

test("/linear subscribes a team and lists it with Manage", async ({ page, standin }) => {
  const general = await openGeneral(page, standin);

  await command(page, "/linear subscribe eng issues");
  await expect(toast(page, "This room now follows ENG on Linear: issues.")).toBeVisible();
  expect((await followsOnStandin(standin)).feeds[general]).toMatchObject([
    { service: "linear", scope: "eng", features: ["issues"] },
  ]);

  const manageSeen = await listenForManage(page, "linear");
  await command(page, "/linear list");
  const list = toast(page, "ENG: issues");
  await expect(list).toBeVisible();
  await list.getByRole("button", { name: "Manage" }).click();
  expect(await manageSeen()).toEqual([{ roomId: general }]);
  await closeDetails(page, "Follows");

  await command(page, "/linear unsubscribe ENG");
  await expect(toast(page, "This room no longer follows ENG.")).toBeVisible();
});
