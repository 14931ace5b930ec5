// Run cards under a mention: queued → running with its phase → the reply's "Done" receipt; a
// run waiting for its computer; a teammate's request approved by the owner; copying the command
// of a kept session.
import type { Locator, Page } from "@playwright/test";
import { MIRA, TOMAS, mainView, openFromSidebar, threadPanel } from "./conversation-fixtures";
import { expect, pauseClock, test, type Standin } from "./fixtures";
import { openSignedIn, postAs } from "./messages-fixtures";
import { screenshot } from "./screens";

// Each flow signs in and steps the stand-in several times: slow on a busy machine.
test.beforeEach(() => test.slow());

interface RunRecord {
  id: string;
  status: string;
  triggerMessageId: string;
  agentMemberId: string;
}

interface Recorded {
  calls: { method: string; path: string; body: unknown; memberId: string }[];
}

const newestRun = async (standin: Standin) => {
  const { runs } = await standin.control<{ runs: RunRecord[] }>("GET", "/_control/runs");
  return runs.at(-1) ?? null;
};

const patchRun = (standin: Standin, id: string, fields: Record<string, unknown>) =>
  standin.control("PATCH", `/_control/runs/${id}`, fields);

const addActivity = (standin: Standin, id: string, kind: string, text: string) =>
  standin.control("POST", `/_control/runs/${id}/activity`, { kind, text });

const recorded = (standin: Standin, prefix: string) =>
  standin
    .control<Recorded>("GET", `/_control/recorded?prefix=${encodeURIComponent(prefix)}`)
    .then((r) =>
      r.calls.map(({ method, path, body, memberId }) => ({ method, path, body, memberId })),
    );

/** "m:ss" as the card shows a run's time. */
const clock = (seconds: number) =>
  `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;

const seconds = (shown: string) => {
  const [m, s] = shown.split(":").map(Number);
  return m! * 60 + s!;
};

/** The run card of the newest row in the open room. */
const card = (page: Page): Locator => mainView(page).locator(".pm-runs .pm-run").last();
const doing = (page: Page) => card(page).locator(".pm-run__doing");

/** Mira mentions Scout from the composer; answers the run the mention made. */
async function mentionScout(page: Page, standin: Standin, text: string): Promise<RunRecord> {
  await page.keyboard.type("@scou");
  await expect(page.getByRole("listbox").getByText("Scout", { exact: true })).toBeVisible();
  await page.keyboard.press("Tab");
  await page.keyboard.type(text);
  await page.keyboard.press("Enter");
  await expect.poll(async () => (await newestRun(standin))?.status).toBe("queued");
  return (await newestRun(standin))!;
}

async function openGeneral(page: Page, standin: Standin, theme?: "light" | "dark") {
  if (theme) {
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
  }
  const mira = await openSignedIn(page, standin, MIRA);
  await openFromSidebar(page, "general");
  await mainView(page).locator(".pm-composer__input").first().click();
  return mira;
}

/** Scout's computer: Mira's laptop (offline in the seed). */
const linkScoutToLaptop = (standin: Standin) =>
  standin.control("PATCH", "/_control/agents/scout", { gateway: "Mira's laptop" });

for (const theme of ["light", "dark"] as const) {
  test(`a mention runs from queued through its phases to the reply's receipt (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    await page.clock.install();
    await openGeneral(page, standin, theme);
    const run = await mentionScout(page, standin, " can you sum up the launch notes?");
    await expect(doing(page)).toHaveText("Scout is queued");
    await screenshot(page, `run-queued-${theme}`);

    await patchRun(standin, run.id, { status: "running" });
    await expect(doing(page)).toHaveText("Scout is getting started");
    await expect(card(page).getByText("Reading the thread…")).toBeVisible();
    await expect(card(page).getByRole("button", { name: "Stop" })).toBeVisible();

    // The card's time moves once a second, by the page's clock.
    await pauseClock(page);
    // Let React draw the last tick (its scheduler posts messages, which the clock doesn't hold).
    await page.evaluate(
      () =>
        new Promise((done) => {
          const channel = new MessageChannel();
          channel.port1.onmessage = done;
          channel.port2.postMessage(0);
        }),
    );
    const elapsed = card(page).locator(".pm-run__head .pm-run__elapsed");
    const before = seconds((await elapsed.textContent()) ?? "");
    await page.clock.runFor(5_000);
    await expect(elapsed).toHaveText(clock(before + 5));
    await page.clock.resume();

    await addActivity(standin, run.id, "status", "Thinking: about what the notes cover.");
    await expect(doing(page)).toHaveText("Scout is thinking");
    await expect(card(page).getByText("Thinking about what the notes cover…")).toBeVisible();

    await addActivity(standin, run.id, "tool", "Reading docs/launch-notes.md");
    await expect(doing(page)).toHaveText("Scout is reading through the code");
    await addActivity(standin, run.id, "tool", "Running npm test");
    await expect(doing(page)).toHaveText("Scout is running the tests");
    await expect(card(page).locator(".pm-run__trail li")).toHaveText(["Read launch-notes.md"]);
    // Only the coarse phase is announced.
    await expect(card(page).locator("[aria-live='polite']")).toHaveText("Scout is working");
    await screenshot(page, `run-running-${theme}`);

    await card(page).getByTitle("Show what it has done").click();
    await expect(
      card(page).getByRole("list", { name: "What it has done" }).locator("li"),
    ).toHaveCount(3);

    await standin.control("POST", `/_control/runs/${run.id}/reply`, {
      body: "The notes cover pricing, the beta list and the launch date.",
      usage: { toolCalls: 2, inputTokens: 1000, outputTokens: 234 },
    });
    await expect(mainView(page).locator(".pm-runs")).toHaveCount(0);
    await mainView(page).locator(".pm-msg__thread").last().click();
    const receipt = threadPanel(page).locator(".pm-receipt");
    await expect(receipt.locator(".pm-receipt__facts")).toHaveText(
      /^Done · \d+s · 2 steps · 1\.2K tokens$/,
    );
    await receipt.getByRole("button", { name: "View run" }).click();
    await expect(receipt.getByRole("list", { name: "Steps" }).locator("li")).toHaveText([
      /Thinking: about what the notes cover\./,
      /Reading docs\/launch-notes\.md/,
      /Running npm test/,
    ]);
    await expect(receipt.getByRole("button", { name: "Hide steps" })).toBeVisible();
    await screenshot(page, `run-receipt-${theme}`);
    expect(pageProblems).toEqual([]);
  });

  test(`a run waiting for its computer explains why and offers another agent (${theme})`, async ({
    page,
    standin,
  }) => {
    await linkScoutToLaptop(standin);
    // Quill, on Tomás's computer that's online, is free and open to everyone.
    await standin.control("POST", "/_control/gateways", {
      name: "Tomás's desktop",
      owner: "tomas",
      online: true,
      agents: ["quill"],
    });
    await standin.control("PATCH", "/_control/agents/quill", { shareMode: "everyone" });
    await openGeneral(page, standin, theme);
    const run = await mentionScout(page, standin, " draft the release email");
    await patchRun(standin, run.id, { waitReason: "computer_offline" });
    await expect(doing(page)).toHaveText("Scout is waiting for Mira's laptop to come online");

    await card(page).getByTitle("Why hasn't it started?").click();
    const details = card(page).locator(".pm-run__details");
    await expect(details).toContainText("Mira's laptop");
    await expect(details).toContainText("offline");
    await expect(details).toContainText("mira-laptop");
    await expect(details.locator(".pm-run__timeline li")).toHaveText([
      /^Request received/,
      "Waiting for Mira's laptop to connect",
      "Scout reads the thread and starts",
      "Reply lands in this thread",
    ]);
    await expect(details).toContainText("Nothing is lost while it waits. Wake the computer:");
    const notify = card(page).getByRole("button", { name: "Notify me when it starts" });
    await notify.click();
    await expect(notify).toHaveAttribute("aria-pressed", "true");
    await screenshot(page, `run-waiting-${theme}`);

    await standin.control("DELETE", "/_control/recorded");
    await card(page).getByRole("button", { name: "Ask Quill instead" }).click();
    await expect(page.getByText("Asked Quill instead")).toBeVisible();
    const quill = (await newestRun(standin))!;
    expect(quill.agentMemberId).not.toBe(run.agentMemberId);
    expect(await recorded(standin, `/api/runs/${run.id}/reassign`)).toEqual([
      {
        method: "POST",
        path: `/api/runs/${run.id}/reassign`,
        body: { agentId: quill.agentMemberId },
        memberId: expect.any(String),
      },
    ]);
  });
}

test("Tomás's request waits for Mira, who approves it", async ({ page, standin }) => {
  await linkScoutToLaptop(standin);
  await openGeneral(page, standin);
  await postAs(standin, TOMAS, "general", "@scout check the pricing page copy");
  await expect.poll(async () => (await newestRun(standin))?.status).toBe("queued");
  const run = (await newestRun(standin))!;
  await patchRun(standin, run.id, { status: "approval" });
  const bar = card(page);
  await expect(bar).toContainText(
    "Tomás wants to use Scout on your laptop. It will read the thread.",
  );
  for (const theme of ["light", "dark"] as const) {
    await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
    await screenshot(page, `run-approval-${theme}`);
  }
  await standin.control("DELETE", "/_control/recorded");
  await bar.getByRole("button", { name: "Approve" }).click();
  await expect(doing(page)).toHaveText(/^Scout is queued/);
  expect(await recorded(standin, `/api/runs/${run.id}/approve`)).toEqual([
    {
      method: "POST",
      path: `/api/runs/${run.id}/approve`,
      body: {},
      memberId: expect.any(String),
    },
  ]);
});

test.describe("a kept session", () => {
  test.use({ permissions: ["clipboard-read", "clipboard-write"] });

  test("“Copy command” places the exact command on the clipboard", async ({ page, standin }) => {
    await linkScoutToLaptop(standin);
    await openGeneral(page, standin);
    const run = await mentionScout(page, standin, " tidy the changelog");
    await patchRun(standin, run.id, {
      status: "failed",
      error: "The tests failed twice.",
      session: {
        mode: "resume",
        runtime: "claude-code",
        workdir: "/home/mira/app",
        sessionId: "3f2a9c1e-77aa",
        note: "Its branch is tidy-changelog.",
      },
    });
    const bar = card(page);
    await expect(bar).toContainText("Scout couldn't finish: The tests failed twice.");
    await expect(bar.getByRole("button", { name: "Try again" })).toBeVisible();
    const command = "cd '/home/mira/app' && claude --resume 3f2a9c1e-77aa";
    await expect(bar.locator(".pm-run__command")).toHaveText(command);
    await expect(bar).toContainText("Its branch is tidy-changelog.");
    for (const theme of ["light", "dark"] as const) {
      await page.evaluate((t) => document.documentElement.setAttribute("data-theme", t), theme);
      await screenshot(page, `run-failed-${theme}`);
    }
    await bar.getByRole("button", { name: "Copy command" }).click();
    await expect(
      page.getByText("Command copied. Run it in a terminal on that computer."),
    ).toBeVisible();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(command);
  });
});
