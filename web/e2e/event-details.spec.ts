// The event details panel over the showcase's GitHub events: a pull request's summary, checks
// and files with their diffs, 12 files without diffs opening on GitHub, opening and closing,
// and a failed read of the details.
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openRoom, openSignedIn, row, seedShowcase } from "./messages-fixtures";

const OPENER = "plugin:opener|open_url";

async function viewDetails(page: Page, id: string) {
  const card = row(page, id);
  await card.scrollIntoViewIfNeeded();
  await card.getByRole("button", { name: "View details" }).click();
}

const panel = (page: Page) => page.getByRole("complementary", { name: "Pull request details" });
const tab = (page: Page, name: RegExp) => panel(page).getByRole("tab", { name });

test.describe("event details", () => {
  // The showcase is the busiest room there is, and these walk through a panel's every tab.
  test.beforeEach(() => test.slow());

  test("a pull request: summary, failing checks first, diffs; the same card twice closes, and Escape", async ({
    page,
    standin,
    bridge,
  }) => {
    bridge.handle(OPENER, () => null);
    await bridge.install();
    const { ids } = await seedShowcase(standin);
    await openSignedIn(page, standin);
    await openRoom(page, "showcase");
    await viewDetails(page, ids.githubPull!);

    const details = panel(page);
    await expect(details.getByRole("heading", { level: 2 })).toHaveText(
      "Pull request · fernhill/web",
    );
    await expect(details.getByRole("heading", { level: 3 })).toHaveText(
      "Retry failed uploads with withRetry",
    );
    await expect(details.getByText("#42", { exact: true })).toBeVisible();
    await expect(details.locator(".pm-evd__branch")).toHaveText(["main ← retry-uploads"]);
    await expect(details.locator(".pm-evd__state")).toHaveText(
      "1 approvaltomas-berg asked for changesWaiting on scout1 failing check",
    );
    // The description read from GitHub, through the Markdown renderer.
    await expect(details.locator(".pm-evd__description strong")).toHaveText("try three times");
    await expect(details.getByRole("button", { name: "Link yours" })).toBeVisible();
    await expect(details.getByText("Changes happen on GitHub")).toBeVisible();
    await expect(tab(page, /^Files/)).toHaveText("Files 5");
    await expect(details.getByRole("button", { name: "1 failing", exact: true })).toHaveCount(1);
    // Away from the card, whose row keeps its hover actions while the pointer rests on it.
    await page.mouse.move(1000, 300);
    await bothThemes(page, "event-details-summary");

    await tab(page, /^Checks/).click();
    await expect(tab(page, /^Checks/)).toHaveText("Checks 1 failing");
    await expect(details.locator("details.pm-blocks__steps > summary")).toHaveText([
      "CI",
      "Preview deploy",
    ]);
    await expect(details.locator(".pm-blocks__step[data-state=failed]")).toContainText(
      "FailedUnit tests2 failed, 228 passed",
    );
    // The log keeps its last 200 lines, numbered from its whole length.
    await expect(details.locator(".pm-evd__log-line")).toHaveCount(200);
    await expect(details.locator(".pm-evd__log-line").last()).toContainText("238");
    await bothThemes(page, "event-details-checks");

    await tab(page, /^Files/).click();
    await expect(details.getByText("5 files · +184 −37")).toBeVisible();
    await expect(
      details.getByText("Some files have no diff here (too long, or binary): they open on GitHub."),
    ).toBeVisible();
    // Only the rows near the view are mounted: at the end, every diff is.
    const body = details.locator(".pm-evd__body");
    await body.evaluate((el) => el.scrollTo(0, el.scrollHeight));
    const open = details.getByRole("button", { expanded: true });
    await expect(open).toHaveText([
      "src/uploads/retry.ts",
      "src/uploads/uploader.ts",
      "src/uploads/retry.test.ts",
      "docs/uploads.md",
    ]);
    await expect(details.locator(".pm-blocks__diff")).toHaveCount(4);
    await details.getByRole("button", { name: "src/uploads/uploader.ts", expanded: true }).click();
    await expect(details.locator(".pm-blocks__diff")).toHaveCount(3);
    await body.evaluate((el) => el.scrollTo(0, 0));
    await details
      .getByRole("button", { name: "src/uploads/uploader.ts: Go to its changes" })
      .click();
    await expect(
      details.getByRole("button", { name: "src/uploads/uploader.ts", expanded: true }),
    ).toBeInViewport();
    await body.evaluate((el) => el.scrollTo(0, 0));
    await details.getByRole("button", { name: "docs/retry-timeline.png: Open on GitHub" }).click();
    await expect
      .poll(() => bridge.argsOf(OPENER))
      .toEqual([
        { url: "https://github.com/fernhill/web/blob/retry-uploads/docs/retry-timeline.png" },
      ]);
    await bothThemes(page, "event-details-files");

    // The same card again closes it (from the keyboard: the scrim covers the conversation, and a
    // click there closes it too); Escape does as well.
    const again = row(page, ids.githubPull!).getByRole("button", { name: "View details" });
    await expect(again).toHaveAttribute("aria-expanded", "true");
    await again.press("Enter");
    await expect(details).toBeHidden();
    await viewDetails(page, ids.githubPull!);
    await expect(tab(page, /^Summary/)).toHaveAttribute("aria-selected", "true");
    await page.locator(".pm-sidepanel-layer__scrim").click({ position: { x: 20, y: 200 } });
    await expect(details).toBeHidden();
    await viewDetails(page, ids.githubPull!);
    await expect(details).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(details).toBeHidden();
  });

  test("12 files without diffs each open on GitHub", async ({ page, standin, bridge }) => {
    bridge.handle(OPENER, () => null);
    await bridge.install();
    const { ids } = await seedShowcase(standin);
    await openSignedIn(page, standin);
    await openRoom(page, "showcase");
    await viewDetails(page, ids.githubPullMany!);
    await tab(page, /^Files/).click();
    await expect(tab(page, /^Files/)).toHaveText("Files 12");
    const details = panel(page);
    await expect(
      details.getByText("This server doesn't send diffs yet: each file opens on GitHub."),
    ).toBeVisible();
    const files = details.getByRole("button", { name: /: Open on GitHub$/ });
    await expect(files).toHaveCount(12);
    for (const file of await files.all()) await file.click();
    await expect.poll(() => bridge.argsOf(OPENER).length).toBe(12);
    expect(bridge.argsOf(OPENER).at(-1)).toEqual({
      url: "https://github.com/fernhill/web/blob/icons-rename/src/icons/user.svg",
    });
    await expect(details.locator(".pm-blocks__diff")).toHaveCount(0);
  });

  test("a failed read says so and keeps what the event carries", async ({ page, standin }) => {
    const { ids } = await seedShowcase(standin);
    await standin.control("PUT", "/_control/relays/pull", {
      messageId: ids.githubPullMany,
      error: "GitHub answered 502.",
    });
    await openSignedIn(page, standin);
    await openRoom(page, "showcase");
    await viewDetails(page, ids.githubPullMany!);
    const details = panel(page);
    await expect(
      details.getByText("Couldn't read the description from GitHub: GitHub answered 502."),
    ).toBeVisible();
    await tab(page, /^Files/).click();
    await expect(details.getByRole("button", { name: /: Open on GitHub$/ })).toHaveCount(12);
    await bothThemes(page, "event-details-failure");
  });
});
