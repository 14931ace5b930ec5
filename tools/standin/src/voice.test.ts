// Voice calls: the status and its minutes, who may call whom, a call's life with its card and
// the work it hands over, agents' voice settings, and the fake voice service over real WebRTC
// (a werift peer in the client's place).
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { RTCPeerConnection, RtpHeader, RtpPacket } from "werift";
import { freshStandin, until, WAIT_MS, type Who } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

describe("voice calls", () => {
  const s = freshStandin();

  async function setUp({ voice = true } = {}) {
    if (voice) await s.control("PUT", "/_control/capabilities", { voice: true });
    const [mira, tomas] = await Promise.all([s.as(MIRA), s.as(TOMAS)]);
    const members = (await mira.call("GET", "/api/members")).body;
    const agent = (handle: string) =>
      members.find((m: { handle: string }) => m.handle === handle).id as string;
    const chatWith = async (who: Who, handle: string) =>
      (await who.call("POST", `/api/agents/${agent(handle)}/chat`)).body.id as string;
    return { mira, tomas, agent, chatWith };
  }

  const startChat = (who: Who, roomId: string) =>
    who.call("POST", "/api/voice/calls", { purpose: "chat", roomId });

  it("tells each caller's minutes left today and shortens calls to what's left", async () => {
    const { mira, chatWith } = await setUp();
    const fresh = (await mira.call("GET", "/api/voice")).body;
    assert.deepEqual(fresh, {
      enabled: true,
      maxCallMinutes: 15,
      maxDailyMinutes: 60,
      setupCalls: true,
      usedMinutes: 0,
      minutesLeft: 60,
    });
    const chat = await chatWith(mira, "scout");
    assert.equal((await startChat(mira, chat)).body.call.maxSeconds, 900);

    await s.control("PUT", "/_control/voice/used", { member: "Mira", minutes: 51.5 });
    const low = (await mira.call("GET", "/api/voice")).body;
    assert.deepEqual([low.usedMinutes, low.minutesLeft], [51, 8]);
    assert.equal((await startChat(mira, chat)).body.call.maxSeconds, 510);

    await s.control("PUT", "/_control/voice/used", { member: "Mira", minutes: 60 });
    const out = await startChat(mira, chat);
    assert.deepEqual([out.status, out.body.error], [409, "You're out of today's call minutes."]);
  });

  it("starts calls only from one's private chat with an agent that takes calls", async () => {
    const { mira, tomas, agent, chatWith } = await setUp();
    const conversations = (await mira.call("GET", "/api/conversations")).body;
    const general = conversations.find((c: { name?: string }) => c.name === "general").id;
    const dm = conversations.find((c: { kind: string }) => c.kind === "dm").id;
    const miraChat = await chatWith(mira, "scout");
    await mira.call("PUT", `/api/agents/${agent("scout")}/voice`, {
      calls: false,
      voice: "",
      style: "",
    });
    const quillChat = await chatWith(tomas, "quill");
    const cases: [string, Promise<{ status: number; body: any }>, number, string][] = [
      [
        "a room",
        startChat(mira, general),
        400,
        "Calls are made from a private chat with an agent.",
      ],
      [
        "a person's DM",
        startChat(mira, dm),
        400,
        "Calls are made from a private chat with an agent.",
      ],
      ["another's chat", startChat(mira, quillChat), 404, "That conversation isn't here."],
      ["an agent off calls", startChat(mira, miraChat), 403, "Scout doesn't take calls."],
      [
        "no purpose",
        mira.call("POST", "/api/voice/calls", { roomId: miraChat }),
        400,
        "purpose is chat or setup.",
      ],
    ];
    for (const [what, reply, status, error] of cases) {
      const { status: got, body } = await reply;
      assert.deepEqual([got, body.error], [status, error], what);
    }

    const setup = (await mira.call("POST", "/api/voice/calls", { purpose: "setup" })).body;
    assert.equal(setup.call.cardMessageId, null);
    await s.control("PUT", "/_control/voice/settings", { setupCalls: false });
    const noSetup = await mira.call("POST", "/api/voice/calls", { purpose: "setup" });
    assert.deepEqual(
      [noSetup.status, noSetup.body.error],
      [409, "Setup calls are off in this workspace."],
    );
    await s.control("PUT", "/_control/capabilities", { voice: false });
    assert.equal((await tomas.call("GET", "/api/voice")).body.enabled, false);
    const off = await startChat(tomas, quillChat);
    assert.deepEqual([off.status, off.body.error], [409, "Voice calls are off in this workspace."]);
  });

  it("keeps a call's card, transcript and work up to date until it ends", async () => {
    const { mira, tomas, chatWith } = await setUp();
    const chat = await chatWith(mira, "scout");
    const hears = await s.listen(mira);
    const { call, connect } = (await startChat(mira, chat)).body;
    assert.match(connect.url, /\/api\/voice\/realtime\/calls$/);
    const base = `/api/voice/calls/${call.id}`;
    assert.equal((await tomas.call("GET", base)).status, 404);

    await mira.call("POST", `${base}/connected`, { providerCallId: "rtc_1" });
    const t0 = "2026-01-01T10:00:00.000Z";
    const t1 = "2026-01-01T10:00:05.000Z";
    await mira.call("POST", `${base}/transcript`, {
      turns: [
        { id: "a1", role: "agent", text: "Hi Mira", at: t1 },
        { id: "c1", role: "caller", text: " Hello  ", at: t0 },
      ],
    });
    // A turn sent again replaces the one kept.
    const record = (
      await mira.call("POST", `${base}/transcript`, {
        turns: [{ id: "a1", role: "agent", text: "Hi Mira, what's up?", at: t1 }],
      })
    ).body;
    assert.equal(record.status, "live");
    assert.deepEqual(
      record.transcript.map((t: { id: string; text: string }) => [t.id, t.text]),
      [
        ["c1", "Hello"],
        ["a1", "Hi Mira, what's up?"],
      ],
    );
    const badTurn = await mira.call("POST", `${base}/transcript`, { turns: [{ id: "x" }] });
    assert.equal(badTurn.status, 400);

    const action = (await mira.call("POST", `${base}/work`, { request: "Check the deploys" })).body;
    assert.deepEqual([action.status, action.request], ["queued", "Check the deploys"]);
    const empty = await mira.call("POST", `${base}/work`, { request: "  " });
    assert.deepEqual([empty.status, empty.body.error], [400, "Say what to ask it."]);
    const messages = (await mira.call("GET", `/api/rooms/${chat}/messages`)).body;
    const asked = messages.find((m: { id: string }) => m.id === action.messageId);
    assert.deepEqual([asked.body, asked.voice], ["Check the deploys", { callId: call.id }]);

    await s.control("POST", `/_control/voice/calls/${call.id}/actions/${action.id}`, {
      status: "done",
      result: "Both green.",
    });
    const seen = (await mira.call("POST", `${base}/transcript`, { turns: [] })).body;
    assert.deepEqual(
      [seen.actions[0].status, seen.actions[0].result, typeof seen.actions[0].finishedAt],
      ["done", "Both green.", "string"],
    );

    const ended = (
      await mira.call("POST", `${base}/end`, {
        reason: "time_limit",
        turns: [{ id: "c2", role: "caller", text: "Bye", at: "2026-01-01T10:00:09.000Z" }],
      })
    ).body;
    assert.equal(ended.endReason, "time_limit");
    assert.equal(typeof ended.durationSeconds, "number");
    // Once over: no more changes, and ending again answers as it ended.
    for (const [path, body] of [
      ["connected", { providerCallId: "rtc_2" }],
      ["transcript", { turns: [] }],
      ["work", { request: "More" }],
    ] as const) {
      const late = await mira.call("POST", `${base}/${path}`, body);
      assert.deepEqual([late.status, late.body.error], [409, "That call is over."], path);
    }
    assert.equal(
      (await mira.call("POST", `${base}/end`, { reason: "hung_up" })).body.endReason,
      "time_limit",
    );
    const badReason = await mira.call("POST", `${base}/end`, { reason: "bored" });
    assert.equal(badReason.status, 400);

    // The card followed every step, and ends with the whole call.
    await hears.settle();
    const cards = hears.events
      .filter((e) => e.message?.id === call.cardMessageId)
      .map((e) => [e.type, e.message.voiceCall.status]);
    assert.deepEqual(cards[0], ["message.created", "connecting"]);
    assert.deepEqual(cards.at(-1), ["message.updated", "ended"]);
    assert.ok(cards.some(([, status]) => status === "live"));
    const card = (await mira.call("GET", `/api/rooms/${chat}/messages`)).body.find(
      (m: { id: string }) => m.id === call.cardMessageId,
    );
    assert.deepEqual(
      [card.voiceCall.endReason, card.voiceCall.transcript.length, card.voiceCall.moreTurns],
      ["time_limit", 3, 0],
    );
    hears.close();
  });

  it("ends a call from the server's side with the reason given", async () => {
    const { mira, chatWith } = await setUp();
    const { call } = (await startChat(mira, await chatWith(mira, "scout"))).body;
    await s.control("POST", `/_control/voice/calls/${call.id}/end`, { reason: "voice_off" });
    const record = (await mira.call("GET", `/api/voice/calls/${call.id}`)).body;
    assert.deepEqual(
      [record.status, record.endReason, record.durationSeconds],
      ["ended", "voice_off", 0],
    );
  });

  it("refuses transcripts when told to, leaving the turns to the end", async () => {
    const { mira, chatWith } = await setUp();
    await s.control("PUT", "/_control/voice/settings", { transcriptsFail: true });
    const { call } = (await startChat(mira, await chatWith(mira, "scout"))).body;
    const base = `/api/voice/calls/${call.id}`;
    await mira.call("POST", `${base}/connected`, { providerCallId: "rtc_1" });
    const turn = {
      id: "c1",
      role: "caller",
      text: "Just a quick one.",
      at: new Date().toISOString(),
    };
    assert.equal((await mira.call("POST", `${base}/transcript`, { turns: [turn] })).status, 503);
    assert.deepEqual((await mira.call("GET", base)).body.transcript, []);
    await mira.call("POST", `${base}/end`, { reason: "hung_up", turns: [turn] });
    const record = (await mira.call("GET", base)).body;
    assert.deepEqual(
      record.transcript.map((t: { text: string }) => t.text),
      ["Just a quick one."],
    );
  });

  it("lets those an agent is shared with read its voice and its managers change it", async () => {
    const { mira, tomas, agent } = await setUp();
    const path = `/api/agents/${agent("scout")}/voice`;
    assert.deepEqual((await tomas.call("GET", path)).body, { calls: true, voice: "", style: "" });
    const cases: [Who, unknown, number, string][] = [
      [
        tomas,
        { calls: true, voice: "", style: "" },
        403,
        "Only whoever manages Scout can change these.",
      ],
      [
        mira,
        { calls: true, voice: "robot", style: "" },
        400,
        `Pick one of the voices: marin, cedar, alloy, ash, ballad, coral, echo, sage, shimmer, verse.`,
      ],
      [
        mira,
        { calls: true, voice: "", style: "x".repeat(601) },
        400,
        "How it talks on calls is up to 600 characters.",
      ],
      [mira, { voice: "", style: "" }, 400, "calls is true or false."],
    ];
    for (const [who, body, status, error] of cases) {
      const reply = await who.call("PUT", path, body);
      assert.deepEqual([reply.status, reply.body.error], [status, error]);
    }
    const saved = (
      await mira.call("PUT", path, { calls: true, voice: "cedar", style: "  Brief. " })
    ).body;
    assert.deepEqual(saved, { calls: true, voice: "cedar", style: "Brief." });
    assert.deepEqual((await tomas.call("GET", path)).body, saved);
  });
});

/** A werift peer in the web client's place: microphone track, "oai-events", SDP over HTTP. */
async function clientPeer(connect: { url: string; clientSecret: string }) {
  // One transport for audio and events: werift's offerer leaves an unbundled one open.
  const pc = new RTCPeerConnection({ bundlePolicy: "max-bundle" });
  const transceiver = pc.addTransceiver("audio", { direction: "sendrecv" });
  const channel = pc.createDataChannel("oai-events");
  const events: any[] = [];
  channel.onMessage.subscribe((data) => events.push(JSON.parse(String(data))));
  const heard: Buffer[] = [];
  transceiver.onTrack.subscribe((track) =>
    track.onReceiveRtp.subscribe((rtp) => heard.push(rtp.payload)),
  );
  await pc.setLocalDescription(await pc.createOffer());
  const offer = (secret: string, type = "application/sdp") =>
    fetch(connect.url, {
      method: "POST",
      headers: { Authorization: `Bearer ${secret}`, "Content-Type": type },
      body: pc.localDescription!.sdp,
    });
  return { pc, transceiver, channel, events, heard, offer };
}

describe("the fake voice service", () => {
  const s = freshStandin();

  async function connectData() {
    await s.control("PUT", "/_control/capabilities", { voice: true });
    const mira = await s.as(MIRA);
    return (await mira.call("POST", "/api/voice/calls", { purpose: "setup" })).body;
  }

  it("answers an offer over WebRTC: events both ways and the caller's voice sent back", async () => {
    const { call, connect } = await connectData();
    const client = await clientPeer(connect);
    try {
      // Played before any channel is open: they wait for the first one.
      await s.control("POST", "/_control/voice/play", {
        events: [{ type: "input_audio_buffer.speech_started", item_id: "i1" }],
      });
      const wrong = await client.offer("ek_wrong");
      assert.deepEqual(
        [wrong.status, ((await wrong.json()) as { error: string }).error],
        [401, "That voice secret isn't valid."],
      );
      const notSdp = await client.offer(connect.clientSecret, "text/plain");
      assert.equal(notSdp.status, 415);

      const answer = await client.offer(connect.clientSecret);
      assert.equal(answer.status, 201);
      assert.equal(answer.headers.get("content-type"), "application/sdp");
      const session = /^\/v1\/realtime\/calls\/(rtc_\w+)$/.exec(
        answer.headers.get("location")!,
      )![1]!;
      await client.pc.setRemoteDescription({ type: "answer", sdp: await answer.text() });
      // The secret opened its one session.
      assert.equal((await client.offer(connect.clientSecret)).status, 401);

      await client.channel.stateChanged.watch((state) => state === "open", WAIT_MS);
      await until(() => client.events.length >= 2, "the first events");
      assert.deepEqual(client.events, [
        { type: "session.created", session: { id: session } },
        { type: "input_audio_buffer.speech_started", item_id: "i1" },
      ]);
      client.channel.send(JSON.stringify({ type: "response.create" }));
      client.channel.send("not json");
      await s.control("POST", "/_control/voice/play", {
        session,
        events: [{ type: "response.done", response: { output: [] } }],
      });
      await until(() => client.events.length === 3, "the played event");
      assert.equal(client.events[2]!.type, "response.done");

      const payload = Buffer.from([0xf8, 0xff, 0xfe]);
      const packet = (n: number) =>
        new RtpPacket(
          new RtpHeader({ payloadType: 111, sequenceNumber: n, timestamp: n * 960, marker: true }),
          payload,
        );
      await until(() => client.pc.connectionState === "connected", "the connection");
      // A microphone sends all along; the service's side of the media may be ready a moment
      // after the connection is.
      let n = 0;
      const talking = setInterval(() => {
        n += 1;
        void client.transceiver.sender.sendRtp(packet(n));
      }, 20);
      await until(() => client.heard.length > 0, "the echoed voice").finally(() =>
        clearInterval(talking),
      );
      assert.deepEqual(client.heard[0], payload);

      const sessions = async () => (await s.control("GET", "/_control/voice")).sessions;
      await until(async () => (await sessions())[0].received.length === 2, "what the client sent");
      const seen = await sessions();
      assert.equal(seen.length, 1);
      assert.deepEqual(
        [seen[0].id, seen[0].kind, seen[0].callId, seen[0].channel],
        [session, "call", call.id, "open"],
      );
      assert.deepEqual(seen[0].received, [{ type: "response.create" }, { unparsed: "not json" }]);
      assert.ok(seen[0].echoed > 0);
      // Nothing of the secret is kept where a test or a log could read it.
      assert.ok(
        !JSON.stringify(await s.control("GET", "/_control/voice")).includes(connect.clientSecret),
      );
      assert.ok(
        !JSON.stringify(await s.control("GET", "/_control/recorded")).includes(
          connect.clientSecret,
        ),
      );

      await s.control("POST", "/_control/voice/close-channel", {});
      await client.channel.stateChanged.watch((state) => state === "closed", WAIT_MS);
      await s.control("POST", "/_control/voice/drop", { session });
      const after = (await s.control("GET", "/_control/voice")).sessions[0];
      assert.deepEqual([after.connection, after.channel], ["closed", "closed"]);
      const none = await fetch(`${s.url()}/_control/voice/play`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ session, events: [{ type: "x" }] }),
      });
      assert.equal(none.status, 409);
    } finally {
      await client.pc.close();
    }
  });

  it("lets a page's preflight through and shows it the answer's Location", async () => {
    const { connect } = await connectData();
    const preflight = await fetch(connect.url, {
      method: "OPTIONS",
      headers: {
        Origin: "http://localhost:5173",
        "Access-Control-Request-Method": "POST",
        "Access-Control-Request-Headers": "authorization, content-type",
      },
    });
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers.get("access-control-allow-origin"), "http://localhost:5173");
    assert.match(preflight.headers.get("access-control-allow-headers")!, /Authorization/);
    const client = await clientPeer(connect);
    try {
      const answer = await fetch(connect.url, {
        method: "POST",
        headers: {
          Origin: "http://localhost:5173",
          Authorization: `Bearer ${connect.clientSecret}`,
          "Content-Type": "application/sdp",
        },
        body: client.pc.localDescription!.sdp,
      });
      assert.equal(answer.status, 201);
      assert.match(answer.headers.get("access-control-expose-headers")!, /\bLocation\b/);
    } finally {
      await client.pc.close();
    }
  });
});
