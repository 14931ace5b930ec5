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

/**
 * The chunks the page asks for from now on. Counted from the requests, not the page's resource
 * timings, whose buffer (250 entries by default) is full before the last idle chunks come.
 */
function recordChunks(page: Page): () => string[] {
  const paths: string[] = [];
  page.on("request", (request) => paths.push(new URL(request.url()).pathname));
  return () => paths.map(chunkName).filter((name) => name !== undefined);
}

test("a signed-in window fetches the areas and the emoji data in idle time; the picker then fetches nothing", async ({
  page,
  standin,
  pageProblems,
}) => {
  const fetchedChunks = recordChunks(page);
  await signIn(page, standin);
  await expect
    .poll(
      () => {
        const fetched = fetchedChunks();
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
