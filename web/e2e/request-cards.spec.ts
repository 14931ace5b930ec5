// Request cards in conversations and Activity: an owner ask allowed with only some of what it
// asks, a question the requester confirms, held knowledge shared, a cross-post posted, a
// check-back cancelled and an away digest opened. Each main action is checked by the body the
// stand-in received.
import type { Locator, Page } from "@playwright/test";
import { MIRA, TOMAS, mainView } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openRoom, openSignedIn } from "./messages-fixtures";
import { screenshot } from "./screens";

// Each flow signs in and waits on the stand-in's events: slow on a busy machine.
test.beforeEach(() => test.slow());

type Theme = "light" | "dark";

interface Recorded {
  calls: { method: string; path: string; body: unknown; memberId: string }[];
}

const posted = async (standin: Standin, prefix: string) =>
  (await standin.control<Recorded>("GET", `/_control/recorded?prefix=${prefix}`)).calls
    .filter((c) => c.method === "POST")
    .map((c) => ({ path: c.path, body: c.body }));

const toast = (page: Page, text: string) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

async function signIn(page: Page, standin: Standin, email: string, theme: Theme = "light") {
  await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
  await openSignedIn(page, standin, email);
}

async function openActivityAgents(page: Page) {
  await page
    .getByRole("navigation", { name: "Views" })
    .getByRole("button", { name: /^Activity/ })
    .click();
  const main = page.getByRole("main", { name: "Activity" });
  await main.getByRole("tab", { name: /^Agents/ }).click();
  return main;
}

async function shoot(page: Page, card: Locator, name: string) {
  await card.scrollIntoViewIfNeeded();
  await page.evaluate(() => document.fonts.ready);
  await screenshot(page, name);
}

const ACCESS = {
  folders: [
    { path: "src", edit: true },
    { path: "docs", edit: false },
  ],
  commands: ["Bash(npm run lint:*)", "Bash(*)"],
  web: ["github.com"],
};

const askForAccess = (standin: Standin) =>
  standin.control<{ ask: { id: string } }>("POST", "/_control/owner-asks", {
    room: "general",
    kind: "owner",
    agent: "scout",
    requester: "tomas",
    target: "mira",
    triggerExcerpt: "@scout fix the lint errors in src",
    why: "The fix touches src and runs the linter.",
    access: ACCESS,
  });

test("the owner allows part of an ask from Activity; a wide rule is never offered", async ({
  page,
  standin,
  pageProblems,
}) => {
  const { ask } = await askForAccess(standin);
  await signIn(page, standin, MIRA);
  const main = await openActivityAgents(page);
  const card = main.getByRole("article", { name: "Tomás Berg asks Scout, your agent, for access" });
  await expect(card).toBeVisible();
  await expect(card.getByRole("checkbox", { name: "Bash(*)" })).toBeDisabled();
  await expect(card.getByRole("checkbox", { name: "Bash(*)" })).not.toBeChecked();

  await card.getByRole("checkbox", { name: "docs" }).uncheck();
  await card.getByRole("checkbox", { name: "Can change files" }).uncheck();
  await card.getByRole("button", { name: "For how long" }).click();
  await page.getByRole("option", { name: "This conversation, for 24 hours" }).click();
  await card.getByRole("button", { name: "Allow", exact: true }).click();

  await expect(toast(page, "Allowed. Scout carries on for Tomás.")).toBeVisible();
  expect(await posted(standin, "/api/owner-asks")).toEqual([
    {
      path: `/api/owner-asks/${ask.id}/decide`,
      body: {
        action: "allow",
        access: {
          folders: [{ path: "src", edit: false }],
          commands: ["Bash(npm run lint:*)"],
          web: ["github.com"],
        },
        scope: "conversation",
      },
    },
  ]);
  expect(pageProblems).toEqual([]);
});

test("the requester confirms the question the agent wants to send", async ({ page, standin }) => {
  const { ask } = await standin.control<{ ask: { id: string } }>("POST", "/_control/owner-asks", {
    room: "general",
    kind: "question",
    status: "pending_confirm",
    agent: "scout",
    requester: "tomas",
    target: "mira",
    question: "Which branch is staging deployed from right now?",
  });
  await signIn(page, standin, TOMAS);
  await openRoom(page, "general");
  const card = mainView(page).getByRole("group", { name: "Scout wants to ask Mira" });
  await expect(card).toContainText("Which branch is staging deployed from right now?");
  await card.getByRole("button", { name: "Send to Mira" }).click();
  await expect(toast(page, "Sent to Mira")).toBeVisible();
  expect(await posted(standin, "/api/owner-asks")).toEqual([
    { path: `/api/owner-asks/${ask.id}/confirm`, body: { send: true } },
  ]);
  await expect(mainView(page).locator(".pm-ownerask-line")).toContainText(
    "Waiting for Mira's answer",
  );
});

test("held knowledge is shared by the person it worked for", async ({ page, standin }) => {
  const { item } = await standin.control<{ item: { id: string } }>("POST", "/_control/held", {
    room: "general",
    agent: "scout",
    requester: "mira",
    kind: "note",
    title: "Release checklist",
    from: "a DM with Scout",
    audience: "everyone in #general",
    text: "Adds the staging smoke test",
    body: "- [ ] Run the staging smoke test before tagging",
  });
  await signIn(page, standin, MIRA);
  await openRoom(page, "general");
  const card = mainView(page).getByRole("article", {
    name: "Scout wants to add to “Release checklist”",
  });
  await card.getByRole("button", { name: "Show the change" }).click();
  await expect(card).toContainText("- [ ] Run the staging smoke test before tagging");
  await card.getByRole("button", { name: "Share" }).click();
  await expect(toast(page, "Added to “Release checklist”, for a person to check")).toBeVisible();
  expect(await posted(standin, "/api/knowledge/held")).toEqual([
    { path: `/api/knowledge/held/${item.id}/share`, body: {} },
  ]);
  await expect(mainView(page).locator(".pm-held-line")).toContainText(
    "Scout's proposal for “Release checklist” was shared",
  );
});

test("a cross-post is posted and its line leads to the posted message", async ({
  page,
  standin,
}) => {
  const { item } = await standin.control<{ item: { id: string } }>(
    "POST",
    "/_control/cross-posts",
    {
      room: "general",
      agent: "scout",
      requester: "mira",
      target: "design",
      kind: "message",
      what: "the release summary",
      preview: "Release 2.4 ships Thursday; staging is green.",
    },
  );
  await signIn(page, standin, MIRA);
  await openRoom(page, "general");
  const card = mainView(page).getByRole("group", {
    name: "Post the release summary in #design as Scout?",
  });
  await expect(card).toContainText("Posting brings Scout in, seeing messages from now on.");
  await card.getByRole("button", { name: "Post" }).click();
  await expect(toast(page, "Posted in #design")).toBeVisible();
  expect(await posted(standin, "/api/cross-posts")).toEqual([
    { path: `/api/cross-posts/${item.id}/confirm`, body: { post: true } },
  ]);
  const line = mainView(page).locator(".pm-crosspost-line");
  await expect(line).toContainText("Posted the release summary in #design");
  await line.getByRole("button", { name: "View" }).click();
  await expect(page.getByRole("main", { name: "Conversation design" })).toBeVisible();
  await expect(mainView(page)).toContainText("Release 2.4 ships Thursday; staging is green.");
});

test("a check-back is cancelled by the person who asked for it", async ({ page, standin }) => {
  const { item } = await standin.control<{ item: { id: string } }>("POST", "/_control/followups", {
    room: "general",
    agent: "scout",
    askedBy: "mira",
    note: "See whether CI went green",
  });
  await signIn(page, standin, MIRA);
  await openRoom(page, "general");
  const line = mainView(page).locator(".pm-followup");
  await expect(line).toContainText(/Scout will check back (today|tomorrow) at/);
  await expect(line).toContainText("See whether CI went green");
  await line.getByRole("button", { name: "Cancel" }).click();
  await expect(toast(page, "Check-back cancelled")).toBeVisible();
  expect(await posted(standin, "/api/followups")).toEqual([
    { path: `/api/followups/${item.id}/cancel`, body: {} },
  ]);
  await expect(line).toContainText(/Check-back (today|tomorrow) at .* cancelled by you/);
});

async function postDigest(standin: Standin, messageId: string, roomId: string) {
  const now = Date.now();
  return standin.control<{ message: { id: string } }>("POST", "/_control/system", {
    room: "general",
    author: "scout",
    body: "While you were away I answered one question and stayed out of one thread.",
    system: {
      event: "stand_in_digest",
      digest: {
        from: new Date(now - 3 * 3600_000).toISOString(),
        to: new Date(now - 60_000).toISOString(),
        items: [
          {
            outcome: "answered",
            askedBy: "m-105",
            where: "#general",
            at: new Date(now - 2 * 3600_000).toISOString(),
            question: "Is staging up?",
            answer: "Yes, it has been green since ten.",
            roomId,
            messageId,
            parentId: null,
          },
          {
            outcome: "skipped",
            askedBy: "m-106",
            where: "a DM with Nelka",
            at: new Date(now - 3600_000).toISOString(),
            question: "Lunch?",
            answer: "",
            roomId,
            messageId,
            parentId: null,
          },
        ],
      },
    },
  });
}

test("the away digest lists what the stand-in did and opens the message", async ({
  page,
  standin,
}) => {
  const question = await standin.control<{ message: { id: string; roomId: string } }>(
    "POST",
    "/_control/live/message",
    { email: TOMAS, roomName: "design", body: "Is staging up?" },
  );
  await postDigest(standin, question.message.id, question.message.roomId);
  await signIn(page, standin, MIRA);
  await openRoom(page, "general");
  const card = mainView(page).getByRole("region", { name: "While you were away" });
  await expect(card).toContainText("I answered one question and stayed out of one thread.");
  const entries = card.getByRole("listitem");
  await expect(entries.nth(0)).toContainText("Tomás");
  await expect(entries.nth(0)).toContainText("Replied");
  await expect(entries.nth(1)).toContainText("in your DM");
  await expect(entries.nth(1)).toContainText("Stayed out");
  await entries.nth(0).getByRole("button", { name: "Open" }).click();
  await expect(page.getByRole("main", { name: "Conversation design" })).toBeVisible();
});

for (const theme of ["light", "dark"] as const) {
  test(`request cards look right (${theme})`, async ({ page, standin }) => {
    await askForAccess(standin);
    await standin.control("POST", "/_control/held", {
      room: "general",
      agent: "scout",
      requester: "mira",
      kind: "change",
      pageId: "p-1",
      title: "Deploy runbook",
      from: "a DM with Scout",
      audience: "everyone in #general",
      text: "Staging deploys now need the smoke test first",
    });
    await standin.control("POST", "/_control/cross-posts", {
      room: "general",
      agent: "scout",
      requester: "mira",
      target: "design",
      kind: "file",
      what: "plan.pdf",
      preview: "plan.pdf · the launch plan, 2 pages",
    });
    await standin.control("POST", "/_control/followups", {
      room: "general",
      agent: "scout",
      askedBy: "mira",
      note: "See whether CI went green",
    });
    const question = await standin.control<{ message: { id: string; roomId: string } }>(
      "POST",
      "/_control/live/message",
      { email: TOMAS, roomName: "design", body: "Is staging up?" },
    );
    await postDigest(standin, question.message.id, question.message.roomId);

    await signIn(page, standin, MIRA, theme);
    await openRoom(page, "general");
    const view = mainView(page);
    await shoot(page, view.locator(".pm-held").first(), `request-held-${theme}`);
    await shoot(page, view.locator(".pm-crosspost").first(), `request-cross-post-${theme}`);
    await shoot(page, view.locator(".pm-followup").first(), `request-followup-${theme}`);
    await shoot(page, view.locator(".pm-digest").first(), `request-digest-${theme}`);
    const activity = await openActivityAgents(page);
    await shoot(page, activity.locator(".pm-ownerask").first(), `request-owner-ask-${theme}`);
  });
}
