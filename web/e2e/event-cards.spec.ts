// Relays' messages in the showcase draw their cards: event cards with their chips and
// "View details", a relay's card read as an event, compact and classic cards; and pictures of
// each in both themes.
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openRoom, openSignedIn, row, seedShowcase } from "./messages-fixtures";

test.beforeEach(() => test.slow());

/** The message's row with its card in the middle of the view. */
async function showCard(page: Page, id: string) {
  const target = row(page, id);
  await target.evaluate((el) => el.scrollIntoView({ block: "start" }));
  const card = target.locator(".pm-evcard").first();
  await card.evaluate((el) => el.scrollIntoView({ block: "center" }));
  await expect(card).toBeVisible();
  return target;
}

test("the showcase's relay messages show their cards", async ({ page, standin, pageProblems }) => {
  const { ids } = await seedShowcase(standin);
  await openSignedIn(page, standin);
  await openRoom(page, "showcase");

  // A pull request: code in the title, the state, branches read "into", the line counts.
  const pull = await showCard(page, ids.githubPull!);
  const title = pull.getByRole("button", { name: "Retry failed uploads with withRetry" });
  await expect(title.locator("code")).toHaveText("withRetry");
  await expect(pull.locator(".pm-evcard__pill")).toHaveText("Open");
  await expect(pull.locator(".pm-evcard__branch")).toHaveText(["retry-uploads", "main"]);
  await expect(pull.getByRole("img", { name: "into" })).toBeVisible();
  await expect(pull.getByText("+184", { exact: true })).toHaveAttribute("data-mark", "add");
  await expect(pull.getByText("−37", { exact: true })).toHaveAttribute("data-mark", "del");
  // The body, the checks and the facts wait for the details.
  await expect(pull.getByText(/before giving up/)).toHaveCount(0);
  await expect(pull.getByText("Unit tests")).toHaveCount(0);

  // "View details" marks the card while it is selected; the same card again clears it (from
  // the keyboard: once the details are open they cover the conversation).
  const details = pull.getByRole("button", { name: "View details" });
  await expect(details).toHaveAttribute("aria-expanded", "false");
  await details.click();
  await expect(details).toHaveAttribute("aria-expanded", "true");
  await details.press("Enter");
  await expect(details).toHaveAttribute("aria-expanded", "false");

  // A push: the branch after the last " to " is code, and the commits are listed.
  const push = await showCard(page, ids.githubPush!);
  await expect(push.locator(".pm-evcard__title code")).toHaveText("main");
  await expect(push.locator(".pm-evcard__item")).toHaveCount(3);
  await expect(push.getByRole("button", { name: "5a6b7c8" })).toBeVisible();

  // A relay's card with content reads as an event, without its own link or "Open on GitHub".
  const release = await showCard(page, ids.relayCard!);
  await expect(release.locator(".pm-evcard__title")).toHaveText("Version 2.4 is live");
  await expect(release.getByText("Release 2.4", { exact: true })).toBeVisible();
  await expect(release.getByRole("button", { name: "View details" })).toBeVisible();
  await expect(release.getByRole("button", { name: "Release notes" })).toBeVisible();
  await expect(release.getByRole("button", { name: "Open on GitHub" })).toHaveCount(0);
  await expect(release.getByText("Posted by Ledger's release job")).toBeVisible();

  // Without content, the classic layout in the relay's frame; no details.
  const invoice = await showCard(page, ids.relayCardClassic!);
  await expect(invoice.locator(".pm-relaycard .pm-evcard--classic")).toContainText(
    "Invoice 1042 paid",
  );
  await expect(invoice.getByRole("button", { name: "Open the invoice" })).toBeVisible();
  await expect(invoice.getByRole("button", { name: "View details" })).toHaveCount(0);

  // A card block is compact.
  const block = await showCard(page, ids.cardBlock!);
  await expect(block.locator(".pm-evcard--compact")).toContainText("Two checks still failing");
  await expect(block.getByRole("button", { name: "View details" })).toHaveCount(0);
  expect(pageProblems.filter((p) => !p.startsWith("Executing inline event handler"))).toEqual([]);
});

test("a compact card clamps a long body and code, and offers Show more only when cut", async ({
  page,
  standin,
}) => {
  const { ids } = await seedShowcase(standin);
  const long = Array.from({ length: 24 }, (_, i) => `Sentence ${i + 1} of a long note.`).join(" ");
  const code = Array.from({ length: 9 }, (_, i) => `step ${i + 1}`).join("\n");
  // The card block answered longer than the seed has it: real layout decides what is cut.
  await page.route(/\/api\/rooms\/[^/]+\/messages/, async (route) => {
    const response = await route.fetch();
    const text = await response.text();
    const lengthen = (m: { id?: string; blocks?: Record<string, unknown>[] }) => {
      if (m?.id === ids.cardBlock) m.blocks = [{ ...m.blocks![0], body: long, code }];
    };
    const answer = JSON.parse(text) as unknown;
    const list = Array.isArray(answer)
      ? answer
      : ((answer as { messages?: unknown[] }).messages ?? []);
    list.forEach((m) => lengthen(m as { id?: string }));
    await route.fulfill({ response, body: JSON.stringify(answer) });
  });
  await openSignedIn(page, standin);
  await openRoom(page, "showcase");
  const card = (await showCard(page, ids.cardBlock!)).locator(".pm-evcard--compact");
  const body = card.locator(".pm-evcard__clamp", { hasText: "Sentence 1 " });
  const pre = card.locator(".pm-evcard__code pre");
  await expect(pre).toHaveText(["step 4\nstep 5\nstep 6\nstep 7\nstep 8\nstep 9"]);
  const more = card.getByRole("button", { name: "Show more" });
  await expect(more).toHaveCount(2);
  const closed = (await body.boundingBox())!.height;
  await more.first().click();
  await expect(card.getByRole("button", { name: "Show less" })).toHaveAttribute(
    "aria-expanded",
    "true",
  );
  expect((await body.boundingBox())!.height).toBeGreaterThan(closed * 1.5);
  await card.getByRole("button", { name: "Show more" }).click();
  await expect(pre).toContainText("step 1");
  // The title fits in its two lines: nothing offered for it.
  await expect(card.getByRole("button", { name: /^Show/ })).toHaveCount(2);
});

test("event card pictures", async ({ page, standin }) => {
  const { ids } = await seedShowcase(standin);
  await page.setViewportSize({ width: 1200, height: 860 });
  await openSignedIn(page, standin);
  await openRoom(page, "showcase");
  for (const [name, id] of [
    ["event-card-pull", ids.githubPull!],
    ["event-card-push", ids.githubPush!],
    ["event-card-deploy", ids.vercelDeploy!],
    ["event-card-relay", ids.relayCard!],
    ["event-card-compact", ids.cardBlock!],
    ["event-card-classic", ids.relayCardClassic!],
  ] as const) {
    await showCard(page, id);
    await bothThemes(page, name);
  }
});
