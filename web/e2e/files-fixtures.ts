// Set-up the files and clips specs share: the stand-in's seeded files, choices stored before the
// page loads, signing in with message previews off, the Files page with its detail panel,
// opening a file from its message, and sending files from the composer.
import type { Page } from "@playwright/test";
import { mainComposer, MIRA, person, storedMessages } from "./conversation-fixtures";
import { expect, type Standin } from "./fixtures";
import { openRoom, openSignedIn, roomIdOf } from "./messages-fixtures";

export type Theme = "light" | "dark";

export interface FileSeed {
  /** File ids by the seed's keys. */
  files: Record<string, string>;
  messages: Record<string, string>;
  /** The stand-in's hit counter, which the seeded HTML file aims its script, image and refresh at. */
  hits: string;
}

/**
 * Page problems other than the seeded HTML file's: its card's locked-down frame refuses the
 * picture it aims at the hit counter, which is the frame doing its work. A room that shows the
 * card on the way to another one logs that refusal too.
 */
export const problemsBesidesHtmlFile = (problems: string[]) =>
  problems.filter((p) => !p.includes("/_control/hits/"));

/** Seeds the stand-in's files (and turns file storage on). */
export const seedFiles = (standin: Standin) =>
  standin.control<FileSeed>("POST", "/_control/files/seed", {});

/** Stores the theme before the page loads (not in frames: the locked-down ones have no storage). */
export const storeTheme = (page: Page, theme: Theme) =>
  page.addInitScript((t) => {
    if (window === window.top) localStorage.setItem("pellmora.theme.v1", t);
  }, theme);

export interface SignInOptions {
  /** Mira by default. */
  email?: string;
  theme?: Theme;
  /** Message previews stay on: files under messages get their cards. Off by default. */
  previews?: boolean;
}

/**
 * Opens the app signed in, message previews off (so files show as plain chips rather than
 * cards with locked-down frames) unless asked for, in a theme when given.
 */
export async function signInForFiles(
  page: Page,
  standin: Standin,
  { email, theme, previews = false }: SignInOptions = {},
) {
  if (!previews) {
    await page.addInitScript(() => {
      if (window === window.top) localStorage.setItem("pellmora.filePreviews.v1", "off");
    });
  }
  if (theme) await storeTheme(page, theme);
  return openSignedIn(page, standin, email);
}

/** Seeds the files, then signs in as `signInForFiles` does; in `room` when given. */
export async function signInWithFiles(
  page: Page,
  standin: Standin,
  options: SignInOptions & { room?: string } = {},
): Promise<FileSeed> {
  const seed = await seedFiles(standin);
  await signInForFiles(page, standin, options);
  if (options.room) await openRoom(page, options.room);
  return seed;
}

export const filesTable = (page: Page) => page.getByRole("grid", { name: "Files" });
export const fileRow = (page: Page, name: string) =>
  filesTable(page).getByRole("row").filter({ hasText: name });

/** Opens the Files page of the whole workspace from the sidebar. */
export async function openFilesPage(page: Page) {
  await page
    .getByRole("complementary", { name: "Sidebar" })
    .getByRole("button", { name: /^Files/ })
    .click();
  await expect(page.getByRole("main", { name: "Files" })).toBeVisible();
  await expect(filesTable(page)).toBeVisible();
}

/** Signs in as `signInForFiles` does and opens the Files page of the whole workspace. */
export async function signInToFilesPage(page: Page, standin: Standin, options: SignInOptions = {}) {
  await signInForFiles(page, standin, options);
  await openFilesPage(page);
}

/** Selects a row of the Files page: its detail panel opens, and is answered. */
export async function selectFile(page: Page, name: string) {
  await fileRow(page, name).click();
  const panel = page.getByRole("complementary", { name: "File details" });
  await expect(panel.getByRole("heading", { name })).toBeVisible();
  return panel;
}

/** Opens a file in the viewer from its message: a picture's thumbnail or a file chip. */
export async function openFromMessage(page: Page, name: string) {
  const main = page.getByRole("main");
  const thumb = main.getByRole("button", { name: `Open ${name}` });
  if (await thumb.count()) await thumb.first().click();
  else await main.locator(".pm-files__open").filter({ hasText: name }).first().click();
  const viewer = page.getByRole("dialog", { name });
  await expect(viewer).toBeVisible();
  return viewer;
}

/** The composer's file chips in the main view. */
export const composerAttachments = (page: Page) =>
  page.getByRole("main").getByRole("list", { name: "Attachments" });

/** Sends the main composer's message; its chips go once it is sent. */
export async function sendFromComposer(page: Page) {
  await mainComposer(page).click();
  await page.keyboard.press("Enter");
  await expect(composerAttachments(page)).toBeHidden();
}

/** The names of the files on a room's last message, sorted, as Mira reads them. */
export async function lastFileNames(standin: Standin, room: string): Promise<string[]> {
  const mira = await person(standin, MIRA);
  const messages = await storedMessages(mira, await roomIdOf(standin, room));
  return (messages.at(-1)?.attachments ?? []).map((a) => a.name).sort();
}
