// The Projects page against the stand-in: making a project, filling it, what someone outside
// it sees, and leaving.
import type { Locator, Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openSignedIn, person } from "./messages-fixtures";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

interface Detail {
  key: string | null;
  members?: { memberId: string; role: string }[];
  rooms: { name: string }[];
  repositories: { remoteKey: string }[];
}

// The Projects page is in the sidebar when the workspace has no single Work view.
test.beforeEach(({ standin }) =>
  standin.control("PUT", "/_control/features", { disable: ["work-one"] }),
);

async function openProjects(page: Page) {
  await page
    .getByRole("navigation", { name: "Views" })
    .getByRole("button", { name: "More", exact: true })
    .click();
  await page.getByRole("button", { name: "Projects", exact: true }).click();
  await expect(page.getByRole("heading", { name: "Projects", exact: true })).toBeVisible();
}

/** Chooses `option` in the list button named `label`; the list opens outside `scope`. */
async function choose(scope: Locator, label: string, option: string) {
  await scope.getByRole("button", { name: label, exact: true }).click();
  await scope.page().getByRole("option", { name: option }).click();
}

const seedProject = (standin: Standin, body: Record<string, unknown>) =>
  standin.control<{ id: string }>("POST", "/_control/projects", body);

test("a new project with a key and a repository, then a person and a room", async ({
  page,
  standin,
}) => {
  // Four dialogs' worth of steps after signing in: slow on a busy machine.
  test.slow();
  const mira = await openSignedIn(page, standin, MIRA);
  const tomas = await person(standin, TOMAS);
  await openProjects(page);
  await expect(page.getByText(/^No projects yet\./)).toBeVisible();

  await page.getByRole("button", { name: "New project" }).click();
  const dialog = page.getByRole("dialog", { name: "New project" });
  await dialog.getByRole("textbox", { name: "Name the project" }).fill("Harbour");
  const key = dialog.getByRole("textbox", { name: /Its tasks are named/ });
  // Typed keys are made capitals.
  await key.fill("hrb");
  await expect(key).toHaveValue("HRB");
  await expect(dialog).toContainText("HRB-1, HRB-2, HRB-3…");
  // The repositories the workspace's GitHub App reaches are offered.
  await choose(dialog, "Add a repository", "fernhill/web");
  await bothThemes(page, "projects-new-dialog");
  await dialog.getByRole("button", { name: "Create project" }).click();
  await expect(dialog).toBeHidden();

  const detail = page.getByRole("article", { name: "Harbour" });
  await expect(detail).toContainText("You're a maintainer");
  const projectId = await mira
    .call<{ id: string; name: string }[]>("GET", "/api/projects")
    .then((all) => all.find((p) => p.name === "Harbour")!.id);
  const stored = () => mira.call<Detail>("GET", `/api/projects/${projectId}`);
  expect((await stored()).key).toBe("HRB");

  const people = detail.getByRole("region", { name: "People" });
  await choose(people, "Add someone", tomas.name);
  await people.getByRole("button", { name: "Add", exact: true }).click();
  await expect(people).toContainText(tomas.name);

  const rooms = detail.getByRole("region", { name: "Rooms" });
  await choose(rooms, "Link a room", "#general");
  await rooms.getByRole("button", { name: "Link", exact: true }).click();
  await expect(rooms).toContainText("general");

  await expect(detail.getByRole("region", { name: "Repositories" })).toContainText("fernhill/web");

  const saved = await stored();
  expect(saved.members).toEqual(
    expect.arrayContaining([
      { memberId: mira.memberId, role: "maintainer" },
      { memberId: tomas.memberId, role: "member" },
    ]),
  );
  expect(saved.rooms.map((r) => r.name)).toEqual(["general"]);
  expect(saved.repositories.map((r) => r.remoteKey)).toEqual([
    expect.stringContaining("fernhill/web"),
  ]);
  await detail.getByRole("heading", { name: "Harbour" }).scrollIntoViewIfNeeded();
  await bothThemes(page, "projects-page");
});

test("someone outside a listed project sees only the note", async ({ page, standin }) => {
  await seedProject(standin, {
    name: "Lighthouse",
    maintainer: "Tomás",
    description: "The new office",
    visibility: "listed",
    rooms: ["general"],
  });
  await openSignedIn(page, standin, MIRA);
  await openProjects(page);
  const list = page.getByRole("navigation", { name: "Projects" });
  await expect(list).toContainText("Listed in the workspace");
  await list.getByRole("button", { name: /Lighthouse/ }).click();
  const detail = page.getByRole("article", { name: "Lighthouse" });
  await expect(detail).toContainText(
    "You're not in this project. Its maintainers can add you; only members see what's inside.",
  );
  await expect(detail).toContainText("The new office");
  for (const inside of ["People", "Rooms", "Repositories"])
    await expect(detail.getByRole("region", { name: inside })).toHaveCount(0);
  await expect(detail.getByRole("button", { name: "Leave project" })).toHaveCount(0);
});

test("leaving the last project goes back to the empty list", async ({ page, standin }) => {
  await seedProject(standin, { name: "Orchard", maintainer: "Tomás", members: ["Mira"] });
  await openSignedIn(page, standin, MIRA);
  await openProjects(page);
  const detail = page.getByRole("article", { name: "Orchard" });
  await expect(detail).toContainText("You're a member");
  await detail.getByRole("button", { name: "Leave project" }).click();
  await expect(detail).toBeHidden();
  await expect(page.getByText(/^No projects yet\./)).toBeVisible();
});
