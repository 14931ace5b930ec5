// The fake media library over the stand-in's relay, in Chromium with fake devices: two pages
// in one huddle see each other join, publish, mute and send data; the server's ends (another
// device, the huddle ended, a refused address, a lost connection) reach the room as the real
// library reports them. No huddle screens yet: the pages drive the library directly.
import type { BrowserContext, Page } from "@playwright/test";
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import {
  fakeMediaLaunch,
  joinHuddle,
  startHuddle,
  withFakeMedia,
  type JoinAnswer,
} from "./huddles/media";
import { person } from "./messages-fixtures";
import type { MediaRoom } from "../src/huddles/media/livekit";

test.use({ launchOptions: fakeMediaLaunch });

declare global {
  interface Window {
    __hd?: Harness;
  }
}

type Entry = Record<string, unknown> & { room: string; event: string };

interface Harness {
  log: Entry[];
  rooms: Map<string, MediaRoom>;
  connect(name: string, connect: { url: string; token: string }): Promise<string[]>;
}

/**
 * Runs in the page: rooms by name, and a log of what each room's events said. Only what
 * the app itself reads of the events is written down.
 */
function harness() {
  const log: Entry[] = [];
  const hd: Harness = {
    log,
    rooms: new Map(),
    async connect(name, connect) {
      const lib = window.__pmFakeLivekit!;
      const E = lib.RoomEvent;
      const room = new lib.Room();
      hd.rooms.set(name, room);
      const note = (event: string, extra: Record<string, unknown> = {}) =>
        log.push({ room: name, event, ...extra });
      const others = () => [...room.remoteParticipants.keys()].sort();
      room.on(E.ParticipantConnected, () => note("joined", { others: others() }));
      room.on(E.ParticipantDisconnected, () => note("left", { others: others() }));
      room.on(E.TrackSubscribed, (track, publication, participant) =>
        note("subscribed", {
          from: participant.identity,
          kind: track.kind,
          source: track.source,
          sid: publication.trackSid,
          live:
            track.mediaStreamTrack instanceof MediaStreamTrack &&
            track.mediaStreamTrack.readyState === "live",
        }),
      );
      room.on(E.TrackUnsubscribed, (track, _p, participant) =>
        note("unsubscribed", { from: participant.identity, source: track.source }),
      );
      room.on(E.TrackMuted, () => note("muted"));
      room.on(E.TrackUnmuted, () => note("unmuted"));
      room.on(E.DataReceived, (payload, participant, _kind, topic) =>
        note("data", {
          from: participant?.identity,
          topic,
          text: new TextDecoder().decode(payload),
        }),
      );
      room.on(E.Reconnecting, () => note("reconnecting"));
      room.on(E.Reconnected, () => note("reconnected"));
      room.on(E.Disconnected, (reason) =>
        note("disconnected", {
          reason: reason === undefined ? "none" : lib.DisconnectReason[reason],
        }),
      );
      await room.connect(connect.url, connect.token);
      return others();
    },
  };
  window.__hd = hd;
}

async function mediaPage(context: BrowserContext): Promise<Page> {
  const page = await context.newPage();
  // The app's own page, for its origin and its content security policy; its screens aren't used.
  await page.goto("/", { waitUntil: "domcontentloaded" });
  return page;
}

/** Connects the page's room `name`; answers who else it found in the room. */
const connect = (page: Page, name: string, answer: { connect: JoinAnswer["connect"] }) =>
  page.evaluate(([n, c]) => window.__hd!.connect(n, c), [name, answer.connect] as const);

/** The error's name and message when connecting fails; null when it doesn't. */
const connectError = (page: Page, name: string, answer: { connect: JoinAnswer["connect"] }) =>
  page.evaluate(
    ([n, c]) =>
      window.__hd!.connect(n, c).then(
        () => null,
        (e: Error) => [e.name, e.message],
      ),
    [name, answer.connect] as const,
  );

/** What a room's events said so far, each without the room's name. */
const events = (page: Page, room: string, event?: string) =>
  page.evaluate(
    ([r, e]) =>
      window
        .__hd!.log.filter((x) => x.room === r && (!e || x.event === e))
        .map(({ room: _room, ...rest }) => rest),
    [room, event] as const,
  );

/**
 * Mira has started a huddle in #general and Tomás has joined it, each connected from a page
 * of their own (rooms "mira" and "tomas"); answers what each found in the room on joining.
 */
async function huddleOfTwo(context: BrowserContext, standin: Standin) {
  await standin.control("PUT", "/_control/capabilities", { huddles: true });
  const [mira, tomas] = await Promise.all([person(standin, MIRA), person(standin, TOMAS)]);
  const started = await startHuddle(mira, "general");
  const joined = await joinHuddle(tomas, started.huddle.id);
  const [a, b] = await Promise.all([mediaPage(context), mediaPage(context)]);
  const found = [await connect(a, "mira", started), await connect(b, "tomas", joined)];
  return { mira, tomas, huddleId: started.huddle.id, joined, a, b, found };
}

test.describe("huddle media over the stand-in's relay", () => {
  test.beforeEach(async ({ context }) => {
    // Two pages of the whole app in each test: slow to load on a busy machine.
    test.slow();
    await withFakeMedia(context);
    await context.addInitScript(harness);
  });

  test("two pages see each other join, publish a camera, mute it and send data in order", async ({
    context,
    standin,
  }) => {
    const { mira, tomas, a, b, found } = await huddleOfTwo(context, standin);
    expect(found).toEqual([[], [mira.memberId]]);
    await expect
      .poll(() => events(a, "mira", "joined"))
      .toEqual([{ event: "joined", others: [tomas.memberId] }]);

    // Mira's camera is Chromium's fake camera; Tomás gets a live video track of it.
    const local = await a.evaluate(async () => {
      const room = window.__hd!.rooms.get("mira")!;
      await room.localParticipant.setCameraEnabled(true);
      const pub = [...room.localParticipant.trackPublications.values()][0]!;
      return {
        label: pub.track!.mediaStreamTrack.label,
        on: room.localParticipant.isCameraEnabled,
      };
    });
    expect(local).toEqual({ label: "fake_device_0", on: true });
    await expect
      .poll(() => events(b, "tomas", "subscribed"))
      .toEqual([
        expect.objectContaining({
          from: mira.memberId,
          kind: "video",
          source: "camera",
          live: true,
        }),
      ]);
    // Its frames play: the painted tile has a size once attached.
    const size = await b.evaluate(async () => {
      const room = window.__hd!.rooms.get("tomas")!;
      const [remote] = [...room.remoteParticipants.values()];
      const el = [...remote!.trackPublications.values()][0]!.track!.attach() as HTMLVideoElement;
      document.body.append(el);
      await new Promise((done) => el.addEventListener("loadeddata", done, { once: true }));
      return [el.videoWidth, el.videoHeight];
    });
    expect(size).toEqual([320, 180]);

    await a.evaluate(() =>
      window.__hd!.rooms.get("mira")!.localParticipant.setCameraEnabled(false),
    );
    await expect.poll(() => events(b, "tomas", "muted")).toHaveLength(1);
    expect(
      await b.evaluate(() => {
        const room = window.__hd!.rooms.get("tomas")!;
        return [...room.remoteParticipants.values()][0]!.isCameraEnabled;
      }),
    ).toBe(false);

    await a.evaluate(async () => {
      const room = window.__hd!.rooms.get("mira")!;
      for (const n of [1, 2, 3]) {
        await room.localParticipant.publishData(new TextEncoder().encode(`{"n":${n}}`), {
          reliable: true,
          topic: "huddle.reaction",
        });
      }
    });
    await expect
      .poll(() => events(b, "tomas", "data"))
      .toEqual(
        [1, 2, 3].map((n) => ({
          event: "data",
          from: mira.memberId,
          topic: "huddle.reaction",
          text: `{"n":${n}}`,
        })),
      );
    // The sender doesn't hear its own packets.
    expect(await events(a, "mira", "data")).toEqual([]);
  });

  test("a shared screen is the fake 1280×720 one, and a forbidden source is refused", async ({
    context,
    standin,
  }) => {
    const { mira, tomas, a, b } = await huddleOfTwo(context, standin);

    const screen = await a.evaluate(async () => {
      const room = window.__hd!.rooms.get("mira")!;
      await room.localParticipant.setScreenShareEnabled(true);
      const pub = [...room.localParticipant.trackPublications.values()][0]!;
      const { width, height, displaySurface } = pub.track!.mediaStreamTrack.getSettings();
      return { width, height, displaySurface };
    });
    expect(screen).toEqual({ width: 1280, height: 720, displaySurface: "monitor" });
    await expect
      .poll(() => events(b, "tomas", "subscribed"))
      .toEqual([
        expect.objectContaining({ from: mira.memberId, source: "screen_share", live: true }),
      ]);
    await a.evaluate(() =>
      window.__hd!.rooms.get("mira")!.localParticipant.setScreenShareEnabled(false),
    );
    await expect
      .poll(() => events(b, "tomas", "unsubscribed"))
      .toEqual([{ event: "unsubscribed", from: mira.memberId, source: "screen_share" }]);

    // Tomás may speak but not show anything; the relay says no, as the server would.
    await standin.control("PUT", "/_control/huddles/permissions", {
      member: tomas.memberId,
      canPublishSources: ["microphone"],
    });
    const refused = await b.evaluate(async () => {
      const room = window.__hd!.rooms.get("tomas")!;
      const error = await room.localParticipant.setCameraEnabled(true).catch((e: Error) => e);
      await room.localParticipant.setMicrophoneEnabled(true);
      return {
        error: error instanceof Error ? [error.name, error.message] : null,
        camera: room.localParticipant.isCameraEnabled,
        microphone: room.localParticipant.isMicrophoneEnabled,
      };
    });
    expect(refused).toEqual({
      error: ["PublishTrackError", "failed to publish track, insufficient permissions"],
      camera: false,
      microphone: true,
    });
  });

  test("a second join of the same member ends the first, whose token is then refused", async ({
    context,
    standin,
  }) => {
    const { tomas, huddleId, joined, a, b } = await huddleOfTwo(context, standin);

    const again = await joinHuddle(tomas, huddleId);
    await connect(b, "tomas-again", again);
    await expect
      .poll(() => events(b, "tomas", "disconnected"))
      .toEqual([{ event: "disconnected", reason: "DUPLICATE_IDENTITY" }]);
    // Mira saw him go and come back, and only one Tomás is in her room.
    await expect
      .poll(() => events(a, "mira"))
      .toEqual([
        { event: "joined", others: [tomas.memberId] },
        { event: "left", others: [] },
        { event: "joined", others: [tomas.memberId] },
      ]);

    expect(await connectError(b, "tomas-old", joined)).toEqual([
      "ConnectionError",
      "could not establish signal connection: That join token isn't valid.",
    ]);
  });

  test("a media address that refuses makes connect reject", async ({ context, standin }) => {
    await standin.control("PUT", "/_control/capabilities", { huddles: true });
    await standin.control("POST", "/_control/huddles/refuse-media", {});
    const mira = await person(standin, MIRA);
    const started = await startHuddle(mira, "general");
    const a = await mediaPage(context);
    expect(await connectError(a, "mira", started)).toEqual([
      "ConnectionError",
      "could not establish signal connection",
    ]);
  });

  test("ending the huddle ends both rooms with ROOM_DELETED", async ({ context, standin }) => {
    const { huddleId, a, b } = await huddleOfTwo(context, standin);
    await standin.control("POST", `/_control/huddles/${huddleId}/end`, {});
    for (const [page, room] of [
      [a, "mira"],
      [b, "tomas"],
    ] as const) {
      await expect
        .poll(() => events(page, room, "disconnected"))
        .toEqual([{ event: "disconnected", reason: "ROOM_DELETED" }]);
    }
  });

  test("a dropped connection reconnects, with its tracks published again", async ({
    context,
    standin,
  }) => {
    const { tomas, huddleId, a, b } = await huddleOfTwo(context, standin);
    await b.evaluate(() =>
      window.__hd!.rooms.get("tomas")!.localParticipant.setCameraEnabled(true),
    );
    await expect.poll(() => events(a, "mira", "subscribed")).toHaveLength(1);

    await standin.control("POST", `/_control/huddles/${huddleId}/drop`, {
      member: tomas.memberId,
    });
    await expect
      .poll(() => events(b, "tomas"))
      .toEqual([{ event: "reconnecting" }, { event: "reconnected" }]);
    // Mira saw him leave with his camera and come back with it.
    await expect
      .poll(async () => (await events(a, "mira")).map((e) => [e.event, e.source ?? e.others]))
      .toEqual([
        ["joined", [tomas.memberId]],
        ["subscribed", "camera"],
        ["unsubscribed", "camera"],
        ["left", []],
        ["joined", [tomas.memberId]],
        ["subscribed", "camera"],
      ]);
    // And the room carries data both ways again.
    await b.evaluate(() =>
      window
        .__hd!.rooms.get("tomas")!
        .localParticipant.publishData(new TextEncoder().encode("{}"), { topic: "t" }),
    );
    await expect
      .poll(() => events(a, "mira", "data"))
      .toEqual([{ event: "data", from: tomas.memberId, topic: "t", text: "{}" }]);
  });
});
