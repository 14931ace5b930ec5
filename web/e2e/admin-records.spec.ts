// Settings › Workspace records against the stand-in's Atlas: the invite code and its link, a
// new code, e-mail invites with one address refused; the audit trail paged through 53 events
// with three sharing a time at the page boundary; pausing and resuming; deleting a custom emoji.
import type { Page } from "@playwright/test";
import { toastWith } from "./agent-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openSignedIn, person } from "./messages-fixtures";
import { openSettingsEntry } from "./session";

test.beforeEach(() => test.slow());
test.use({ permissions: ["clipboard-read", "clipboard-write"] });

const TOMAS = "tomas@example.com";

async function openEntry(page: Page, entry: RegExp, heading: string) {
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSettingsEntry(page, entry);
  await expect(page.getByRole("heading", { name: heading, level: 2 })).toBeVisible();
}

/** Opens the entry anew, so its page reads the server again. */
async function reopen(page: Page, entry: RegExp, heading: string) {
  const nav = page.getByRole("navigation", { name: "Settings" });
  await nav.getByRole("button", { name: /^Overview/ }).click();
  await expect(page.getByRole("heading", { name: heading, level: 2 })).toHaveCount(0);
  await nav.getByRole("button", { name: entry }).click();
  await expect(page.getByRole("heading", { name: heading, level: 2 })).toBeVisible();
}

const inviteCode = async (standin: Standin) =>
  (
    await (
      await person(standin, "mira@example.com")
    ).call<{ inviteCode: string }>("GET", "/api/workspace")
  ).inviteCode;

test("the invite code, its link, a new code and e-mail invites with one refused", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin);
  await openEntry(page, /^Members & invites/, "Invitations");
  const code = page.getByLabel("Invite code", { exact: true });
  const first = await inviteCode(standin);
  await expect(code).toHaveText(first);
  await expect(page.getByText("Made today by Mira · used 0 times")).toBeVisible();
  // Without e-mail, owners are sent to set it up.
  await expect(page.getByRole("button", { name: /^Email is off/ })).toBeVisible();
  await bothThemes(page, "admin-invitations-no-mail");

  await page.getByRole("button", { name: "Copy link" }).click();
  await expect(toastWith(page, "Invite link copied")).toBeVisible();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
    `${standin.url}/join/${encodeURIComponent(first)}`,
  );

  await page.getByRole("button", { name: "New code" }).click();
  await page.getByRole("button", { name: "Replace it; the old code stops working" }).click();
  await expect(toastWith(page, "New invite code made")).toBeVisible();
  await expect(code).not.toHaveText(first);
  const second = await inviteCode(standin);
  expect(second).not.toBe(first);
  await expect(code).toHaveText(second);
  await page.getByRole("button", { name: "Copy", exact: true }).click();
  await expect(toastWith(page, "Invite code copied")).toBeVisible();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(second);

  // Mail on, and the mail server turns one address away.
  await standin.control("PUT", "/_control/server", { mail: true });
  await standin.control("PUT", "/_control/capabilities", { mail: true });
  await standin.control("PUT", "/_control/onboarding/mail", { refuse: ["bounce@example.com"] });
  const field = page.getByLabel("Email addresses, separated by commas");
  await field.fill("ana@example.com, bounce@example.com;\nbo@example.com");
  await bothThemes(page, "admin-invitations-mail");
  await page.getByRole("button", { name: "Send invite" }).click();
  await expect(toastWith(page, "Invite sent to ana@example.com and bo@example.com")).toBeVisible();
  await expect(
    page.getByRole("alert").filter({
      hasText: "Couldn't email bounce@example.com. Share the code instead.",
    }),
  ).toBeVisible();
  await expect(field).toHaveValue("bounce@example.com");
  const invites = await standin.control<{ email: string }[]>("GET", "/_control/onboarding/invites");
  expect(invites.map((i) => i.email)).toEqual(["ana@example.com", "bo@example.com"]);
});

test("a member copies the code and is told to share it", async ({ page, standin }) => {
  await openSignedIn(page, standin, TOMAS);
  await openEntry(page, /^Members & invites/, "Invitations");
  await expect(page.getByLabel("Invite code", { exact: true })).toHaveText(
    await inviteCode(standin),
  );
  await expect(page.getByText("Share the code or the link instead.")).toBeVisible();
  await expect(page.getByRole("button", { name: "New code" })).toHaveCount(0);
});

test("the audit trail pages through 53 events, none missing or repeated; pause and resume", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin);
  await openEntry(page, /^Audit and pause/, "Audit and pause");
  await expect(page.getByText("Nothing recorded yet. This is what it looks like")).toBeVisible();
  await bothThemes(page, "admin-audit-empty");

  const { events } = await standin.control<{ events: { id: string; at: string }[] }>(
    "POST",
    "/_control/audit/seed",
  );
  expect(events).toHaveLength(53);
  // The page boundary falls inside three events sharing a time.
  expect(events.filter((e) => e.at === events[49]!.at)).toHaveLength(3);

  // Scout paused on its own shows among the paused agents.
  const mira = await person(standin, "mira@example.com");
  const scout = (await mira.call<{ id: string; handle: string }[]>("GET", "/api/members")).find(
    (m) => m.handle === "scout",
  )!;
  await mira.call("POST", `/api/agents/${scout.id}/pause`, { paused: true });

  await reopen(page, /^Audit and pause/, "Audit and pause");
  const rows = page.locator("[data-audit-event]");
  await expect(rows).toHaveCount(50);
  await expect(page.getByText("Paused agents: Scout")).toBeVisible();
  await expect(rows.first()).toContainText("approved a run");
  await expect(page.getByText("workspace.archived_everything").first()).toBeVisible();
  await expect(page.getByText(/^Pellmora /).first()).toBeVisible();
  await bothThemes(page, "admin-audit-trail");

  await page.getByRole("button", { name: "Older" }).click();
  await expect(rows).toHaveCount(53);
  await expect(page.getByRole("button", { name: "Older" })).toHaveCount(0);
  const shown = await rows.evaluateAll((list) =>
    list.map((row) => row.getAttribute("data-audit-event")),
  );
  expect(shown).toEqual(events.map((e) => e.id));

  const pause = page.getByRole("switch", { name: "Pause new starts" });
  await pause.click();
  await expect(toastWith(page, "New starts are paused. Queued work waits.")).toBeVisible();
  const paused = page.getByRole("switch", { name: "New starts are paused" });
  await expect(paused).toBeChecked();
  await expect(page.getByText(/^Since today at .*whatever was running finishes\.$/)).toBeVisible();
  // The trail starts again, with the pause on top.
  await expect(rows.first()).toContainText("Mira Okafor paused the workspace");
  await expect(rows).toHaveCount(50);
  await bothThemes(page, "admin-audit-paused");

  await paused.click();
  await expect(toastWith(page, "The workspace carries on")).toBeVisible();
  await expect(page.getByRole("switch", { name: "Pause new starts" })).not.toBeChecked();
  await expect(rows.first()).toContainText("Mira Okafor resumed the workspace");
});

test("a member reads their own part of the trail and can't pause", async ({ page, standin }) => {
  await standin.control("POST", "/_control/audit/seed");
  await openSignedIn(page, standin, TOMAS);
  await openEntry(page, /^Audit and pause/, "Audit and pause");
  await expect(page.getByText(/^What you did, your requests/)).toBeVisible();
  await expect(page.locator("[data-audit-event]").first()).toBeVisible();
  await expect(page.getByRole("switch")).toHaveCount(0);
});

const PIXEL = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC",
  "base64",
);

async function addEmoji(standin: Standin, email: string, name: string) {
  const who = await person(standin, email);
  const form = new FormData();
  form.append("name", name);
  form.append("file", new Blob([new Uint8Array(PIXEL)], { type: "image/png" }), `${name}.png`);
  const reply = await fetch(`${standin.url}/api/emoji`, {
    method: "POST",
    headers: { Authorization: `Bearer ${who.token}`, "X-Workspace-Id": "w-atlas" },
    body: form,
  });
  expect(reply.status).toBe(200);
}

test("custom emoji: the sample, who added each, and an owner deletes another's", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin);
  await openEntry(page, /^Custom emoji/, "Custom emoji");
  // Without file storage only the reason shows.
  await expect(
    page.getByText(/which isn't set up\. A workspace owner can turn it on/),
  ).toBeVisible();
  await expect(page.getByText("No custom emoji yet. This is what they look like")).toHaveCount(0);
  await bothThemes(page, "admin-emoji-no-storage");

  await standin.control("PUT", "/_control/capabilities", { files: true });
  await expect(page.getByText("No custom emoji yet. This is what they look like")).toBeVisible();
  await bothThemes(page, "admin-emoji-sample");

  await addEmoji(standin, TOMAS, "shipit");
  await addEmoji(standin, "mira@example.com", "lgtm");
  const row = (name: string) => page.locator(`[data-custom-emoji="${name}"]`);
  await expect(row("shipit")).toContainText("Added by Tomás Berg · today");
  await expect(row("lgtm")).toContainText(":lgtm:");
  await bothThemes(page, "admin-emoji-list");

  await row("shipit").getByRole("button", { name: "Delete" }).click();
  await row("shipit").getByRole("button", { name: "Delete :shipit:" }).click();
  await expect(toastWith(page, "Deleted :shipit:")).toBeVisible();
  await expect(row("shipit")).toHaveCount(0);
  const left = await (
    await person(standin, "mira@example.com")
  ).call<{ name: string }[]>("GET", "/api/emoji");
  expect(left.map((e) => e.name)).toEqual(["lgtm"]);
});

test("a member deletes only the emoji they added", async ({ page, standin }) => {
  await standin.control("PUT", "/_control/capabilities", { files: true });
  await addEmoji(standin, TOMAS, "shipit");
  await addEmoji(standin, "mira@example.com", "lgtm");
  await openSignedIn(page, standin, TOMAS);
  await openEntry(page, /^Custom emoji/, "Custom emoji");
  const row = (name: string) => page.locator(`[data-custom-emoji="${name}"]`);
  await expect(row("lgtm")).toContainText("Added by Mira Okafor");
  await expect(row("lgtm").getByRole("button", { name: "Delete" })).toHaveCount(0);
  await expect(row("shipit").getByRole("button", { name: "Delete" })).toBeVisible();
});
