// Huddles with voice: an added agent's call (its adder's minutes, its work in the huddle's
// thread, its end taking the agent out) and the notes (lines, stills, pages, the agents'
// corrections and people's decisions, and who is refused what).
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { jpegSize } from "./huddleNotes.ts";
import { freshStandin, type Who } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

/** The smallest JPEG header that names its size: 32 × 18. */
const STILL = `data:image/jpeg;base64,${Buffer.from([
  0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0x00, 0x00, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x12, 0x00,
  0x20, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xd9,
]).toString("base64")}`;

describe("huddles with voice", () => {
  const s = freshStandin();

  async function inHuddle() {
    await s.control("PUT", "/_control/capabilities", { huddles: true, voice: true });
    const [mira, tomas] = await Promise.all([s.as(MIRA), s.as(TOMAS)]);
    const conversations = (await mira.call("GET", "/api/conversations")).body;
    const general = conversations.find((c: { name?: string }) => c.name === "general").id;
    const { huddle } = (await mira.call("POST", "/api/huddles", { roomId: general })).body;
    await tomas.call("POST", `/api/huddles/${huddle.id}/join`, {});
    const members = (await mira.call("GET", "/api/members")).body;
    const scout = members.find((m: { handle: string }) => m.handle === "scout").id as string;
    return { mira, tomas, huddle, scout, h: `/api/huddles/${huddle.id}` };
  }

  it("gives an added agent a call on its adder's minutes, whose end takes it out", async () => {
    const { mira, huddle, scout, h } = await inHuddle();
    await s.control("PUT", "/_control/voice/used", { member: "Mira", minutes: 55 });
    const added = (await mira.call("POST", `${h}/agents`, { agentId: scout })).body;
    assert.equal(added.call.maxSeconds, 300);
    assert.match(added.voice.url, /\/api\/voice\/realtime\/calls$/);
    assert.ok(added.voice.clientSecret);
    const call = `/api/voice/calls/${added.call.id}`;
    const record = (await mira.call("GET", call)).body;
    assert.deepEqual(
      [record.purpose, record.agentId, record.status],
      ["huddle", scout, "connecting"],
    );

    // Work goes into the huddle's thread, marked as asked in the huddle.
    const action = (await mira.call("POST", `${call}/work`, { request: "Summarise this" })).body;
    const thread = (await mira.call("GET", `/api/messages/${huddle.cardMessageId}/thread`)).body;
    const asked = thread.replies.find((m: { id: string }) => m.id === action.messageId);
    assert.deepEqual(asked.voice, { callId: added.call.id, huddleId: huddle.id });

    // The adder's app hanging up takes the agent out of the huddle.
    await mira.call("POST", `${call}/end`, { reason: "time_limit", turns: [] });
    assert.deepEqual((await mira.call("GET", h)).body.agents, []);

    // Taking an agent out ends its call.
    const again = (await mira.call("POST", `${h}/agents`, { agentId: scout })).body;
    await mira.call("DELETE", `${h}/agents/${scout}`);
    const ended = (await mira.call("GET", `/api/voice/calls/${again.call.id}`)).body;
    assert.deepEqual([ended.status, ended.endReason], ["ended", "hung_up"]);

    await s.control("PUT", "/_control/voice/used", { member: "Mira", minutes: 60 });
    const out = await mira.call("POST", `${h}/agents`, { agentId: scout });
    assert.deepEqual([out.status, out.body.error], [409, "You're out of today's call minutes."]);
    assert.deepEqual((await mira.call("GET", h)).body.agents, []);
  });

  it("keeps the taker's lines once each, with names, stills and pages", async () => {
    const { mira, tomas, huddle, h } = await inHuddle();
    await mira.call("POST", `${h}/notes`, {});
    const listen = (await mira.call("POST", `${h}/notes/listen`, {})).body;
    assert.match(listen.connect.url, /\/api\/voice\/realtime\/calls$/);
    assert.ok(Date.parse(listen.renewAt) > Date.now());

    const line = (id: string, speaker: string, text: string) => ({
      id,
      speaker,
      text,
      startedAt: "2026-01-01T10:00:00.000Z",
      endedAt: "2026-01-01T10:00:02.000Z",
    });
    const batch = [
      line("s1-a:i1", mira.memberId, "  Shall we   start? "),
      line("s2-b:i1", tomas.memberId, "Yes"),
      line("s2-b:i2", tomas.memberId, "   "),
    ];
    await mira.call("POST", `${h}/notes/lines`, { lines: batch });
    // A batch sent again after a lost answer is kept once.
    await mira.call("POST", `${h}/notes/lines`, { lines: batch });
    await tomas.call("POST", `${h}/notes/screen`, { image: STILL });
    const read = (await tomas.call("GET", `${h}/notes`)).body;
    const members = (await mira.call("GET", "/api/members")).body;
    const name = (who: Who) =>
      members.find((m: { id: string }) => m.id === who.memberId).displayName as string;
    assert.deepEqual(
      read.lines.map((l: any) => [l.id, l.kind, l.speakerName, l.text]),
      [
        [1, "speech", name(mira), "Shall we start?"],
        [2, "speech", name(tomas), "Yes"],
        [3, "screen", name(tomas), `A still of ${name(tomas)}'s screen (32 × 18).`],
      ],
    );
    assert.equal((await mira.call("GET", h)).body.notes.lines, 3);

    const many = Array.from({ length: 50 }, (_, i) => line(`s3:i${i}`, mira.memberId, `L${i}`));
    await mira.call("POST", `${h}/notes/lines`, { lines: many });
    await mira.call("POST", `${h}/notes/lines`, {
      lines: many.map((l) => ({ ...l, id: `${l.id}b` })),
    });
    const first = (await mira.call("GET", `${h}/notes?after=0`)).body;
    assert.deepEqual([first.lines.length, first.more], [100, true]);
    const rest = (await mira.call("GET", `${h}/notes?after=100`)).body;
    assert.deepEqual(
      [rest.lines.map((l: { id: number }) => l.id), rest.more],
      [[101, 102, 103], false],
    );
    const tooMany = await mira.call("POST", `${h}/notes/lines`, { lines: [...many, many[0]] });
    assert.deepEqual(
      [tooMany.status, tooMany.body.error],
      [400, "Send at most 50 lines at a time."],
    );
    const notJpeg = await tomas.call("POST", `${h}/notes/screen`, {
      image: "data:image/png;base64,iVBORw0KGgo=",
    });
    assert.deepEqual(
      [notJpeg.status, notJpeg.body.error],
      [400, "Send the still as a JPEG data URL."],
    );
    const kept = await s.control("GET", `/_control/huddles/${huddle.id}/notes`);
    assert.deepEqual(
      kept.stills.map((x: any) => [x.by, x.width, x.height]),
      [[tomas.memberId, 32, 18]],
    );
  });

  it("takes agents' corrections through their call and people's decisions on them", async () => {
    const { mira, tomas, huddle, h, scout } = await inHuddle();
    await mira.call("POST", `${h}/notes`, {});
    await mira.call("POST", `${h}/notes/lines`, {
      lines: [{ id: "s1:i1", speaker: tomas.memberId, text: "Ship it on Fryday" }],
    });
    const { call } = (await mira.call("POST", `${h}/agents`, { agentId: scout })).body;
    const notes = `/api/voice/calls/${call.id}/notes`;
    assert.deepEqual(
      (await mira.call("GET", `${notes}?after=0`)).body.lines.map((l: any) => l.text),
      ["Ship it on Fryday"],
    );
    const cases: [unknown, number, string][] = [
      [{ correction: " " }, 400, "Say what the correction is."],
      [{ correction: "Friday" }, 400, "Say which line the correction is for, or what it's about."],
      [{ correction: "Friday", line: 9 }, 404, "There's no line 9 in the notes."],
    ];
    for (const [body, status, error] of cases) {
      const reply = await mira.call("POST", `${notes}/suggestions`, body);
      assert.deepEqual([reply.status, reply.body.error], [status, error]);
    }
    const fix = (
      await mira.call("POST", `${notes}/suggestions`, {
        correction: "Ship it on Friday",
        line: 1.7,
        why: "  Spelling ",
      })
    ).body;
    assert.deepEqual(
      [fix.suggestion.lineId, fix.suggestion.agentId, fix.suggestion.why, fix.suggestion.status],
      [1, scout, "Spelling", "open"],
    );
    assert.equal(typeof fix.result, "string");
    // Another's call isn't theirs to use.
    assert.equal((await tomas.call("GET", notes)).status, 404);

    const decide = (who: Who, status: string) =>
      who.call("POST", `${h}/notes/suggestions/${fix.suggestion.id}`, { status });
    assert.equal((await decide(tomas, "maybe")).status, 400);
    const accepted = (await decide(tomas, "accepted")).body;
    assert.deepEqual([accepted.status, accepted.decidedBy], ["accepted", tomas.memberId]);
    const twice = await decide(mira, "dismissed");
    assert.deepEqual(
      [twice.status, twice.body.error],
      [409, "That correction was already accepted."],
    );
    const read = (await mira.call("GET", `${h}/notes`)).body;
    assert.deepEqual(
      read.suggestions.map((x: any) => [x.status, x.decidedBy]),
      [["accepted", tomas.memberId]],
    );

    const written = await s.control("POST", `/_control/huddles/${huddle.id}/notes/write`, {});
    assert.match(written.body, /Ship it on Fryday/);
    assert.ok(written.writtenAt);

    await mira.call("POST", `/api/voice/calls/${call.id}/end`, { reason: "hung_up" });
    const over = await mira.call("GET", notes);
    assert.deepEqual([over.status, over.body.error], [409, "That call is over."]);
  });

  it("refuses the taker's app once notes pause, stop or lose the voice service", async () => {
    const { mira, tomas, h } = await inHuddle();
    const lines = { lines: [{ id: "x:1", speaker: mira.memberId, text: "Hi" }] };
    await mira.call("POST", `${h}/notes`, {});
    const notTaker = await tomas.call("POST", `${h}/notes/listen`, {});
    assert.deepEqual(
      [notTaker.status, notTaker.body.error],
      [409, "Your app isn't taking this huddle's notes."],
    );
    await s.control("PUT", "/_control/capabilities", { voice: false });
    for (const path of ["listen", "lines"]) {
      const off = await mira.call("POST", `${h}/notes/${path}`, path === "lines" ? lines : {});
      assert.equal(off.status, 403, path);
    }
    await s.control("PUT", "/_control/capabilities", { voice: true });
    await mira.call("DELETE", `${h}/notes`);
    assert.equal((await mira.call("POST", `${h}/notes/lines`, lines)).status, 409);
    assert.equal((await tomas.call("POST", `${h}/notes/screen`, { image: STILL })).status, 409);
    // The taker leaving pauses them: its app is refused, and someone else may resume.
    await mira.call("POST", `${h}/notes`, {});
    await mira.call("POST", `${h}/leave`, {});
    assert.equal((await mira.call("POST", `${h}/notes/listen`, {})).status, 409);
    const resumed = (await tomas.call("POST", `${h}/notes`, {})).body.notes;
    assert.deepEqual([resumed.status, resumed.by], ["on", tomas.memberId]);
    await tomas.call("POST", `${h}/leave`, {});
    const ended = await tomas.call("POST", `${h}/notes/lines`, lines);
    assert.deepEqual([ended.status, ended.body.error], [409, "That huddle has ended."]);
    assert.equal((await tomas.call("POST", `/api/huddles/h-none/notes/listen`, {})).status, 404);
  });

  it("reads a JPEG's size from its frame header", () => {
    assert.deepEqual(jpegSize(Buffer.from(STILL.split(",")[1]!, "base64")), {
      width: 32,
      height: 18,
    });
    assert.equal(jpegSize(Buffer.from("not a jpeg")), null);
  });
});
