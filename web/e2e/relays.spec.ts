// The Relays page against the stand-in: a relay made with a webhook shows its signing secret
// once, a token is copied and put away and is gone after a reload; a shared relay is installed
// in the other workspace from its link with a permission left out; pictures of the page, the
// guide, New relay, a secret shown once and Install a relay.
import type { Locator, Page } from "@playwright/test";
import { toastWith } from "./agent-fixtures";
import { expect, test } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openSignedIn } from "./messages-fixtures";
import { openWorkspaceSection } from "./workspace-commands-fixtures";

test.use({ permissions: ["clipboard-read", "clipboard-write"] });
test.beforeEach(() => test.slow());

const card = (page: Page, name: string) => page.getByRole("article", { name, exact: true });
const section = (scope: Locator, name: string) => scope.getByRole("region", { name, exact: true });
const openRelays = (page: Page) => openWorkspaceSection(page, "bots", "Relays");

/** Makes a relay through "New relay" with these permissions (Post is ticked already). */
async function newRelay(page: Page, name: string, also: string[], webhook?: string) {
  await page.getByRole("button", { name: "New relay", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "New relay" });
  await dialog.getByRole("textbox", { name: "Name" }).fill(name);
  for (const permission of also)
    await dialog.getByRole("checkbox", { name: permission, exact: true }).check();
  if (webhook) await dialog.getByRole("textbox", { name: "Webhook" }).fill(webhook);
  return dialog;
}

/** Everything the page keeps where it outlives the page. */
const kept = (page: Page) =>
  page.evaluate(() =>
    JSON.stringify([Object.entries(localStorage), Object.entries(sessionStorage), location.href]),
  );

test("a relay's signing secret and token are shown once, copied, and gone after Done and a reload", async ({
  page,
  standin,
  pageProblems,
}) => {
  await page.setViewportSize({ width: 1280, height: 1000 });
  await openSignedIn(page, standin);
  await openRelays(page);
  const guide = page.getByRole("button", { name: /^How relays work/ });
  // With no relay yet the guide is open.
  await expect(page.getByText("No relays yet.")).toBeVisible();
  await expect(guide).toHaveAttribute("aria-expanded", "true");
  for (const [tab, picture] of [
    ["What your webhook gets", "relays-guide-body"],
    ["Answer it", "relays-guide-answer"],
    ["Check the signature", "relays-guide-signature"],
  ] as const) {
    await page.getByRole("tab", { name: tab }).click();
    await expect(page.getByRole("tabpanel", { name: tab })).toBeVisible();
    await bothThemes(page, picture);
  }

  const dialog = await newRelay(page, "Deploy Bot!", ["Read"], "hooks.example.com/deploy");
  await expect(dialog.getByText("@deploy-bot")).toBeVisible();
  await expect(dialog.getByText("Starts with https://")).toBeVisible();
  const make = dialog.getByRole("button", { name: "Make relay" });
  await expect(make).toBeDisabled();
  await dialog.getByRole("textbox", { name: "Webhook" }).fill("https://hooks.example.com/deploy");
  await dialog.getByRole("checkbox", { name: "Every message", exact: true }).check();
  await bothThemes(page, "relays-new");
  await make.click();
  await expect(dialog).toHaveCount(0);

  const relay = card(page, "Deploy Bot!");
  const issued = relay.getByRole("region", { name: "Deploy Bot!'s signing secret is ready." });
  await expect(issued).toContainText("This signing secret is shown only once.");
  const signing = (await issued.locator("[data-secret]").textContent())!;
  expect(signing.length).toBeGreaterThan(8);
  await issued.evaluate((el) => el.scrollIntoView({ block: "center" }));
  await bothThemes(page, "relays-issued-secret");
  await issued.getByRole("button", { name: "Done" }).click();
  await expect(issued).toHaveCount(0);
  const events = await standin.control<{ name: string; eventUrl: string; events: string[] }[]>(
    "GET",
    "/_control/relays",
  );
  expect(events.find((r) => r.name === "Deploy Bot!")).toMatchObject({
    eventUrl: "https://hooks.example.com/deploy",
    events: expect.arrayContaining(["message", "mention"]),
  });

  const token = section(relay, "Token");
  await token.getByRole("button", { name: "Make token" }).click();
  await token.getByRole("button", { name: "Make token" }).click();
  await expect(relay).toContainText("Deploy Bot!'s token is ready.");
  await relay.getByRole("button", { name: "Copy", exact: true }).first().click();
  await expect(relay.getByRole("button", { name: "Copied" })).toBeVisible();
  const secret = await page.evaluate(() => navigator.clipboard.readText());
  expect(secret).toMatch(/^rly_/);
  await relay.getByRole("button", { name: "Done" }).click();
  await expect(relay).not.toContainText("token is ready");
  expect(await page.content()).not.toContain(secret);

  await page.reload();
  await openRelays(page);
  await expect(card(page, "Deploy Bot!")).toBeVisible();
  const html = await page.content();
  const stored = await kept(page);
  for (const gone of [secret, signing]) {
    expect(html).not.toContain(gone);
    expect(stored).not.toContain(gone);
  }
  await bothThemes(page, "relays-page");
  expect(pageProblems).toEqual([]);
});

test("a shared relay is installed in the other workspace with a permission left out", async ({
  page,
  browser,
  appUrl,
  standin,
  pageProblems,
}) => {
  await openSignedIn(page, standin);
  await openRelays(page);
  await (
    await newRelay(page, "Standup", ["Read", "React"])
  )
    .getByRole("button", {
      name: "Make relay",
    })
    .click();
  const sharing = section(card(page, "Standup"), "Sharing");
  await sharing.getByRole("button", { name: "Share it" }).click();
  await sharing.getByRole("button", { name: "Copy link" }).click();
  await expect(
    toastWith(page, "Link copied. Send it to an owner of the other workspace."),
  ).toBeVisible();
  const link = await page.evaluate(() => navigator.clipboard.readText());
  expect(link).toMatch(/^https?:\/\//);

  // Tomás owns Birch Studio.
  const other = await browser.newContext({ baseURL: appUrl });
  const tomas = await other.newPage();
  await tomas.setViewportSize({ width: 1280, height: 900 });
  await openSignedIn(tomas, standin, "tomas@example.com");
  // The shortcut counts the workspaces the directory lists, which loads after the workspace.
  const switcher = tomas.getByRole("button", { name: "Switch workspace" });
  await expect(switcher).toHaveAttribute("title", "Atlas · 2 workspaces");
  await tomas.keyboard.press("Control+2");
  await expect(switcher).toContainText("Birch Studio");
  await openRelays(tomas);
  await tomas.getByRole("button", { name: "Install from a link" }).click();
  const dialog = tomas.getByRole("dialog", { name: "Install a relay" });
  const look = dialog.getByRole("button", { name: "Look at it" });
  await dialog.getByRole("textbox", { name: "Its link" }).fill(`${link.replace(/[^/]+$/, "")}abc`);
  await expect(look).toBeDisabled();
  await dialog.getByRole("textbox", { name: "Its link" }).fill(`${link}/`);
  await look.click();
  await expect(dialog).toContainText("@standup · from Atlas");
  const asks = dialog.getByRole("group", { name: "It asks to" });
  for (const p of ["Post", "Read", "React"])
    await expect(asks.getByRole("checkbox", { name: p, exact: true })).toBeChecked();
  await bothThemes(tomas, "relays-install");
  // Every one unticked can't be installed.
  for (const p of ["Post", "Read", "React"])
    await asks.getByRole("checkbox", { name: p, exact: true }).uncheck();
  const allow = dialog.getByRole("button", { name: "Allow and install" });
  await expect(allow).toBeDisabled();
  await asks.getByRole("checkbox", { name: "Post", exact: true }).check();
  await asks.getByRole("checkbox", { name: "React", exact: true }).check();
  await allow.click();
  await expect(
    toastWith(tomas, "Standup is installed. Add it to the rooms it should work in."),
  ).toBeVisible();
  const installed = card(tomas, "Standup");
  await expect(installed).toContainText("from Atlas");
  const may = section(installed, "What it may do");
  await expect(may.getByRole("switch", { name: "Post" })).toBeChecked();
  await expect(may.getByRole("switch", { name: "React" })).toBeChecked();
  // Read was left out here, so it isn't offered.
  await expect(may.getByRole("switch", { name: "Read" })).toHaveCount(0);

  // The last permission is refused.
  await may.getByRole("switch", { name: "React" }).click();
  // An installed relay offers only what it has or asks for.
  await expect(may.getByRole("switch", { name: "React" })).toHaveCount(0);
  await may.getByRole("switch", { name: "Post" }).click();
  await expect(toastWith(tomas, "Give it at least one permission, or turn it off.")).toBeVisible();
  await expect(may.getByRole("switch", { name: "Post" })).toBeChecked();
  await other.close();
  expect(pageProblems).toEqual([]);
});
