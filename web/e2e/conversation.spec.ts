// The conversation view, composer, threads, scheduled messages and slash commands, end to end
// against the stand-in; and the stand-in operations those flows rely on.
import type { Page } from "@playwright/test";
import { expect, pauseClock, test, type Standin } from "./fixtures";
import {
  MIRA,
  NELKA,
  TOMAS,
  commandCalls,
  composerIn,
  dropFiles,
  lastStored,
  listenAs,
  mainComposer,
  mainView,
  openFromSidebar,
  outcomePanel,
  person,
  scheduledOnStandin,
  seedConversations,
  setCapabilities,
  storedMessages,
  threadPanel,
  typeAndSend,
} from "./conversation-fixtures";
import { openRoom, openSignedIn, roomIdOf } from "./messages-fixtures";
import { screenshot } from "./screens";

const hour = (n: number) => new Date(Date.now() + n * 3_600_000).toISOString();

// ---- The stand-in ----

test.describe("the stand-in's conversation operations", () => {
  test("scheduled messages: the author's own list and events, send now, a failure, and times ahead only", async ({
    standin,
  }) => {
    const [mira, tomas] = await Promise.all([person(standin, MIRA), person(standin, TOMAS)]);
    const general = await roomIdOf(standin, "general");
    const [miraHears, tomasHears] = await Promise.all([
      listenAs(standin, mira),
      listenAs(standin, tomas),
    ]);
    const made = await mira.call<{ id: string; status: string }>("POST", "/api/scheduled", {
      roomId: general,
      body: "Standup in 5",
      sendAt: hour(2),
    });
    expect(made.status).toBe("scheduled");
    await expect(
      mira.call("POST", "/api/scheduled", { roomId: general, body: "x", sendAt: hour(-1) }),
    ).rejects.toThrow("Pick a time later than now.");
    expect(await tomas.call<unknown[]>("GET", "/api/scheduled")).toEqual([]);
    await expect(tomas.call("POST", `/api/scheduled/${made.id}/send`)).rejects.toThrow(
      "That scheduled message isn't here any more.",
    );

    await mira.call("PATCH", `/api/scheduled/${made.id}`, { body: "Standup in 10" });
    await standin.control("POST", "/_control/scheduled/fail", {
      id: made.id,
      error: "The room was busy.",
    });
    const listed = await mira.call<{ status: string; error: string; body: string }[]>(
      "GET",
      "/api/scheduled",
    );
    expect(listed).toMatchObject([
      { status: "failed", error: "The room was busy.", body: "Standup in 10" },
    ]);
    // A new time gives it another go; sending it now posts it and takes it off the list.
    await mira.call("PATCH", `/api/scheduled/${made.id}`, { sendAt: hour(3) });
    await mira.call("POST", `/api/scheduled/${made.id}/send`);
    expect(await mira.call<unknown[]>("GET", "/api/scheduled")).toEqual([]);
    expect((await lastStored(tomas, general)).body).toBe("Standup in 10");

    await expect
      .poll(() =>
        miraHears.of("scheduled.changed").map((e) => (e.scheduled as { status: string }).status),
      )
      .toEqual(["scheduled", "scheduled", "failed", "scheduled", "sent"]);
    await expect.poll(() => tomasHears.of("message.created").length).toBe(1);
    expect(tomasHears.of("scheduled.changed")).toEqual([]);
    miraHears.close();
    tomasHears.close();
  });

  test("a private room's messages and typing reach only its members; thread typing carries the root", async ({
    standin,
  }) => {
    const { ids } = await seedConversations(standin);
    const [mira, tomas, nelka] = await Promise.all([
      person(standin, MIRA),
      person(standin, TOMAS),
      person(standin, NELKA),
    ]);
    const [tomasHears, nelkaHears] = await Promise.all([
      listenAs(standin, tomas),
      listenAs(standin, nelka),
    ]);
    const miraSocket = await listenAs(standin, mira);
    const secret = ids["secret-plans"]!;
    const root = await mira.call<{ id: string }>("POST", `/api/rooms/${secret}/messages`, {
      body: "Lisbon it is",
    });
    miraSocket.send({ type: "typing", roomId: secret, parentId: root.id, typing: true });
    await expect
      .poll(() => tomasHears.of("conversation.typing"))
      .toEqual([
        {
          type: "conversation.typing",
          roomId: secret,
          parentId: root.id,
          memberId: mira.memberId,
          typing: true,
        },
      ]);
    expect(tomasHears.of("message.created")).toHaveLength(1);
    // A later message in a room Nelka is in: her socket hears in order, so anything of the
    // private room would have reached her before it.
    const later = await mira.call<{ id: string }>(
      "POST",
      `/api/rooms/${await roomIdOf(standin, "general")}/messages`,
      { body: "Back in general" },
    );
    await expect
      .poll(() => nelkaHears.of("message.created").map((e) => (e.message as { id: string }).id))
      .toEqual([later.id]);
    expect(nelkaHears.events.filter((e) => JSON.stringify(e).includes(secret))).toEqual([]);
    for (const s of [tomasHears, nelkaHears, miraSocket]) s.close();
  });

  test("thread unread replies are per viewer, and reading some leaves the rest", async ({
    standin,
  }) => {
    const thread = await standin.control<{
      rootId: string;
      replyIds: string[];
      firstUnreadId: string;
    }>("POST", "/_control/conversation/thread", { roomName: "general", count: 12, unread: 4 });
    expect(thread.firstUnreadId).toBe(thread.replyIds[8]);
    const [mira, nelka] = await Promise.all([person(standin, MIRA), person(standin, NELKA)]);
    const unread = (who: typeof mira) =>
      who
        .call<{ unreadIds: string[] }>("GET", `/api/inbox/threads/${thread.rootId}/unread`)
        .then((r) => r.unreadIds);
    const full = await mira.call<{ replies: { id: string; authorMemberId: string }[] }>(
      "GET",
      `/api/messages/${thread.rootId}/thread`,
    );
    // The last four are unread to everyone but whoever wrote them.
    const unreadTo = (who: typeof mira) =>
      full.replies
        .slice(8)
        .filter((m) => m.authorMemberId !== who.memberId)
        .map((m) => m.id);
    expect(await unread(mira)).toEqual(unreadTo(mira));
    expect(await unread(nelka)).toEqual(unreadTo(nelka));
    const before = unreadTo(mira);
    await mira.call("POST", "/api/inbox/read", { messageIds: before.slice(0, 2) });
    expect(await unread(mira)).toEqual(before.slice(2));
    expect(await unread(nelka)).toEqual(unreadTo(nelka));
    expect(full.replies).toHaveLength(12);
  });

  test("uploads: file storage needed, bytes kept as sent, the limit answers 413, wider sharing 409, a held upload waits", async ({
    standin,
  }) => {
    const { ids } = await seedConversations(standin);
    const mira = await person(standin, MIRA);
    const general = await roomIdOf(standin, "general");
    const upload = async (form: FormData) => {
      const reply = await fetch(`${standin.url}/api/rooms/${general}/files`, {
        method: "POST",
        headers: { Authorization: `Bearer ${mira.token}`, "X-Workspace-Id": "w-atlas" },
        body: form,
      });
      return { status: reply.status, body: (await reply.json()) as Record<string, unknown> };
    };
    const form = (entries: [string, string | Blob, string?][]) => {
      const f = new FormData();
      for (const [name, value, file] of entries) {
        if (typeof value === "string") f.append(name, value);
        else f.append(name, value, file);
      }
      return f;
    };
    // Bytes that look like a form's own boundary and line ends.
    const tricky = new Uint8Array([0, 255, 13, 10, 45, 45, 13, 10, 0]);
    expect(await upload(form([["file", new Blob([tricky]), "a.bin"]]))).toMatchObject({
      status: 400,
      body: { error: "File storage isn't set up. Ask a workspace owner." },
    });
    await setCapabilities(standin, { files: true, maxUploadBytes: 1000 });
    const sent = await upload(
      form([
        ["body", "The raw bytes"],
        ["file", new Blob([tricky]), "a.bin"],
      ]),
    );
    expect(sent.status).toBe(200);
    const attachment = (sent.body.attachments as { url: string; size: number }[])[0]!;
    expect(attachment.size).toBe(tricky.length);
    const back = new Uint8Array(await (await fetch(attachment.url)).arrayBuffer());
    expect([...back]).toEqual([...tricky]);

    for (const size of [1001, 20_000]) {
      expect(
        (await upload(form([["file", new Blob([new Uint8Array(size)]), "big.bin"]]))).status,
      ).toBe(413);
    }
    const eleven = form(
      Array.from(
        { length: 11 },
        (_, i) => ["file", new Blob(["x"]), `f${i}.txt`] as [string, Blob, string],
      ),
    );
    expect((await upload(eleven)).body).toEqual({ error: "Up to 10 files per message." });

    const secretFile = await standin.control<{ id: string }>("POST", "/_control/uploads/file", {
      roomId: ids["secret-plans"],
      email: MIRA,
      name: "plan.txt",
    });
    const wider = await upload(form([["fileIds", secretFile.id]]));
    expect(wider).toEqual({
      status: 409,
      body: { error: "plan.txt will be seen by people in #general who can't see it now." },
    });
    expect(
      (
        await upload(
          form([
            ["fileIds", secretFile.id],
            ["confirmWider", "1"],
          ]),
        )
      ).status,
    ).toBe(200);

    await standin.control("PUT", "/_control/uploads/hold", { hold: true });
    let finished = false;
    const held = upload(form([["file", new Blob(["hold me"]), "held.txt"]])).then((r) => {
      finished = true;
      return r;
    });
    await expect
      .poll(() =>
        standin.control<{ waiting: number }>("GET", "/_control/uploads").then((u) => u.waiting),
      )
      .toBe(1);
    expect(finished).toBe(false);
    await standin.control("POST", "/_control/uploads/release", {});
    expect((await held).status).toBe(200);
  });

  test("an export address is signed and expires: tampering is refused, the file is Markdown", async ({
    standin,
  }) => {
    const mira = await person(standin, MIRA);
    const general = await roomIdOf(standin, "general");
    const link = await mira.call<{ url: string; messages: number; filename: string }>(
      "POST",
      `/api/rooms/${general}/export`,
      { threadRootId: null, since: null },
    );
    expect(link.messages).toBe(3);
    const file = await fetch(link.url);
    expect(file.status).toBe(200);
    expect(file.headers.get("content-type")).toContain("text/markdown");
    expect(file.headers.get("content-disposition")).toBe(`attachment; filename="${link.filename}"`);
    expect(await file.text()).toContain("**Mira Okafor**");
    const url = new URL(link.url);
    for (const change of [
      (u: URL) => u.searchParams.set("room", "d-999"),
      (u: URL) => u.searchParams.set("expires", String(Date.now() + 10 ** 9)),
      (u: URL) => u.searchParams.set("sig", "x"),
    ]) {
      const forged = new URL(url);
      change(forged);
      expect((await fetch(forged)).status).toBe(403);
    }
  });

  test("away: a period with a stand-in switched on, none when it is off or missing, 404 when the server lacks it", async ({
    standin,
  }) => {
    const mira = await person(standin, MIRA);
    const away = () =>
      mira.call<{ period: { id: string; agentId: string } | null }>("POST", "/api/away", {
        until: hour(24),
        note: "Back Tuesday",
      });
    expect(await away()).toEqual({ period: null });
    expect(await mira.call("GET", "/api/stand-ins/mine")).toEqual({});
    await standin.control("PUT", "/_control/commands/stand-in", { email: MIRA, standIn: "off" });
    expect(await away()).toEqual({ period: null });
    await standin.control("PUT", "/_control/commands/stand-in", { email: MIRA, standIn: "on" });
    const { period } = await away();
    expect(period).toMatchObject({ agentId: expect.any(String) });
    expect(
      await mira.call("POST", `/api/stand-ins/${period!.agentId}/periods/${period!.id}/end`),
    ).toEqual({ removed: false });
    await standin.control("PUT", "/_control/commands/away", { available: false });
    await expect(away()).rejects.toThrow("Not found.");
  });
});

// ---- The client ----

async function open(page: Page, standin: Standin, room = "general") {
  await page.setViewportSize({ width: 1280, height: 820 });
  const who = await openSignedIn(page, standin);
  await openRoom(page, room);
  await expect(mainComposer(page)).toBeFocused();
  return who;
}

test.describe("the composer", () => {
  test("type, pick @nelka with Tab and #random, bold a word, Enter: the row and the stored body agree", async ({
    page,
    standin,
    pageProblems,
  }) => {
    const mira = await open(page, standin);
    const general = await roomIdOf(standin, "general");
    await page.keyboard.type("Ask @nel");
    await expect(page.getByRole("listbox").getByText("Nelka Dev")).toBeVisible();
    await page.keyboard.press("Tab");
    await page.keyboard.type("about #rand");
    await page.keyboard.press("Tab");
    await page.keyboard.type("and ");
    await page.keyboard.press("Control+B");
    await page.keyboard.type("today");
    await page.keyboard.press("Control+B");
    await page.keyboard.type(" 2*3");
    const box = mainComposer(page);
    await expect(box.locator(".pm-mention")).toHaveAttribute("data-handle", "nelka-dev");
    await expect(box.locator(".pm-room-ref")).toHaveText("#random");
    await page.keyboard.press("Enter");
    await expect(box).toHaveText("");
    await expect
      .poll(() => lastStored(mira, general).then((m) => m.body))
      .toBe("Ask @nelka-dev about #random and **today** 2\\*3");
    const sentRow = mainView(page).locator("article.pm-msg").last();
    await expect(sentRow.locator(".pm-mention")).toHaveText(/Nelka/);
    await expect(sentRow.locator("strong")).toHaveText("today");
    await expect(sentRow).toContainText("2*3");
    expect(pageProblems).toEqual([]);
  });

  test("a draft survives a room switch and a reload", async ({ page, standin }) => {
    await open(page, standin);
    await page.keyboard.type("Half a thought");
    await openRoom(page, "design");
    await expect(mainComposer(page)).toHaveText("");
    await openRoom(page, "general");
    await expect(mainComposer(page)).toHaveText("Half a thought");
    await page.keyboard.type(" and the rest");
    // Reloading at once: the draft is written when the page goes away, not 400 ms later.
    await page.reload();
    await openRoom(page, "general");
    await expect(mainComposer(page)).toHaveText("Half a thought and the rest");
  });

  test("Ctrl+K opens the link editor, not search, and refuses ftp://x", async ({
    page,
    standin,
  }) => {
    await open(page, standin);
    await page.keyboard.press("Control+K");
    const editor = page.getByRole("dialog", { name: "Add a link" });
    await expect(editor).toBeVisible();
    await expect(page.locator(".pm-search-scrim")).toHaveCount(0);
    await editor.getByLabel("Text").fill("the files");
    await editor.getByLabel("Link").fill("ftp://x");
    await editor.getByRole("button", { name: "Save" }).click();
    await expect(editor).toContainText("Links start with http, https or mailto.");
    await editor.getByLabel("Link").fill("example.com/docs");
    await editor.getByRole("button", { name: "Save" }).click();
    await expect(mainComposer(page).locator("a")).toHaveAttribute(
      "href",
      "https://example.com/docs",
    );
  });

  test("```ts and a space start a TypeScript code block with its language picker", async ({
    page,
    standin,
  }) => {
    const mira = await open(page, standin);
    const general = await roomIdOf(standin, "general");
    await page.keyboard.type("Look:");
    await page.keyboard.press("Shift+Enter");
    await page.keyboard.type("```ts const answer = 42;");
    const box = mainComposer(page);
    await expect(box.locator("pre code")).toHaveText("const answer = 42;");
    const language = mainView(page).getByRole("button", { name: /^Code language: TypeScript/ });
    await expect(language).toBeVisible();
    await language.click();
    const picker = page.locator(".pm-codelang");
    await expect(picker).toBeVisible();
    await expect(picker.getByRole("searchbox", { name: "Search languages" })).toBeFocused();
    await page.keyboard.press("Escape");
    await expect(picker).toBeHidden();
    await page.keyboard.press("Control+Enter");
    await expect
      .poll(() => lastStored(mira, general).then((m) => m.body))
      .toBe("Look:\n\n```ts\nconst answer = 42;\n```");
  });

  test("eleven files dropped: ten attached and the limit said; an over-limit file left out", async ({
    page,
    standin,
  }) => {
    await setCapabilities(standin, { files: true, maxUploadBytes: 4096 });
    await open(page, standin);
    const composer = mainView(page).locator(".pm-composer").first();
    await dropFiles(
      composer,
      Array.from({ length: 11 }, (_, i) => ({
        name: `note-${i + 1}.txt`,
        type: "text/plain",
        size: 10,
      })),
    );
    await expect(composer).toContainText("Up to 10 files per message.");
    await expect(composer.getByText(/^note-\d+\.txt$/)).toHaveCount(10);
    for (let i = 0; i < 10; i++)
      await composer
        .getByRole("button", { name: /^Remove/ })
        .first()
        .click();
    await dropFiles(composer, [{ name: "huge.bin", type: "application/octet-stream", size: 5000 }]);
    await expect(composer).toContainText(/huge\.bin is over the .+ limit\./);
    await expect(composer.getByText("huge.bin", { exact: true })).toHaveCount(0);
  });

  test("a held upload shows Saving, then the message arrives", async ({ page, standin }) => {
    await setCapabilities(standin, { files: true, maxUploadBytes: 1_000_000 });
    const mira = await open(page, standin);
    const general = await roomIdOf(standin, "general");
    await standin.control("PUT", "/_control/uploads/hold", { hold: true });
    const composer = mainView(page).locator(".pm-composer").first();
    await dropFiles(composer, [{ name: "report.txt", type: "text/plain", size: 2000 }]);
    await expect(composer.getByText("report.txt")).toBeVisible();
    await mainComposer(page).click();
    await page.keyboard.type("The report");
    await page.keyboard.press("Enter");
    await expect(composer.getByText("Saving")).toBeVisible();
    await standin.control("POST", "/_control/uploads/release", {});
    await expect
      .poll(() => lastStored(mira, general).then((m) => m.attachments?.map((a) => a.name)))
      .toEqual(["report.txt"]);
    await expect(composer.getByText("Saving")).toHaveCount(0);
  });

  test("@here asks in the 25-person room, not inside code, and isn't offered with two people and an agent", async ({
    page,
    standin,
  }) => {
    const { ids } = await seedConversations(standin);
    const mira = await open(page, standin, "town-hall");
    await page.keyboard.type("Code: `@here` only");
    await page.keyboard.press("Enter");
    await expect
      .poll(() => lastStored(mira, ids["town-hall"]!).then((m) => m.body))
      .toBe("Code: `@here` only");

    await page.keyboard.type("Heads up @here ");
    await page.keyboard.press("Enter");
    const ask = mainView(page).getByText("This notifies 25 people. Send?");
    await expect(ask).toBeVisible();
    // The confirmation's own Send (the composer's send button sits beside it).
    await ask.locator("xpath=..").getByRole("button", { name: "Send", exact: true }).click();
    await expect
      .poll(() => lastStored(mira, ids["town-hall"]!).then((m) => m.body))
      .toBe("Heads up @here");

    await openRoom(page, "pairing");
    await page.keyboard.type("@he");
    await expect(page.getByText(/notify everyone here/)).toHaveCount(0);
  });
});

test.describe("scheduled messages", () => {
  test("schedule from the composer, then Edit, Reschedule, Send now and Cancel in the dialog", async ({
    page,
    standin,
  }) => {
    const mira = await open(page, standin);
    const general = await roomIdOf(standin, "general");
    await page.keyboard.type("Standup notes are up");
    await mainView(page).getByRole("button", { name: "Schedule for later" }).click();
    const pop = page.getByRole("dialog", { name: "Schedule message" });
    // The pop-over takes the keys once it shows: its first pick has the focus.
    await expect(pop.getByRole("button").first()).toBeFocused();
    await pop.getByRole("button", { name: /^Tomorrow at/ }).click();
    await expect(mainView(page)).toContainText(/Scheduled for tomorrow at/);
    await expect(mainComposer(page)).toHaveText("");
    const [first] = await scheduledOnStandin(standin);
    expect(first).toMatchObject({
      roomId: general,
      body: "Standup notes are up",
      status: "scheduled",
    });

    await mainView(page).getByRole("button", { name: "See scheduled messages" }).click();
    const dialog = page.getByRole("dialog", { name: "Scheduled messages" });
    await expect(dialog).toContainText("#general");
    await dialog.getByRole("button", { name: "Edit" }).click();
    await dialog.getByRole("textbox").fill("Standup notes are up (edited)");
    await dialog.getByRole("button", { name: "Save" }).click();
    await expect(page.getByText("Saved", { exact: true })).toBeVisible();
    await expect
      .poll(async () => (await scheduledOnStandin(standin))[0]!.body)
      .toBe("Standup notes are up (edited)");

    await dialog.getByRole("button", { name: "Reschedule" }).click();
    await page
      .getByRole("dialog", { name: "Reschedule" })
      .getByRole("button", { name: "In 30 minutes" })
      .click();
    await expect(page.getByText(/^Rescheduled for/)).toBeVisible();

    await dialog.getByRole("button", { name: "Send now" }).click();
    await expect(page.getByText("Sent", { exact: true })).toBeVisible();
    await expect
      .poll(() => lastStored(mira, general).then((m) => m.body))
      .toBe("Standup notes are up (edited)");
    await expect(dialog).toContainText(
      "Nothing scheduled. Use the arrow next to Send to send a message later.",
    );

    await standin.control("POST", "/_control/scheduled", {
      email: MIRA,
      roomName: "design",
      body: "Later, for design",
      sendAt: hour(5),
    });
    await expect(dialog).toContainText("Later, for design");
    await dialog.getByRole("button", { name: "Cancel", exact: true }).click();
    await dialog.getByRole("button", { name: "Cancel it" }).click();
    await expect(page.getByText("Cancelled", { exact: true })).toBeVisible();
    await expect
      .poll(async () => (await scheduledOnStandin(standin)).at(-1)!.status)
      .toBe("cancelled");
  });

  test("a scheduled message that fails is marked in the sidebar and says why", async ({
    page,
    standin,
  }) => {
    await open(page, standin);
    await standin.control("POST", "/_control/scheduled", {
      email: MIRA,
      roomName: "general",
      body: "Will fail",
      sendAt: hour(1),
    });
    const entry = page
      .getByRole("complementary", { name: "Sidebar" })
      .getByRole("button", { name: /^Scheduled/ });
    await expect(entry).toContainText("1");
    await standin.control("POST", "/_control/scheduled/fail", { error: "The room was archived." });
    await expect(entry).toHaveAttribute("title", "Scheduled messages: one didn't send");
    await entry.click();
    const dialog = page.getByRole("dialog", { name: "Scheduled messages" });
    await expect(dialog).toContainText("Didn't send");
    await expect(dialog).toContainText("The room was archived.");
  });
});

test.describe("slash commands", () => {
  test("/shrug is no command: Send as a message; //shrug sends the slash", async ({
    page,
    standin,
  }) => {
    const mira = await open(page, standin);
    const general = await roomIdOf(standin, "general");
    await typeAndSend(page, "/shrug");
    const panel = outcomePanel(page);
    await expect(panel).toContainText(
      "There's no /shrug command. Type / to see them all, or start with // to send it as text.",
    );
    await panel.getByRole("button", { name: "Send as a message" }).click();
    await expect.poll(() => lastStored(mira, general).then((m) => m.body)).toBe("/shrug");

    await typeAndSend(page, "//shrug");
    await expect
      .poll(() => storedMessages(mira, general).then((l) => l.slice(-2).map((m) => m.body)))
      .toEqual(["/shrug", "/shrug"]);
  });

  test("/help rem lists the matching commands; a row starts writing it", async ({
    page,
    standin,
  }) => {
    await open(page, standin);
    await typeAndSend(page, "/help rem");
    const panel = outcomePanel(page);
    await expect(panel).toContainText("Slash commands");
    await expect(panel).toContainText("/remind");
    await expect(panel).not.toContainText("/todo");
    await panel.getByTitle("Start writing /remind").click();
    await expect(mainComposer(page)).toHaveText("/remind ");
  });

  test("/remind, /todo for a person, /status with Undo, /dnd, /notify", async ({
    page,
    standin,
  }) => {
    const { members } = await seedConversations(standin);
    await open(page, standin);
    await typeAndSend(page, "/remind me tomorrow 9am to call the bank");
    await expect(
      page.getByText(/^I'll remind you tomorrow 09:00: “call the bank”\./),
    ).toBeVisible();
    const [reminder] = await standin.control<Record<string, unknown>[]>(
      "GET",
      "/_control/commands/todos",
    );
    expect(reminder).toMatchObject({ title: "call the bank", remindAt: expect.any(String) });

    await typeAndSend(page, "/todo Review the PR @nelka-dev by tomorrow 5pm");
    await expect(
      page.getByText(/^Added “Review the PR” for Nelka Dev, due tomorrow 17:00\./),
    ).toBeVisible();
    const todos = await standin.control<Record<string, unknown>[]>(
      "GET",
      "/_control/commands/todos",
    );
    expect(todos.at(-1)).toMatchObject({
      title: "Review the PR",
      assigneeId: members["nelka-dev"],
      allDay: false,
    });

    await typeAndSend(page, "/status 🗓️ In a meeting until 3pm");
    const toast = page.getByText(/^Status set until/);
    await expect(toast).toBeVisible();
    const me = await person(standin, MIRA);
    const status = () =>
      me.call<{ user: { status: unknown } }>("GET", "/api/me").then((r) => r.user.status);
    await expect.poll(status).toMatchObject({ emoji: "🗓️", text: "In a meeting" });
    await page.getByRole("button", { name: "Undo" }).click();
    await expect.poll(status).toBeNull();

    await typeAndSend(page, "/dnd");
    await expect(
      page.getByText(/^Do not disturb until .+: no notifications on any device, phone included\./),
    ).toBeVisible();
    await expect.poll(status).toMatchObject({ emoji: "🔕", text: "Do not disturb" });

    await typeAndSend(page, "/notify mentions");
    await expect(page.getByText("You'll hear about mentions in #general.")).toBeVisible();
    const general = await roomIdOf(standin, "general");
    const convs = await me.call<{ id: string; notify: string }[]>("GET", "/api/conversations");
    expect(convs.find((c) => c.id === general)?.notify).toBe("mentions");
  });

  test("/rename and Undo, /invite with an agent's scope, /leave", async ({ page, standin }) => {
    const { ids, members } = await seedConversations(standin);
    await open(page, standin, "hideout");
    await typeAndSend(page, "/rename Secret Den");
    await expect(page.getByText("Renamed to #secret-den.")).toBeVisible();
    await expect(page.getByRole("main", { name: "Conversation secret-den" })).toBeVisible();
    await page.getByRole("button", { name: "Undo" }).click();
    await expect(page.getByRole("main", { name: "Conversation hideout" })).toBeVisible();

    await typeAndSend(page, "/invite @nelka-dev @scout ");
    await expect(page.getByText("Added Nelka to #hideout.")).toBeVisible();
    const pick = outcomePanel(page);
    await expect(pick).toContainText("What can Scout read in #hideout?");
    await pick.getByRole("button", { name: /Only new messages/ }).click();
    await expect(page.getByText("Brought Scout into #hideout.")).toBeVisible();
    const mira = await person(standin, MIRA);
    const room = (
      await mira.call<
        {
          id: string;
          memberIds: string[];
          agents: { memberId: string; visibleFrom: string | null }[];
        }[]
      >("GET", "/api/conversations")
    ).find((c) => c.id === ids.hideout)!;
    expect(room.memberIds).toEqual(expect.arrayContaining([members["nelka-dev"], members.scout]));
    expect(room.agents[0]!.visibleFrom).not.toBeNull();

    await typeAndSend(page, "/leave");
    await expect(outcomePanel(page)).toContainText(
      "Leave #hideout? It's private: someone in it has to add you back.",
    );
    await outcomePanel(page).getByRole("button", { name: "Leave" }).click();
    await expect(page.getByText("You left #hideout.")).toBeVisible();
    await expect(
      page.getByRole("region", { name: "Rooms" }).getByRole("button", { name: "hideout" }),
    ).toHaveCount(0);
  });

  test("/export room since Mon reaches the opener with a signed address", async ({
    page,
    standin,
    bridge,
  }) => {
    bridge.handle("plugin:opener|open_url", () => null);
    await bridge.install();
    await open(page, standin);
    await typeAndSend(page, "/export room since Mon");
    await expect(
      page.getByText(/^Exporting \d+ messages?: your browser downloads general-.+\.md\./),
    ).toBeVisible();
    await expect.poll(() => bridge.argsOf("plugin:opener|open_url").length).toBe(1);
    const url = String((bridge.argsOf("plugin:opener|open_url")[0] as { url?: string }).url);
    expect(url).toMatch(/\/api\/exports\/download\?.*sig=/);
    expect((await fetch(url)).status).toBe(200);
  });

  test("/poll Ship Friday? Yes, No opens the poll dialog with that draft", async ({
    page,
    standin,
  }) => {
    await open(page, standin);
    await typeAndSend(page, "/poll Ship Friday? Yes, No");
    const dialog = page.getByRole("dialog");
    await expect(dialog.getByRole("textbox").first()).toHaveValue("Ship Friday?");
    await expect(dialog.getByRole("textbox").nth(1)).toHaveValue("Yes");
    await expect(dialog.getByRole("textbox").nth(2)).toHaveValue("No");
  });

  for (const state of ["on", "off", "none", "missing"] as const) {
    test(`/away with the stand-in ${state}`, async ({ page, standin }) => {
      if (state === "missing")
        await standin.control("PUT", "/_control/commands/away", { available: false });
      else if (state !== "none")
        await standin.control("PUT", "/_control/commands/stand-in", {
          email: MIRA,
          standIn: state,
        });
      await open(page, standin);
      await typeAndSend(page, '/away until Mon "Back Tuesday"');
      const expected = {
        on: /Away until .+\. Your stand-in covers for you\./,
        off: /Away until .+\. Your stand-in is switched off, so nobody covers for you\./,
        none: /Away until .+\. A stand-in can reply for you while you're away\./,
        missing: /Away until .+\. A stand-in can reply for you while you're away\./,
      }[state];
      await expect(page.getByText(expected)).toBeVisible();
      if (state === "missing") {
        const me = await person(standin, MIRA);
        const { user } = await me.call<{ user: { status: { emoji: string; text: string } } }>(
          "GET",
          "/api/me",
        );
        expect(user.status).toMatchObject({ emoji: "🌴", text: "Back Tuesday" });
      } else {
        expect(await commandCalls(standin, "away")).toHaveLength(1);
      }
    });
  }

  test("a custom command's Run, and a relay's private answer as plain text", async ({
    page,
    standin,
  }) => {
    await open(page, standin);
    await typeAndSend(page, "/standup for today");
    const panel = outcomePanel(page);
    await expect(panel).toContainText("@scout /standup for today");
    await panel.getByRole("button", { name: "Run" }).click();
    await expect.poll(async () => (await commandCalls(standin, "custom")).length).toBe(1);

    await typeAndSend(page, "/weather Lisbon");
    const answer = page.getByText("Sunny, 21 °C in Lisbon. <bnot bold</b", { exact: true });
    await expect(answer).toBeVisible();
    await expect(page.locator("b", { hasText: "not bold" })).toHaveCount(0);
  });

  test("/pin in a thread pins its root", async ({ page, standin }) => {
    const thread = await standin.control<{ rootId: string }>(
      "POST",
      "/_control/conversation/thread",
      {
        roomName: "general",
        count: 3,
      },
    );
    await open(page, standin);
    await page
      .locator(`[id="message-${thread.rootId}"]`)
      .getByRole("button", { name: /3 replies/ })
      .click();
    const panel = threadPanel(page);
    await composerIn(panel).click();
    await page.keyboard.type("/pin");
    await page.keyboard.press("Enter");
    await expect(page.getByText("Pinned.")).toBeVisible();
    const mira = await person(standin, MIRA);
    const general = await roomIdOf(standin, "general");
    const pins = await mira.call<{ messageId: string }[]>("GET", `/api/rooms/${general}/pins`);
    expect(pins.map((p) => p.messageId)).toEqual([thread.rootId]);
  });
});

test.describe("the conversation view and the thread panel", () => {
  test("intros: an empty room, a private one, a direct message, a relay, agents, a workspace without agents", async ({
    page,
    standin,
  }) => {
    await seedConversations(standin);
    await open(page, standin, "quiet-corner");
    const view = mainView(page);
    await expect(view).toContainText("This is the start of #quiet-corner");
    await expect(view).toContainText(
      "Somewhere to think. Say hello, or mention an agent with @ to put it to work here.",
    );
    await openRoom(page, "hideout");
    await expect(view).toContainText(
      "This room is private: only the people and agents in it can see it. Add an agent to put it to work here.",
    );
    // A private room's intro offers its dialogs; each opens and closes again.
    const intro = view.locator(".pm-intro");
    await expect(intro.getByRole("button")).toHaveText([
      "Edit topic",
      "Invite people",
      "Add an agent",
    ]);
    await intro.getByRole("button", { name: "Invite people" }).click();
    const addPeople = page.getByRole("dialog", { name: "Add people to #hideout" });
    await expect(addPeople).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(addPeople).toBeHidden();
    await openFromSidebar(page, "Nelka");
    await expect(view).toContainText("This is your conversation with Nelka.");
    await expect(view).toContainText(
      "Only the people here can see it. Bring in an agent when you want help, and choose how much of the conversation it can read.",
    );
    await expect(intro.getByRole("button")).toHaveText(["Bring in an agent"]);
    await openFromSidebar(page, "Ledger");
    await expect(view).toContainText(
      "Ledger is a relay: everything you write here goes to it, and to whoever runs it, and it answers here. It never thinks for itself.",
    );
    await openFromSidebar(page, "Quill and Scout");
    await expect(view).toContainText("Nothing yet between Quill and Scout.");
    await expect(view).toContainText(
      "What the agents say to each other shows up here. You can read along, leave a note, or join the conversation.",
    );

    await page.getByRole("button", { name: "Switch workspace" }).click();
    await page.getByRole("menuitem", { name: /Cedar/ }).click();
    await openRoom(page, "general");
    await expect(view).toContainText("Welcome to Cedar, Mira.");
    await expect(view.getByRole("button", { name: "Open Settings › Computers" })).toBeVisible();
  });

  test("the offline bar counts down and Retry now connects", async ({ page, standin }) => {
    // A flow through several reconnects, each a socket refused and a wait.
    test.slow();
    // The page's clock, so that the waits between tries can be stopped.
    await page.clock.install();
    await open(page, standin);
    await standin.control("PUT", "/_control/live/sockets", { refuse: true });
    const bar = mainView(page).getByText(/^You're offline\./);
    await expect(bar).toBeVisible();
    await expect(mainView(page)).toContainText(
      "You can read, but sending is paused until you're back.",
    );
    await expect(mainComposer(page)).toHaveAttribute(
      "aria-label",
      "You're offline. Sending is paused until you reconnect.",
    );
    // No try of its own from here (one would take the button away and connect): only Retry now.
    await pauseClock(page);
    await standin.control("PUT", "/_control/live/sockets", { refuse: false });
    await mainView(page).getByRole("button", { name: "Retry now" }).click();
    await expect(bar).toBeHidden();
  });

  test("the watched conversation: note, background switch and join", async ({ page, standin }) => {
    const { ids } = await seedConversations(standin);
    await open(page, standin);
    await openFromSidebar(page, "Scout and Quill");
    const view = mainView(page);
    await expect(view).toContainText("You're watching this conversation between agents.");
    await view.getByRole("button", { name: "Leave a note" }).click();
    await page.getByPlaceholder("Leave a note for everyone here").fill("Check the backfill first");
    await page.getByRole("button", { name: "Send", exact: true }).click();
    const mira = await person(standin, MIRA);
    await expect
      .poll(() => lastStored(mira, ids["agent-chat"]!).then((m) => [m.body, m.observerNote]))
      .toEqual(["Check the backfill first", true]);

    await view
      .getByRole("button", {
        name: "Keep this conversation in the background (no sessions in Claude Desktop)",
      })
      .click();
    await expect(page.getByText(/^Kept in the background/)).toBeVisible();

    await view.getByRole("button", { name: "Join the conversation" }).click();
    await page.getByRole("button", { name: "Join", exact: true }).click();
    await expect(page.getByText("You joined the conversation")).toBeVisible();
    await expect(mainComposer(page)).toBeVisible();
  });

  test("a thread: unread boundary, follow and mute, widen, resize, a reply", async ({
    page,
    standin,
  }) => {
    const thread = await standin.control<{ rootId: string; firstUnreadId: string }>(
      "POST",
      "/_control/conversation/thread",
      { roomName: "general", count: 30, unread: 4 },
    );
    const mira = await open(page, standin);
    await page
      .locator(`[id="message-${thread.rootId}"]`)
      .getByRole("button", { name: /30 replies/ })
      .click();
    const panel = threadPanel(page);
    await expect(panel).toContainText("30 replies");
    await expect(page.locator(`[id="message-${thread.firstUnreadId}"]`)).toBeInViewport();
    await expect
      .poll(() =>
        mira
          .call<{ unreadIds: string[] }>("GET", `/api/inbox/threads/${thread.rootId}/unread`)
          .then((r) => r.unreadIds.length),
      )
      .toBe(0);

    await panel.getByRole("button", { name: "Follow" }).click();
    await expect(page.getByText("Following", { exact: true }).first()).toBeVisible();
    await panel.getByRole("button", { name: "Mute: only @mentions of you come through" }).click();
    await expect(page.getByText("Muted. Only @mentions of you come through.")).toBeVisible();
    expect(await mira.call("GET", `/api/inbox/threads/${thread.rootId}`)).toEqual({
      following: true,
      muted: true,
    });

    const before = (await panel.boundingBox())!.width;
    await panel.getByRole("button", { name: "Widen the thread" }).click();
    await expect.poll(async () => (await panel.boundingBox())!.width).toBeGreaterThan(before);
    await panel.getByRole("button", { name: "Narrow the thread" }).click();
    await expect.poll(async () => Math.round((await panel.boundingBox())!.width)).toBe(380);

    // Dragging the handle left widens by as much; the width is kept for the next thread.
    const handle = page.getByRole("separator", { name: "Resize thread" });
    const grip = (await handle.boundingBox())!;
    await page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
    await page.mouse.down();
    await page.mouse.move(grip.x + grip.width / 2 - 60, grip.y + grip.height / 2, { steps: 6 });
    await page.mouse.up();
    await expect.poll(async () => Math.round((await panel.boundingBox())!.width)).toBe(440);
    expect(await page.evaluate(() => localStorage.getItem("pellmora.threadWidth.v1"))).toBe("440");
    await handle.dblclick();
    await expect.poll(async () => Math.round((await panel.boundingBox())!.width)).toBe(380);

    await expect(composerIn(panel)).toHaveAttribute("aria-label", "Reply in thread…");
    await composerIn(panel).click();
    await page.keyboard.type("Agreed, shipping");
    await page.keyboard.press("Enter");
    const replies = () =>
      mira
        .call<{ replies: { body: string }[] }>("GET", `/api/messages/${thread.rootId}/thread`)
        .then((r) => r.replies);
    await expect.poll(async () => (await replies()).at(-1)?.body).toBe("Agreed, shipping");
    await page.keyboard.press("Escape");
    await expect(panel).toBeHidden();
  });

  test("Nelka typing in a second browser shows, and goes 7 s after she stops saying so", async ({
    page,
    standin,
    browser,
  }) => {
    // Two browsers signed in, then 7 s of the page's own time: slow on a busy machine.
    test.slow();
    await page.clock.install();
    await open(page, standin);
    const nelkaContext = await browser.newContext({ baseURL: page.url() });
    const nelkaPage = await nelkaContext.newPage();
    await nelkaPage.setViewportSize({ width: 1200, height: 800 });
    await openSignedIn(nelkaPage, standin, NELKA);
    await openRoom(nelkaPage, "general");
    await composerIn(nelkaPage.locator("main")).first().click();
    await nelkaPage.keyboard.type("Just a sec");
    const line = mainView(page).getByText("Nelka Dev is typing…");
    await expect(line).toBeVisible();
    // Her window closes without a stop: the line goes after 7 seconds.
    await nelkaContext.close();
    await page.clock.runFor(7_500);
    await expect(line).toBeHidden();
  });

  test("Ctrl+Shift+N sends a note to yourself", async ({ page, standin }) => {
    await open(page, standin);
    await page.keyboard.press("Control+Shift+N");
    const dialog = page.getByRole("dialog", { name: "Message yourself" });
    await dialog.getByPlaceholder("A link, a to-do, something to come back to…").fill("Buy stamps");
    await page.keyboard.press("Enter");
    await expect(page.getByText("Sent to yourself")).toBeVisible();
  });

  test("a narrow window opens the thread over the view", async ({ page, standin }) => {
    const thread = await standin.control<{ rootId: string }>(
      "POST",
      "/_control/conversation/thread",
      {
        roomName: "general",
        count: 2,
      },
    );
    await open(page, standin);
    await page.setViewportSize({ width: 900, height: 760 });
    await page
      .locator(`[id="message-${thread.rootId}"]`)
      .getByRole("button", { name: /2 replies/ })
      .click();
    const panel = threadPanel(page);
    await expect(panel).toBeVisible();
    const viewBox = (await mainView(page).boundingBox())!;
    const panelBox = (await panel.boundingBox())!;
    // Over the view, not beside it: the view keeps its width under the panel.
    expect(panelBox.x).toBeLessThan(viewBox.x + viewBox.width);
  });
});

// ---- Pictures for review ----

for (const theme of ["light", "dark"] as const) {
  const themed = async (page: Page, standin: Standin, room = "general") => {
    await setCapabilities(standin, { files: true });
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await page.addInitScript(() => localStorage.setItem("pellmora.composer.toolbar.v1", "on"));
    await open(page, standin, room);
    await page.evaluate(() => document.fonts.ready);
  };

  test(`conversation screenshots, ${theme}: the composer, the menu and command panels`, async ({
    page,
    standin,
  }) => {
    await themed(page, standin);
    await page.keyboard.type("A draft with **formatting** and a file");
    await dropFiles(mainView(page).locator(".pm-composer").first(), [
      { name: "plan.md", type: "text/markdown", size: 1200 },
    ]);
    await expect(mainView(page).getByRole("button", { name: "Remove plan.md" })).toBeVisible();
    await screenshot(page, `conversation-composer-${theme}`);

    // The menu makes the composer taller: the list gives way, the header keeps its height.
    const header = mainView(page).locator("header").first();
    const headerHeight = (await header.boundingBox())!.height;
    await page.keyboard.press("Control+A");
    await page.keyboard.type("/");
    await expect(page.getByRole("listbox", { name: "Commands" })).toBeVisible();
    expect((await header.boundingBox())!.height).toBe(headerHeight);
    await screenshot(page, `conversation-slash-menu-${theme}`);
    await page.keyboard.press("Escape");
    await page.keyboard.press("Control+A");
    await page.keyboard.press("Delete");
    await mainView(page).getByRole("button", { name: "Remove plan.md" }).click();

    await typeAndSend(page, "/help rem");
    await expect(outcomePanel(page)).toContainText("/remind");
    await screenshot(page, `conversation-help-${theme}`);
    await outcomePanel(page).getByRole("button", { name: "Close" }).click();
    // A help panel leaves the typed command in the box.
    await mainComposer(page).click();
    await page.keyboard.press("Control+A");
    await page.keyboard.press("Delete");

    await typeAndSend(page, "/standup for today");
    await expect(outcomePanel(page).getByRole("button", { name: "Run" })).toBeVisible();
    await screenshot(page, `conversation-preview-${theme}`);
  });

  test(`conversation screenshots, ${theme}: the link editor and the language picker`, async ({
    page,
    standin,
  }) => {
    await themed(page, standin);
    await page.keyboard.press("Control+K");
    const editor = page.getByRole("dialog", { name: "Add a link" });
    await editor.getByLabel("Text").fill("the files");
    await editor.getByLabel("Link").fill("ftp://x");
    await editor.getByRole("button", { name: "Save" }).click();
    await expect(editor).toContainText("Links start with http, https or mailto.");
    await screenshot(page, `conversation-link-editor-${theme}`);
    await page.keyboard.press("Escape");
    await expect(editor).toBeHidden();

    await mainComposer(page).click();
    await page.keyboard.type("Look:");
    await page.keyboard.press("Shift+Enter");
    await page.keyboard.type("```ts const answer = 42;");
    await mainView(page)
      .getByRole("button", { name: /^Code language: TypeScript/ })
      .click();
    await expect(page.locator(".pm-codelang")).toBeVisible();
    await screenshot(page, `conversation-language-${theme}`);
    await page.keyboard.press("Escape");
  });

  test(`conversation screenshots, ${theme}: a pick and scheduling`, async ({ page, standin }) => {
    await seedConversations(standin);
    await themed(page, standin, "hideout");
    await mainComposer(page).click();
    await page.keyboard.type("/invite @scout ");
    await page.keyboard.press("Enter");
    await expect(outcomePanel(page)).toContainText("What can Scout read in #hideout?");
    await screenshot(page, `conversation-pick-${theme}`);
    await outcomePanel(page).getByRole("button", { name: "Cancel" }).click();

    await openRoom(page, "general");
    await mainComposer(page).click();
    await page.keyboard.type("Standup notes are up");
    await mainView(page).getByRole("button", { name: "Schedule for later" }).click();
    const pop = page.getByRole("dialog", { name: "Schedule message" });
    await expect(pop).toBeVisible();
    await screenshot(page, `conversation-schedule-${theme}`);
    await pop.getByRole("button", { name: /^Tomorrow at/ }).click();
    await mainView(page).getByRole("button", { name: "See scheduled messages" }).click();
    const dialog = page.getByRole("dialog", { name: "Scheduled messages" });
    await expect(dialog).toContainText("Standup notes are up");
    await screenshot(page, `conversation-scheduled-${theme}`);
  });

  test(`conversation screenshots, ${theme}: a thread and participants`, async ({
    page,
    standin,
  }) => {
    const thread = await standin.control<{ rootId: string }>(
      "POST",
      "/_control/conversation/thread",
      { roomName: "general", count: 6, unread: 2 },
    );
    await seedConversations(standin);
    await themed(page, standin);
    await page
      .locator(`[id="message-${thread.rootId}"]`)
      .getByRole("button", { name: /6 replies/ })
      .click();
    await expect(threadPanel(page)).toContainText("6 replies");
    await screenshot(page, `conversation-thread-${theme}`);
    await page.keyboard.press("Escape");
    await expect(threadPanel(page)).toBeHidden();

    await openRoom(page, "town-hall");
    await mainView(page)
      .getByRole("button", { name: /^View participants/ })
      .click();
    await expect(page.getByRole("searchbox", { name: "Find a person or agent" })).toBeVisible();
    await screenshot(page, `conversation-participants-${theme}`);
  });

  test(`conversation screenshots, ${theme}: intros and watching`, async ({ page, standin }) => {
    await seedConversations(standin);
    await themed(page, standin, "quiet-corner");
    await screenshot(page, `conversation-intro-${theme}`);
    await openFromSidebar(page, "Nelka");
    await screenshot(page, `conversation-intro-dm-${theme}`);
    await openFromSidebar(page, "Quill and Scout");
    await screenshot(page, `conversation-intro-agents-${theme}`);
    await openFromSidebar(page, "Scout and Quill");
    await screenshot(page, `conversation-watching-${theme}`);
  });
}
