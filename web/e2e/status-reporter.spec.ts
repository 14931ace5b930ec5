// A status reporter against the stand-in's admin seed: Mira sets one up from the agent switcher
// (a relative folder is refused first), looks at her folder, pins and excludes notes files,
// pages through its questions and switches it off; Tomás sees only what it is and what it can't
// do; and the page's reference pictures in both themes.
import type { Locator, Page } from "@playwright/test";
import {
  agentSectionNames,
  openedAgentSection,
  pickAgentSection,
  seedAgentAdmin,
} from "./agent-fixtures";
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, test } from "./fixtures";
import { openSignedIn, person, type Person } from "./messages-fixtures";
import { screenshot } from "./screens";
import { openSettingsEntry } from "./session";

test.beforeEach(() => test.slow());

interface Reporter {
  agentId: string;
  enabled: boolean;
  projects: { name: string; path: string; notes: string[]; exclude: string[] }[];
}

/** The reporters Mira owns, as the server has them. */
async function reportersOf(mira: Person): Promise<Reporter[]> {
  const list = await mira.call<{ agentId: string }[]>("GET", "/api/status-reporters");
  return Promise.all(
    list.map((r) => mira.call<Reporter>("GET", `/api/status-reporters/${r.agentId}`)),
  );
}

/** Makes Mira's reporter "Status" on her laptop without the set-up flow; answers its id. */
async function createReporter(mira: Person, laptop: string): Promise<string> {
  const { member } = await mira.call<{ member: { id: string } }>("POST", "/api/status-reporters", {
    name: "Status",
    gatewayId: laptop,
    projects: [{ name: "hollin-api", path: "~/code/hollin-api", notes: ["TODO.md"], exclude: [] }],
    askers: "workspace",
    askerMembers: [],
    askerRooms: [],
    refreshMinutes: 60,
  });
  return member.id;
}

/** Settings › Agents › Status; answers its page. */
async function openStatus(page: Page): Promise<Locator> {
  const nav = await openSettingsEntry(page, /^Agents/);
  await nav.getByRole("button", { name: /^Status/ }).click();
  const status = page.getByRole("region", { name: "Status settings" });
  await expect(status).toBeVisible();
  return status;
}

/** Picks `option` from the select labelled `field`. */
async function choose(page: Page, field: string, option: string | RegExp) {
  await page.getByRole("button", { name: field, exact: true }).click();
  await page.getByRole("option", { name: option }).click();
}

const toast = (page: Page, text: string) =>
  page.getByRole("status").or(page.getByRole("alert")).filter({ hasText: text });

test("Mira sets up a status reporter, tends its notes files and switches it off", async ({
  page,
  standin,
}) => {
  await seedAgentAdmin(standin);
  const mira = await person(standin, MIRA);
  await openSignedIn(page, standin, MIRA);

  // From Scout's page, the switcher's premade jobs.
  const nav = await openSettingsEntry(page, /^Agents/);
  await nav.getByRole("button", { name: "Scout" }).click();
  await page.getByTitle("Switch agent").click();
  const switcher = page.getByRole("dialog", { name: "Switch agent" });
  await switcher
    .getByRole("group", { name: "Premade" })
    .getByRole("menuitem", { name: /Status reporter/ })
    .click();

  await expect(page.getByRole("heading", { name: "New status reporter" })).toBeVisible();
  await expect(page.getByRole("textbox", { name: "Name", exact: true })).toHaveValue("Status");
  await choose(page, "Computer", "Mira's laptop");
  const folder = page.getByRole("textbox", { name: "Folder 1", exact: true });
  await folder.fill("code/hollin-api");
  await expect(page.getByRole("textbox", { name: "Name of folder 1" })).toHaveValue("hollin-api");
  await page.getByRole("button", { name: "Next" }).click();
  await expect(
    page.getByText("Give each folder's full path, like ~/code/hollin-api."),
  ).toBeVisible();
  await folder.fill("~/code/hollin-api");
  await page.getByRole("button", { name: "Next" }).click();

  await expect(page.getByText("Who can ask it?")).toBeVisible();
  await page.getByRole("checkbox", { name: /^Tomás/ }).check();
  await page.getByRole("button", { name: "Next" }).click();
  await expect(page.getByText("Ready to create Status?")).toBeVisible();
  await page.getByRole("button", { name: "Create status reporter" }).click();

  // The new reporter's page, on Reporting.
  const status = page.getByRole("region", { name: "Status settings" });
  await expect(status).toBeVisible();
  await expect(toast(page, "Created Status")).toBeVisible();
  await expect(openedAgentSection(status, "Status")).toHaveText(/^Reporting( · )?On$/);
  await expect.poll(() => agentSectionNames(status, "Status")).toContain("Who can ask1");
  await expect(status.getByText("Ready · Status reporter").first()).toBeVisible();
  const [created] = await reportersOf(mira);
  const agentId = created!.agentId;
  expect(created!.projects).toEqual([
    expect.objectContaining({ name: "hollin-api", path: "~/code/hollin-api", notes: ["TODO.md"] }),
  ]);

  // Look now: its computer looks, and the record is read again a moment later.
  const row = status.getByRole("listitem", { name: "hollin-api" });
  await expect(row).toContainText("Not looked at yet.");
  await status.getByRole("button", { name: "Look now" }).click();
  await standin.control("POST", `/_control/status-reporters/${agentId}/look`, {});
  await expect(row.locator("code").first()).toHaveText("main");
  await expect(row).toContainText("Latest: ");
  await expect(row).toContainText("4 uncommitted");
  const notes = row.getByRole("list", { name: "hollin-api's notes" });
  await expect(notes.getByRole("listitem")).toHaveCount(2);
  await expect(notes.getByRole("listitem").filter({ hasText: "PLAN.md" })).toContainText("found");
  await expect(status.getByRole("button", { name: "Look now" })).toBeEnabled();
  await row.scrollIntoViewIfNeeded();
  await screenshot(page, "status-reporter-light");

  // Pin the file it found; unpin TODO.md, and then keep it from using that one.
  await notes.getByRole("button", { name: "Pin PLAN.md" }).click();
  await expect(toast(page, "Pinned PLAN.md")).toBeVisible();
  await expect(notes.getByRole("listitem").filter({ hasText: "PLAN.md" })).toContainText("pinned");
  await notes.getByRole("button", { name: "Unpin TODO.md" }).click();
  await expect(toast(page, "Unpinned TODO.md")).toBeVisible();
  await notes.getByRole("button", { name: "Exclude TODO.md" }).click();
  await expect(toast(page, "It won't use TODO.md")).toBeVisible();
  const excluded = row.getByRole("list", { name: "Notes hollin-api won't use" });
  await expect(excluded.getByRole("listitem")).toContainText("TODO.mdexcluded");
  await expect(notes.getByRole("listitem")).toHaveCount(1);
  const [saved] = await reportersOf(mira);
  expect(saved!.projects[0]).toMatchObject({ notes: ["PLAN.md"], exclude: ["TODO.md"] });
  // Excluding took the file out of no other list, and the folders form has nothing unsaved.
  await expect(status.getByRole("region", { name: "Unsaved changes" })).toHaveCount(0);
  await expect(page.getByRole("textbox", { name: "Notes files in folder 1" })).toHaveValue(
    "PLAN.md",
  );

  // Questions: a page of 50, then the older ones.
  await standin.control("POST", `/_control/agents/${agentId}/job-log`, { count: 60 });
  await pickAgentSection(page, /^Questions/, "Status");
  const questions = status.getByRole("region", { name: "Questions" });
  await expect(questions.getByRole("listitem")).toHaveCount(50);
  await expect(questions.getByRole("listitem").first()).toContainText("Question 1");
  await questions.getByRole("button", { name: "Older" }).click();
  await expect(questions.getByRole("listitem")).toHaveCount(60);
  await expect(questions.getByRole("listitem").last()).toContainText("Question 60");
  await expect(questions.getByRole("button", { name: "Older" })).toHaveCount(0);
  const first = questions.getByRole("button", { name: /Question 1\b/ }).first();
  await first.click();
  await expect(first).toHaveAttribute("aria-expanded", "true");

  // Switched off: the page and the switcher both say so.
  await pickAgentSection(page, /^Reporting/, "Status");
  const answer = status.getByRole("switch", { name: "Answer questions" });
  await expect(answer).toBeChecked();
  await answer.click();
  await expect(toast(page, "Status is off: it answers nobody until you turn it on")).toBeVisible();
  await expect(answer).not.toBeChecked();
  await expect(openedAgentSection(status, "Status")).toHaveText(/^Reporting( · )?Off$/);
  await expect(status.locator(".pm-agent-head__status")).toHaveText(/^Switched off · /);
  expect((await reportersOf(mira))[0]!.enabled).toBe(false);
  await status.getByTitle("Switch agent").click();
  await expect(switcher.getByRole("menuitemradio", { name: /^Status/ })).toContainText(
    "Switched off",
  );
});

test("Tomás sees what Mira's reporter is and can't do, not its settings", async ({
  page,
  standin,
}) => {
  const seed = await seedAgentAdmin(standin);
  const mira = await person(standin, MIRA);
  await createReporter(mira, seed.gateways.laptop);
  await openSignedIn(page, standin, TOMAS);

  const status = await openStatus(page);
  await expect
    .poll(() => agentSectionNames(status, "Status"))
    .toEqual(["Overview", "Controls", "Activity"]);
  await expect(
    status.getByText("Ready · Status reporter · Mira's · You can ask it").first(),
  ).toBeVisible();
  await pickAgentSection(page, /^Controls/, "Status");
  await expect(
    status.getByText(
      "Status is a status reporter: read-only, and only about the folders Mira picked.",
    ),
  ).toBeVisible();
  await expect(status.getByText("From Mira's computer")).toBeVisible();
});

test("the reporter page in the dark theme", async ({ page, standin }) => {
  const seed = await seedAgentAdmin(standin);
  const mira = await person(standin, MIRA);
  const agentId = await createReporter(mira, seed.gateways.laptop);
  await standin.control("POST", `/_control/status-reporters/${agentId}/look`, {});
  await page.addInitScript(() => localStorage.setItem("pellmora.theme.v1", "dark"));
  await openSignedIn(page, standin, MIRA);

  const status = await openStatus(page);
  await pickAgentSection(page, /^Reporting/, "Status");
  const notes = status.getByRole("list", { name: "hollin-api's notes" });
  await expect(notes).toBeVisible();
  await notes.scrollIntoViewIfNeeded();
  await screenshot(page, "status-reporter-dark");
});
