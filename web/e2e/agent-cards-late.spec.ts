// The agents' cards in message rows are a chunk of their own. Until it arrives a card's place
// is a box of its shape in the state the row knows of, so the row has its final height from the
// first frame and does not move when the card is drawn.
import type { Page } from "@playwright/test";
import { readdirSync } from "node:fs";
import { resolve } from "node:path";
import { expect, test, type Standin } from "./fixtures";
import { MIRA, TOMAS, mainView } from "./conversation-fixtures";
import { openRoom, openSignedIn, postAs, row } from "./messages-fixtures";

const DIST = resolve(process.env.PELLMORA_WEB_DIST || resolve(import.meta.dirname, "../dist"));
const CARDS = readdirSync(resolve(DIST, "assets")).filter((f) => /^cards-[\w-]{8}\.js$/.test(f));

interface RunRecord {
  id: string;
}

const newestRun = (standin: Standin) =>
  standin.control<{ runs: RunRecord[] }>("GET", "/_control/runs").then(({ runs }) => runs.at(-1)!);

// Each state as the stand-in's controls make it, and a text only the drawn card shows.
const STATES: {
  name: string;
  step: (standin: Standin, run: RunRecord) => Promise<unknown>;
  drawn: RegExp;
}[] = [
  { name: "queued", step: async () => {}, drawn: /Scout is queued/ },
  {
    name: "running, shown by its phase",
    step: (standin, run) =>
      standin.control("PATCH", `/_control/runs/${run.id}`, { status: "running" }),
    drawn: /Reading the thread/,
  },
  {
    name: "failed",
    step: (standin, run) =>
      standin.control("POST", `/_control/runs/${run.id}/finish`, { error: "The tests broke." }),
    drawn: /Try again/,
  },
];

/** Holds the cards' chunk at the server until the returned release is called. */
async function holdCards(page: Page): Promise<() => void> {
  expect(CARDS, "the agents' cards are one chunk of their own").toHaveLength(1);
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  await page.route(`**/assets/${CARDS[0]}`, async (route) => {
    await released;
    await route.continue();
  });
  return release;
}

for (const { name, step, drawn } of STATES) {
  test(`a ${name} run's row keeps its height when its card arrives`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    const message = await postAs(standin, TOMAS, "general", "@scout summarise the launch notes");
    await step(standin, await newestRun(standin));

    const release = await holdCards(page);
    await openSignedIn(page, standin, MIRA);
    await openRoom(page, "general");

    const runs = row(page, message).locator(".pm-runs");
    await expect(runs.locator("[aria-busy='true']")).toHaveCount(1);
    const before = await row(page, message).boundingBox();
    release();
    await expect(runs).toContainText(drawn);
    await expect(runs.locator("[aria-busy='true']")).toHaveCount(0);
    const after = await row(page, message).boundingBox();
    expect(after!.height).toBe(before!.height);
    expect(pageProblems).toEqual([]);
  });
}

test("a check-back's row keeps its height, note and all, when its line arrives", async ({
  page,
  standin,
  pageProblems,
}) => {
  await standin.control("POST", "/_control/followups", {
    room: "general",
    agent: "scout",
    askedBy: "mira",
    note: "See whether CI went green",
  });
  const release = await holdCards(page);
  await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");

  const line = mainView(page)
    .locator(".pm-sysmsg")
    .filter({ has: page.locator(".pm-followup") });
  await expect(line.locator("[aria-busy='true']")).toHaveCount(1);
  const before = await line.boundingBox();
  release();
  await expect(line).toContainText(/Scout will check back/);
  await expect(line.locator("[aria-busy='true']")).toHaveCount(0);
  const after = await line.boundingBox();
  expect(after!.height).toBe(before!.height);
  expect(pageProblems).toEqual([]);
});
