// Scheduling a huddle from a room: another time zone, tomorrow, someone from outside the room,
// and what the stand-in keeps of it.
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, test } from "./fixtures";
import { bothThemes, huddlesOn } from "./huddles/app";
import { miraSchedules, type StoredMeeting } from "./meetings-fixtures";
import { openRoom, openSignedIn, person, roomIdOf } from "./messages-fixtures";

test.use({ timezoneId: "America/New_York", viewport: { width: 1280, height: 960 } });

/** 10:00 tomorrow in Tokyo (no daylight saving there), as an instant. */
function tomorrowTenInTokyo(now: Date): string {
  const [y, m, d] = new Intl.DateTimeFormat("en-CA", { timeZone: "Asia/Tokyo" })
    .format(now)
    .split("-")
    .map(Number);
  return new Date(Date.UTC(y!, m! - 1, d! + 1, 1, 0)).toISOString();
}

test.describe("the scheduling dialog", () => {
  test.beforeEach(({ context, standin }) => huddlesOn(context, standin));

  test("schedules tomorrow in Tokyo from #design, inviting someone outside it", async ({
    page,
    standin,
  }) => {
    const [mira, tomas] = await Promise.all([person(standin, MIRA), person(standin, TOMAS)]);
    const designId = await roomIdOf(standin, "design");
    await openSignedIn(page, standin, MIRA);
    await openRoom(page, "design");
    await page.getByRole("button", { name: "Schedule a huddle" }).click();

    const dialog = page.getByRole("dialog", { name: "Schedule a huddle" });
    await expect(dialog.getByLabel("Title")).toHaveValue("Huddle in #design");
    await expect(dialog).toContainText("Times in America/New York (yours).");
    await bothThemes(page, "meetings-schedule-when");

    await dialog.getByLabel("Title").fill("Planning across zones");
    await dialog.getByRole("button", { name: "Change" }).click();
    await dialog.getByRole("button", { name: "Time zone" }).click();
    // The list takes the keys once it shows: Escape closes it and leaves the dialog open.
    await expect(page.getByRole("listbox")).toBeFocused();
    await page.keyboard.press("Escape");
    await expect(page.getByRole("listbox")).toHaveCount(0);
    await expect(dialog).toBeVisible();
    await dialog.getByRole("button", { name: "Time zone" }).click();
    await page.getByRole("option", { name: "Asia/Tokyo", exact: true }).click();
    await expect(dialog.getByRole("button", { name: "Time zone" })).toHaveText("Asia/Tokyo");
    await dialog.getByRole("button", { name: "Tomorrow", exact: true }).click();
    await dialog.getByRole("tab", { name: "Morning" }).click();
    await dialog.getByRole("button", { name: "10:00 AM", exact: true }).click();
    await expect(dialog.locator(".hd-sched__summary")).toContainText("10:00 AM–10:30 AM · 30 min");

    await dialog.getByRole("button", { name: "Who's coming" }).click();
    await expect(dialog).toContainText("It lives in #design");
    const search = dialog.getByRole("searchbox", { name: "Search people by name" });
    await search.fill(tomas.name.split(" ")[0]!);
    await search.press("Enter");
    await expect(dialog).toContainText(
      `${tomas.name} isn't in #design, so joins as a guest: in the call, without the conversation.`,
    );
    await expect(dialog.getByRole("checkbox", { name: /Notify everyone invited/ })).toBeChecked();
    await expect(dialog.locator(".hd-sched__summary")).toHaveText("1 invited");
    await bothThemes(page, "meetings-schedule-who");

    const scheduledAt = new Date();
    await dialog.getByRole("button", { name: "Schedule it" }).click();
    await expect(dialog).toBeHidden();
    await expect(
      page.getByText(/^Planning across zones is on for .* Everyone invited has been told\.$/),
    ).toBeVisible();

    const stored = (await mira.call<StoredMeeting[]>("GET", "/api/meetings")).find(
      (m) => m.title === "Planning across zones",
    );
    expect(stored).toMatchObject({
      roomId: designId,
      startsAt: new Date(tomorrowTenInTokyo(scheduledAt)).toISOString(),
      durationMinutes: 30,
      timeZone: "Asia/Tokyo",
      repeat: null,
      remindMinutes: 10,
    });
    expect(stored!.invitees.map((i) => i.memberId)).toEqual([tomas.memberId]);
    // Tomás sees it though he isn't in the room.
    const his = await tomas.call<StoredMeeting[]>("GET", "/api/meetings");
    expect(his.map((m) => m.id)).toContain(stored!.id);
  });
  test("edits a meeting from its card without telling anyone of a new title", async ({
    page,
    standin,
  }) => {
    const { mira, tomas, meeting: made } = await miraSchedules(standin);
    await openSignedIn(page, standin, MIRA);
    await openRoom(page, "general");
    await page.locator(".hd-meeting").getByRole("button", { name: "Edit" }).click();

    const dialog = page.getByRole("dialog", { name: "Edit huddle" });
    await expect(dialog).toContainText("Times in Europe/Berlin.");
    await dialog.getByLabel("Title").fill("Design review, second round");
    await dialog.getByRole("button", { name: "Who's coming" }).click();
    await expect(dialog.getByRole("button", { name: /^Remove Tomás/ })).toBeVisible();
    const notify = dialog.getByRole("checkbox", {
      name: /Let everyone invited know about the change/,
    });
    await expect(notify).not.toBeChecked();
    await dialog.getByRole("button", { name: "Save" }).click();
    await expect(dialog).toBeHidden();
    await expect(page.getByText("Saved Design review, second round.")).toBeVisible();
    await expect(page.locator(".hd-meeting")).toContainText("Design review, second round");

    const stored = await mira.call<StoredMeeting>("GET", `/api/meetings/${made.id}`);
    expect(stored).toMatchObject({
      title: "Design review, second round",
      startsAt: made.startsAt,
      timeZone: "Europe/Berlin",
    });
    expect(stored.invitees.map((i) => i.memberId)).toEqual([tomas.memberId]);
  });
});
