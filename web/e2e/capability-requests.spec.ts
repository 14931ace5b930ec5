// Agents asking for what they can't do alone: each kind of capability request answered by
// Scout's owner with the body the server receives, the line of someone who can't decide, and
// an agent's public link request reviewed and approved from its card.
import type { Locator, Page } from "@playwright/test";
import { MIRA, TOMAS, setCapabilities } from "./conversation-fixtures";
import { seedFiles } from "./files-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openRoom, openSignedIn, roomIdOf } from "./messages-fixtures";
import { screenshot } from "./screens";

test.use({ permissions: ["clipboard-read", "clipboard-write"] });
// Each flow signs in and waits on the stand-in's events: slow on a busy machine.
test.beforeEach(() => test.slow());

type Theme = "light" | "dark";

interface Recorded {
  calls: { method: string; path: string; body: unknown }[];
}

const INSTALL = "brew install ripgrep\nrg --version";

/** Scout's request in #general, posted with its system message. */
async function ask(standin: Standin, fields: Record<string, unknown>): Promise<string> {
  const { item } = await standin.control<{ item: { id: string } }>(
    "POST",
    "/_control/capability-requests",
    { room: "general", agent: "scout", ...fields },
  );
  return item.id;
}

const decisions = async (standin: Standin) =>
  (
    await standin.control<Recorded>("GET", "/_control/recorded?prefix=/api/capability-requests")
  ).calls
    .filter((c) => c.method === "POST")
    .map((c) => [c.path.replace(/\?.*$/, ""), c.body]);

const toast = (page: Page, text: string) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

async function signIn(page: Page, standin: Standin, theme: Theme, email = MIRA) {
  await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
  await openSignedIn(page, standin, email);
  await openRoom(page, "general");
}

async function shoot(page: Page, card: Locator, name: string) {
  await card.scrollIntoViewIfNeeded();
  await page.evaluate(() => document.fonts.ready);
  await screenshot(page, name);
}

for (const theme of ["light", "dark"] as const) {
  test(`Scout's owner answers each kind of request (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    const general = await roomIdOf(standin, "general");
    const ids = {
      install: await ask(standin, {
        kind: "install",
        what: "ripgrep",
        why: "To search the repository quickly.",
        installCommand: INSTALL,
      }),
      permission: await ask(standin, {
        kind: "permission",
        what: "Run the linter without asking",
        why: "It runs after every change.",
        rule: "Bash(npm run lint:*)",
      }),
      access: await ask(standin, {
        kind: "access",
        what: "Read the billing folder",
        why: "Tomás asked for the March invoices.",
      }),
      denials: await ask(standin, {
        kind: "denials",
        denials: [
          { tool: "Bash", summary: "npm run lint", rule: "Bash(npm run lint:*)" },
          {
            tool: "Bash",
            summary: "for f in *.ts; do echo $f; done",
            rule: "Bash(for f in *.ts; do echo $f; done)",
          },
        ],
      }),
      connection: await ask(standin, {
        kind: "connection",
        connection: { name: "Linear", description: "Issues and projects" },
        why: "To file the bug it found.",
      }),
    };
    await signIn(page, standin, theme);

    const card = (head: string) => page.getByRole("article", { name: `Scout ${head}` });
    const install = card("needs a program installed");
    await expect(install.getByLabel("Install command")).toHaveText(INSTALL);
    await shoot(page, install, `capability-install-${theme}`);
    await install.getByRole("button", { name: "Copy command" }).click();
    await expect(toast(page, "Copied. Run it in a terminal on its computer.")).toBeVisible();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(INSTALL);
    await install.getByRole("button", { name: "Installed — try again" }).click();
    await expect(toast(page, "Scout is trying again")).toBeVisible();

    const permission = card("asks to be allowed something");
    await expect(permission).toContainText("Bash(npm run lint:*)");
    await shoot(page, permission, `capability-permission-${theme}`);
    await permission.getByRole("button", { name: "Allow always" }).click();
    await expect(permission.getByRole("button", { name: "Allow always" })).toHaveCount(0);

    const access = card("asks for permission");
    await access.getByRole("button", { name: "Grant it" }).click();
    await expect(access.getByRole("textbox", { name: "The permission" })).toHaveValue(
      "Read the billing folder",
    );
    await access.getByRole("textbox", { name: "The permission" }).fill("Read billing/ only");
    await shoot(page, access, `capability-access-${theme}`);
    await access.getByRole("button", { name: "How long" }).click();
    await page.getByRole("option", { name: "For a week" }).click();
    const granted = await page.evaluate(() => Date.now());
    await access.getByRole("button", { name: "Save permission" }).click();
    await expect(access.getByRole("textbox")).toHaveCount(0);

    const denials = card("was refused during its run");
    await expect(denials).toContainText(
      "Shell loops and multi-step scripts can’t be allowed by a rule.",
    );
    await expect(denials.getByText("Bash(for f in *.ts; do echo $f; done)")).toHaveCount(0);
    await shoot(page, denials, `capability-denials-${theme}`);
    await denials.getByRole("button", { name: "Allow always" }).click();
    await expect(denials.getByRole("button", { name: "Allow always" })).toHaveCount(0);

    const connection = card("asks for a workspace connection");
    await expect(connection).toContainText("Linear · Issues and projects");
    await shoot(page, connection, `capability-connection-${theme}`);
    await connection.getByRole("button", { name: "Only in #general" }).click();
    await expect(connection.getByRole("button", { name: "Only in #general" })).toHaveCount(0);

    const sent = await decisions(standin);
    const path = (id: string) => `/api/capability-requests/${id}/decide`;
    expect(sent.slice(0, 4)).toEqual([
      [path(ids.install), { action: "installed" }],
      [path(ids.permission), { action: "allow" }],
      [path(ids.access), expect.objectContaining({ action: "grant", text: "Read billing/ only" })],
      [path(ids.denials), { action: "allow", rules: ["Bash(npm run lint:*)"] }],
    ]);
    expect(sent[4]).toEqual([path(ids.connection), { action: "grant", rooms: [general] }]);
    // A week from the moment it was saved, to within the seconds the click took.
    const until = Date.parse((sent[2]![1] as { expiresAt: string }).expiresAt) - granted;
    expect(Math.round(until / 3_600_000)).toBe(7 * 24);
    expect(pageProblems).toEqual([]);
  });
}

test("someone who can't decide sees whom the request waits for", async ({ page, standin }) => {
  await ask(standin, { kind: "install", what: "ripgrep", installCommand: INSTALL });
  await ask(standin, { kind: "connection", connection: { name: "Linear" } });
  await signIn(page, standin, "light", TOMAS);
  const install = page.getByRole("article", { name: "Scout needs a program installed" });
  await expect(install).toContainText("Waiting for Mira");
  await expect(install.getByRole("button")).toHaveCount(0);
  await expect(
    page.getByRole("article", { name: "Scout asks for a workspace connection" }),
  ).toContainText("Waiting for a workspace owner");
});

for (const theme of ["light", "dark"] as const) {
  test(`an agent's public link request is approved from its card (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    await seedFiles(standin);
    await setCapabilities(standin, { publicLinks: true });
    const link = await standin.control<{ id: string }>("POST", "/_control/files/link-request", {
      fileId: "file-report",
      agent: "Scout",
      days: 30,
      reason: "The customer asked for the Q3 report.",
      room: "general",
    });
    await page.addInitScript(() => localStorage.setItem("pellmora.filePreviews.v1", "off"));
    await signIn(page, standin, theme);

    const card = page.getByRole("article", { name: "Scout asks to share a file publicly" });
    await expect(card).toContainText("Q3 report.pdf");
    await expect(card).toContainText("Version 1 · for 30 days · downloads off");
    await expect(card).toContainText("“The customer asked for the Q3 report.”");
    await shoot(page, card, `capability-public-link-${theme}`);

    await card.getByRole("button", { name: "Review and approve" }).click();
    const dialog = page.getByRole("dialog", { name: "Approve Scout's request" });
    await expect(dialog.getByRole("button", { name: "30 days" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    await dialog.getByRole("button", { name: "Approve and make the link" }).click();
    const address = await dialog.getByRole("textbox", { name: "Link" }).inputValue();
    await dialog.getByRole("button", { name: "Done" }).click();

    // The link works to the end of its 30th day: 30 or 31 days away by the hour it is now.
    await expect(card).toContainText(/Approved by you · Expires in 3[01] days/);
    await expect(card.getByText(address)).toBeVisible();
    await card.getByRole("button", { name: "Copy" }).click();
    await expect(toast(page, "Link copied")).toBeVisible();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(address);
    const approved = (
      await standin.control<Recorded>("GET", `/_control/recorded?prefix=/api/public-links/`)
    ).calls.filter((c) => c.method === "POST");
    expect(approved.map((c) => [c.path, c.body])).toEqual([
      [
        `/api/public-links/${link.id}/approve`,
        { expiresAt: expect.any(String), allowDownload: false },
      ],
    ]);
    expect(pageProblems).toEqual([]);
  });
}
