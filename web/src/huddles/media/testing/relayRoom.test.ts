// The relay-backed fake room against a scripted relay: its frames become the library's events
// and enum values, and the local switches become the relay's requests.
import { ConnectionError, DisconnectReason, RoomEvent, Track } from "livekit-client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { relayLivekit, type RelayParticipant, type RelayRoom, type RelaySocket } from "./relayRoom";

type Frame = Record<string, unknown>;

class ScriptedRelay implements RelaySocket {
  sent: Frame[] = [];
  onmessage: RelaySocket["onmessage"] = null;
  onclose: RelaySocket["onclose"] = null;
  private sids = 0;
  /** Answers a request; undefined gives the default "ok". */
  answer: (frame: Frame) => Frame | undefined = () => undefined;

  constructor(readonly address: string) {}

  send(text: string) {
    const frame = JSON.parse(text) as Frame;
    this.sent.push(frame);
    if (frame.type === "leave") {
      queueMicrotask(() => {
        this.push({ type: "disconnected", reason: "CLIENT_INITIATED" });
        this.close();
      });
      return;
    }
    const track =
      frame.type === "publish" ? { ...(frame.track as Frame), sid: `TR_${++this.sids}` } : {};
    const reply = this.answer(frame) ?? { ok: true, track };
    queueMicrotask(() => this.push({ type: "reply", id: frame.id, ...reply }));
  }

  close() {
    this.onclose?.({} as CloseEvent);
  }

  push(frame: Frame) {
    this.onmessage?.({ data: JSON.stringify(frame) } as MessageEvent);
  }

  requests(type: string) {
    return this.sent.filter((f) => f.type === type).map(({ id: _id, ...rest }) => rest);
  }
}

const ANY: RelayParticipant["permissions"] = {
  canPublish: true,
  canPublishData: true,
  canPublishSources: [],
};

const who = (identity: string, tracks: RelayParticipant["tracks"] = []): RelayParticipant => ({
  identity,
  metadata: "",
  permissions: ANY,
  tracks,
});

function setup() {
  const sockets: ScriptedRelay[] = [];
  const fake = relayLivekit((address) => {
    const socket = new ScriptedRelay(address);
    sockets.push(socket);
    return socket;
  });
  const room = new fake.library.Room() as RelayRoom;
  const seen: unknown[][] = [];
  for (const event of Object.values(RoomEvent)) {
    room.on(event as never, ((...args: unknown[]) => seen.push([event, ...args])) as never);
  }
  const names = () => seen.map(([event]) => event);
  const last = () => sockets[sockets.length - 1]!;
  /** Connects as "me" into a room holding `others`. */
  const connect = async (others: RelayParticipant[] = [], me = who("me")) => {
    const connecting = room.connect("ws://relay/media", "tok en");
    last().push({ type: "joined", room: "r", participant: me, participants: others, speakers: [] });
    await connecting;
  };
  return { room, sockets, seen, names, last, connect };
}

afterEach(() => {
  vi.useRealTimers();
});

describe("the relay-backed fake room", () => {
  it("joins with the token in the address and lists those already there without events", async () => {
    const { room, last, names, connect } = setup();
    await connect(
      [who("tomas", [{ sid: "TR_9", kind: "video", source: "camera", muted: false }])],
      {
        ...who("mira"),
        metadata: "{}",
        permissions: {
          canPublish: true,
          canPublishData: false,
          canPublishSources: ["microphone", "screen_share"],
        },
      },
    );
    expect(last().address).toBe("ws://relay/media?token=tok%20en");
    expect(room.localParticipant.identity).toBe("mira");
    expect(room.localParticipant.permissions).toEqual({
      canPublish: true,
      canPublishData: false,
      canPublishSources: [Track.Source.Microphone, Track.Source.ScreenShare].map((s) =>
        Track.sourceToProto(s),
      ),
    });
    const tomas = room.remoteParticipants.get("tomas")!;
    expect(tomas.isCameraEnabled).toBe(true);
    expect([...tomas.trackPublications.keys()]).toEqual(["TR_9"]);
    // The library doesn't announce who was there first, but subscribes to their tracks.
    expect(names()).toEqual([RoomEvent.TrackPublished, RoomEvent.TrackSubscribed]);
  });

  it.each([
    [
      "a refused token",
      (s: ScriptedRelay) => s.push({ type: "refused", message: "That join token isn't valid." }),
      "could not establish signal connection: That join token isn't valid.",
    ],
    [
      "a connection cut before joining",
      (s: ScriptedRelay) => s.close(),
      "could not establish signal connection",
    ],
  ])("rejects connect on %s, as the library does", async (_case, refuse, message) => {
    const { room, last } = setup();
    const connecting = room.connect("ws://relay/media", "t");
    refuse(last());
    const error = await connecting.catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ConnectionError);
    expect((error as Error).message).toBe(message);
  });

  it("turns the room's frames into the library's events, in order", async () => {
    const { room, last, seen, connect } = setup();
    await connect([who("tomas")]);
    const relay = last();
    relay.push({ type: "participant_joined", participant: who("ana") });
    relay.push({
      type: "track_published",
      identity: "ana",
      track: { sid: "TR_5", kind: "audio", source: "microphone", muted: false },
    });
    relay.push({ type: "track_muted", identity: "ana", sid: "TR_5", muted: true });
    relay.push({ type: "speakers", identities: ["tomas", "me"] });
    relay.push({ type: "data", from: "tomas", topic: "t", payload: '{"n":1}', seq: 1 });
    relay.push({ type: "participant_left", identity: "ana", sid: "PA_3" });
    const said = seen.map(([event, ...args]) => {
      if (event === RoomEvent.ActiveSpeakersChanged) {
        return [event, (args[0] as { identity: string }[]).map((p) => p.identity)];
      }
      if (event === RoomEvent.DataReceived) {
        const [payload, from, , topic] = args as [
          Uint8Array,
          { identity: string },
          unknown,
          string,
        ];
        return [event, from.identity, topic, new TextDecoder().decode(payload)];
      }
      if (event === RoomEvent.TrackSubscribed || event === RoomEvent.TrackUnsubscribed) {
        const [track, , from] = args as [{ source: string }, unknown, { identity: string }];
        return [event, from.identity, track.source];
      }
      return [event];
    });
    expect(said).toEqual([
      [RoomEvent.ParticipantConnected],
      [RoomEvent.TrackPublished],
      [RoomEvent.TrackSubscribed, "ana", "microphone"],
      [RoomEvent.TrackMuted],
      // Loudest first, as the relay listed them.
      [RoomEvent.ActiveSpeakersChanged, ["tomas", "me"]],
      [RoomEvent.DataReceived, "tomas", "t", '{"n":1}'],
      [RoomEvent.TrackUnsubscribed, "ana", "microphone"],
      [RoomEvent.TrackUnpublished],
      [RoomEvent.ParticipantDisconnected],
    ]);
    expect([...room.remoteParticipants.keys()]).toEqual(["tomas"]);
  });

  it.each([
    ["DUPLICATE_IDENTITY", DisconnectReason.DUPLICATE_IDENTITY],
    ["ROOM_DELETED", DisconnectReason.ROOM_DELETED],
    ["PARTICIPANT_REMOVED", DisconnectReason.PARTICIPANT_REMOVED],
    ["SOMETHING_NEW", DisconnectReason.UNKNOWN_REASON],
  ])("ends the room on the relay's %s with the library's value", async (name, reason) => {
    const { room, last, seen, connect } = setup();
    await connect([
      who("tomas", [{ sid: "TR_1", kind: "audio", source: "microphone", muted: false }]),
    ]);
    last().push({ type: "disconnected", reason: name });
    last().close();
    expect(seen.at(-1)).toEqual([RoomEvent.Disconnected, reason]);
    expect(room.remoteParticipants.size).toBe(0);
    // The close that follows the frame is no lost connection.
    expect(seen.some(([event]) => event === RoomEvent.Reconnecting)).toBe(false);
  });

  it("publishes, mutes and stops local tracks through the relay, and its refusals reject", async () => {
    const { room, last, connect } = setup();
    await connect();
    const relay = last();
    const me = room.localParticipant;
    await me.setMicrophoneEnabled(true);
    await me.setMicrophoneEnabled(false);
    await me.setScreenShareEnabled(true);
    await me.setScreenShareEnabled(false);
    expect(relay.sent.map((f) => f.type)).toEqual(["publish", "mute", "publish", "unpublish"]);
    expect(relay.requests("publish")[0]).toEqual({
      type: "publish",
      track: { kind: "audio", source: "microphone" },
    });
    expect(relay.requests("mute")).toEqual([{ type: "mute", sid: "TR_1", muted: true }]);
    expect(relay.requests("unpublish")).toEqual([{ type: "unpublish", sid: "TR_2" }]);
    expect([me.isMicrophoneEnabled, me.isScreenShareEnabled]).toEqual([false, false]);

    relay.answer = (f) =>
      f.type === "data"
        ? { ok: false, error: "insufficient permissions to publish data" }
        : { ok: false, error: "insufficient permissions to publish camera" };
    await expect(me.setCameraEnabled(true)).rejects.toMatchObject({
      name: "PublishTrackError",
      message: "failed to publish track, insufficient permissions",
    });
    expect(me.isCameraEnabled).toBe(false);
    await expect(
      me.publishData(new TextEncoder().encode("{}"), { topic: "t" }),
    ).rejects.toMatchObject({
      name: "PublishDataError",
      message: "insufficient permissions to publish data",
    });
  });

  it("follows a move into another room and new rights from the server", async () => {
    const { room, last, names, connect } = setup();
    await connect([who("tomas"), who("ana")]);
    last().push({
      type: "moved",
      room: "other",
      participants: [
        who("ana"),
        who("li", [{ sid: "TR_4", kind: "audio", source: "microphone", muted: true }]),
      ],
      speakers: [],
    });
    expect([...room.remoteParticipants.keys()].sort()).toEqual(["ana", "li"]);
    expect(room.remoteParticipants.get("li")!.isMicrophoneEnabled).toBe(false);
    last().push({
      type: "permissions",
      identity: "me",
      permissions: { canPublish: false, canPublishData: true, canPublishSources: [] },
    });
    expect(room.localParticipant.permissions?.canPublish).toBe(false);
    expect(names()).toEqual([
      RoomEvent.ParticipantDisconnected,
      RoomEvent.ParticipantConnected,
      RoomEvent.TrackPublished,
      RoomEvent.TrackSubscribed,
      RoomEvent.ActiveSpeakersChanged,
      RoomEvent.ParticipantPermissionsChanged,
    ]);
  });

  it("drops a local track the server takes back", async () => {
    const { room, last, names, connect } = setup();
    await connect();
    await room.localParticipant.setCameraEnabled(true);
    last().push({ type: "track_unpublished", identity: "me", sid: "TR_1" });
    expect(room.localParticipant.isCameraEnabled).toBe(false);
    expect(names().at(-1)).toBe(RoomEvent.LocalTrackUnpublished);
  });

  it("reconnects after a lost connection and publishes its tracks again", async () => {
    vi.useFakeTimers();
    const { room, sockets, names, connect } = setup();
    await connect([who("tomas")]);
    await room.localParticipant.setMicrophoneEnabled(true);
    sockets[0]!.close();
    expect(names().at(-1)).toBe(RoomEvent.Reconnecting);
    // The first try is cut too; the second gets in.
    await vi.advanceTimersByTimeAsync(200);
    sockets[1]!.close();
    await vi.advanceTimersByTimeAsync(400);
    sockets[2]!.push({
      type: "joined",
      room: "r",
      participant: who("me"),
      participants: [who("tomas")],
      speakers: [],
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(names().at(-1)).toBe(RoomEvent.Reconnected);
    expect(sockets[2]!.requests("publish")).toEqual([
      { type: "publish", track: { kind: "audio", source: "microphone", muted: false } },
    ]);
    expect(room.localParticipant.isMicrophoneEnabled).toBe(true);
    // Tomás was there all along: no leave and join.
    expect(names()).not.toContain(RoomEvent.ParticipantDisconnected);
  });

  it("gives up when the relay refuses the token on a reconnect", async () => {
    vi.useFakeTimers();
    const { sockets, seen, connect } = setup();
    await connect();
    sockets[0]!.close();
    await vi.advanceTimersByTimeAsync(200);
    sockets[1]!.push({ type: "refused", message: "That join token isn't valid." });
    await vi.advanceTimersByTimeAsync(0);
    expect(seen.at(-1)).toEqual([RoomEvent.Disconnected, DisconnectReason.UNKNOWN_REASON]);
    expect(sockets).toHaveLength(2);
  });

  it("says goodbye to the relay on disconnect", async () => {
    const { room, last, seen, connect } = setup();
    await connect();
    await room.disconnect();
    expect(last().requests("leave")).toEqual([{ type: "leave" }]);
    expect(seen.filter(([event]) => event === RoomEvent.Disconnected)).toEqual([
      [RoomEvent.Disconnected, DisconnectReason.CLIENT_INITIATED],
    ]);
  });
});
