// The relay card against the stand-in: a new token shown once, copied, put away and gone after a
// reload; the last permission kept; a command and a message action added; a relay deleted after
// its confirmation; pictures of a relay of this workspace and of one installed from another.
import type { Locator, Page } from "@playwright/test";
import { toastWith } from "./agent-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openSignedIn } from "./messages-fixtures";

test.use({ permissions: ["clipboard-read", "clipboard-write"] });
test.beforeEach(() => test.slow());

/** Settings at Relays, once the seeded Ledger's card shows. */
async function showRelays(page: Page) {
  await expect(page.getByRole("navigation", { name: "Views" })).toBeVisible();
  await page.evaluate(() =>
    window.dispatchEvent(
      new CustomEvent("pellmora:open-settings", {
        detail: { tab: "workspace", workspaceSection: "bots" },
      }),
    ),
  );
  // The page's chunk and the list come after the settings frame: on a busy machine, a while after.
  await expect(card(page, "Ledger")).toBeVisible({ timeout: 20_000 });
}

/** Mira, an owner of Atlas, on the Relays page with the seeded relays. */
async function openRelays(page: Page, standin: Standin) {
  await standin.control("POST", "/_control/relays/seed", {});
  await openSignedIn(page, standin);
  await showRelays(page);
}

const card = (page: Page, name: string) => page.getByRole("article", { name, exact: true });
const section = (scope: Locator, name: string) => scope.getByRole("region", { name, exact: true });

test("a new token is shown once: copied, put away, and gone after a reload", async ({
  page,
  standin,
}) => {
  await openRelays(page, standin);
  const pulse = card(page, "Pulse");
  const token = section(pulse, "Token");
  await expect(token).toContainText("No token yet.");
  await token.getByRole("button", { name: "Make token" }).click();
  // The first press only arms it.
  await expect(pulse).not.toContainText("Pulse's token is ready.");
  await token.getByRole("button", { name: "Make token" }).click();
  await expect(pulse).toContainText("Pulse's token is ready.");
  // The secret's own Copy comes before the sample's.
  await pulse.getByRole("button", { name: "Copy", exact: true }).first().click();
  await expect(pulse.getByRole("button", { name: "Copied" })).toBeVisible();
  const secret = await page.evaluate(() => navigator.clipboard.readText());
  expect(secret).toMatch(/^rly_.{12,}$/);
  await expect(token).toContainText(`rly_…${secret.slice(-4)}`);
  await expect(pulse).toContainText(secret);

  await pulse.getByRole("button", { name: "Done" }).click();
  await expect(pulse).not.toContainText("Pulse's token is ready.");
  expect(await page.content()).not.toContain(secret);

  await page.reload();
  await showRelays(page);
  await expect(section(card(page, "Pulse"), "Token")).toContainText(`rly_…${secret.slice(-4)}`);
  expect(await page.content()).not.toContain(secret);
  const stored = await page.evaluate(() =>
    JSON.stringify([Object.entries(localStorage), Object.entries(sessionStorage)]),
  );
  expect(stored).not.toContain(secret);
  expect(page.url()).not.toContain(secret);
});

test("the last permission can't be taken away", async ({ page, standin }) => {
  await openRelays(page, standin);
  const pulse = card(page, "Pulse");
  const post = section(pulse, "What it may do").getByRole("switch", { name: "Post" });
  await expect(post).toBeChecked();
  await post.click();
  await expect(toastWith(page, "Give it at least one permission, or turn it off.")).toBeVisible();
  await expect(post).toBeChecked();
  // Another one first, and then Post may go.
  await section(pulse, "What it may do").getByRole("switch", { name: "React" }).click();
  await expect(
    section(pulse, "What it may do").getByRole("switch", { name: "React" }),
  ).toBeChecked();
  await post.click();
  await expect(post).not.toBeChecked();
});

test("a command and a message action are added and kept", async ({ page, standin }) => {
  await openRelays(page, standin);
  const ledger = card(page, "Ledger");
  const commands = section(ledger, "Commands");
  const saveCommands = commands.getByRole("button", { name: "Save commands" });
  await expect(saveCommands).toBeDisabled();
  await commands.getByRole("button", { name: "Add a command" }).click();
  // An empty name can't be saved.
  await expect(saveCommands).toBeDisabled();
  await commands.getByRole("textbox", { name: "Command name" }).last().fill("Deploy!");
  await expect(commands.getByRole("textbox", { name: "Command name" }).last()).toHaveValue(
    "deploy",
  );
  await commands.getByRole("textbox", { name: "What it takes" }).last().fill("[branch]");
  await commands.getByRole("textbox", { name: "What it does" }).last().fill("Ships a branch");
  await saveCommands.click();
  await expect(toastWith(page, "Commands saved")).toBeVisible();
  await expect(saveCommands).toBeDisabled();

  const actions = section(ledger, "Message actions");
  const saveActions = actions.getByRole("button", { name: "Save actions" });
  await actions.getByRole("button", { name: "Add an action" }).click();
  await actions.getByRole("textbox", { name: "What the menu says" }).last().fill("Open in Ledger");
  await expect(saveActions).toBeDisabled();
  await actions.getByRole("textbox", { name: "Action id" }).last().fill("open ledger/1");
  await expect(actions.getByRole("textbox", { name: "Action id" }).last()).toHaveValue(
    "openledger1",
  );
  await saveActions.click();
  await expect(toastWith(page, "Message actions saved")).toBeVisible();

  await page.reload();
  await showRelays(page);
  const again = card(page, "Ledger");
  await expect(
    section(again, "Commands").getByRole("textbox", { name: "Command name" }).last(),
  ).toHaveValue("deploy");
  await expect(
    section(again, "Message actions").getByRole("textbox", { name: "Action id" }).last(),
  ).toHaveValue("openledger1");
});

test("a shared relay is deleted only after its confirmation", async ({ page, standin }) => {
  await openRelays(page, standin);
  const ledger = card(page, "Ledger");
  await ledger.getByRole("button", { name: "Delete", exact: true }).click();
  const confirm = ledger.getByRole("button", { name: "Delete, here and in 1 other workspace" });
  await expect(confirm).toBeVisible();
  await expect(ledger).toBeVisible();
  await confirm.click();
  await expect(toastWith(page, "Deleted Ledger")).toBeVisible();
  await expect(card(page, "Ledger")).toHaveCount(0);
  const left = await standin.control<{ name: string }[]>("GET", "/_control/relays");
  expect(left.map((b) => b.name)).not.toContain("Ledger");
});

test("pictures: a relay of this workspace and an installed one", async ({ page, standin }) => {
  await page.setViewportSize({ width: 1280, height: 1800 });
  await openRelays(page, standin);
  const ledger = card(page, "Ledger");
  await ledger.getByRole("button", { name: "Activity", exact: true }).click();
  await expect(section(ledger, "Activity, last 30 days")).toContainText("Heard");
  await ledger.evaluate((el) => el.scrollIntoView({ block: "start" }));
  await bothThemes(page, "relays-card-own");

  const polyglot = card(page, "Polyglot");
  await expect(polyglot).toContainText("from Birch Studio");
  await expect(polyglot).toContainText("Polyglot now also asks to: people.");
  await polyglot.evaluate((el) => el.scrollIntoView({ block: "start" }));
  await bothThemes(page, "relays-card-installed");
});
