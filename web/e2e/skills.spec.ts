// Settings › Skills against the stand-in: Mira uploads a folder and .zip files the page reads
// itself, sees an unchanged upload keep its version, undoes v2, has damaged and unreadable
// .zip files refused, and finds the skill offered in Scout's Tools section.
import { mkdir, mkdtemp, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { makeZip, type FixtureEntry } from "../src/lib/zip/testing";
import { openAgentPage, pickAgentSection, seedAgentAdmin, toastWith } from "./agent-fixtures";
import { setCapabilities } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openWorkspaceSection } from "./workspace-commands-fixtures";
import { openSignedIn } from "./messages-fixtures";

test.beforeEach(() => test.slow());

const SKILL_MD = "---\nname: notes\ndescription: Takes meeting notes our way\n---\nWrite them.\n";

const openSkills = (page: Page) => openWorkspaceSection(page, "skills", "Skills");

/** A folder on disk as a picker gives it: `notes/SKILL.md`, a script and Finder's litter. */
async function skillFolder(): Promise<string> {
  const root = await mkdtemp(join(tmpdir(), "pw-skill-"));
  const folder = join(root, "notes");
  await mkdir(join(folder, "scripts"), { recursive: true });
  await writeFile(join(folder, "SKILL.md"), SKILL_MD);
  await writeFile(join(folder, "scripts", "tidy.sh"), "echo tidy\n");
  await writeFile(join(folder, ".DS_Store"), "junk");
  return folder;
}

const zip = (name: string, entries: FixtureEntry[]) => ({
  name,
  mimeType: "application/zip",
  buffer: Buffer.from(makeZip(entries)),
});

const folderInput = (page: Page) => page.locator('input[data-skill-upload="folder"]');
const zipInput = (page: Page) => page.locator('input[data-skill-upload="zip"]');

/** Storage on, and only the skills this test uploads. */
async function ready(standin: Standin) {
  await setCapabilities(standin, { files: true });
  await standin.control("PUT", "/_control/commands/catalogue", { skills: [] });
}

test("Mira uploads a folder, the same again as a .zip, a new version, and undoes it", async ({
  page,
  standin,
  pageProblems,
}) => {
  await ready(standin);
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSignedIn(page, standin);
  await openSkills(page);
  await expect(page.getByText("No skills yet. This is what they look like")).toBeVisible();

  await folderInput(page).setInputFiles(await skillFolder());
  await expect(
    toastWith(page, "notes is in the workspace. Pick it for an agent in its Tools section."),
  ).toBeVisible();
  const row = page.locator('[data-skill="notes"]');
  await expect(row).toContainText("Takes meeting notes our way");
  await expect(row).toContainText(/v1 · 2 files · \d+ B · Mira, today/);

  const same = [
    { name: "notes/", data: "" },
    { name: "SKILL.md", data: SKILL_MD, method: 8 },
    { name: "scripts/tidy.sh", data: "echo tidy\n" },
    { name: "__MACOSX/._SKILL.md", data: "junk" },
  ];
  await zipInput(page).setInputFiles(zip("notes.zip", same));
  await expect(toastWith(page, "notes hasn't changed since v1")).toBeVisible();

  await zipInput(page).setInputFiles(
    zip("notes.zip", [...same.slice(1, 3), { name: "refs/style.md", data: "Short.", method: 8 }]),
  );
  await expect(
    toastWith(page, "notes is now v2. Agents with it get it on their next run."),
  ).toBeVisible();
  await expect(row).toContainText("v2 (2 versions) · 3 files");
  await bothThemes(page, "skills-page");

  await row.getByRole("button", { name: "Undo v2" }).click();
  await row.getByRole("button", { name: "Remove v2" }).click();
  await expect(
    toastWith(page, "notes v2 is removed: agents get the version before it"),
  ).toBeVisible();
  await expect(row).toContainText("v1 · 2 files");
  await expect(row.getByRole("button", { name: /^Undo/ })).toHaveCount(0);
  expect(pageProblems).toEqual([]);
});

test("refused .zip files say why, and nothing reaches the server", async ({
  page,
  standin,
  pageProblems,
}) => {
  await ready(standin);
  await openSignedIn(page, standin);
  await openSkills(page);
  const uploads: string[] = [];
  page.on("request", (r) => {
    if (r.method() === "POST" && r.url().endsWith("/api/skills")) uploads.push(r.url());
  });
  // Only one toast shows at a time, and no two refusals in a row say the same: each message
  // that shows is the latest file's.
  const refused: [string, ReturnType<typeof zip>][] = [
    ["That .zip file is damaged.", zip("a.zip", [{ name: "../SKILL.md", data: SKILL_MD }])],
    [
      "That .zip file has a password. Zip the folder without one.",
      zip("b.zip", [{ name: "SKILL.md", data: SKILL_MD, flags: 1 }]),
    ],
    ["That .zip file is damaged.", zip("c.zip", [{ name: "SKILL.md", data: SKILL_MD, crc: 7 }])],
    [
      "refs/big.txt is compressed in a way Pellmora can't read. Zip the folder with your computer's own Compress.",
      zip("d.zip", [
        { name: "SKILL.md", data: SKILL_MD },
        { name: "refs/big.txt", method: 12 },
      ]),
    ],
    [
      "That isn't a .zip file.",
      { name: "e.zip", mimeType: "application/zip", buffer: Buffer.from("plain text") },
    ],
    ["That folder is empty.", zip("f.zip", [{ name: "x/.DS_Store", data: "junk" }])],
  ];
  for (const [message, file] of refused) {
    await zipInput(page).setInputFiles(file);
    await expect(page.locator(".pm-toast")).toHaveText(message);
  }
  expect(uploads).toEqual([]);
  await expect(page.getByText("No skills yet. This is what they look like")).toBeVisible();
  expect(pageProblems).toEqual([]);
});

test("an uploaded skill is offered in an agent's Tools section", async ({
  page,
  standin,
  pageProblems,
}) => {
  await seedAgentAdmin(standin);
  await ready(standin);
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSignedIn(page, standin);
  await openSkills(page);
  await folderInput(page).setInputFiles(await skillFolder());
  await expect(toastWith(page, "notes is in the workspace.")).toBeVisible();
  await page.keyboard.press("Escape");

  await openAgentPage(page);
  await pickAgentSection(page, /^Tools/);
  const skill = page.locator("label.pm-skill").filter({ hasText: "notes" });
  await expect(skill).toContainText("Takes meeting notes our way");
  await expect(skill).toContainText("v1");
  expect(pageProblems).toEqual([]);
});

test("without file storage the page says where skills are kept", async ({
  page,
  standin,
  pageProblems,
}) => {
  await setCapabilities(standin, { files: false });
  await openSignedIn(page, standin);
  await openSkills(page);
  await expect(
    page.getByText("Skills are kept in the workspace's file storage, which isn't set up yet."),
  ).toBeVisible();
  await expect(page.getByRole("button", { name: "Set up file storage" })).toBeVisible();
  await expect(folderInput(page)).toHaveCount(0);
  expect(pageProblems).toEqual([]);
});
