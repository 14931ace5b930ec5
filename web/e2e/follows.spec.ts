// A room's Follows and GitHub tabs in its details, against the stand-in: following a Linear
// team and choosing what it hears, Manage from "/linear list", and a repository's filters once
// the workspace's GitHub is connected.
import type { Page } from "@playwright/test";
import { recordedBodies, toastWith } from "./agent-fixtures";
import { MIRA, mainComposer, typeAndSend } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openRoom, openSignedIn, person, roomIdOf } from "./messages-fixtures";

test.beforeEach(() => test.slow());

async function openGeneral(page: Page, standin: Standin): Promise<string> {
  await standin.control("POST", "/_control/work-seed", {});
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");
  return roomIdOf(standin, "general");
}

async function command(page: Page, text: string) {
  await mainComposer(page).click();
  await page.keyboard.press("ControlOrMeta+A");
  await page.keyboard.press("Backspace");
  await typeAndSend(page, text);
}

async function roomDetails(page: Page, tab: string) {
  await page.getByRole("button", { name: "Room options" }).first().click();
  await page
    .getByRole("menu", { name: "Room options" })
    .getByRole("menuitem", { name: "Room details…" })
    .click();
  const details = page.getByRole("dialog", { name: "#general details" });
  await details.getByRole("tab", { name: tab }).click();
  return details;
}

test("a room follows a Linear team, chooses what it hears, and unfollows it", async ({
  page,
  standin,
}) => {
  const general = await openGeneral(page, standin);
  const details = await roomDetails(page, "Follows");
  // Linear isn't connected yet: the owner is sent to set it up.
  await expect(
    details.getByText("Following a team needs Linear set up for the workspace.", { exact: false }),
  ).toBeVisible();
  await expect(details.getByRole("button", { name: "Set up Linear" })).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(details).toBeHidden();

  const mira = await person(standin, MIRA);
  await mira.call("POST", "/api/workspace/feeds/linear/url", {});
  await mira.call("PUT", "/api/workspace/feeds/linear", { secret: "lin-signing-secret" });

  await roomDetails(page, "Follows");
  await expect(details.getByText("This room doesn't follow any Linear team yet.")).toBeVisible();
  await details.getByPlaceholder("Team key, like ENG").fill("eng");
  await details.getByPlaceholder("Team key, like ENG").press("Enter");
  const row = details.locator(".pm-follows__row").filter({ hasText: "ENG" });
  await expect(row).toBeVisible();
  await expect(details.getByRole("tab", { name: "Linear 1" })).toBeVisible();
  await bothThemes(page, "follows-tab");

  const chip = (name: string) => row.getByRole("button", { name });
  await chip("Comments").click();
  await expect(chip("Comments")).toHaveAttribute("aria-pressed", "false");
  await chip("Project updates").click();
  await expect(chip("Project updates")).toHaveAttribute("aria-pressed", "false");
  // The last one left stays on, with the reason.
  await chip("Issues").click();
  await expect(
    toastWith(page, "Follow at least one thing here, or unfollow the team."),
  ).toBeVisible();
  await expect(chip("Issues")).toHaveAttribute("aria-pressed", "true");
  const followed = await standin.control<{ feeds: Record<string, { features: string[] }[]> }>(
    "GET",
    "/_control/follows",
  );
  expect(followed.feeds[general]).toMatchObject([{ scope: "eng", features: ["issues"] }]);

  await row.getByRole("button", { name: "Unfollow" }).click();
  await row.getByRole("button", { name: "Unfollow" }).click();
  await expect(details.getByText("This room doesn't follow any Linear team yet.")).toBeVisible();
  await page.keyboard.press("Escape");

  // "/linear list" → Manage opens the details at Linear.
  await command(page, "/linear subscribe ops");
  await command(page, "/linear list");
  await toastWith(page, "OPS").getByRole("button", { name: "Manage" }).click();
  await expect(details.getByRole("tab", { name: "Follows" })).toHaveAttribute(
    "aria-selected",
    "true",
  );
  await expect(details.getByRole("tab", { name: "Linear 1" })).toHaveAttribute(
    "aria-selected",
    "true",
  );
  await expect(details.locator(".pm-follows__row").filter({ hasText: "OPS" })).toBeVisible();
});

test("a room's GitHub tab waits for GitHub, then follows a repository and narrows it", async ({
  page,
  standin,
}) => {
  const general = await openGeneral(page, standin);
  const details = await roomDetails(page, "GitHub");
  await expect(
    details.getByText("Following a repository needs GitHub connected to the workspace.", {
      exact: false,
    }),
  ).toBeVisible();
  await expect(details.getByRole("button", { name: "Connect GitHub" })).toBeVisible();
  await page.keyboard.press("Escape");

  await standin.control("PUT", "/_control/github/connected", {
    on: true,
    repositories: ["fernhill/atlas", "fernhill/web", "fernhill/api"],
  });
  await roomDetails(page, "GitHub");
  await expect(details.getByText("This room doesn't follow any repository yet.")).toBeVisible();
  await details.getByRole("button", { name: "Repository" }).click();
  await page.getByRole("combobox", { name: "Find a repository" }).fill("web");
  await page.getByRole("option", { name: "fernhill/web" }).click();
  await details.getByRole("button", { name: "Follow", exact: true }).click();
  const row = details.getByRole("listitem", { name: "fernhill/web" });
  await expect(row).toBeVisible();
  await bothThemes(page, "github-room-tab");

  const branches = row.getByPlaceholder("Default branch only");
  await branches.fill("main, release/*");
  await branches.press("Enter");
  await expect
    .poll(() => recordedBodies(standin, `/api/rooms/${general}/github/`, "PUT"))
    .toEqual([expect.objectContaining({ branches: ["main", "release/*"] })]);
  // Leaving the field unchanged sends nothing more; clearing it sends null.
  await row.getByPlaceholder("Any label").click();
  await branches.fill("");
  await row.getByPlaceholder("Any label").click();
  await expect
    .poll(
      async () => (await recordedBodies(standin, `/api/rooms/${general}/github/`, "PUT")).length,
    )
    .toBe(2);
  const [, cleared] = await recordedBodies(standin, `/api/rooms/${general}/github/`, "PUT");
  expect(cleared).toMatchObject({
    features: ["issues", "pulls", "commits", "releases", "deployments"],
    branches: null,
    labels: [],
  });
});
