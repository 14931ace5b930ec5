// Once a signed-in window has drawn its workspace, the areas' chunks and the emoji data are
// fetched in idle time with nothing asked for, so a view opened later waits for no fetch.
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { signIn } from "./session";

// Chunks of views no one has opened yet: the search dialog, Activity, the Files page, an
// agent's chat, Settings and some of its pages, and the emoji list's two data files.
const IDLE_CHUNKS = [
  "SearchDialog",
  "ActivityPage",
  "FilesPage",
  "chat",
  "SettingsView",
  "ProfilePage",
  "AgentSettingsPage",
  "compact",
  "github",
];

const chunkName = (path: string) => /^\/assets\/(.+)-[\w-]{8}\.js$/.exec(path)?.[1];

async function fetchedChunks(page: Page): Promise<string[]> {
  const paths = await page.evaluate(() =>
    performance.getEntriesByType("resource").map((entry) => new URL(entry.name).pathname),
  );
  return paths.map(chunkName).filter((name) => name !== undefined);
}

test("a signed-in window fetches the areas and the emoji data in idle time; the picker then fetches nothing", async ({
  page,
  standin,
  pageProblems,
}) => {
  await signIn(page, standin);
  await expect
    .poll(
      async () => {
        const fetched = await fetchedChunks(page);
        return IDLE_CHUNKS.filter((name) => !fetched.includes(name));
      },
      { timeout: 20_000 },
    )
    .toEqual([]);

  const later: string[] = [];
  page.on("request", (request) => {
    const path = new URL(request.url()).pathname;
    if (path.startsWith("/assets/")) later.push(path);
  });
  await page.getByRole("button", { name: "Emoji" }).click();
  await expect(page.getByRole("searchbox", { name: "Search emoji" })).toBeFocused();
  await expect(page.getByRole("option", { name: "grinning face", exact: true })).toBeVisible();
  expect(later).toEqual([]);
  expect(pageProblems).toEqual([]);
});
