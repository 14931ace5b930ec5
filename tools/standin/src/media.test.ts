// The media relay: what one client does reaches the others of its room, in order and with the
// sender; tokens are checked; the controls' permissions, speakers and drops reach the clients.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin, mediaClient } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

describe("huddle media relay", () => {
  const s = freshStandin();

  /** Mira and Tomás in a huddle in #general, both connected. */
  async function twoInARoom() {
    await s.control("PUT", "/_control/capabilities", { huddles: true });
    const [mira, tomas] = await Promise.all([s.as(MIRA), s.as(TOMAS)]);
    const { body: general } = await mira.call("GET", "/api/conversations");
    const roomId = general.find((c: { name?: string }) => c.name === "general").id;
    const started = (await mira.call("POST", "/api/huddles", { roomId, client: "desktop" })).body;
    const joined = (
      await tomas.call("POST", `/api/huddles/${started.huddle.id}/join`, { client: "desktop" })
    ).body;
    const a = await mediaClient(started.connect);
    const b = await mediaClient(joined.connect);
    return { mira, tomas, huddleId: started.huddle.id as string, a, b };
  }

  it("passes participants, tracks, mutes and data between the clients of a room", async () => {
    const { mira, tomas, a, b } = await twoInARoom();
    assert.equal(a.first.type, "joined");
    assert.deepEqual(a.first.participants, []);
    assert.equal(a.first.participant.identity, mira.memberId);
    assert.deepEqual(
      b.first.participants.map((p: { identity: string }) => p.identity),
      [mira.memberId],
    );
    await a.until((f) => f.type === "participant_joined");
    assert.equal(a.of("participant_joined")[0].participant.identity, tomas.memberId);

    const published = await a.request({
      type: "publish",
      track: { kind: "audio", source: "microphone" },
    });
    assert.equal(published.ok, true);
    const sid = published.track.sid;
    await a.request({ type: "mute", sid, muted: true });
    for (const n of [1, 2, 3]) {
      await a.request({ type: "data", topic: "huddle.reaction", payload: `{"n":${n}}` });
    }
    await b.request({ type: "data", topic: "huddle.draw", payload: "{}" });
    await b.settle();
    const seen = b.frames.slice(1).map((f) => [f.type, f.identity ?? f.from, f.sid ?? f.topic]);
    assert.deepEqual(seen, [
      ["track_published", mira.memberId, undefined],
      ["track_muted", mira.memberId, sid],
      ["data", mira.memberId, "huddle.reaction"],
      ["data", mira.memberId, "huddle.reaction"],
      ["data", mira.memberId, "huddle.reaction"],
      ["reply", undefined, undefined],
      ["pong", undefined, undefined],
    ]);
    assert.deepEqual(
      b.of("data").map((f) => [f.payload, f.seq]),
      [
        ['{"n":1}', 1],
        ['{"n":2}', 2],
        ['{"n":3}', 3],
      ],
    );
    // The sender doesn't get its own packets back; the other's packet reached it.
    await a.settle();
    assert.deepEqual(
      a.of("data").map((f) => [f.from, f.topic, f.seq]),
      [[tomas.memberId, "huddle.draw", 4]],
    );

    b.send({ type: "leave" });
    assert.equal((await b.until((f) => f.type === "disconnected")).reason, "CLIENT_INITIATED");
    await b.closed;
    const gone = await a.until((f) => f.type === "participant_left");
    assert.equal(gone.identity, tomas.memberId);
  });

  it("refuses a token it didn't hand out, and one taken back", async () => {
    const { huddleId, mira } = await twoInARoom();
    const base = s.url().replace(/^http/, "ws") + "/media";
    const stranger = await mediaClient({ url: base, token: "not-a-token" });
    assert.deepEqual(stranger.first, { type: "refused", message: "That join token isn't valid." });
    assert.equal(await stranger.closed, 4401);

    // Leaving takes the token back: connecting with it again is refused.
    const again = (await mira.call("POST", `/api/huddles/${huddleId}/join`, {})).body;
    await mira.call("POST", `/api/huddles/${huddleId}/leave`, {});
    const late = await mediaClient(again.connect);
    assert.equal(late.first.type, "refused");
  });

  it("applies permissions, speakers and drops that the controls set", async () => {
    const { a, b, huddleId, mira, tomas } = await twoInARoom();
    const camera = await b.request({ type: "publish", track: { kind: "video", source: "camera" } });
    assert.equal(camera.ok, true);

    await s.control("PUT", "/_control/huddles/permissions", {
      member: "tomas",
      canPublishData: false,
      canPublishSources: ["microphone"],
    });
    // Both hear that the camera went and what Tomás may do now.
    for (const client of [a, b]) {
      await client.settle();
      assert.deepEqual(
        client.frames
          .filter((f) => ["track_unpublished", "permissions"].includes(f.type))
          .map((f) => [f.type, f.identity]),
        [
          ["track_unpublished", tomas.memberId],
          ["permissions", tomas.memberId],
        ],
      );
    }
    const refused: [Record<string, unknown>, string][] = [
      [
        { type: "publish", track: { kind: "video", source: "camera" } },
        "insufficient permissions to publish camera",
      ],
      [
        { type: "publish", track: { kind: "video", source: "screen_share" } },
        "insufficient permissions to publish screen_share",
      ],
      [
        { type: "data", topic: "huddle.reaction", payload: "{}" },
        "insufficient permissions to publish data",
      ],
    ];
    for (const [frame, error] of refused) {
      const reply = await b.request(frame);
      assert.deepEqual([reply.ok, reply.error], [false, error]);
    }
    const mic = await b.request({
      type: "publish",
      track: { kind: "audio", source: "microphone" },
    });
    assert.equal(mic.ok, true);

    // A token handed out later carries them too.
    const rejoined = (await tomas.call("POST", `/api/huddles/${huddleId}/join`, {})).body;
    const c = await mediaClient(rejoined.connect);
    assert.equal(c.first.participant.permissions.canPublishData, false);
    assert.equal((await b.until((f) => f.type === "disconnected")).reason, "DUPLICATE_IDENTITY");

    await s.control("POST", `/_control/huddles/${huddleId}/speakers`, {
      members: ["tomas", "mira"],
    });
    const speakers = await a.until((f) => f.type === "speakers");
    assert.deepEqual(speakers.identities, [tomas.memberId, mira.memberId]);

    // A drop cuts the connection without a word; the others see the participant go.
    const { dropped } = await s.control("POST", `/_control/huddles/${huddleId}/drop`, {
      member: "mira",
    });
    assert.equal(dropped, true);
    await a.closed;
    assert.equal(a.of("disconnected").length, 0);
    const left = await c.until((f) => f.type === "participant_left");
    assert.equal(left.identity, mira.memberId);
  });
});
