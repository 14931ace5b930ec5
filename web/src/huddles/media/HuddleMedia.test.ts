import { DisconnectReason, Track } from "livekit-client";
import {
  CAMERA_NEEDS_SERVER,
  HuddleMedia,
  LOST_CONNECTION,
  OTHER_DEVICE,
  SCREEN_NEEDS_SERVER,
} from "./HuddleMedia";
import { fakeDevice, fakeLivekit, type FakeLivekit, type FakeRoom } from "./testing/fakeRoom";

const { Camera, Microphone, ScreenShare } = Track.Source;
const named = (name: string, message = "") => Object.assign(new Error(message), { name });
const AGENT = JSON.stringify({ kind: "agent" });

let fake: FakeLivekit;
let media: HuddleMedia;

beforeEach(() => {
  fake = fakeLivekit("me");
  window.__pmFakeLivekit = fake.library;
  media = new HuddleMedia();
});

afterEach(async () => {
  await media.disconnect();
  delete window.__pmFakeLivekit;
});

async function joined(muted = false): Promise<FakeRoom> {
  await media.connect("wss://media.example", "secret-token", { muted });
  return fake.rooms.at(-1)!;
}

/** Counts the view's and the audio list's listener calls. */
function counted() {
  const calls = { view: 0, audio: 0 };
  media.subscribe(() => calls.view++);
  media.onAudio(() => calls.audio++);
  return calls;
}

describe("connecting", () => {
  it("joins with the media settings and goes live", async () => {
    const room = await joined();
    expect(room.options).toEqual({
      adaptiveStream: true,
      dynacast: true,
      disconnectOnPageLeave: true,
      audioCaptureDefaults: {
        echoCancellation: true,
        noiseSuppression: true,
        autoGainControl: true,
      },
      videoCaptureDefaults: {
        resolution: expect.objectContaining({ width: 960, height: 540 }),
      },
    });
    expect(room.joined).toEqual({
      url: "wss://media.example",
      token: "secret-token",
      options: { autoSubscribe: true },
    });
    expect(room.startAudioCalls).toBe(1);
    expect(media.connectedAt).not.toBeNull();
    expect(media.snapshot()).toMatchObject({
      phase: "live",
      muted: false,
      present: ["me"],
      silent: [],
      soundBlocked: false,
      error: null,
      allowed: { camera: true, screen: true, reactions: true },
    });
  });

  it.each([
    [false, [{ switch: "microphone", on: true }], false],
    [true, [], true],
  ])("joining muted %s turns the microphone on only when not muted", async (muted, calls, off) => {
    const room = await joined(muted);
    expect(room.localParticipant.calls).toEqual(calls);
    expect(media.snapshot().muted).toBe(off);
    expect(media.snapshot().silent).toEqual(off ? ["me"] : []);
  });

  it("a mute asked while the microphone is still starting wins", async () => {
    let release = () => {};
    fake.plan.onConnect = (room) => {
      room.localParticipant.hold.microphone = new Promise((resolve) => (release = resolve));
    };
    const joining = media.connect("wss://media.example", "secret-token", { muted: false });
    await vi.waitFor(() => expect(fake.rooms.at(-1)?.localParticipant.calls).toHaveLength(1));
    const muting = media.setMuted(true);
    release();
    await Promise.all([joining, muting]);
    expect(fake.rooms.at(-1)!.localParticipant.calls).toEqual([
      { switch: "microphone", on: true },
      { switch: "microphone", on: false },
    ]);
    expect(media.snapshot().muted).toBe(true);
  });

  it("keeps the huddle when the microphone is refused, saying why", async () => {
    fake.plan.onConnect = (room) => {
      room.localParticipant.refuse.microphone = named("NotAllowedError");
    };
    await joined();
    expect(media.snapshot()).toMatchObject({
      phase: "live",
      muted: true,
      error:
        "Pellmora can't use the microphone. Allow it in your system's privacy settings, then try again.",
    });
  });

  it("notes sound the page may not play yet", async () => {
    fake.plan.onConnect = (room) => void (room.canPlaybackAudio = false);
    const room = await joined();
    expect(media.snapshot().soundBlocked).toBe(true);
    room.canPlaybackAudio = true;
    await media.startSound();
    expect(media.snapshot().soundBlocked).toBe(false);
  });

  it("fails with the reason, never showing the token, and ends", async () => {
    fake.plan.onConnect = () => {
      throw new Error("could not reach wss://media.example?access_token=secret-token");
    };
    const failure = await media
      .connect("wss://media.example", "secret-token", { muted: false })
      .catch((error: Error) => error);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(
      "Couldn't connect to the huddle: could not reach wss://media.example?access_token=…",
    );
    expect((failure as Error).cause).toBeUndefined();
    expect(media.snapshot().phase).toBe("ended");
  });

  it("gives up quietly when disconnected while connecting", async () => {
    let letIn!: () => void;
    fake.plan.onConnect = () => new Promise<void>((resolve) => (letIn = resolve));
    const connecting = media.connect("wss://m", "t", { muted: false });
    await vi.waitFor(() => expect(fake.rooms).toHaveLength(1));
    await media.disconnect();
    letIn();
    await expect(connecting).resolves.toBeUndefined();
    expect(media.snapshot().phase).toBe("ended");
    expect(fake.rooms[0]!.localParticipant.calls).toEqual([]);
  });
});

describe("the view", () => {
  it("lists people, the silent and the feeds, screens first", async () => {
    const room = await joined();
    room.join("zoe");
    room.join("ana", AGENT);
    room.publish("zoe", Camera);
    room.publish("ana", Microphone);
    room.publish("zoe", Microphone, true);
    const screen = room.publish("ana", ScreenShare);
    room.publish("ana", Camera, true);
    await media.setCamera(true);

    const view = media.snapshot();
    expect(view.present).toEqual(["ana", "me", "zoe"]);
    expect(view.silent).toEqual(["zoe"]);
    expect(view.cameraOn).toBe(true);
    const zoeCamera = room.remoteParticipants.get("zoe")!.publication(Camera)!;
    const myCamera = room.localParticipant.publication(Camera)!;
    expect(view.videos).toEqual([
      { memberId: "ana", source: "screen", sid: screen.trackSid, local: false },
      { memberId: "me", source: "camera", sid: myCamera.trackSid, local: true },
      { memberId: "zoe", source: "camera", sid: zoeCamera.trackSid, local: false },
    ]);
    expect(media.track(screen.trackSid)).toBe(screen.track);
    expect(media.track(room.remoteParticipants.get("ana")!.publication(Camera)!.trackSid)).toBe(
      undefined,
    );

    expect(
      media.audioSources.map(({ identity, agent, local }) => ({ identity, agent, local })),
    ).toEqual([
      { identity: "me", agent: false, local: true },
      { identity: "zoe", agent: false, local: false },
      { identity: "ana", agent: true, local: false },
    ]);
  });

  it("tells listeners only of real changes, and the audio list only when its tracks change", async () => {
    const room = await joined();
    room.join("zoe");
    room.publish("zoe", Camera);
    room.permit({ canPublish: true, canPublishData: true });
    const calls = counted();

    // Events that change nothing visible: the feeds and permissions are rebuilt equal.
    room.emit("trackPublished");
    room.emit("participantPermissionsChanged");
    room.speak();
    expect(calls).toEqual({ view: 0, audio: 0 });

    // Zoe's microphone: she is no longer silent, and there is a new track.
    room.publish("zoe", Microphone);
    expect(calls).toEqual({ view: 1, audio: 1 });

    // Muting keeps the track.
    room.mute("zoe", Microphone, true);
    expect(calls).toEqual({ view: 2, audio: 1 });
    room.mute("zoe", Microphone, true);
    expect(calls).toEqual({ view: 2, audio: 1 });

    room.speak("zoe", "me");
    room.speak("me", "zoe");
    expect(media.snapshot().speaking).toEqual(["me", "zoe"]);
    expect(calls).toEqual({ view: 3, audio: 1 });

    room.unpublish("zoe", Microphone);
    expect(calls.audio).toBe(2);
  });

  it("plays remote sound from a hidden holder, one element per identity", async () => {
    const room = await joined();
    room.join("zoe");
    room.publish("zoe", Microphone);
    const holder = document.querySelector<HTMLElement>("[data-huddle-audio]")!;
    expect(holder.hidden).toBe(true);
    expect([...holder.querySelectorAll("audio")].map((a) => a.dataset.member)).toEqual(["zoe"]);

    room.unpublish("zoe", Microphone);
    expect(holder.querySelectorAll("audio")).toHaveLength(0);

    room.publish("zoe", Microphone);
    const calls = counted();
    await media.disconnect();
    expect(document.querySelector("[data-huddle-audio]")).toBeNull();
    expect(media.audioSources).toEqual([]);
    expect(calls.audio).toBe(1);
    expect(media.snapshot()).toMatchObject({ phase: "ended", videos: [], speaking: [] });
  });

  it.each([
    ["unknown", undefined, { camera: true, screen: true, reactions: true }],
    [
      "everything",
      { canPublish: true, canPublishData: true },
      { camera: true, screen: true, reactions: true },
    ],
    [
      "the microphone only",
      { canPublish: true, canPublishData: true, sources: [Microphone] },
      { camera: false, screen: false, reactions: true },
    ],
    [
      "the camera and the screen, no data",
      { canPublish: true, canPublishData: false, sources: [Camera, ScreenShare] },
      { camera: true, screen: true, reactions: false },
    ],
    [
      "nothing",
      { canPublish: false, canPublishData: false },
      { camera: false, screen: false, reactions: false },
    ],
  ] as const)("a token allowing %s", async (_name, permissions, allowed) => {
    const room = await joined();
    if (permissions) room.permit(permissions);
    expect(media.snapshot().allowed).toEqual(allowed);
  });
});

describe("the connection", () => {
  it("shows reconnecting and comes back live", async () => {
    const room = await joined();
    room.emit("signalReconnecting");
    expect(media.snapshot().phase).toBe("reconnecting");
    room.emit("reconnected");
    expect(media.snapshot().phase).toBe("live");
    room.emit("reconnecting");
    expect(media.snapshot().phase).toBe("reconnecting");
  });

  it.each([
    ["no reason", undefined, null],
    ["another device", DisconnectReason.DUPLICATE_IDENTITY, OTHER_DEVICE],
    ["removal", DisconnectReason.PARTICIPANT_REMOVED, null],
    ["a deleted room", DisconnectReason.ROOM_DELETED, null],
    ["a server shutdown", DisconnectReason.SERVER_SHUTDOWN, LOST_CONNECTION],
    ["a closed signal", DisconnectReason.SIGNAL_CLOSE, LOST_CONNECTION],
    ["an unknown reason", DisconnectReason.UNKNOWN_REASON, LOST_CONNECTION],
  ])("ends on %s with %s", async (_name, reason, error) => {
    const room = await joined();
    room.join("zoe");
    room.publish("zoe", Camera);
    room.speak("zoe");
    room.drop(reason);
    expect(media.snapshot()).toMatchObject({ phase: "ended", error, videos: [], speaking: [] });
    // Ended stays ended.
    room.emit("reconnected");
    expect(media.snapshot().phase).toBe("ended");
  });

  it("says nothing when the user leaves", async () => {
    const room = await joined();
    await media.disconnect();
    expect(room.disconnectCalls).toBe(1);
    expect(media.snapshot()).toMatchObject({ phase: "ended", error: null, cameraOn: false });
  });
});

describe("devices", () => {
  it.each([
    [
      "camera",
      () => media.setCamera(true),
      named("NotReadableError"),
      "The camera is busy in another app. Close it there, then try again.",
    ],
    [
      "camera",
      () => media.setCamera(true),
      named("NotFoundError"),
      "No camera was found. Plug one in, then try again.",
    ],
    [
      "microphone",
      () => media.setMuted(false),
      named("TypeError", "Device lost"),
      "The microphone didn't start: Device lost",
    ],
  ] as const)("a %s failure shows its message", async (device, act, error, text) => {
    const room = await joined(true);
    room.localParticipant.refuse[device] = error;
    await act();
    expect(media.snapshot().error).toBe(text);
    delete room.localParticipant.refuse[device];
    await act();
    expect(media.snapshot().error).toBeNull();
  });

  it.each(["insufficient permissions to publish", "Participant is NOT ALLOWED TO PUBLISH camera"])(
    "a camera the token forbids (%s) ends off with the newer-server message",
    async (message) => {
      const room = await joined();
      await media.setCamera(true);
      await media.setCamera(false);
      room.localParticipant.refuse.camera = new Error(message);
      await media.setCamera(true);
      expect(room.localParticipant.calls.slice(-2)).toEqual([
        { switch: "camera", on: true },
        { switch: "camera", on: false },
      ]);
      expect(media.snapshot()).toMatchObject({ cameraOn: false, error: CAMERA_NEEDS_SERVER });
    },
  );

  it("shares the screen with the capture options, without simulcast", async () => {
    const room = await joined();
    await media.setSharing(true);
    expect(room.localParticipant.calls.at(-1)).toEqual({
      switch: "screen",
      on: true,
      options: [
        {
          audio: false,
          selfBrowserSurface: "exclude",
          surfaceSwitching: "include",
          contentHint: "detail",
        },
        { simulcast: false },
      ],
    });
    expect(media.snapshot()).toMatchObject({ sharing: true });
    expect(media.snapshot().videos).toEqual([expect.objectContaining({ source: "screen" })]);
    await media.setSharing(false);
    expect(media.snapshot()).toMatchObject({ sharing: false, videos: [] });
  });

  it.each([
    ["the user cancelling", named("NotAllowedError", "Permission denied"), null],
    ["an abort", named("AbortError"), null],
    ["a forbidding token", new Error("insufficient permissions"), SCREEN_NEEDS_SERVER],
    ["anything else", new Error("No source"), "Screen sharing didn't start: No source"],
  ])("sharing refused by %s", async (_name, error, text) => {
    const room = await joined();
    room.localParticipant.refuse.screen = error;
    await media.setSharing(true);
    expect(media.snapshot()).toMatchObject({ sharing: false, error: text });
  });

  it("lists devices without asking, naming the unnamed, and switches", async () => {
    fake.devices = [
      fakeDevice("audioinput", "mic-a", "USB mic"),
      fakeDevice("audioinput", "", "Hidden"),
      fakeDevice("audioinput", "mic-b"),
      fakeDevice("videoinput", "cam-a"),
      fakeDevice("audiooutput", "out-a", "  "),
    ];
    expect(await media.devices("audioinput")).toEqual({
      list: [
        { id: "mic-a", label: "USB mic" },
        { id: "mic-b", label: "Microphone 2" },
      ],
      active: "default",
    });
    const room = await joined();
    expect((await media.devices("audiooutput")).list).toEqual([
      { id: "out-a", label: "Speaker 1" },
    ]);
    await media.useDevice("videoinput", "cam-a");
    expect(room.activeDevices.get("videoinput")).toBe("cam-a");
    expect(await media.devices("videoinput")).toEqual({
      list: [{ id: "cam-a", label: "Camera 1" }],
      active: "cam-a",
    });
  });
});

describe("data", () => {
  it("hands parsed packets to their topic's listeners with the sender, dropping the rest", async () => {
    const room = await joined();
    room.join("zoe");
    const drawn = vi.fn();
    const other = vi.fn();
    media.onData("huddle.draw", drawn);
    media.onData("huddle.agent.ask", other);

    room.send("zoe", "huddle.draw", { x: 1 });
    room.send("zoe", "huddle.draw", "{not json");
    room.send("zoe", undefined, { x: 2 });
    room.send("zoe", "huddle.unknown", { x: 3 });

    expect(drawn.mock.calls).toEqual([[{ x: 1 }, "zoe"]]);
    expect(other).not.toHaveBeenCalled();
  });

  it.each([
    [{ emoji: "🎉" }, "🎉"],
    [{ emoji: "❤️" }, "❤️"],
    [{ emoji: "💩" }, null],
    [{ emoji: 1 }, null],
    ["🎉", null],
    ["{broken", null],
  ])("a reaction packet %j becomes %s", async (packet, emoji) => {
    const room = await joined();
    room.join("zoe");
    const seen = vi.fn();
    media.onReaction(seen);
    const drawn = vi.fn();
    media.onData("huddle.reaction", drawn);
    room.send("zoe", "huddle.reaction", packet);
    expect(seen.mock.calls.map(([r]) => [r.memberId, r.emoji])).toEqual(
      emoji ? [["zoe", emoji]] : [],
    );
    expect(drawn).not.toHaveBeenCalled();
  });

  it("shows one's own reaction at once and sends it, reliably, on its topic", async () => {
    const room = await joined();
    const seen = vi.fn();
    media.onReaction(seen);
    media.react("👏");
    expect(seen).toHaveBeenCalledWith(expect.objectContaining({ memberId: "me", emoji: "👏" }));
    await vi.waitFor(() =>
      expect(room.localParticipant.sent).toEqual([
        { topic: "huddle.reaction", reliable: true, data: { emoji: "👏" } },
      ]),
    );
  });

  it("sends nothing while data is forbidden or the media isn't live", async () => {
    const seen = vi.fn();
    media.onReaction(seen);
    media.react("👍");
    await media.sendData("huddle.draw", { x: 1 });
    const room = await joined();
    room.permit({ canPublish: true, canPublishData: false });
    media.react("👍");
    room.emit("reconnecting");
    await media.sendData("huddle.draw", { x: 1 });
    expect(seen).not.toHaveBeenCalled();
    expect(room.localParticipant.sent).toEqual([]);
  });

  it("ignores a failed send", async () => {
    const room = await joined();
    room.localParticipant.refuse.data = new Error("closed");
    await expect(media.sendData("huddle.draw", { x: 1 })).resolves.toBeUndefined();
  });
});
