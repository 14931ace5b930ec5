import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";

const PASSWORD = "standin-password";
const host = (s: Standin) => s.url.replace(/^http:\/\//, "");

async function connect(page: Page, address: string) {
  await page.getByLabel("Server address").fill(address);
  await page.getByRole("button", { name: "Connect" }).click();
}

async function signIn(page: Page, standin: Standin, email = "mira@example.com") {
  await connect(page, host(standin));
  await expect(page.getByRole("heading", { name: "Sign in" })).toBeVisible();
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Password").fill(PASSWORD);
  await page.getByRole("button", { name: "Sign in" }).click();
}

const switcher = (page: Page) => page.getByRole("button", { name: "Switch workspace" });

/** The workspace switcher's menu, opened. */
async function servers(page: Page) {
  if ((await switcher(page).getAttribute("aria-expanded")) !== "true") await switcher(page).click();
  return page.getByRole("menu", { name: "Switch workspace" });
}

async function signOut(page: Page) {
  await page.getByRole("button", { name: /Settings & account/ }).click();
  await page.getByRole("menuitem", { name: "Sign out" }).click();
}

test("signs in to a server and opens its first workspace", async ({
  page,
  standin,
  pageProblems,
}) => {
  await page.goto("/");
  await expect(page.getByRole("heading", { name: "Connect to your server" })).toBeVisible();
  await signIn(page, standin);
  await expect(switcher(page)).toContainText("Atlas");
  await expect((await servers(page)).getByRole("menuitem", { name: /Birch Studio/ })).toBeVisible();
  const stored = await page.evaluate(() =>
    JSON.parse(localStorage.getItem("pellmora.accounts.v2")!),
  );
  expect(stored.active).toEqual({ server: standin.url, workspaceId: "w-atlas" });
  // The token is kept for the account and never put in the page's address.
  expect(page.url()).not.toContain(stored.accounts[0].token);
  expect(pageProblems).toEqual([]);
});

test("shows the server's own text for a wrong password", async ({ page, standin }) => {
  await page.goto("/");
  await connect(page, host(standin));
  await page.getByLabel("Email").fill("mira@example.com");
  await page.getByLabel("Password").fill("not-the-password");
  await page.getByRole("button", { name: "Sign in" }).click();
  await expect(page.getByRole("alert")).toHaveText(
    "That email and password don't match an account here.",
  );
  await expect(page.getByLabel("Email")).toHaveAttribute("aria-invalid", "true");
});

test("signs up and lands in onboarding", async ({ page, standin }) => {
  await page.goto("/");
  await connect(page, host(standin));
  await page.getByRole("button", { name: "Create an account" }).click();
  await expect(page.getByRole("heading", { name: "Create your account" })).toBeVisible();
  await page.getByLabel("Your name").fill("Ada Quist");
  await page.getByLabel("Email").fill("ada@example.com");
  await page.getByLabel("Password").fill("a-long-password");
  await page.getByRole("button", { name: "Create account" }).click();
  await expect(page.getByRole("region", { name: "Onboarding" })).toBeVisible();
  await expect(page.getByRole("heading", { name: "Let's set you up, Ada." })).toBeVisible();
});

test("refuses plain http to other machines and addresses that aren't Pellmora", async ({
  page,
  standin,
}) => {
  await page.goto("/");
  await connect(page, "http://team.example.com");
  await expect(
    page.getByText("The app only connects over https://, except to localhost while you develop."),
  ).toBeVisible();
  await page.getByLabel("Server address").fill("x");
  await expect(page.getByText("Starts with https://")).toBeVisible();

  await standin.control("PUT", "/_control/server", { version: null });
  await connect(page, host(standin));
  await expect(
    page.getByText(`${host(standin)} answered, but it isn't a Pellmora server. Check the address.`),
  ).toBeVisible();
});

test("a very long address gives an error that wraps inside the form", async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  const address = `https://${"x".repeat(3000)}.example.com`;
  // Nobody answers there.
  await page.route(`${address}/**`, (route) => route.abort());
  await page.goto("/");
  await connect(page, address);
  const error = page.locator(".pm-field__error");
  await expect(error).toContainText("Check the address");
  const sizes = await page.evaluate(() => {
    const root = document.scrollingElement!;
    const main = document.querySelector(".pm-auth__main")!;
    const form = document.querySelector(".pm-auth__form")!.getBoundingClientRect();
    const line = document.querySelector(".pm-field__error")!.getBoundingClientRect();
    return {
      documentWide: root.scrollWidth > root.clientWidth,
      paneWide: main.scrollWidth > main.clientWidth,
      insideForm: line.left >= form.left && line.right <= form.right,
    };
  });
  expect(sizes).toEqual({ documentWide: false, paneWide: false, insideForm: true });
});

test("the connect screen fetches the app's own face once, from the page's preload", async ({
  page,
}) => {
  await page.goto("/");
  await expect(page.getByRole("heading", { name: "Connect to your server" })).toBeVisible();
  await page.evaluate(() => document.fonts.ready);
  const fetched = await page.evaluate(() =>
    performance
      .getEntriesByType("resource")
      .filter((e) => e.name.includes("instrument-sans-latin-wght-normal"))
      .map((e) => (e as PerformanceResourceTiming).initiatorType),
  );
  // A preload that didn't match the style sheet's request would show a second fetch.
  expect(fetched).toEqual(["link"]);
  expect(
    await page.evaluate(() => document.fonts.check('16px "Instrument Sans Variable"', "Connect")),
  ).toBe(true);
});

test("signs out back to the sign-in screen of the same server", async ({ page, standin }) => {
  await page.goto("/");
  await signIn(page, standin);
  await signOut(page);
  const dialog = page.getByRole("dialog", { name: "Sign out of Pellmora?" });
  await dialog.getByRole("button", { name: "Sign out" }).click();
  await expect(page.getByRole("heading", { name: "Sign in" })).toBeVisible();
  await expect(page.getByText(host(standin), { exact: true })).toBeVisible();
  const state = await standin.control<{ sessions: number }>("GET", "/_control/state");
  expect(state.sessions).toBe(0);
});

test("adds a second server, lists both, and a 401 signs out only that server", async ({
  page,
  standin,
  secondStandin,
}) => {
  // Two servers signed in to, one after the other: slow on a busy machine.
  test.slow();
  await page.goto("/");
  await signIn(page, standin);
  await expect(switcher(page)).toContainText("Atlas");

  await (await servers(page)).getByRole("menuitem", { name: "Add another server" }).click();
  await expect(page.getByRole("heading", { name: "Connect to your server" })).toBeVisible();
  await connect(page, host(standin));
  await expect(
    page.getByText(`You're already signed in to ${host(standin)}.`, { exact: false }),
  ).toBeVisible();
  await signIn(page, secondStandin, "tomas@example.com");
  await expect(switcher(page)).toContainText("Atlas");
  await expect((await servers(page)).getByRole("group", { name: host(standin) })).toBeVisible();
  await expect(
    (await servers(page)).getByRole("group", { name: host(secondStandin) }),
  ).toBeVisible();

  // The second server forgets the session: its next request answers 401.
  await secondStandin.control("POST", "/_control/revoke", {});
  await page.reload();
  await expect(switcher(page)).toContainText("Atlas");
  await expect((await servers(page)).getByRole("group", { name: host(standin) })).toBeVisible();
  await expect((await servers(page)).getByRole("group", { name: host(secondStandin) })).toHaveCount(
    0,
  );
  const stored = await page.evaluate(() =>
    JSON.parse(localStorage.getItem("pellmora.accounts.v2")!),
  );
  expect(stored.accounts.map((a: { server: string }) => a.server)).toEqual([standin.url]);
  expect(stored.active).toEqual({ server: standin.url, workspaceId: "w-atlas" });
});

test("shows the server-error screen when the server can't be reached, and tries again", async ({
  page,
  standin,
}) => {
  await page.goto("/");
  await signIn(page, standin);
  await expect(switcher(page)).toContainText("Atlas");
  // The browser retries a dropped request once by itself, and the open workspace asks for
  // /api/members too (the rule matches by prefix), so drop plenty until cleared.
  await standin.control("POST", "/_control/fail-next", { path: "/api/me", drop: true, times: 50 });
  await page.reload();
  await expect(page.getByRole("heading", { name: `Can't reach ${host(standin)}.` })).toBeVisible();
  await expect(
    page.getByText(
      `Can't reach ${host(standin)}. Check the address and your connection. Your messages are safe`,
      { exact: false },
    ),
  ).toBeVisible();
  await standin.control("POST", "/_control/fail-clear");
  await page.getByRole("button", { name: "Try again" }).click();
  await expect(switcher(page)).toContainText("Atlas");
});
