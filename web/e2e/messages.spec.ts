// Messages against the stand-in: the list (older pages, jumping back, the "New" divider),
// reactions and the picker, polls, the message menu, relays' actions and forms, blocks, custom
// emoji and a hostile message; first the stand-in's own message operations the flows rely on.
import type { Page } from "@playwright/test";
import { expect, pauseClock, test, type Standin } from "./fixtures";
import {
  callsOf,
  drawnPng,
  hoverActions,
  listGeometry,
  messageRecord,
  openRoom,
  openSignedIn,
  person,
  postAs,
  roomIdOf,
  row,
  scrollList,
  seedShowcase,
} from "./messages-fixtures";
import { screenshot } from "./screens";

const NELKA = "nelka@example.com";
const TOMAS = "tomas@example.com";

/**
 * Page problems other than Chromium's report of the hostile message's `onerror` attribute,
 * which the sanitiser's inert parse triggers although nothing runs (`__hostile` stays unset).
 */
const beyondHostileParse = (problems: string[]) =>
  problems.filter((p) => !p.startsWith("Executing inline event handler violates"));

const setCapabilities = (standin: Standin, fields: Record<string, unknown>) =>
  standin.control("PUT", "/_control/capabilities", fields);

test.describe("the stand-in's message operations", () => {
  test("delete: only the author, only inside the window, and a root with replies stays", async ({
    standin,
  }) => {
    const mira = await person(standin, "mira@example.com");
    const tomas = await person(standin, TOMAS);
    const general = await roomIdOf(standin, "general");
    const post = (body: string, parentId?: string) =>
      mira.call<{ id: string }>("POST", `/api/rooms/${general}/messages`, { body, parentId });

    const plain = await post("Typo, deleting this");
    await expect(tomas.call("DELETE", `/api/messages/${plain.id}`)).rejects.toThrow(
      "You can only delete your own messages.",
    );
    await setCapabilities(standin, { messageDeleteMinutes: 0 });
    await expect(mira.call("DELETE", `/api/messages/${plain.id}`)).rejects.toThrow(
      "Deleting messages is off in this workspace.",
    );
    await setCapabilities(standin, { messageDeleteMinutes: 15 });
    await mira.call("DELETE", `/api/messages/${plain.id}`);
    await expect(messageRecord(standin, plain.id)).rejects.toThrow("No such message.");

    // A seeded message is older than the window.
    const seeded = (await mira.call<{ id: string; body: string }[]>(
      "GET",
      `/api/rooms/${general}/messages`,
    ))!.find((m) => m.body.startsWith("Welcome to Atlas"))!;
    await expect(mira.call("DELETE", `/api/messages/${seeded.id}`)).rejects.toThrow(
      "Messages can only be deleted in the first 15 minutes.",
    );

    const root = await post("Thread root");
    const reply = await post("A reply", root.id);
    await mira.call("DELETE", `/api/messages/${root.id}`);
    const kept = await messageRecord(standin, root.id);
    expect(kept.message).toMatchObject({ deleted: true, body: "", replyCount: 1 });
    // Its last reply going takes the deleted root with it.
    await mira.call("DELETE", `/api/messages/${reply.id}`);
    await expect(messageRecord(standin, root.id)).rejects.toThrow("No such message.");
  });

  test("polls keep anonymous votes out of the record while each viewer gets their own", async ({
    standin,
  }) => {
    const mira = await person(standin, "mira@example.com");
    const tomas = await person(standin, TOMAS);
    const general = await roomIdOf(standin, "general");
    await expect(
      mira.call("POST", `/api/rooms/${general}/polls`, {
        question: "Yes?",
        options: ["Yes", "yes"],
      }),
    ).rejects.toThrow("“yes” is there twice.");
    const poll = await mira.call<{ id: string }>("POST", `/api/rooms/${general}/polls`, {
      question: "Offsite?",
      options: ["Lisbon", "Oslo", "Rome"],
      anonymous: true,
      allowAdding: true,
    });
    const vote = (who: typeof mira, option: string | null) =>
      who.call<{ mine: string[] }>("POST", `/api/polls/${poll.id}/vote`, { option });

    expect(await vote(mira, "o1")).toEqual({ mine: ["o1"] });
    // A single-answer poll moves the vote, and null takes it back.
    expect(await vote(mira, "o2")).toEqual({ mine: ["o2"] });
    expect(await vote(tomas, "o2")).toEqual({ mine: ["o2"] });
    expect(await tomas.call("GET", `/api/polls/${poll.id}`)).toEqual({ mine: ["o2"] });
    const { message } = await messageRecord(standin, poll.id);
    expect(message.poll).toMatchObject({ voters: 2 });
    expect(message.poll!.options.map((o) => [o.votes, o.voterIds])).toEqual([
      [0, []],
      [2, []],
      [0, []],
    ]);
    expect(await vote(mira, null)).toEqual({ mine: [] });

    await expect(mira.call("DELETE", `/api/polls/${poll.id}/options/o2`)).rejects.toThrow(
      "People voted for that answer, so it stays.",
    );
    await expect(tomas.call("POST", `/api/polls/${poll.id}/close`, {})).rejects.toThrow(
      "Only whoever posted the poll can close or reopen it.",
    );
    await tomas.call("POST", `/api/polls/${poll.id}/options`, { text: "Porto" });
    await expect(
      tomas.call("POST", `/api/polls/${poll.id}/options`, { text: "porto" }),
    ).rejects.toThrow("“porto” is there already.");
    await mira.call("POST", `/api/polls/${poll.id}/close`, {});
    await expect(vote(tomas, "o1")).rejects.toThrow("This poll is closed.");
    await mira.call("POST", `/api/polls/${poll.id}/close`, { reopen: true });
    expect(await vote(tomas, "o4")).toEqual({ mine: ["o4"] });
  });

  test("custom emoji come as a form, need file storage, and are served back", async ({
    standin,
  }) => {
    const mira = await person(standin, "mira@example.com");
    const picture = Buffer.from(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC",
      "base64",
    );
    const add = async (name: string, type = "image/png", bytes: Uint8Array = picture) => {
      const form = new FormData();
      form.append("name", name);
      form.append("file", new Blob([new Uint8Array(bytes)], { type }), "badge.png");
      const reply = await fetch(`${standin.url}/api/emoji`, {
        method: "POST",
        headers: { Authorization: `Bearer ${mira.token}`, "X-Workspace-Id": "w-atlas" },
        body: form,
      });
      return { status: reply.status, body: (await reply.json()) as Record<string, string> };
    };
    expect((await add("badge")).body.error).toMatch(/file storage, which isn't set up/);
    await setCapabilities(standin, { files: true });
    const cases: [string, string, Uint8Array, number, string][] = [
      ["badge", "image/png", picture, 200, ""],
      ["badge", "image/png", picture, 409, "There's already an emoji called :badge:."],
      ["x", "image/png", picture, 400, "Use 2 to 32 lowercase letters, numbers, - or _."],
      ["doc", "application/pdf", picture, 400, "Use a PNG, GIF, WebP or JPEG image."],
      ["big", "image/png", Buffer.alloc(262_145), 400, "That image is over 256 KB."],
    ];
    for (const [name, type, bytes, status, error] of cases) {
      const reply = await add(name, type, bytes);
      expect([name, reply.status, reply.body.error ?? ""]).toEqual([name, status, error]);
    }
    const list = await mira.call<{ name: string; url: string }[]>("GET", "/api/emoji");
    expect(list.map((e) => e.name)).toEqual(["badge"]);
    const served = await fetch(list[0]!.url);
    expect(served.headers.get("content-type")).toBe("image/png");
    expect(Buffer.from(await served.arrayBuffer())).toEqual(picture);
  });

  test("blocks keep their state: approvals, once-only and owners-only controls, required fields", async ({
    standin,
  }) => {
    const { ids } = await seedShowcase(standin);
    const mira = await person(standin, "mira@example.com");
    const nelka = await person(standin, NELKA);
    const id = ids.interactive!;
    const change = (who: typeof mira, block: string, body: object) =>
      who.call("POST", `/api/messages/${id}/blocks/${block}`, body);
    const act = (who: typeof mira, actionId: string) =>
      who.call("POST", `/api/messages/${id}/actions`, {
        blockId: "release-actions",
        actionId,
        state: {},
        clickId: "k3j9x0a2b1",
      });

    await expect(change(nelka, "ship", { op: "approve" })).rejects.toThrow(
      "This isn't yours to approve.",
    );
    await expect(change(mira, "ship", { op: "reject" })).rejects.toThrow(
      "Say why you're rejecting it.",
    );
    await change(mira, "ship", { op: "reject", reason: "Docs aren't ready" });
    expect((await messageRecord(standin, id)).message.blockState!.ship).toEqual({
      decisions: [{ member: mira.memberId, decision: "reject", reason: "Docs aren't ready" }],
      outcome: "rejected",
    });

    await expect(act(mira, "tomas-only")).rejects.toThrow("This isn't yours to answer.");
    await act(mira, "once");
    await expect(act(mira, "once")).rejects.toThrow("You've already done that.");
    await act(nelka, "once");

    expect(
      await mira.call("POST", `/api/messages/${id}/submit`, {
        blockId: "signoff",
        values: { summary: " ", risks: null, env: "staging" },
      }),
    ).toEqual({ errors: { summary: "Fill this in." } });
    await standin.control("PUT", "/_control/messages/results", {
      queue: "block",
      results: [{ toast: "Signed off" }],
    });
    expect(
      await mira.call("POST", `/api/messages/${id}/submit`, {
        blockId: "signoff",
        values: { summary: "All good", risks: null, env: "staging" },
      }),
    ).toEqual({ toast: "Signed off" });
    // The queue is spent: the next answer is empty.
    expect(await act(nelka, "deploy")).toEqual({});
  });

  test("a bulk-seeded room pages back by time without gaps and stays read", async ({ standin }) => {
    const mira = await person(standin, "mira@example.com");
    const design = await roomIdOf(standin, "design");
    const unread = async () =>
      (await mira.call<{ name?: string; unread: number }[]>("GET", "/api/conversations")).find(
        (c) => c.name === "design",
      )!.unread;
    const before = await unread();
    await standin.control("POST", "/_control/messages/bulk", { roomName: "design", count: 3000 });
    const seen = new Set<string>();
    let oldest: string | undefined;
    for (;;) {
      const page = await mira.call<{ id: string; createdAt: string }[]>(
        "GET",
        `/api/rooms/${design}/messages${oldest ? `?before=${encodeURIComponent(oldest)}` : ""}`,
      );
      if (!page.length) break;
      for (const m of page) seen.add(m.id);
      oldest = page[0]!.createdAt;
    }
    // The seeded room had one message of its own; the history comes in read.
    expect(seen.size).toBe(3001);
    expect(await unread()).toBe(before);
  });

  test("link previews come from fixtures only, with their pictures served here", async ({
    standin,
  }) => {
    const mira = await person(standin, "mira@example.com");
    const ask = (url: string) =>
      mira.call<{ preview: { title: string; image: string } }>(
        "GET",
        `/api/link-preview?url=${encodeURIComponent(url)}`,
      );
    const { preview } = await ask("https://example.com/launch-notes/");
    expect(preview.title).toBe("Launch notes: version 2.4");
    expect((await fetch(preview.image)).headers.get("content-type")).toBe("image/png");
    await expect(ask("https://example.com/elsewhere")).rejects.toThrow(
      "There's no preview for that address.",
    );
  });

  test("sending to yourself copies the message into the notes conversation with its origin", async ({
    standin,
  }) => {
    const mira = await person(standin, "mira@example.com");
    const general = await roomIdOf(standin, "general");
    const sent = await mira.call<{ id: string }>("POST", `/api/rooms/${general}/messages`, {
      body: "Remember the launch checklist",
    });
    await mira.call("POST", `/api/messages/${sent.id}/save-to-notes`, {});
    const notes = await mira.call<{ id: string; purpose: string }>("POST", "/api/me/notes", {});
    expect(notes.purpose).toBe("notes");
    const copies = await mira.call<Record<string, unknown>[]>(
      "GET",
      `/api/rooms/${notes.id}/messages`,
    );
    expect(copies).toMatchObject([
      {
        body: "Remember the launch checklist",
        savedFrom: { roomId: general, messageId: sent.id, roomName: "general" },
      },
    ]);
    // Nobody else sees it.
    const tomas = await person(standin, TOMAS);
    await expect(tomas.call("GET", `/api/rooms/${notes.id}/messages`)).rejects.toThrow(
      "That conversation isn't here.",
    );
  });
});

// ---- The client ----

/** Two frames: rows for a new place in the list mount with its scroll event, a frame later. */
const nextFrames = (page: Page) =>
  page.evaluate(
    () =>
      new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))),
  );

test.describe("messages in the app", () => {
  test("a 500-message room: older pages keep the first visible message still, then Jump to latest", async ({
    page,
    standin,
    pageProblems,
  }) => {
    test.slow();
    await standin.control("POST", "/_control/messages/bulk", { roomName: "design", count: 500 });
    await page.setViewportSize({ width: 1200, height: 760 });
    await openSignedIn(page, standin);
    await openRoom(page, "design");
    const main = page.getByRole("main", { name: "Conversation design" });
    await expect(main.getByText(/\(#500\)$/)).toBeVisible();

    // Each older page is held until the view is measured, then lands above without moving
    // what was on screen.
    let release = () => {};
    let asked = 0;
    await page.route(/\/messages\?before=/, async (route) => {
      asked += 1;
      await new Promise<void>((go) => (release = go));
      await route.continue();
    });
    // Only the rows near the view are mounted: the first message is looked for at the top.
    const firstShown = async () => {
      await scrollList(page, "top");
      await nextFrames(page);
      return (await main.getByText(/\(#1\)$/).count()) > 0;
    };
    for (let pages = 0; !(await firstShown()); pages++) {
      expect(pages).toBeLessThan(12);
      await scrollList(page, "top");
      await expect.poll(() => asked).toBe(pages + 1);
      const before = await listGeometry(page);
      release();
      await expect.poll(async () => (await listGeometry(page)).rows).toBeGreaterThan(before.rows);
      const after = await listGeometry(page, before.firstVisible!);
      expect(Math.abs(after.tracked! - before.offset)).toBeLessThanOrEqual(2);
    }
    const jump = page.getByRole("button", { name: "Jump to latest" });
    await expect(jump).toBeVisible();
    await jump.click();
    await expect(main.getByText(/\(#500\)$/)).toBeInViewport();
    await expect(jump).toBeHidden();
    expect((await listGeometry(page)).fromEnd).toBeLessThanOrEqual(80);
    expect(pageProblems).toEqual([]);
  });

  const LONG = (n: number) =>
    `Update ${n} from Nelka:\n\n${Array.from({ length: 12 }, (_, i) => `- point ${i + 1} of ${n}`).join("\n")}`;

  for (const { waited, moves } of [
    { waited: 3_000, moves: false },
    { waited: 4_100, moves: true },
  ]) {
    test(`three messages from Nelka: divider and pill; after ${waited} ms on screen the boundary ${moves ? "moves" : "stays"}`, async ({
      page,
      standin,
    }) => {
      // Forty messages, three long ones and two rooms drawn: a long flow on a busy machine.
      test.slow();
      await standin.control("POST", "/_control/messages/bulk", { roomName: "general", count: 40 });
      await page.setViewportSize({ width: 1200, height: 700 });
      await page.clock.install();
      await openSignedIn(page, standin);
      await openRoom(page, "design");
      const first = await postAs(standin, NELKA, "general", LONG(1));
      await postAs(standin, NELKA, "general", LONG(2));
      await postAs(standin, NELKA, "general", LONG(3));
      await openRoom(page, "general");

      const divider = page.locator(`[id="new-${first}"]`);
      await expect(divider).toHaveAttribute("role", "separator");
      await expect(divider).toHaveAccessibleName("New messages");
      const pill = page.getByTitle("Show where the new messages start");
      await expect(pill).toHaveText(/3 new messages/);
      // Time on screen is counted by the page's own timers, from the click on: the clock
      // stops before it, so the test alone moves it.
      await pauseClock(page);
      await pill.click();
      await expect(divider).toBeInViewport();
      await expect(pill).toBeHidden();
      await page.clock.runFor(waited);
      const fourth = await postAs(standin, NELKA, "general", "One more thing.");
      await expect(row(page, fourth)).toBeAttached();
      if (moves) {
        await expect(page.locator(`[id="new-${fourth}"]`)).toBeAttached();
        await expect(divider).toHaveCount(0);
      } else {
        await expect(divider).toBeAttached();
        await expect(page.locator(`[id="new-${fourth}"]`)).toHaveCount(0);
      }
    });
  }

  test("the new messages pill stays clear of the day's line, with the slash menu open at 1280 × 800", async ({
    page,
    standin,
  }) => {
    await standin.control("POST", "/_control/messages/bulk", { roomName: "general", count: 40 });
    await page.setViewportSize({ width: 1280, height: 800 });
    await openSignedIn(page, standin);
    await openRoom(page, "design");
    for (const n of [1, 2, 3]) await postAs(standin, NELKA, "general", LONG(n));
    await openRoom(page, "general");
    const pill = page.getByTitle("Show where the new messages start");
    await expect(pill).toBeVisible();

    const main = page.getByRole("main", { name: "Conversation general" });
    await main.locator(".pm-composer [contenteditable='true']").first().click();
    await page.keyboard.type("/");
    await expect(page.getByRole("listbox", { name: "Commands" })).toBeVisible();
    await expect(pill).toBeVisible();

    const overlaps = await page.evaluate(() => {
      const pillBox = document.querySelector(".pm-msglist__pill")!.getBoundingClientRect();
      const view = document.querySelector(".pm-msglist__scroller")!.getBoundingClientRect();
      return [...document.querySelectorAll(".pm-msglist__day-label")]
        .map((label) => label.getBoundingClientRect())
        .filter((box) => box.bottom > view.top && box.top < view.bottom)
        .filter(
          (box) =>
            box.left < pillBox.right &&
            pillBox.left < box.right &&
            box.top < pillBox.bottom &&
            pillBox.top < box.bottom,
        ).length;
    });
    expect(overlaps).toBe(0);
  });

  test("react from the picker, find :tada:, take the reaction back", async ({
    page,
    standin,
    pageProblems,
  }) => {
    const { ids } = await seedShowcase(standin);
    const mira = await person(standin, "mira@example.com");
    await openSignedIn(page, standin);
    await openRoom(page, "showcase");
    const target = await hoverActions(page, ids.intro!);
    await target.getByRole("button", { name: "Add reaction" }).click();
    const search = page.getByRole("searchbox", { name: "Search emoji" });
    // The picker opens ready to type.
    await expect(search).toBeFocused();
    await page.keyboard.type(":tada:");
    await page.getByRole("option", { name: "party popper" }).first().click();
    await expect(search).toBeHidden();

    const tada = target.getByRole("button", { name: /^🎉 1, You/ });
    await expect(tada).toHaveAttribute("aria-pressed", "true");
    await expect
      .poll(async () => (await messageRecord(standin, ids.intro!)).message.reactions)
      .toEqual([{ emoji: "🎉", memberIds: [mira.memberId] }]);
    await tada.click();
    await expect(tada).toHaveCount(0);
    await expect
      .poll(async () => (await messageRecord(standin, ids.intro!)).message.reactions)
      .toEqual([]);

    // Clicking someone else's reaction adds yours to it, named first.
    const files = await hoverActions(page, ids.files!);
    await files.getByRole("button", { name: /^🎉 1, Tom/ }).click();
    await expect(files.getByRole("button", { name: /^🎉 2, You and Tom/ })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    expect(beyondHostileParse(pageProblems)).toEqual([]);
  });

  test("a poll: vote, take it back, close, reopen, add an answer", async ({ page, standin }) => {
    const { ids } = await seedShowcase(standin);
    const mira = await person(standin, "mira@example.com");
    await openSignedIn(page, standin);
    await openRoom(page, "showcase");
    const poll = row(page, ids.poll!);
    await poll.scrollIntoViewIfNeeded();
    const lisbon = poll.getByRole("button", { name: /^Lisbon/ });
    const foot = poll.locator(".pm-poll");

    await lisbon.click();
    await expect(poll).toContainText("3 votes · click your answer again to take your vote back");
    await expect
      .poll(async () => (await messageRecord(standin, ids.poll!)).ballots!.o1)
      .toContain(mira.memberId);
    await lisbon.click();
    await expect(poll).toContainText("2 votes · pick one");
    await expect(foot).toHaveClass(/pm-poll--needs/);

    await poll.getByRole("button", { name: "Close poll" }).click();
    await expect(poll).toContainText("2 votes · closed by Mira");
    await expect(foot).toHaveClass(/pm-poll--closed/);
    await expect(lisbon).toBeDisabled();
    await poll.getByRole("button", { name: "Reopen" }).click();
    await expect(lisbon).toBeEnabled();

    await poll.getByRole("button", { name: "Add an answer" }).click();
    const answer = poll.getByRole("textbox", { name: "Another answer" });
    await answer.fill("Oslo");
    await answer.press("Enter");
    await expect(poll.getByRole("button", { name: /^Oslo/ })).toBeVisible();
    expect(
      (await messageRecord(standin, ids.poll!)).message.poll!.options.map((o) => o.text),
    ).toEqual(["Lisbon", "Copenhagen", "Somewhere with mountains", "Oslo"]);
  });

  test("the menu: pin, copy text, mark unread, save, send to yourself, delete with two clicks", async ({
    page,
    standin,
    bridge,
  }) => {
    const copied: string[] = [];
    bridge.handle("plugin:clipboard|write_text", (args) => {
      copied.push((args as { text: string }).text);
    });
    await bridge.install();
    const mira = await person(standin, "mira@example.com");
    await openSignedIn(page, standin);
    await openRoom(page, "general");
    const general = await roomIdOf(standin, "general");
    const { id } = await mira.call<{ id: string }>("POST", `/api/rooms/${general}/messages`, {
      body: "Draft of the **launch** post",
    });
    const more = async (item: RegExp | string) => {
      const target = await hoverActions(page, id);
      await target.getByRole("button", { name: "More actions" }).click();
      await page.getByRole("menuitem", { name: item }).click();
    };
    const toast = (text: string) => page.getByText(text, { exact: true });

    await more("Pin to this conversation");
    await expect(toast("Pinned")).toBeVisible();
    await expect.poll(async () => (await messageRecord(standin, id)).message.pinned).toBe(true);

    await more("Copy text");
    await expect(toast("Text copied")).toBeVisible();
    expect(copied).toEqual(["Draft of the **launch** post"]);

    await more("Mark unread");
    await expect(toast("Marked unread")).toBeVisible();

    const target = await hoverActions(page, id);
    await target.getByRole("button", { name: "Save for later" }).click();
    await expect(toast("Saved for later. Find it in Activity › Saved.")).toBeVisible();
    await expect
      .poll(async () => (await messageRecord(standin, id)).savedBy)
      .toEqual([mira.memberId]);

    await more(/Send to yourself/);
    await expect(toast("Sent to yourself")).toBeVisible();
    const notes = await mira.call<{ id: string }>("POST", "/api/me/notes", {});
    expect(
      await mira.call<{ savedFrom: { messageId: string } }[]>(
        "GET",
        `/api/rooms/${notes.id}/messages`,
      ),
    ).toMatchObject([{ savedFrom: { messageId: id } }]);

    const opened = await hoverActions(page, id);
    await opened.getByRole("button", { name: "More actions" }).click();
    const remove = page.getByRole("menuitem", { name: /Delete message/ });
    await expect(remove).toContainText(/For everyone · (1[45]|under a) min/);
    await remove.click();
    await expect(page.getByRole("menuitem", { name: /Click again to delete/ })).toContainText(
      "For everyone, with its files. It can't be undone.",
    );
    await page.getByRole("menuitem", { name: /Click again to delete/ }).click();
    await expect(row(page, id)).toHaveCount(0);
    await expect(messageRecord(standin, id)).rejects.toThrow("No such message.");
  });

  test("a relay's action answers privately, and another opens its form", async ({
    page,
    standin,
  }) => {
    const { ids } = await seedShowcase(standin);
    await standin.control("PUT", "/_control/messages/results", {
      queue: "relay",
      results: [
        { private: { text: "Three things shipped: **search**, pins and the picker." } },
        {
          open: {
            title: "File a bug",
            callback_id: "bug-form",
            blocks: [
              {
                type: "actions",
                elements: [{ type: "input", action_id: "title", label: "Title" }],
              },
            ],
            submit: "File it",
          },
        },
        {},
      ],
    });
    await openSignedIn(page, standin);
    await openRoom(page, "showcase");
    const run = async (label: string) => {
      const target = await hoverActions(page, ids.mentions!);
      await target.getByRole("button", { name: "More actions" }).click();
      await expect(page.getByText("From relays")).toBeVisible();
      await page.getByRole("menuitem", { name: new RegExp(label) }).click();
      return target;
    };

    const target = await run("Summarise for me");
    await expect(target.getByText("Ledger · only you can see this")).toBeVisible();
    await expect(target.getByText(/Three things shipped/)).toBeVisible();

    await run("File a bug");
    const dialog = page.getByRole("dialog", { name: "File a bug" });
    await expect(dialog).toContainText("Asked by Ledger. What you enter is sent to it.");
    await dialog.getByRole("textbox", { name: "Title" }).fill("Picker loses focus");
    await dialog.getByRole("button", { name: "File it" }).click();
    await expect(dialog).toBeHidden();
    await expect(page.getByText("Sent to Ledger.", { exact: true })).toBeVisible();

    const runs = await callsOf(standin, "message-action");
    expect(runs.map((c) => [c.relayId, c.body?.actionId])).toEqual([
      ["relay-ledger", "summarise"],
      ["relay-ledger", "file-bug"],
    ]);
    for (const c of runs) {
      expect(c.body?.clickId).toMatch(
        /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/,
      );
    }
    expect((await callsOf(standin, "message-action-submit"))[0]!.body).toEqual({
      callbackId: "bug-form",
      values: { title: "Picker loses focus" },
    });
  });

  test("blocks: buttons with the typed state, a danger confirm, a required form, a rejection with a reason, a late answer", async ({
    page,
    standin,
  }) => {
    const { ids } = await seedShowcase(standin);
    await standin.control("PUT", "/_control/messages/results", {
      queue: "block",
      results: [{ toast: "Deploying to staging" }, {}, {}],
    });
    await openSignedIn(page, standin);
    await openRoom(page, "showcase");
    const blocks = row(page, ids.interactive!);
    await blocks.scrollIntoViewIfNeeded();

    await blocks.getByRole("textbox", { name: "Note for the team" }).fill("Ship it carefully");
    await blocks.getByRole("button", { name: "Deploy to staging" }).click();
    await expect(page.getByText("Deploying to staging", { exact: true })).toBeVisible();
    const [deploy] = await callsOf(standin, "block-action");
    expect(deploy!.body).toMatchObject({
      blockId: "release-actions",
      actionId: "deploy",
      value: "staging",
      state: { note: { value: "Ship it carefully" } },
    });
    expect(deploy!.body?.clickId).toMatch(/^[0-9a-z]{1,10}$/);
    await expect(blocks.getByRole("button", { name: "Tomás only" })).toBeDisabled();

    // A danger button asks first; "Cancel" sends nothing.
    await blocks.getByRole("button", { name: "Roll back" }).click();
    const confirm = page.getByRole("dialog", { name: "Roll back?" });
    await expect(confirm).toContainText("Are you sure?");
    await confirm.getByRole("button", { name: "Cancel" }).click();
    await expect(confirm).toBeHidden();
    expect(await callsOf(standin, "block-action")).toHaveLength(1);
    await blocks.getByRole("button", { name: "Roll back" }).click();
    await confirm.getByRole("button", { name: "Roll back" }).click();
    await expect.poll(async () => (await callsOf(standin, "block-action")).length).toBe(2);

    // The sign-off form can't go without its summary.
    const signOff = blocks.getByRole("button", { name: "Sign off" });
    await expect(signOff).toBeDisabled();
    await blocks.getByRole("textbox", { name: "Summary" }).fill("Search and pins");
    await signOff.click();
    await expect.poll(async () => (await callsOf(standin, "block-submit")).length).toBe(1);
    expect((await callsOf(standin, "block-submit"))[0]!.body).toEqual({
      blockId: "signoff",
      values: { summary: "Search and pins", risks: null, env: "staging" },
    });

    await blocks.getByRole("button", { name: "Reject…" }).click();
    const why = page.getByRole("dialog", { name: "Why reject?" });
    await why.getByRole("textbox").fill("Docs aren't ready");
    await why.getByRole("button", { name: /Reject/ }).click();
    await expect(blocks).toContainText("✕ Rejected · “Docs aren't ready”");
    await expect(blocks.getByRole("button", { name: "Approve" })).toHaveCount(0);

    await standin.control("POST", "/_control/messages/block-answer", {
      messageId: ids.interactive,
      email: "mira@example.com",
      result: { private: { text: "Staging is up." } },
    });
    await expect(blocks.getByText("Only you can see this")).toBeVisible();
    await expect(blocks.getByText("Staging is up.")).toBeVisible();
  });

  test("a custom emoji added from a PNG shows in a message", async ({ page, standin }) => {
    await setCapabilities(standin, { files: true });
    const { ids } = await seedShowcase(standin);
    await openSignedIn(page, standin);
    await openRoom(page, "showcase");
    const target = await hoverActions(page, ids.intro!);
    await target.getByRole("button", { name: "Add reaction" }).click();
    await page.getByRole("button", { name: "Add Emoji" }).click();
    const dialog = page.getByRole("dialog", { name: "Add an emoji" });
    await dialog.getByLabel("Picture").setInputFiles({
      name: "Rocket Ship.png",
      mimeType: "image/png",
      buffer: await drawnPng(page, 96, "#d9480f"),
    });
    await expect(dialog.getByRole("textbox", { name: /Name/ })).toHaveValue("rocket-ship");
    await dialog.getByRole("button", { name: "Add emoji" }).click();
    await expect(dialog).toBeHidden();

    const id = await postAs(standin, TOMAS, "showcase", "Launch day :rocket-ship:");
    const glyph = row(page, id).locator('.pm-emoji-custom[data-emoji="rocket-ship"]');
    await expect(glyph).toBeVisible();
    await expect
      .poll(() => glyph.evaluate((el) => getComputedStyle(el).backgroundImage))
      .toMatch(/\/api\/emoji\/[^/]+\/image/);
    // The picture itself is hidden text: nothing of ":rocket-ship:" shows.
    expect(await glyph.evaluate((el) => getComputedStyle(el).color)).toBe("rgba(0, 0, 0, 0)");
  });

  test("the hostile message restyles nothing outside its row, submits nothing, and its links go to the opener", async ({
    page,
    standin,
    bridge,
    pageProblems,
  }) => {
    bridge.handle("plugin:opener|open_url", () => null);
    await bridge.install();
    const outside: string[] = [];
    await page.route("https://evil.example/**", (route) => {
      outside.push(route.request().url());
      return route.abort();
    });
    const { ids } = await seedShowcase(standin);
    await openSignedIn(page, standin);
    await openRoom(page, "showcase");
    const hostile = row(page, ids.hostile!);
    await hostile.scrollIntoViewIfNeeded();
    await expect(hostile).toContainText("Totally normal update");
    const start = page.url();

    const found = await hostile.evaluate((el) => ({
      styles: el.querySelectorAll("style").length,
      forms: el.querySelectorAll("form, input, button[type=submit]").length,
      styled: [...el.querySelectorAll(".pm-body [style], .pm-msg__body [style]")].length,
      ids: [...el.querySelectorAll("[id]")]
        .map((n) => n.id)
        .filter((i) => /^(message|new)-x$/.test(i)),
      fakeMention: el.querySelectorAll('.pm-mention[data-handle="mira-okafor"]').length,
      fakeRoom: el.querySelectorAll('[data-room-id="r-evil"]').length,
      borrowed: el.querySelectorAll(".pm-modal-scrim, .hljs-keyword, [name]").length,
      underline: el.querySelectorAll("u").length,
    }));
    expect(found).toEqual({
      styles: 0,
      forms: 0,
      styled: 0,
      ids: [],
      fakeMention: 0,
      fakeRoom: 0,
      borrowed: 0,
      underline: 1,
    });
    expect(await page.evaluate(() => getComputedStyle(document.body).display)).not.toBe("none");
    const intro = row(page, ids.intro!);
    expect(await intro.evaluate((el) => getComputedStyle(el).backgroundColor)).not.toBe(
      "rgb(255, 0, 0)",
    );
    expect(await page.evaluate(() => document.getElementById("message-x"))).toBeNull();

    await hostile.getByText("a real link").click();
    await expect
      .poll(() => bridge.argsOf("plugin:opener|open_url"))
      .toEqual([{ url: "https://example.com/hostile-link" }]);
    await hostile.getByText("A javascript link").click();
    expect(page.url()).toBe(start);
    expect(bridge.argsOf("plugin:opener|open_url")).toHaveLength(1);
    expect(await page.evaluate(() => (window as { __hostile?: number }).__hostile)).toBeUndefined();
    expect(outside).toEqual([]);
    expect(beyondHostileParse(pageProblems)).toEqual([]);
  });
});

// ---- Pictures for review ----

for (const theme of ["light", "dark"] as const) {
  test(`messages screenshots, ${theme}`, async ({ page, standin, pageProblems }) => {
    await setCapabilities(standin, { files: true });
    const { ids } = await seedShowcase(standin);
    await page.setViewportSize({ width: 1200, height: 860 });
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await openSignedIn(page, standin);
    await openRoom(page, "showcase");
    await expect(row(page, ids.hostile!)).toBeVisible();
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, `messages-showcase-${theme}`);

    // The charts message from its top: it is taller than the window.
    const charts = row(page, ids.charts!);
    await charts.evaluate((el) => el.scrollIntoView({ block: "start" }));
    await expect(charts.locator("svg").first()).toBeVisible();
    await screenshot(page, `messages-charts-${theme}`);

    const target = await hoverActions(page, ids.intro!);
    await target.getByRole("button", { name: "Add reaction" }).click();
    await expect(page.getByRole("listbox", { name: "Emoji" })).toBeVisible();
    await screenshot(page, `messages-picker-${theme}`);
    await page.keyboard.press("Escape");
    expect(beyondHostileParse(pageProblems)).toEqual([]);
  });
}
