// Huddles: starting and joining behind the settings, who sees and may join them, rings, a
// second join replacing the first, guests, moves, endings, history pages, meetings, agents
// and notes; events reach the members concerned and nobody else.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin, mediaClient, type Who } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

const huddleEvents = (events: any[]) => events.filter((e) => e.type.startsWith("huddle."));

describe("huddles", () => {
  const s = freshStandin();

  async function team({ on = true } = {}) {
    if (on) await s.control("PUT", "/_control/capabilities", { huddles: true });
    const [mira, tomas, nelka] = await Promise.all([s.as(MIRA), s.as(TOMAS), s.as(NELKA)]);
    const conversations = (await mira.call("GET", "/api/conversations")).body;
    const id = (name: string) => conversations.find((c: { name?: string }) => c.name === name).id;
    const dm = conversations.find((c: { kind: string }) => c.kind === "dm").id as string;
    return { mira, tomas, nelka, general: id("general"), design: id("design"), dm };
  }

  const start = (who: Who, roomId: string) =>
    who.call("POST", "/api/huddles", { roomId, client: "desktop" });
  const join = (who: Who, id: string) =>
    who.call("POST", `/api/huddles/${id}/join`, { client: "desktop" });
  const ids = (list: { memberId: string }[]) => list.map((p) => p.memberId);

  it("starts once the owner turns huddles on, and leaves a card that ends with it", async () => {
    const { mira, tomas, general } = await team({ on: false });
    const off = await start(mira, general);
    assert.deepEqual([off.status, off.body.error], [409, "Huddles are off in this workspace."]);

    const path = "/api/workspace/settings/huddles";
    const notOwner = await tomas.call("GET", path);
    assert.deepEqual(
      [notOwner.status, notOwner.body.error],
      [403, "Only workspace owners can change this."],
    );
    const settings = (await mira.call("GET", path)).body;
    assert.deepEqual(settings, {
      enabled: false,
      serverReady: true,
      reachable: true,
      url: `${s.url().replace(/^http/, "ws")}/media`,
      problem: null,
      linkGuests: false,
    });
    await s.control("PUT", "/_control/huddles/server", { ready: false });
    const notReady = await mira.call("PUT", path, { enabled: true });
    assert.deepEqual(
      [notReady.status, notReady.body.error],
      [409, "This server isn't set up for huddles yet."],
    );
    await s.control("PUT", "/_control/huddles/server", { ready: true, reachable: false });
    const saved = (await mira.call("PUT", path, { enabled: true })).body;
    assert.deepEqual([saved.enabled, saved.reachable, saved.problem], [true, false, "No answer."]);
    assert.equal((await tomas.call("GET", "/api/workspace")).body.capabilities.huddles, true);

    const started = await start(mira, general);
    assert.equal(started.status, 200);
    const { huddle, participantId, connect } = started.body;
    assert.deepEqual(
      [huddle.status, ids(huddle.participants), huddle.endedAt, huddle.roomName],
      ["live", [mira.memberId], null, "general"],
    );
    assert.ok(participantId);
    assert.equal(connect.url, `${s.url().replace(/^http/, "ws")}/media`);
    // Starting where one is live joins it.
    const second = (await start(tomas, general)).body;
    assert.equal(second.huddle.id, huddle.id);
    assert.deepEqual(ids(second.huddle.participants), [mira.memberId, tomas.memberId]);
    const presence = (await tomas.call("GET", "/api/members/presence")).body;
    assert.deepEqual(presence.huddleMemberIds, [mira.memberId, tomas.memberId].sort());

    const tomasHears = await s.listen(tomas);
    await mira.call("POST", `/api/huddles/${huddle.id}/leave`, {});
    await tomas.call("POST", `/api/huddles/${huddle.id}/leave`, {});
    await tomasHears.settle();
    const card = (await tomas.call("GET", `/api/rooms/${general}/messages`)).body.at(-1);
    assert.deepEqual([card.id, card.huddle.status], [huddle.cardMessageId, "ended"]);
    assert.deepEqual(card.huddle.people, [mira.memberId, tomas.memberId]);
    const edit = await mira.call("PATCH", `/api/messages/${card.id}`, { body: "Hi" });
    assert.deepEqual([edit.status, edit.body.error], [400, "This message can't be edited."]);
    const updated = tomasHears.events.filter((e) => e.type === "message.updated");
    assert.equal(updated.at(-1).message.huddle.status, "ended");
    assert.deepEqual(
      tomasHears.events.filter((e) => e.type === "huddle.presence").map((e) => e.memberIds),
      [[tomas.memberId], []],
    );
    const history = (await tomas.call("GET", "/api/huddles/history")).body;
    assert.deepEqual(
      history.huddles.map((h: { id: string }) => h.id),
      [huddle.id],
    );
  });

  it("refuses starts and joins outside one's conversations", async () => {
    const { mira, nelka, tomas, dm, design } = await team();
    const { huddle } = (await start(mira, dm)).body;
    const random = (await tomas.call("GET", "/api/conversations")).body.find(
      (c: { name?: string }) => c.name === "random",
    ).id;
    const cases: [string, Promise<{ status: number; body: any }>, number, string][] = [
      ["another's direct message", start(nelka, dm), 404, "That conversation isn't here."],
      [
        "an open room one isn't in",
        start(mira, random),
        403,
        "Only people in #random can start a huddle there.",
      ],
      ["no room", start(mira, "r-none"), 404, "That conversation isn't here."],
      [
        "a huddle one can't see",
        nelka.call("GET", `/api/huddles/${huddle.id}`),
        404,
        "That huddle isn't here.",
      ],
      ["joining it", join(nelka, huddle.id), 404, "That huddle isn't here."],
      [
        "another workspace",
        mira.call("GET", `/api/huddles/${huddle.id}`, undefined, "w-birch"),
        404,
        "That huddle isn't here.",
      ],
    ];
    for (const [what, reply, status, error] of cases) {
      const { status: got, body } = await reply;
      assert.deepEqual([got, body.error], [status, error], what);
    }
    // An open room's huddle is seen by everyone, joined only by its people.
    const designHuddle = (await start(nelka, design)).body.huddle;
    assert.equal((await tomas.call("GET", `/api/huddles/${designHuddle.id}`)).status, 200);
    const refused = await join(tomas, designHuddle.id);
    assert.deepEqual(
      [refused.status, refused.body.error],
      [403, "Only people in #design can join its huddle."],
    );
  });

  it("rings a direct message's other person, who may decline, and says who missed it", async () => {
    const { mira, tomas, nelka, dm } = await team();
    const [tomasHears, nelkaHears] = await Promise.all([s.listen(tomas), s.listen(nelka)]);
    const { huddle } = (await start(mira, dm)).body;
    assert.deepEqual(huddle.ringing, [tomas.memberId]);
    await tomasHears.settle();
    const ring = tomasHears.events.find((e) => e.type === "huddle.ringing");
    assert.deepEqual([ring.huddle.id, ring.invitedBy], [huddle.id, mira.memberId]);
    const list = (await tomas.call("GET", "/api/huddles")).body;
    assert.deepEqual(
      [list.live.map((h: { id: string }) => h.id), list.ringing.map((h: { id: string }) => h.id)],
      [[huddle.id], [huddle.id]],
    );

    await tomas.call("POST", `/api/huddles/${huddle.id}/decline`, {});
    await mira.call("POST", `/api/huddles/${huddle.id}/leave`, {});
    await tomasHears.settle();
    const after = huddleEvents(tomasHears.events).slice(
      huddleEvents(tomasHears.events).indexOf(ring) + 1,
    );
    assert.deepEqual(
      after.map((e) => [e.type, e.huddleId ?? e.huddle?.status]),
      [
        ["huddle.ring_stopped", huddle.id],
        ["huddle.updated", "live"],
        ["huddle.updated", "ended"],
        ["huddle.presence", undefined],
      ],
    );
    const [ended] = (await tomas.call("GET", "/api/huddles/history")).body.huddles;
    assert.deepEqual([ended.missed, ended.people], [[tomas.memberId], [mira.memberId]]);

    // Nelka is in neither: she hears only that someone was in a huddle.
    await nelkaHears.settle();
    assert.deepEqual(
      huddleEvents(nelkaHears.events).map((e) => e.type),
      ["huddle.presence", "huddle.presence"],
    );
    assert.deepEqual((await nelka.call("GET", "/api/huddles/history")).body.huddles, []);
  });

  it("replaces a member's older participation when they join again or elsewhere", async () => {
    const { mira, general, design } = await team();
    const first = (await start(mira, general)).body;
    const media = await mediaClient(first.connect);
    const hears = await s.listen(mira);

    const second = (await join(mira, first.huddle.id)).body;
    assert.notEqual(second.participantId, first.participantId);
    assert.deepEqual(ids(second.huddle.participants), [mira.memberId]);
    // The first device's media ends when the second's connects, and its token is void.
    await media.settle();
    assert.equal(media.of("disconnected").length, 0);
    const secondMedia = await mediaClient(second.connect);
    assert.equal(
      (await media.until((f) => f.type === "disconnected")).reason,
      "DUPLICATE_IDENTITY",
    );
    assert.equal((await mediaClient(first.connect)).first.type, "refused");
    await hears.settle();
    const left = hears.events.find((e) => e.type === "huddle.left");
    assert.deepEqual(left, {
      type: "huddle.left",
      huddleId: first.huddle.id,
      participantId: first.participantId,
      reason: "replaced",
    });

    // Starting elsewhere takes her out of the first, which ends with nobody left. Her app
    // drops the old media itself: the server doesn't cut it (no reason to answer with a leave).
    const elsewhere = (await start(mira, design)).body;
    const old = (await mira.call("GET", `/api/huddles/${first.huddle.id}`)).body;
    assert.deepEqual([old.status, elsewhere.huddle.status], ["ended", "live"]);
    await hears.settle();
    const last = hears.events.filter((e) => e.type === "huddle.left").at(-1);
    assert.deepEqual([last.participantId, last.reason], [second.participantId, "left"]);
    await secondMedia.settle();
    assert.equal(secondMedia.of("disconnected").length, 0);
  });

  it("invites people from outside the conversation, who join as guests", async () => {
    const { mira, tomas, nelka, design } = await team();
    const { huddle } = (await start(nelka, design)).body;
    const path = `/api/huddles/${huddle.id}/people`;
    const notIn = await tomas.call("POST", path, { memberIds: [mira.memberId] });
    assert.deepEqual([notIn.status, notIn.body.error], [403, "Join the huddle to invite people."]);
    const members = (await nelka.call("GET", "/api/members")).body;
    const quill = members.find((m: { handle: string }) => m.handle === "quill").id;
    const refused: [unknown, number, string][] = [
      [[], 400, "Choose who to invite."],
      [[quill], 400, "Add Quill as an agent instead."],
      [["m-none"], 404, "That person isn't in this workspace."],
    ];
    for (const [memberIds, status, error] of refused) {
      const reply = await nelka.call("POST", path, { memberIds });
      assert.deepEqual([reply.status, reply.body.error], [status, error]);
    }

    const hears = await s.listen(tomas);
    const invited = (await nelka.call("POST", path, { memberIds: [tomas.memberId] })).body;
    assert.deepEqual(invited.ringing, [tomas.memberId]);
    await hears.settle();
    assert.equal(hears.events.find((e) => e.type === "huddle.ringing").invitedBy, nelka.memberId);
    const joined = (await join(tomas, huddle.id)).body;
    assert.deepEqual(
      [ids(joined.huddle.participants), joined.huddle.guests, joined.huddle.ringing],
      [[nelka.memberId, tomas.memberId], [tomas.memberId], []],
    );

    // Someone taken out of the room leaves its huddle; a guest was never in it and stays.
    const miraIn = (await join(mira, huddle.id)).body;
    const miraHears = await s.listen(mira);
    await nelka.call("DELETE", `/api/rooms/${design}/members/${mira.memberId}`);
    await miraHears.settle();
    assert.deepEqual(
      miraHears.events
        .filter((e) => e.type === "huddle.left")
        .map((e) => [e.participantId, e.reason]),
      [[miraIn.participantId, "removed"]],
    );
    const now = (await nelka.call("GET", `/api/huddles/${huddle.id}`)).body;
    assert.deepEqual(ids(now.participants), [nelka.memberId, tomas.memberId]);
  });

  it("ends for everyone only at the word of the room's creator or an owner", async () => {
    const { mira, tomas, general } = await team();
    const { huddle } = (await start(tomas, general)).body;
    const tomasMedia = await mediaClient((await join(tomas, huddle.id)).body.connect);
    const refused = await tomas.call("POST", `/api/huddles/${huddle.id}/end`, {});
    assert.deepEqual(
      [refused.status, refused.body.error],
      [403, "Only whoever created the room or a workspace owner can end the huddle for everyone."],
    );
    const hears = await s.listen(tomas);
    const ended = (await mira.call("POST", `/api/huddles/${huddle.id}/end`, {})).body;
    assert.deepEqual([ended.status, ended.participants], ["ended", []]);
    assert.equal((await tomasMedia.until((f) => f.type === "disconnected")).reason, "ROOM_DELETED");
    await hears.settle();
    assert.equal(hears.events.find((e) => e.type === "huddle.left").reason, "ended");
    const again = await mira.call("POST", `/api/huddles/${huddle.id}/end`, {});
    assert.equal(again.status, 409);
  });

  it("lets people of the conversation admit, deny and remove link guests, and lock", async () => {
    const { mira, tomas, nelka, design } = await team();
    const { huddle } = (await start(mira, design)).body;
    const base = `/api/huddles/${huddle.id}`;
    const ada = await s.control("POST", `/_control/huddles/${huddle.id}/waiting`, {
      name: "Ada Guest",
      email: "ada@example.org",
    });
    const bo = await s.control("POST", `/_control/huddles/${huddle.id}/waiting`, { name: "Bo" });
    const seen = (await nelka.call("GET", base)).body;
    assert.deepEqual(
      seen.waiting.map((w: { name: string }) => w.name),
      ["Ada Guest", "Bo"],
    );

    const outsider = await tomas.call("POST", `${base}/guests/${ada.id}/admit`, {});
    assert.deepEqual(
      [outsider.status, outsider.body.error],
      [403, "Only people in the conversation can do that."],
    );
    await nelka.call("POST", `${base}/lock`, { locked: true });
    const whileLocked = await nelka.call("POST", `${base}/guests/${ada.id}/admit`, {});
    assert.deepEqual(
      [whileLocked.status, whileLocked.body.error],
      [409, "Unlock the huddle to let people in."],
    );
    const lockedOut = await join(nelka, huddle.id);
    assert.deepEqual(
      [lockedOut.status, lockedOut.body.error],
      [403, "This huddle is locked: nobody new can join."],
    );
    await nelka.call("POST", `${base}/lock`, { locked: false });

    await nelka.call("POST", `${base}/guests/${ada.id}/admit`, {});
    await mira.call("POST", `${base}/guests/${bo.id}/deny`, {});
    let now = (await mira.call("GET", base)).body;
    assert.deepEqual(now.webGuests, [
      { id: ada.id, identity: `guest:${ada.id}`, name: "Ada Guest" },
    ]);
    assert.deepEqual([now.waiting, now.guestNames], [[], ["Ada Guest"]]);
    const twice = await mira.call("POST", `${base}/guests/${bo.id}/deny`, {});
    assert.deepEqual([twice.status, twice.body.error], [404, "That guest isn't waiting."]);
    await mira.call("POST", `${base}/guests/${ada.id}/remove`, {});
    now = (await mira.call("GET", base)).body;
    assert.deepEqual([now.webGuests, now.guestNames], [[], ["Ada Guest"]]);

    // Closing the links turns the waiting away and takes guests out; turning huddles off ends it.
    const settings = "/api/workspace/settings/huddles";
    await mira.call("PUT", settings, { linkGuests: true });
    await s.control("POST", `/_control/huddles/${huddle.id}/waiting`, { name: "Cy" });
    const dee = await s.control("POST", `/_control/huddles/${huddle.id}/guests`, { name: "Dee" });
    const deeMedia = await mediaClient(dee.connect);
    assert.equal(deeMedia.first.participant.identity, dee.guest.identity);
    const closed = (await mira.call("PUT", settings, { linkGuests: false })).body;
    assert.equal(closed.linkGuests, false);
    now = (await mira.call("GET", base)).body;
    assert.deepEqual([now.webGuests, now.waiting, now.status], [[], [], "live"]);
    assert.equal(
      (await deeMedia.until((f) => f.type === "disconnected")).reason,
      "PARTICIPANT_REMOVED",
    );
    await mira.call("PUT", settings, { enabled: false });
    assert.equal((await mira.call("GET", base)).body.status, "ended");
  });

  it("moves a participant, media and all, into another conversation's huddle", async () => {
    const { mira, tomas, dm, general } = await team();
    const started = (await start(mira, dm)).body;
    const joined = (await join(tomas, started.huddle.id)).body;
    const miraMedia = await mediaClient(started.connect);
    const tomasMedia = await mediaClient(joined.connect);
    const hears = await s.listen(mira);
    await s.control("PUT", "/_control/capabilities", { voice: true });
    const scout = (await mira.call("GET", "/api/members")).body.find(
      (m: { handle: string }) => m.handle === "scout",
    ).id;
    const added = await mira.call("POST", `/api/huddles/${started.huddle.id}/agents`, {
      agentId: scout,
    });
    const scoutMedia = await mediaClient(added.body.media);

    const moved = await s.control("POST", `/_control/huddles/${started.huddle.id}/move`, {
      member: "mira",
      room: "general",
    });
    assert.deepEqual(
      [moved.huddle.roomId, ids(moved.huddle.participants)],
      [general, [mira.memberId]],
    );
    await hears.settle();
    assert.deepEqual(
      hears.events.find((e) => e.type === "huddle.left"),
      {
        type: "huddle.left",
        huddleId: started.huddle.id,
        participantId: started.participantId,
        reason: "moved",
        movedTo: { huddleId: moved.huddle.id, participantId: moved.participantId, roomId: general },
      },
    );
    // Her agent goes with her.
    assert.deepEqual(
      moved.huddle.agents.map((a: { agentId: string }) => a.agentId),
      [scout],
    );
    assert.deepEqual(
      (await miraMedia.until((f) => f.type === "moved")).participants.map(
        (p: { identity: string }) => p.identity,
      ),
      [],
    );
    await scoutMedia.until((f) => f.type === "moved");
    assert.equal(
      (await tomasMedia.until((f) => f.type === "participant_left")).identity,
      mira.memberId,
    );

    // The last one out ends the old huddle, which says where it went.
    await s.control("POST", `/_control/huddles/${started.huddle.id}/move`, {
      member: "tomas",
      room: "general",
    });
    await miraMedia.settle();
    const since = miraMedia.frames.slice(miraMedia.frames.findIndex((f) => f.type === "moved"));
    assert.deepEqual(
      since.filter((f) => f.type === "participant_joined").map((f) => f.participant.identity),
      [scout, tomas.memberId],
    );
    const old = (await mira.call("GET", `/api/huddles/${started.huddle.id}`)).body;
    assert.deepEqual([old.status, old.movedTo], ["ended", { roomId: general }]);
    assert.equal(tomasMedia.of("disconnected").length, 0);
  });

  it("refuses the next join, or hands out a media address that refuses, as told", async () => {
    const { mira, tomas, general } = await team();
    await s.control("POST", "/_control/huddles/refuse-join", { status: 403, error: "Not now." });
    const refused = await start(mira, general);
    assert.deepEqual([refused.status, refused.body.error], [403, "Not now."]);
    const { huddle } = (await start(mira, general)).body;

    await s.control("POST", "/_control/huddles/refuse-media", {});
    const { connect } = (await join(tomas, huddle.id)).body;
    assert.equal(connect.url, `${s.url().replace(/^http/, "ws")}/media-refused`);
    await assert.rejects(fetch(`${s.url()}/media-refused/rtc/validate`));
    const next = (await join(tomas, huddle.id)).body;
    assert.match(next.connect.url, /\/media$/);
  });

  it("pages the history, newest first", async () => {
    const { mira, general } = await team();
    const made: string[] = [];
    for (let n = 0; n < 23; n++) {
      const { huddle } = (await start(mira, general)).body;
      await mira.call("POST", `/api/huddles/${huddle.id}/leave`, {});
      made.unshift(huddle.id);
    }
    const first = (await mira.call("GET", "/api/huddles/history")).body;
    assert.equal(first.huddles.length, 20);
    assert.equal(first.nextBefore, made[19]);
    const rest = (
      await mira.call("GET", `/api/huddles/history?before=${encodeURIComponent(first.nextBefore)}`)
    ).body;
    assert.deepEqual(
      [...first.huddles, ...rest.huddles].map((h: { id: string }) => h.id),
      made,
    );
    assert.equal(rest.nextBefore, null);
    const bad = await mira.call("GET", "/api/huddles/history?before=nope");
    assert.deepEqual([bad.status, bad.body.error], [400, "That page marker isn't valid."]);
  });

  it("lists meetings to those concerned and joins one, starting its huddle", async () => {
    const { mira, tomas, nelka } = await team();
    const meeting = await s.control("POST", "/_control/huddles/meetings", {
      room: "design",
      host: "nelka",
      title: "Icon review",
      invitees: ["tomas", "guest@example.org"],
    });
    const later = await s.control("POST", "/_control/huddles/meetings", {
      room: "design",
      host: "nelka",
      startsInMinutes: 120,
    });
    const listed = (await tomas.call("GET", "/api/meetings")).body;
    assert.deepEqual(
      listed.map((m: { id: string; myResponse: string; canManage: boolean }) => [
        m.id,
        m.myResponse,
        m.canManage,
      ]),
      [
        [meeting.id, "none", false],
        [later.id, "none", false],
      ],
    );
    const notOpen = await tomas.call("POST", `/api/meetings/${later.id}/join`, {});
    assert.deepEqual([notOpen.status, notOpen.body.error], [409, "This meeting isn't open yet."]);

    const hears = await s.listen(tomas);
    const joined = (await tomas.call("POST", `/api/meetings/${meeting.id}/join`, {})).body;
    assert.deepEqual(
      [joined.huddle.meetingId, joined.huddle.title, joined.huddle.guests],
      [meeting.id, "Icon review", [tomas.memberId]],
    );
    await hears.settle();
    assert.equal(
      hears.events.find((e) => e.type === "meeting.updated").meeting.huddleId,
      joined.huddle.id,
    );
    // Nelka's join goes into the same huddle; Mira, of the room, sees it too.
    const hers = (await nelka.call("POST", `/api/meetings/${meeting.id}/join`, {})).body;
    assert.equal(hers.huddle.id, joined.huddle.id);
    assert.equal((await mira.call("GET", "/api/meetings")).body.length, 2);
    const elsewhere = await mira.call("POST", `/api/meetings/${meeting.id}/join`, {}, "w-birch");
    assert.equal(elsewhere.status, 404);
  });

  it("adds agents with their own media join, marks them connected and takes them out with their adder", async () => {
    const { mira, tomas, general } = await team();
    const { huddle, connect } = (await start(mira, general)).body;
    await join(tomas, huddle.id);
    const members = (await mira.call("GET", "/api/members")).body;
    const agent = (handle: string) =>
      members.find((m: { handle: string }) => m.handle === handle).id;
    const add = (who: Who, handle: string) =>
      who.call("POST", `/api/huddles/${huddle.id}/agents`, { agentId: agent(handle) });

    const noVoice = await add(mira, "scout");
    assert.deepEqual(
      [noVoice.status, noVoice.body.error],
      [409, "Agents in huddles need the workspace's voice service."],
    );
    await s.control("PUT", "/_control/capabilities", { voice: true });
    const added = (await add(mira, "scout")).body;
    assert.deepEqual(added.huddle.agents, [
      { agentId: agent("scout"), addedBy: mira.memberId, connected: false },
    ]);
    assert.equal(added.call.maxSeconds, 900);
    const miraMedia = await mediaClient(connect);
    const scoutMedia = await mediaClient(added.media);
    const joinedAgent = await miraMedia.until((f) => f.type === "participant_joined");
    assert.equal(JSON.parse(joinedAgent.participant.metadata).kind, "agent");
    assert.equal(
      (await mira.call("GET", `/api/huddles/${huddle.id}`)).body.agents[0].connected,
      true,
    );
    const twice = await add(tomas, "scout");
    assert.deepEqual([twice.status, twice.body.error], [409, "Scout is already in the huddle."]);

    await add(tomas, "quill");
    await tomas.call("POST", `/api/huddles/${huddle.id}/leave`, {});
    let now = (await mira.call("GET", `/api/huddles/${huddle.id}`)).body;
    assert.deepEqual(
      now.agents.map((a: { agentId: string }) => a.agentId),
      [agent("scout")],
    );
    assert.deepEqual(now.agentsEver, [agent("scout"), agent("quill")]);

    await mira.call("DELETE", `/api/huddles/${huddle.id}/agents/${agent("scout")}`);
    now = (await mira.call("GET", `/api/huddles/${huddle.id}`)).body;
    assert.deepEqual(now.agents, []);
    assert.equal(
      (await scoutMedia.until((f) => f.type === "disconnected")).reason,
      "PARTICIPANT_REMOVED",
    );

    await s.control("PUT", "/_control/features", { disable: ["huddle-agents"] });
    assert.equal((await add(mira, "scout")).status, 404);
  });

  it("keeps the note-taker's lines and pauses the notes when the taker leaves", async () => {
    const { mira, tomas, general } = await team();
    await s.control("PUT", "/_control/capabilities", { voice: true });
    const { huddle } = (await start(mira, general)).body;
    await join(tomas, huddle.id);
    const base = `/api/huddles/${huddle.id}/notes`;
    assert.equal((await mira.call("GET", base)).status, 404);

    const on = (await mira.call("POST", base, {})).body;
    assert.deepEqual(on.notes, { status: "on", by: mira.memberId, lines: 0, version: 1 });
    const notTaker = await tomas.call("POST", `${base}/lines`, { lines: [{ text: "hi" }] });
    assert.equal(notTaker.status, 409);
    await mira.call("POST", `${base}/lines`, {
      lines: [
        { speaker: "Mira", text: "First" },
        { speaker: "Tomás", text: "Second" },
      ],
    });
    const after1 = (await tomas.call("GET", `${base}?after=1`)).body;
    assert.deepEqual(
      after1.lines.map((l: { id: number; text: string }) => [l.id, l.text]),
      [[2, "Second"]],
    );
    await mira.call("POST", `/api/huddles/${huddle.id}/leave`, {});
    const paused = (await tomas.call("GET", `/api/huddles/${huddle.id}`)).body.notes;
    assert.deepEqual([paused.status, paused.lines], ["paused", 2]);
  });
});
