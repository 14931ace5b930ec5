// Meetings: making, editing, answering and cancelling them, who is told what, the card in
// their conversation, and the reminder and end-of-occurrence controls.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin, type Who } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

const inMinutes = (n: number) => new Date(Date.now() + n * 60_000).toISOString();

const fields = (over: Record<string, unknown> = {}) => ({
  title: "Icon review",
  description: "",
  startsAt: inMinutes(60),
  durationMinutes: 30,
  timeZone: "Europe/Berlin",
  repeat: null,
  repeatUntil: null,
  remindMinutes: 10,
  notify: true,
  ...over,
});

const ofType = (events: any[], type: string) => events.filter((e) => e.type === type);

describe("meetings", () => {
  const s = freshStandin();

  async function team() {
    await s.control("PUT", "/_control/capabilities", { huddles: true });
    const [mira, tomas, nelka] = await Promise.all([s.as(MIRA), s.as(TOMAS), s.as(NELKA)]);
    const conversations = (await mira.call("GET", "/api/conversations")).body;
    const id = (name: string) => conversations.find((c: { name?: string }) => c.name === name).id;
    return { mira, tomas, nelka, design: id("design") as string };
  }

  const create = (who: Who, body: Record<string, unknown>) =>
    who.call("POST", "/api/meetings", body);

  it("creates one in a room with its card, tells the invited, and edits only by its host", async () => {
    const { mira, tomas, nelka, design } = await team();
    const [toms, nelkas] = [await s.listen(tomas), await s.listen(nelka)];
    const made = await create(mira, {
      ...fields(),
      roomId: design,
      invite: { memberIds: [tomas.memberId] },
    });
    assert.equal(made.status, 200);
    const m = made.body;
    assert.deepEqual(
      [m.roomId, m.hostId, m.myResponse, m.canManage, m.timeZone, m.invitees],
      [
        design,
        mira.memberId,
        "yes",
        true,
        "Europe/Berlin",
        [{ memberId: tomas.memberId, response: "none" }],
      ],
    );
    assert.equal(Date.parse(m.opensAt), Date.parse(m.startsAt) - 5 * 60_000);
    await Promise.all([toms.settle(), nelkas.settle()]);
    // The invitation is news to Tomás only; Nelka, of the room, just sees the meeting.
    const [told] = ofType(toms.events, "meeting.updated");
    assert.deepEqual(
      [told.change, told.meeting.myResponse, told.meeting.canManage],
      ["invited", "none", false],
    );
    const [seen] = ofType(nelkas.events, "meeting.updated");
    assert.equal(seen.change, undefined);
    const card = ofType(nelkas.events, "message.created")[0].message;
    assert.deepEqual(
      [card.id, card.scheduledHuddle.id, card.scheduledHuddle.title],
      [m.cardMessageId, m.id, "Icon review"],
    );
    assert.equal(card.scheduledHuddle.myResponse, undefined);

    // A title-only edit without notifying reaches the card and tells nobody anything new.
    toms.events.length = 0;
    const edited = await mira.call("PATCH", `/api/meetings/${m.id}`, {
      title: "Icons, again",
      notify: false,
    });
    assert.deepEqual([edited.body.title, edited.body.startsAt], ["Icons, again", m.startsAt]);
    await toms.settle();
    assert.equal(ofType(toms.events, "meeting.updated")[0].change, undefined);
    const list = (await tomas.call("GET", `/api/rooms/${design}/messages`)).body;
    assert.equal(
      list.find((x: { id: string }) => x.id === m.cardMessageId).scheduledHuddle.title,
      "Icons, again",
    );

    // Moving it with notify says "moved"; an edit that keeps the time says "invited", edited.
    toms.events.length = 0;
    await mira.call("PATCH", `/api/meetings/${m.id}`, { startsAt: inMinutes(90), notify: true });
    await mira.call("PATCH", `/api/meetings/${m.id}`, {
      description: "Bring sketches",
      notify: true,
    });
    await toms.settle();
    assert.deepEqual(
      ofType(toms.events, "meeting.updated").map((e) => [e.change, e.edited]),
      [
        ["moved", false],
        ["invited", true],
      ],
    );

    const notHost = await tomas.call("PATCH", `/api/meetings/${m.id}`, { title: "Mine" });
    assert.deepEqual([notHost.status, notHost.body.error], [403, "Only its host can change it."]);
  });

  it("refuses fields it can't read", async () => {
    const { mira, design } = await team();
    const cases: [Record<string, unknown>, string][] = [
      [{ title: "  " }, "Give it a title."],
      [{ title: "x".repeat(121) }, "A title is up to 120 characters."],
      [{ description: "x".repeat(2001) }, "A note is up to 2,000 characters."],
      [{ startsAt: "soon" }, "startsAt is a time."],
      [{ startsAt: inMinutes(-30) }, "That time has passed."],
      [{ durationMinutes: 2 }, "durationMinutes is a whole number of minutes, 5 to 1440."],
      [{ timeZone: "Mars/Olympus" }, "That time zone isn't known."],
      [{ repeat: { kind: "weekly", days: [7] } }, "repeat is null or {kind: weekly, days: 0-6}."],
      [{ repeatUntil: "next week" }, "repeatUntil is null or a date (YYYY-MM-DD)."],
      [{ access: "everyone" }, 'access is "invited" or "link".'],
    ];
    for (const [over, error] of cases) {
      const res = await create(mira, {
        ...fields(over),
        roomId: design,
        invite: { memberIds: [] },
      });
      assert.deepEqual([res.status, res.body.error], [400, error], JSON.stringify(over));
    }
    const alone = await create(mira, { ...fields(), invite: { memberIds: [] } });
    assert.deepEqual([alone.status, alone.body.error], [400, "Pick at least one person."]);
  });

  it("gives a meeting without a room its own conversation; invites, answers and uninvites", async () => {
    const { mira, tomas, nelka } = await team();
    const m = (await create(mira, { ...fields(), invite: { memberIds: [tomas.memberId] } })).body;
    const own = (await tomas.call("GET", "/api/conversations")).body.find(
      (c: { id: string }) => c.id === m.roomId,
    );
    assert.equal(own.kind, "dm");
    assert.equal((await nelka.call("GET", `/api/meetings/${m.id}`)).status, 404);

    const nelkas = await s.listen(nelka);
    const invited = (
      await mira.call("POST", `/api/meetings/${m.id}/invitees`, { memberIds: [nelka.memberId] })
    ).body;
    assert.equal(invited.invitees.length, 2);
    const answered = await nelka.call("POST", `/api/meetings/${m.id}/rsvp`, { response: "maybe" });
    assert.deepEqual([answered.body.myResponse, answered.body.canManage], ["maybe", false]);
    const badAnswer = await nelka.call("POST", `/api/meetings/${m.id}/rsvp`, { response: "none" });
    assert.equal(badAnswer.status, 400);
    const host = await mira.call("POST", `/api/meetings/${m.id}/rsvp`, { response: "no" });
    assert.deepEqual([host.status, host.body.error], [400, "You're hosting it."]);

    await mira.call("DELETE", `/api/meetings/${m.id}/invitees/${nelka.memberId}`);
    await nelkas.settle();
    assert.equal(nelkas.events[0].change, "invited");
    assert.deepEqual(ofType(nelkas.events, "meeting.removed"), [
      { type: "meeting.removed", meetingId: m.id },
    ]);
    assert.equal((await nelka.call("GET", `/api/meetings/${m.id}`)).status, 404);
  });

  it("cancels for everyone, leaving a huddle under way running, and refuses joins after", async () => {
    const { mira, tomas } = await team();
    const m = await s.control("POST", "/_control/huddles/meetings", {
      room: "design",
      host: "mira",
      invitees: ["tomas"],
    });
    const joined = (await mira.call("POST", `/api/meetings/${m.id}/join`, { client: "desktop" }))
      .body;
    const toms = await s.listen(tomas);
    const cancelled = await mira.call("POST", `/api/meetings/${m.id}/cancel`, { endLive: false });
    assert.equal(cancelled.body.status, "cancelled");
    await toms.settle();
    const told = ofType(toms.events, "meeting.updated")[0];
    assert.deepEqual([told.change, told.meeting.status], ["cancelled", "cancelled"]);
    const card = ofType(toms.events, "message.updated").find((e) => e.message.scheduledHuddle);
    assert.equal(card.message.scheduledHuddle.status, "cancelled");
    assert.equal((await mira.call("GET", `/api/huddles/${joined.huddle.id}`)).body.status, "live");
    const again = await tomas.call("POST", `/api/meetings/${m.id}/join`, {});
    assert.deepEqual([again.status, again.body.error], [409, "This meeting was cancelled."]);
    const edit = await mira.call("PATCH", `/api/meetings/${m.id}`, { title: "Back on" });
    assert.equal(edit.status, 409);
  });

  it("resets the link for the host and shows it only to those invited", async () => {
    const { mira, tomas, nelka, design } = await team();
    const m = (
      await create(mira, {
        ...fields({ access: "link" }),
        roomId: design,
        invite: { memberIds: [tomas.memberId] },
      })
    ).body;
    const reset = (await mira.call("POST", `/api/meetings/${m.id}/link/reset`, {})).body;
    assert.notEqual(reset.link, m.link);
    assert.equal((await tomas.call("GET", `/api/meetings/${m.id}`)).body.link, reset.link);
    assert.equal((await nelka.call("GET", `/api/meetings/${m.id}`)).body.link, null);
    assert.equal((await tomas.call("POST", `/api/meetings/${m.id}/link/reset`, {})).status, 403);
  });

  it("sends reminders to those who haven't said no, and ends occurrences", async () => {
    const { mira, tomas, nelka } = await team();
    const m = await s.control("POST", "/_control/huddles/meetings", {
      room: "design",
      host: "mira",
      invitees: ["tomas", "nelka"],
      startsInMinutes: 2,
      repeatDays: [0, 1, 2, 3, 4, 5, 6],
    });
    await nelka.call("POST", `/api/meetings/${m.id}/rsvp`, { response: "no" });
    const [toms, nelkas] = [await s.listen(tomas), await s.listen(nelka)];
    const sent = await s.control("POST", `/_control/huddles/meetings/${m.id}/remind`, {
      kind: "start",
    });
    assert.equal(sent.sent, 1);
    await Promise.all([toms.settle(), nelkas.settle()]);
    const [reminder] = ofType(toms.events, "meeting.reminder");
    assert.deepEqual(
      [reminder.kind, reminder.occurrenceAt, reminder.meeting.id, reminder.meeting.myResponse],
      ["start", m.startsAt, m.id, "none"],
    );
    assert.deepEqual(ofType(nelkas.events, "meeting.reminder"), []);

    // Without a huddle, the occurrence just ends now and stays as it was.
    const ended = await s.control("POST", `/_control/huddles/meetings/${m.id}/end`);
    assert.ok(Date.parse(ended.endsAt) <= Date.now());
    assert.equal(ended.huddleId, m.huddleId);
    // With one, the huddle ends and a repeating meeting moves on to its next day.
    const joined = (await mira.call("POST", `/api/meetings/${m.id}/join`, {})).body;
    const next = await s.control("POST", `/_control/huddles/meetings/${m.id}/end`);
    assert.equal((await mira.call("GET", `/api/huddles/${joined.huddle.id}`)).body.status, "ended");
    assert.deepEqual([next.huddleId, next.state], [null, "scheduled"]);
    const gap = Date.parse(next.startsAt) - Date.parse(ended.startsAt);
    assert.ok(gap > 22 * 3_600_000 && gap < 26 * 3_600_000, `moved by ${gap} ms`);
  });
});
