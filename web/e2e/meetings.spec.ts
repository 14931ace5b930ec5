// Scheduled meetings against the stand-in: the card a meeting leaves in its conversation, the
// answer, edits and cancellation reaching it, the reminders with their ring, and a meeting that
// passed without a huddle on the Huddles page. Meetings are made through the server as Mira.
import type { Page } from "@playwright/test";
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, pauseClock, test } from "./fixtures";
import { bothThemes, huddlesOn } from "./huddles/app";
import { fakeMediaLaunch } from "./huddles/media";
import { miraSchedules, type StoredMeeting } from "./meetings-fixtures";
import { openRoom, openSignedIn } from "./messages-fixtures";

test.use({ launchOptions: fakeMediaLaunch });

type Meeting = StoredMeeting;

const meetingCard = (page: Page) => page.locator(".hd-meeting");

/**
 * Counts the sounds the page plays, by file name: the app decodes each file once and starts a
 * buffer source for every play.
 */
async function listenForSounds(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const w = window as unknown as { __played: string[] };
    w.__played = [];
    const names = new WeakMap<object, string>();
    const fetched = window.fetch;
    window.fetch = async (input, init) => {
      const response = await fetched(input, init);
      const url = typeof input === "string" ? input : input instanceof URL ? input.href : input.url;
      const name = /\/sounds\/([\w-]+)\.wav$/.exec(url)?.[1];
      if (!name) return response;
      const bytes = await response.arrayBuffer();
      names.set(bytes, name);
      return {
        ok: response.ok,
        status: response.status,
        arrayBuffer: async () => bytes,
      } as Response;
    };
    const decode = AudioContext.prototype.decodeAudioData;
    AudioContext.prototype.decodeAudioData = async function (this: AudioContext, bytes) {
      const name = names.get(bytes);
      const buffer = await decode.call(this, bytes);
      if (name) names.set(buffer, name);
      return buffer;
    };
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (this: AudioBufferSourceNode, ...args) {
      w.__played.push((this.buffer && names.get(this.buffer)) ?? "?");
      return start.apply(this, args);
    };
  });
}

const rings = (page: Page) =>
  page.evaluate(
    () =>
      (window as unknown as { __played: string[] }).__played.filter((n) => n === "huddle-ring")
        .length,
  );

test.describe("meetings", () => {
  test.beforeEach(({ context, standin }) => huddlesOn(context, standin));

  test("Tomás answers on the card; a title-only edit and a cancellation for everyone reach it", async ({
    page,
    standin,
  }) => {
    const { mira, meeting } = await miraSchedules(standin);
    await openSignedIn(page, standin, TOMAS);
    await openRoom(page, "general");
    const card = meetingCard(page);
    await expect(card).toContainText("Design review");
    await expect(card).toContainText("Mira Okafor is hosting · 1 hasn't answered");
    await expect(card).toContainText("Icons for the new sidebar.");
    await expect(card).toContainText("in 2 hours");
    await expect(card.getByRole("button", { name: "Edit" })).toHaveCount(0);
    await card.scrollIntoViewIfNeeded();
    await bothThemes(page, "meeting-card");

    await card.getByRole("button", { name: "Going" }).click();
    await expect(card.getByRole("button", { name: "Going" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    await expect(card).toContainText("Mira Okafor is hosting · 1 going");
    const answered = await mira.call<Meeting>("GET", `/api/meetings/${meeting.id}`);
    expect(answered.invitees).toEqual([{ memberId: expect.any(String), response: "yes" }]);

    await mira.call("PATCH", `/api/meetings/${meeting.id}`, {
      title: "Design review: icons",
      notify: false,
    });
    await expect(card).toContainText("Design review: icons");
    await expect(card).toContainText("in 2 hours");

    await mira.call("POST", `/api/meetings/${meeting.id}/cancel`, { endLive: false });
    await expect(card).toContainText(/Cancelled · /);
    await expect(card.locator("s")).toHaveText("Design review: icons");
    await expect(card.getByRole("group", { name: "Are you going?" })).toHaveCount(0);
    await expect(card).not.toContainText("in 2 hours");
  });

  test("Mira cancels for everyone from her card, asking the server to leave any huddle under way", async ({
    page,
    standin,
  }) => {
    const { meeting } = await miraSchedules(standin);
    await openSignedIn(page, standin, MIRA);
    await openRoom(page, "general");
    const card = meetingCard(page);
    await expect(card).toContainText("You're hosting · 1 hasn't answered");
    await expect(card.getByRole("group", { name: "Are you going?" })).toHaveCount(0);
    await card.getByRole("button", { name: "Cancel", exact: true }).click();
    await card.getByRole("button", { name: "Cancel it for everyone" }).click();
    await expect(card).toContainText(/Cancelled · /);
    await expect(card.getByRole("button", { name: "Edit" })).toHaveCount(0);
    const { calls } = await standin.control<{
      calls: { method: string; path: string; body: unknown }[];
    }>("GET", "/_control/recorded?prefix=/api/meetings");
    expect(calls.filter((c) => c.path.endsWith("/cancel")).map((c) => [c.path, c.body])).toEqual([
      [`/api/meetings/${meeting.id}/cancel`, { endLive: false }],
    ]);
  });

  test("reminders show beside the rings; a start one rings every 3.2 s for 32 s until dismissed", async ({
    page,
    standin,
  }) => {
    await listenForSounds(page);
    await page.clock.install();
    const meeting = await standin.control<Meeting>("POST", "/_control/huddles/meetings", {
      room: "general",
      host: "Mira",
      title: "Design review",
      startsInMinutes: 5,
      invitees: ["Tomás"],
    });
    await openSignedIn(page, standin, TOMAS);
    // A click first: the page may play sounds once someone has used it.
    await openRoom(page, "general");

    await standin.control("POST", `/_control/huddles/meetings/${meeting.id}/remind`, {
      kind: "before",
    });
    const before = page.getByRole("region", { name: "Design review is about to start" });
    await expect(before).toContainText(/Starts in [45] minutes · #general/);
    expect(await rings(page)).toBe(0);

    // From the start reminder on, the page's time moves only when the test moves it: on a busy
    // machine the real seconds a step takes would ring on their own.
    await pauseClock(page);
    await standin.control("POST", `/_control/huddles/meetings/${meeting.id}/remind`, {
      kind: "start",
    });
    const start = page.getByRole("region", { name: "Design review is starting now" });
    await expect(start).toContainText("Starting now");
    await expect(start).toContainText("Mira Okafor is hosting · #general");
    await expect(start.getByRole("button", { name: "Join" })).toBeVisible();
    await expect(before).toHaveCount(0);
    await expect.poll(() => rings(page)).toBe(1);
    await page.clock.runFor(3_200);
    await expect.poll(() => rings(page)).toBe(2);
    await page.clock.runFor(60_000);
    await expect.poll(() => rings(page)).toBe(10);

    // The pictures need frames, which a paused clock holds back; the rings have ended.
    await page.clock.resume();
    await bothThemes(page, "meeting-reminder");
    await start.getByRole("button", { name: "Dismiss" }).click();
    await expect(start).toHaveCount(0);
  });

  test("a meeting that passed without a huddle shows in the Huddles page's history", async ({
    page,
    standin,
  }) => {
    await page.clock.install();
    await standin.control("POST", "/_control/huddles/meetings", {
      room: "general",
      host: "Mira",
      title: "Planning that nobody came to",
      startsInMinutes: -40,
      durationMinutes: 30,
    });
    await openSignedIn(page, standin, MIRA);
    await page.getByRole("button", { name: /^Huddles/ }).click();
    const main = page.getByRole("main", { name: "Huddles" });
    await expect(main.getByRole("heading", { name: "History" })).toBeVisible();
    // The record of passed meetings is kept every 30 s.
    await page.clock.fastForward(30_000);
    const row = main
      .locator(".hd-row--history")
      .filter({ hasText: "Planning that nobody came to" });
    await expect(row).toContainText("Nobody joined · You were hosting");
    await expect(row).toContainText("#general");
  });
});
