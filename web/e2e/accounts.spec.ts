// "Connected accounts" in the profile against the stand-in: Tomás links Bitbucket through the
// sign-in page, which opens in a pop-up and links the account as it loads, and the card turns
// connected on its next poll; then he lets the buttons act as him. He connects GitHub to be
// identified only, then lets it act as him, and disconnects.
import type { Page } from "@playwright/test";
import { recordedBodies, toastWith } from "./agent-fixtures";
import { TOMAS } from "./conversation-fixtures";
import { expect, test } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openSignedIn } from "./messages-fixtures";

test.beforeEach(() => test.slow());

async function openAccounts(page: Page) {
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.locator("button.pm-user-button").click();
  await page.getByRole("menu", { name: "Account and workspace" }).getByText("Your profile").click();
  const heading = page.getByRole("heading", { name: "Connected accounts" });
  await heading.scrollIntoViewIfNeeded();
  await expect(heading).toBeVisible();
  return {
    bitbucket: page.getByRole("region", { name: "Bitbucket", exact: true }),
    github: page.getByRole("region", { name: "GitHub", exact: true }),
  };
}

/** Clicks `button`, which opens the sign-in page in a pop-up; the page links the account. */
async function signInThroughPopup(page: Page, click: () => Promise<void>, heading: string) {
  const here = page.url();
  const opened = page.context().waitForEvent("page");
  await click();
  const popup = await opened;
  await expect(popup.getByRole("heading", { name: heading })).toBeVisible();
  await popup.close();
  // The address opened beside the client; the client's own page never went there.
  expect(page.url()).toBe(here);
}

test("a member links Bitbucket in the browser, then lets its buttons act as him", async ({
  page,
  standin,
  pageProblems,
}) => {
  await openSignedIn(page, standin, TOMAS);
  const { bitbucket } = await openAccounts(page);
  await expect(bitbucket.getByText("Not connected")).toBeVisible();
  await expect(
    bitbucket.getByText(
      "Connect so Bitbucket updates show your name and @mention you for reviews and comments on your pull requests.",
    ),
  ).toBeVisible();
  await bitbucket.scrollIntoViewIfNeeded();
  await bothThemes(page, "accounts-cards");

  await signInThroughPopup(
    page,
    async () => {
      await bitbucket.getByRole("button", { name: "Connect Bitbucket" }).click();
      await expect(
        bitbucket.getByText("Finish signing in in your browser, then come back here."),
      ).toBeVisible();
      await expect(bitbucket.getByRole("button", { name: "Open Bitbucket again" })).toBeVisible();
    },
    "Bitbucket connected",
  );
  await expect(bitbucket.getByText("Connected", { exact: true })).toBeVisible();
  await expect(bitbucket.getByText("tomas-berg")).toBeVisible();
  await expect(toastWith(page, "Connected to Bitbucket")).toBeVisible();
  await expect(bitbucket.getByRole("button", { name: "Open Bitbucket again" })).toHaveCount(0);

  const act = bitbucket.getByRole("switch", { name: "Act as me" });
  await expect(act).not.toBeChecked();
  await expect(
    bitbucket.getByText(
      "Approve and Request changes only work as you. It asks you to sign in once more.",
    ),
  ).toBeVisible();
  await signInThroughPopup(page, () => act.click(), "Bitbucket connected");
  await expect(act).toBeChecked();
  await expect(toastWith(page, "Buttons on Bitbucket updates now act as you")).toBeVisible();
  await expect(
    bitbucket.getByText(
      "Approve, Request changes, Merge and Decline act as you on Bitbucket, with your own permissions.",
    ),
  ).toBeVisible();
  expect(await recordedBodies(standin, "/api/me/bitbucket/sign-in", "POST")).toEqual([
    { act: false },
    { act: true },
  ]);
  await bothThemes(page, "accounts-cards-bitbucket-connected");

  await act.click();
  await expect(
    toastWith(page, "Buttons on Bitbucket updates act as the relay again"),
  ).toBeVisible();
  await expect(act).not.toBeChecked();
  expect(pageProblems).toEqual([]);
});

test("a member connects GitHub to be identified only, then lets it act as him", async ({
  page,
  standin,
  pageProblems,
}) => {
  await openSignedIn(page, standin, TOMAS);
  const { github } = await openAccounts(page);
  await expect(github.getByText("Not connected")).toBeVisible();
  await expect(github.getByRole("button", { name: "Connect GitHub" })).toBeVisible();
  await expect(github.getByText("Rather not let Pellmora act as you?")).toBeVisible();

  await signInThroughPopup(
    page,
    () => github.getByRole("button", { name: "Connect to be identified only" }).click(),
    "GitHub connected",
  );
  await expect(github.getByText("@tomas-berg")).toBeVisible();
  await expect(toastWith(page, "Connected as @tomas-berg")).toBeVisible();
  await expect(
    github.getByText(
      "GitHub updates name you and tell you what concerns you. Their buttons act as the workspace's app.",
    ),
  ).toBeVisible();
  await expect(github.getByText("Rather not let Pellmora act as you?")).toHaveCount(0);

  const act = github.getByRole("switch", { name: "Act as me" });
  await expect(act).not.toBeChecked();
  await signInThroughPopup(page, () => act.click(), "GitHub connected");
  await expect(act).toBeChecked();
  await expect(
    github.getByText(
      "Close, Reopen, Assign to me and Rerun act as you on GitHub, with your own permissions.",
    ),
  ).toBeVisible();
  expect(await recordedBodies(standin, "/api/me/github/sign-in", "POST")).toEqual([
    { act: false, identifyOnly: true },
    { act: true },
  ]);
  await github.scrollIntoViewIfNeeded();
  await bothThemes(page, "accounts-cards-github-connected");

  await github.getByRole("button", { name: "Disconnect" }).click();
  await expect(toastWith(page, "Disconnected from GitHub")).toBeVisible();
  await expect(github.getByText("Not connected")).toBeVisible();
  expect(pageProblems).toEqual([]);
});
