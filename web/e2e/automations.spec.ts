// Automations against the stand-in: making one through its review, a signed webhook with its
// secrets step and calls to it, rotating the URL, pausing with held calls and replaying them,
// and saving an agent's proposal.
import { createHmac } from "node:crypto";
import type { Locator, Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openRoom, openSignedIn } from "./messages-fixtures";

test.use({ permissions: ["clipboard-read", "clipboard-write"] });
// Whole flows through the editor, with pictures in both themes.
test.beforeEach(() => test.slow());

async function openAutomations(page: Page) {
  await page
    .getByRole("navigation", { name: "Views" })
    .getByRole("button", { name: "More", exact: true })
    .click();
  await page.getByRole("button", { name: "Automations", exact: true }).click();
  await expect(page.getByRole("heading", { name: "Automations", exact: true })).toBeVisible();
}

/** Chooses `option` in the list button named `label`; the list opens outside `scope`. */
async function choose(scope: Locator, label: string, option: string) {
  await scope.getByRole("button", { name: label, exact: true }).click();
  await scope.page().getByRole("option", { name: option, exact: true }).click();
}

/** Fills the editor's first fields for a new automation in #general. */
async function fillNew(editor: Locator, name: string) {
  await choose(editor, "Room", "#general");
  await choose(editor, "Agent", "Scout · offline");
  await editor.getByRole("textbox", { name: "Name" }).fill(name);
  await editor
    .getByRole("textbox", { name: "What it does" })
    .fill("Read the last day of the room and post three bullet points.");
}

const sign = (secret: string, body: string) =>
  `sha256=${createHmac("sha256", secret).update(body).digest("hex")}`;

const call = (url: string, body: string, signature?: string) =>
  fetch(url, {
    method: "POST",
    headers: {
      "Content-Type": "application/json",
      ...(signature ? { "X-Pellmora-Signature": signature } : {}),
    },
    body,
  }).then((r) => r.status);

const field = (scope: Locator, name: string) => scope.getByRole("textbox", { name, exact: true });

test("a new automation: review problems, then saved and tried once", async ({ page, standin }) => {
  await openSignedIn(page, standin);
  await openAutomations(page);
  await expect(page.getByText(/are saved work an agent does for a room/)).toBeVisible();
  await page.getByRole("button", { name: "New automation" }).first().click();
  const editor = page.getByRole("dialog", { name: "New automation" });
  // Nothing is sent while a check fails.
  await editor.getByRole("button", { name: "Review" }).click();
  await expect(editor.getByRole("alert")).toHaveText("Pick its room.");
  await fillNew(editor, "Morning digest");
  await editor.getByText("On a schedule").click();
  await choose(editor, "Repeats", "Once, at a set time");
  await field(editor, "On").fill("03/01/2020");
  await field(editor, "On").press("Enter");
  await editor.getByRole("button", { name: "Review" }).click();
  await expect(editor.getByRole("alert")).toContainText("That time has passed");
  await expect(editor.getByRole("button", { name: "Save and try it once" })).toBeDisabled();
  await expect(editor.getByRole("button", { name: "Save", exact: true })).toBeDisabled();

  await editor.getByRole("button", { name: "Back" }).click();
  await editor.getByRole("button", { name: "Weekdays at 09:00" }).click();
  await editor.getByRole("button", { name: "Review" }).click();
  await expect(editor).toContainText("#general · Review");
  await expect(editor).toContainText("Its next runs");
  await expect(editor).toContainText("What Scout is given each time");
  await bothThemes(page, "automations-editor-review");
  await editor.getByRole("button", { name: "Save and try it once" }).click();
  await expect(editor).toBeHidden();
  await expect(page.getByText("Trying it once: its answer will be in its runs")).toBeVisible();

  const detail = page.getByRole("complementary", { name: "Morning digest" });
  await expect(detail).toContainText("Every weekday at 09:00");
  await expect(detail.getByRole("button", { name: /Try it once/ }).first()).toBeVisible();
  const { runs } = await standin.control<{ runs: { id: string; trigger: string }[] }>(
    "GET",
    "/_control/automations",
  );
  const trial = runs.find((r) => r.trigger === "trial")!;
  await standin.control("POST", `/_control/automation-runs/${trial.id}/finish`, {
    output: "All **quiet** yesterday.",
  });
  await expect(detail.getByRole("button", { name: /Done/ })).toBeVisible();
  await detail.getByRole("button", { name: /Done/ }).click();
  await expect(detail.locator(".pm-auto-run__answer strong")).toHaveText("quiet");
  await expect(detail).toContainText("A trial: its answer is kept here only.");
  await bothThemes(page, "automations-page-detail");
});

test("a signed webhook: its secrets step, signed calls only, and a rotated URL", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin);
  await openAutomations(page);
  await page.getByRole("button", { name: "New automation" }).first().click();
  const editor = page.getByRole("dialog", { name: "New automation" });
  await fillNew(editor, "Deploy notes");
  await editor.getByRole("switch", { name: "Also when its webhook is called" }).check();
  await editor.getByRole("switch", { name: "Require signed calls" }).check();
  await editor.getByRole("button", { name: "Review" }).click();
  await editor.getByRole("button", { name: "Save", exact: true }).click();

  const step = page.getByRole("dialog", { name: "Its webhook" });
  await expect(step).toContainText("Calls to this URL run Deploy notes");
  const url = await field(step, "Webhook URL").inputValue();
  const secret = await field(step, "Signing secret").inputValue();
  await expect(field(step, "Webhook URL")).toHaveAttribute("autocomplete", "off");
  await expect(step).toContainText("X-Pellmora-Signature: sha256=…");
  await bothThemes(page, "automations-secrets-step");
  await step.getByRole("button", { name: "Copy" }).first().click();
  await expect(page.getByText("Copied", { exact: true })).toBeVisible();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(url);
  // Nothing of the secrets is kept by the page.
  const stored = await page.evaluate(() => JSON.stringify({ ...localStorage }) + location.href);
  expect(stored).not.toContain(secret);
  expect(stored).not.toContain(url);

  const body = JSON.stringify({ ref: "main" });
  expect(await call(url, body)).toBe(401);
  expect(await call(url, body, sign("not-it", body))).toBe(401);
  expect(await call(url, body, sign(secret, body))).toBe(202);
  await step.getByRole("button", { name: "Done" }).click();

  const detail = page.getByRole("complementary", { name: "Deploy notes" });
  await expect(detail).toContainText("Webhook · signed");
  const rotate = detail.getByRole("button", { name: "Rotate" });
  await rotate.click();
  await detail.getByRole("button", { name: "The old URL stops working" }).click();
  const again = page.getByRole("dialog", { name: "Its webhook" });
  const newUrl = await field(again, "Webhook URL").inputValue();
  const newSecret = await field(again, "Signing secret").inputValue();
  expect(newUrl).not.toBe(url);
  expect(newSecret).not.toBe(secret);
  await expect(page.getByText("New URL copied", { exact: true })).toBeVisible();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(newUrl);
  expect(await call(url, body, sign(secret, body))).toBe(404);
  expect(await call(newUrl, body, sign(newSecret, body))).toBe(202);
  await again.getByRole("button", { name: "Done" }).click();
  // The run the call set off carries what it sent, as text.
  await detail
    .getByRole("button", { name: /Webhook/ })
    .first()
    .click();
  await expect(detail.locator("pre", { hasText: '"ref": "main"' })).toBeVisible();
});

async function seedHooked(standin: Standin) {
  return standin.control<{ automation: { id: string }; secrets: { url: string } }>(
    "POST",
    "/_control/automations",
    { name: "Form intake", webhook: true },
  );
}

test("paused: calls are held, then replayed after resuming", async ({ page, standin }) => {
  const { automation, secrets } = await seedHooked(standin);
  await openSignedIn(page, standin);
  await openAutomations(page);
  await page.getByRole("button", { name: /Form intake/ }).click();
  const detail = page.getByRole("complementary", { name: "Form intake" });
  await detail.getByRole("button", { name: "Pause", exact: true }).click();
  await expect(page.getByText("Paused", { exact: true }).first()).toBeVisible();
  await expect(detail).toContainText("Paused by Mira");
  await expect(detail.getByRole("button", { name: "Run now" })).toBeDisabled();

  expect(await call(secrets.url, '{"form":"signup"}')).toBe(202);
  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  const held = detail.getByRole("group", { name: "Held calls" });
  await expect(held).toContainText("1 call held while paused");
  await expect(held).toContainText('{"form":"signup"}');
  await expect(held.getByRole("button", { name: "Replay" })).toBeDisabled();

  await detail.getByRole("button", { name: "Resume", exact: true }).click();
  await held.getByRole("button", { name: "Replay" }).click();
  await expect(page.getByText("Replaying 1")).toBeVisible();
  await expect(held).toBeHidden();
  const { runs } = await standin.control<{ runs: { automationId: string; trigger: string }[] }>(
    "GET",
    "/_control/automations",
  );
  expect(runs.filter((r) => r.automationId === automation.id).map((r) => r.trigger)).toEqual([
    "replay",
  ]);
});

test("an agent's proposal: reviewed and saved from its card", async ({ page, standin }) => {
  await standin.control("POST", "/_control/automations/proposals", {
    room: "general",
    name: "Weekly wrap-up",
    schedule: { kind: "weekly", days: [5], time: "16:00" },
  });
  await openSignedIn(page, standin);
  await openRoom(page, "general");
  const card = page.locator(".pm-auto-proposal");
  await expect(card).toContainText("Scout proposes an automation for #general");
  await expect(card).toContainText("Every Friday at 16:00");
  await card.getByRole("button", { name: "Review and save" }).click();
  const editor = page.getByRole("dialog", { name: "Save the proposed automation" });
  await editor.getByRole("button", { name: "Review" }).click();
  await editor.getByRole("button", { name: "Save", exact: true }).click();
  await expect(page.getByRole("complementary", { name: "Weekly wrap-up" })).toBeVisible();
  await openRoom(page, "general");
  await expect(card).toContainText("Saved by Mira Okafor.");
});

test("a room's tab and header button", async ({ page, standin }) => {
  await seedHooked(standin);
  await openSignedIn(page, standin);
  await openRoom(page, "general");
  await page.getByRole("button", { name: "Automations in this room" }).click();
  const details = page.getByRole("dialog", { name: "#general details" });
  await expect(details.getByRole("tab", { name: "Automations" })).toHaveAttribute(
    "aria-selected",
    "true",
  );
  await details.getByRole("button", { name: /Form intake/ }).click();
  await expect(details).toBeHidden();
  await expect(page.getByRole("complementary", { name: "Form intake" })).toBeVisible();
});

test("a run's marker in the room, and its answer's tag back to the run", async ({
  page,
  standin,
}) => {
  await standin.control("POST", "/_control/automations", { name: "Standup notes" });
  await openSignedIn(page, standin);
  await openAutomations(page);
  await page.getByRole("button", { name: /Standup notes/ }).click();
  const detail = page.getByRole("complementary", { name: "Standup notes" });
  await detail.getByRole("button", { name: "Run now" }).click();
  await expect(page.getByText("Standup notes is running")).toBeVisible();

  await openRoom(page, "general");
  const marker = page.locator(".pm-auto-marker");
  await expect(marker).toContainText("Standup notes Run now by Mira Okafor · Scout");
  const { runs } = await standin.control<{ runs: { id: string }[] }>(
    "GET",
    "/_control/automations",
  );
  await standin.control("POST", `/_control/automation-runs/${runs[0]!.id}/finish`, {
    output: "Three people shipped.",
  });
  await expect(marker).toContainText("took");
  const tag = page.getByRole("button", { name: "Standup notes", exact: true });
  await expect(tag).toHaveAttribute(
    "title",
    "Posted by the automation Standup notes. Open its run.",
  );
  await tag.click();
  await expect(detail.getByText("Three people shipped.")).toBeVisible();
});
