// The fake room over the stand-in's media relay (tools/standin/src/media.ts): the same
// FakeRoom, fed by the relay's frames instead of a test's helpers, so two pages in one huddle
// see each other join, publish, mute, speak and send data. The relay carries no media: local
// tracks come from the browser's own (fake) devices when it has them, remote video is a
// painted canvas with the sender's name on it, so screenshots show whose tile is whose, and
// remote sound is a silent live track, so what listens to each voice has one to hear.
// Test code only; bundled for the browser by e2e/huddles/fakeLivekit.ts.
import {
  ConnectionError,
  ConnectionState,
  DisconnectReason,
  PublishDataError,
  PublishTrackError,
  RoomEvent,
  Track,
  VideoPresets,
} from "livekit-client";
import type { RoomConnectOptions, RoomOptions } from "livekit-client";
import type { MediaLibrary, MediaParticipant, MediaPermissions } from "../livekit";
import {
  FakeLocalParticipant,
  FakeParticipant,
  FakeRoom,
  type FakePublication,
  type TrackMedia,
} from "./fakeRoom";

/** The part of a WebSocket the room uses; tests give a scripted one. */
export interface RelaySocket {
  send(text: string): void;
  close(): void;
  onmessage: ((event: MessageEvent) => void) | null;
  onclose: ((event: CloseEvent) => void) | null;
}

export type OpenSocket = (address: string) => RelaySocket;

// The relay's shapes (see the protocol at the top of its file).
export interface RelayTrack {
  sid: string;
  kind: string;
  source: string;
  muted: boolean;
}

export interface RelayPermissions {
  canPublish: boolean;
  canPublishData: boolean;
  canPublishSources: string[];
}

export interface RelayParticipant {
  identity: string;
  name?: string;
  metadata?: string;
  permissions: RelayPermissions;
  tracks: RelayTrack[];
}

type Frame = Record<string, unknown> & { type: string };

/** How long a lost connection is tried again, in waits before each try. */
const RETRY_MS = [200, 400, 800, 1600, 3200];
const LEAVE_WAIT_MS = 2000;

/** The relay names sources as the library's Track.Source values do. */
const sourceOf = (name: string) =>
  (Object.values(Track.Source) as string[]).includes(name)
    ? (name as Track.Source)
    : Track.Source.Unknown;

export function permissionsOf(given: RelayPermissions): MediaPermissions {
  return {
    canPublish: given.canPublish,
    canPublishData: given.canPublishData,
    canPublishSources: given.canPublishSources.map((s) => Track.sourceToProto(sourceOf(s))),
  };
}

/** A relay reason's name as the library's enum value; a name it doesn't know is unknown. */
export function reasonOf(name: unknown): DisconnectReason {
  const value = (DisconnectReason as unknown as Record<string, unknown>)[String(name)];
  return typeof value === "number" ? (value as DisconnectReason) : DisconnectReason.UNKNOWN_REASON;
}

/** A live video track of a coloured frame with `label` on it, or nothing outside a browser. */
export function paintedTrack(label: string): MediaStreamTrack | undefined {
  if (typeof document === "undefined") return undefined;
  const canvas = document.createElement("canvas");
  if (typeof canvas.captureStream !== "function") return undefined;
  canvas.width = 320;
  canvas.height = 180;
  const g = canvas.getContext("2d");
  if (!g) return undefined;
  let hue = 0;
  for (const ch of label) hue = (hue * 31 + ch.charCodeAt(0)) % 360;
  let tick = 0;
  const paint = () => {
    g.fillStyle = `hsl(${hue} 55% 40%)`;
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.fillStyle = "#fff";
    g.font = "bold 22px sans-serif";
    g.textAlign = "center";
    g.fillText(label, canvas.width / 2, canvas.height / 2);
    // A moving mark keeps frames coming, as a camera would.
    g.fillRect((tick++ * 8) % canvas.width, canvas.height - 6, 24, 6);
  };
  paint();
  const track = canvas.captureStream(10).getVideoTracks()[0];
  if (!track) return undefined;
  const timer = setInterval(() => {
    if (track.readyState === "ended") clearInterval(timer);
    else paint();
  }, 100);
  return track;
}

let silence: AudioContext | null = null;

/** A live audio track that carries silence, or nothing outside a browser. */
export function silentTrack(): MediaStreamTrack | undefined {
  if (typeof AudioContext === "undefined") return undefined;
  silence ??= new AudioContext();
  return silence.createMediaStreamDestination().stream.getAudioTracks()[0];
}

/** The browser's own capture for a local source, when the page has devices. */
async function capture(source: Track.Source): Promise<MediaStreamTrack | undefined> {
  const devices = typeof navigator === "undefined" ? undefined : navigator.mediaDevices;
  if (!devices) return undefined;
  if (source === Track.Source.ScreenShare) {
    if (!devices.getDisplayMedia) return undefined;
    return (await devices.getDisplayMedia({ video: true, audio: false })).getVideoTracks()[0];
  }
  if (!devices.getUserMedia) return undefined;
  const audio = source === Track.Source.Microphone;
  const stream = await devices.getUserMedia(audio ? { audio: true } : { video: true });
  return (audio ? stream.getAudioTracks() : stream.getVideoTracks())[0];
}

const stop = (publication: FakePublication | undefined) => {
  const track = publication?.track?.mediaStreamTrack;
  if (track && typeof track.stop === "function") track.stop();
};

export class RelayLocalParticipant extends FakeLocalParticipant {
  constructor(
    identity: string,
    private readonly relay: RelayRoom,
  ) {
    super(identity, relay);
  }

  setMicrophoneEnabled(enabled: boolean) {
    return this.turn(Track.Source.Microphone, enabled);
  }

  setCameraEnabled(enabled: boolean) {
    return this.turn(Track.Source.Camera, enabled);
  }

  setScreenShareEnabled(enabled: boolean) {
    return this.turn(Track.Source.ScreenShare, enabled);
  }

  async publishData(data: Uint8Array, options?: { reliable?: boolean; topic?: string }) {
    const reply = await this.relay.request({
      type: "data",
      topic: options?.topic ?? "",
      payload: new TextDecoder().decode(data),
      reliable: options?.reliable,
    });
    if (!reply.ok) throw new PublishDataError(String(reply.error));
  }

  /**
   * As the library does it: the first switch-on publishes, the microphone and camera then
   * mute and unmute their track, and a screen share is unpublished when it stops.
   */
  private async turn(source: Track.Source, on: boolean): Promise<undefined> {
    const publication = this.publication(source);
    if (!on) {
      if (!publication) return;
      if (source === Track.Source.ScreenShare) {
        await this.relay.request({ type: "unpublish", sid: publication.trackSid });
        this.remove(source);
        stop(publication);
        this.relay.emit(RoomEvent.LocalTrackUnpublished);
      } else if (!publication.isMuted) {
        await this.relay.request({ type: "mute", sid: publication.trackSid, muted: true });
        publication.isMuted = true;
        this.relay.emit(RoomEvent.TrackMuted);
      }
      return;
    }
    if (publication) {
      if (publication.isMuted) {
        await this.relay.request({ type: "mute", sid: publication.trackSid, muted: false });
        publication.isMuted = false;
        this.relay.emit(RoomEvent.TrackUnmuted);
      }
      return;
    }
    const mediaStreamTrack = await capture(source);
    const kind = source === Track.Source.Microphone ? Track.Kind.Audio : Track.Kind.Video;
    const reply = await this.relay
      .request({ type: "publish", track: { kind, source } })
      .catch((error: unknown): Reply => ({ ok: false, error: String(error) }));
    if (!reply.ok) {
      mediaStreamTrack?.stop();
      // The library checks the token before publishing and refuses with this.
      if (String(reply.error).startsWith("insufficient permissions")) {
        throw new PublishTrackError("failed to publish track, insufficient permissions", 403);
      }
      throw new PublishTrackError(String(reply.error), 400);
    }
    const track = reply.track as RelayTrack;
    this.add(source, false, { sid: track.sid, mediaStreamTrack });
    this.relay.emit(RoomEvent.LocalTrackPublished);
    return undefined;
  }

  /** A track the page made itself (an agent's voice), published as its microphone. */
  async publishTrack(mediaStreamTrack: MediaStreamTrack, options?: { source?: Track.Source }) {
    const source = options?.source ?? Track.Source.Microphone;
    const reply = await this.relay.request({
      type: "publish",
      track: { kind: Track.Kind.Audio, source },
    });
    if (!reply.ok) throw new PublishTrackError(String(reply.error), 400);
    this.add(source, false, { sid: (reply.track as RelayTrack).sid, mediaStreamTrack });
    this.relay.emit(RoomEvent.LocalTrackPublished);
    return undefined;
  }

  /** Publishes again what was on before a lost connection; the relay gives new sids. */
  async republish(): Promise<void> {
    for (const old of [...this.trackPublications.values()]) {
      const reply = await this.relay.request({
        type: "publish",
        track: { kind: old.kind, source: old.source, muted: old.isMuted },
      });
      this.trackPublications.delete(old.trackSid);
      if (!reply.ok) {
        stop(old);
        continue;
      }
      this.add(old.source, old.isMuted, {
        sid: (reply.track as RelayTrack).sid,
        mediaStreamTrack: old.track?.mediaStreamTrack,
      });
    }
  }

  stopAll(): void {
    for (const publication of this.trackPublications.values()) stop(publication);
  }
}

interface Reply {
  ok?: boolean;
  error?: unknown;
  track?: unknown;
}

export class RelayRoom extends FakeRoom {
  declare readonly localParticipant: RelayLocalParticipant;
  private socket: RelaySocket | null = null;
  private address = "";
  private pending = new Map<number, (reply: Reply) => void>();
  private lastId = 0;
  /** Display names by identity, for the painted video. */
  private names = new Map<string, string>();
  /** Set once this side or the relay has ended the connection: a close is then no loss. */
  private over = false;

  constructor(
    options: RoomOptions | undefined,
    private readonly openSocket: OpenSocket,
  ) {
    super(options, { identity: "" });
  }

  protected createLocalParticipant(identity: string): FakeLocalParticipant {
    return new RelayLocalParticipant(identity, this);
  }

  async connect(url: string, token: string, options?: RoomConnectOptions): Promise<void> {
    this.joined = { url, token, options };
    this.address = `${url}?token=${encodeURIComponent(token)}`;
    this.over = false;
    this.state = ConnectionState.Connecting;
    let joined: Frame;
    try {
      joined = await this.open();
    } catch (error) {
      this.state = ConnectionState.Disconnected;
      throw error;
    }
    this.state = ConnectionState.Connected;
    this.take(joined);
  }

  async disconnect(): Promise<void> {
    const socket = this.socket;
    if (socket && !this.over) {
      this.over = true;
      const closed = new Promise<void>((done) => {
        socket.onclose = () => done();
        setTimeout(done, LEAVE_WAIT_MS);
      });
      socket.send(JSON.stringify({ type: "leave" }));
      await closed;
    }
    this.over = true;
    this.socket = null;
    this.localParticipant.stopAll();
    await super.disconnect();
  }

  /** Sends a frame and waits for the relay's reply to it. */
  request(frame: Record<string, unknown>): Promise<Reply> {
    const socket = this.socket;
    if (!socket || this.state !== ConnectionState.Connected) {
      return Promise.reject(new Error("The media connection isn't open."));
    }
    const id = ++this.lastId;
    return new Promise((done) => {
      this.pending.set(id, done);
      socket.send(JSON.stringify({ ...frame, id }));
    });
  }

  /** Opens the relay socket; settles on its first frame or its close. */
  private open(): Promise<Frame> {
    return new Promise((resolve, reject) => {
      const socket = this.openSocket(this.address);
      let first = true;
      socket.onmessage = (event) => {
        let frame: Frame;
        try {
          frame = JSON.parse(String(event.data)) as Frame;
        } catch {
          return;
        }
        if (!first) {
          this.handle(frame);
          return;
        }
        first = false;
        if (frame.type === "joined") {
          this.socket = socket;
          resolve(frame);
        } else {
          // The library's words for a token the server turns down.
          reject(
            ConnectionError.notAllowed(
              `could not establish signal connection: ${String(frame.message ?? "refused")}`,
              401,
            ),
          );
        }
      };
      socket.onclose = () => {
        if (first) {
          first = false;
          reject(ConnectionError.serverUnreachable("could not establish signal connection"));
          return;
        }
        if (this.socket === socket) void this.lost();
      };
    });
  }

  private settleAll(): void {
    const waiting = [...this.pending.values()];
    this.pending.clear();
    for (const done of waiting) done({ ok: false, error: "The media connection was lost." });
  }

  /** A close with no "disconnected" frame before it: the library tries again, then gives up. */
  private async lost(): Promise<void> {
    this.socket = null;
    this.settleAll();
    if (this.over) return;
    this.state = ConnectionState.Reconnecting;
    this.emit(RoomEvent.Reconnecting);
    for (const wait of RETRY_MS) {
      await new Promise((done) => setTimeout(done, wait));
      if (this.over) return;
      let joined: Frame;
      try {
        joined = await this.open();
      } catch (error) {
        if (error instanceof ConnectionError && error.status === 401) break;
        continue;
      }
      if (this.over) return;
      this.state = ConnectionState.Connected;
      this.take(joined, true);
      await this.localParticipant.republish();
      this.emit(RoomEvent.Reconnected);
      return;
    }
    this.end(DisconnectReason.UNKNOWN_REASON);
  }

  /** Everyone the relay lists: the others of the room, and this side's own name and rights. */
  private take(joined: Frame, again = false): void {
    const me = joined.participant as RelayParticipant;
    this.localParticipant.identity = me.identity;
    this.localParticipant.metadata = me.metadata || undefined;
    this.localParticipant.permissions = permissionsOf(me.permissions);
    this.roster(joined.participants as RelayParticipant[], !again);
    this.speakers(joined.speakers as string[], !again);
  }

  /** Brings the remote participants to the relay's list: who left goes, who's new joins. */
  private roster(list: RelayParticipant[], quiet: boolean): void {
    const listed = new Set(list.map((p) => p.identity));
    for (const identity of [...this.remoteParticipants.keys()]) {
      if (!listed.has(identity)) this.departed(identity);
    }
    for (const info of list) {
      const known = this.remoteParticipants.get(info.identity);
      if (!known) {
        this.arrived(info, quiet);
        continue;
      }
      const sids = new Set(info.tracks.map((t) => t.sid));
      for (const publication of [...known.trackPublications.values()]) {
        if (!sids.has(publication.trackSid)) this.unpublishSid(info.identity, publication.trackSid);
      }
      for (const track of info.tracks) {
        if (!known.trackPublications.has(track.sid)) this.published(info.identity, track);
      }
    }
  }

  private arrived(info: RelayParticipant, quiet: boolean): void {
    if (info.name) this.names.set(info.identity, info.name);
    let participant: FakeParticipant;
    if (quiet) {
      // Already there when this side joined: the library lists them without an event.
      participant = new FakeParticipant(info.identity, info.metadata || undefined);
      this.remoteParticipants.set(info.identity, participant);
    } else {
      participant = this.join(info.identity, info.metadata || undefined);
    }
    participant.permissions = permissionsOf(info.permissions);
    for (const track of info.tracks) this.published(info.identity, track);
  }

  private departed(identity: string): void {
    const participant = this.remoteParticipants.get(identity);
    if (!participant) return;
    for (const publication of [...participant.trackPublications.values()]) {
      this.unpublishSid(identity, publication.trackSid);
    }
    this.leave(identity);
  }

  private published(identity: string, track: RelayTrack): void {
    const source = sourceOf(track.source);
    const media: TrackMedia = { sid: track.sid };
    if (track.kind === "video") {
      media.mediaStreamTrack = paintedTrack(this.names.get(identity) ?? identity);
    } else if (track.kind === "audio") {
      media.mediaStreamTrack = silentTrack();
    }
    this.publish(identity, source, track.muted, media);
  }

  private unpublishSid(identity: string, sid: string): void {
    const publication = this.remoteParticipants.get(identity)?.trackPublications.get(sid);
    if (!publication) return;
    this.unpublish(identity, publication.source);
    stop(publication);
  }

  private speakers(identities: string[], quiet = false): void {
    if (quiet && identities.length === 0) return;
    const everyone: MediaParticipant[] = [
      this.localParticipant,
      ...this.remoteParticipants.values(),
    ];
    const speaking = identities.flatMap((id) => everyone.filter((p) => p.identity === id));
    this.emit(RoomEvent.ActiveSpeakersChanged, speaking);
  }

  /** One frame from the relay, after "joined". */
  handle(frame: Frame): void {
    switch (frame.type) {
      case "reply": {
        const done = this.pending.get(Number(frame.id));
        this.pending.delete(Number(frame.id));
        done?.(frame as Reply);
        return;
      }
      case "participant_joined": {
        const info = frame.participant as RelayParticipant;
        if (!this.remoteParticipants.has(info.identity)) this.arrived(info, false);
        return;
      }
      case "participant_left":
        this.departed(String(frame.identity));
        return;
      case "track_published":
        if (this.remoteParticipants.has(String(frame.identity))) {
          this.published(String(frame.identity), frame.track as RelayTrack);
        }
        return;
      case "track_unpublished": {
        const identity = String(frame.identity);
        if (identity !== this.localParticipant.identity) {
          this.unpublishSid(identity, String(frame.sid));
          return;
        }
        // The server took back a right: the local track goes.
        const own = this.localParticipant.trackPublications.get(String(frame.sid));
        if (!own) return;
        this.localParticipant.remove(own.source);
        stop(own);
        this.emit(RoomEvent.LocalTrackUnpublished);
        return;
      }
      case "track_muted": {
        const identity = String(frame.identity);
        const publication = this.remoteParticipants
          .get(identity)
          ?.trackPublications.get(String(frame.sid));
        if (publication) this.mute(identity, publication.source, frame.muted === true);
        return;
      }
      case "speakers":
        this.speakers(frame.identities as string[]);
        return;
      case "permissions": {
        const identity = String(frame.identity);
        const permissions = permissionsOf(frame.permissions as RelayPermissions);
        const who =
          identity === this.localParticipant.identity
            ? this.localParticipant
            : this.remoteParticipants.get(identity);
        if (!who) return;
        who.permissions = permissions;
        this.emit(RoomEvent.ParticipantPermissionsChanged);
        return;
      }
      case "data":
        if (this.remoteParticipants.has(String(frame.from))) {
          this.send(String(frame.from), String(frame.topic), String(frame.payload));
        }
        return;
      case "moved":
        this.roster(frame.participants as RelayParticipant[], false);
        this.speakers(frame.speakers as string[]);
        return;
      case "disconnected":
        this.over = true;
        this.end(reasonOf(frame.reason));
        return;
    }
  }

  /** The relay or the network has ended the room for this side. */
  private end(reason: DisconnectReason): void {
    this.over = true;
    this.socket = null;
    this.settleAll();
    for (const identity of [...this.remoteParticipants.keys()]) {
      const participant = this.remoteParticipants.get(identity)!;
      for (const publication of [...participant.trackPublications.values()]) {
        this.unpublishSid(identity, publication.trackSid);
      }
    }
    this.remoteParticipants.clear();
    this.localParticipant.stopAll();
    this.drop(reason);
  }
}

export interface RelayLivekit {
  library: MediaLibrary;
  /** Every room made, oldest first. */
  rooms: RelayRoom[];
}

/** A media library whose rooms talk to the relay through `openSocket`. */
export function relayLivekit(
  openSocket: OpenSocket = (address) => new WebSocket(address),
): RelayLivekit {
  const rooms: RelayRoom[] = [];
  class Room extends RelayRoom {
    constructor(options?: RoomOptions) {
      super(options, openSocket);
      rooms.push(this);
    }
    static async getLocalDevices(kind?: MediaDeviceKind): Promise<MediaDeviceInfo[]> {
      const devices = typeof navigator === "undefined" ? undefined : navigator.mediaDevices;
      if (!devices) return [];
      const all = await devices.enumerateDevices();
      return all.filter((device) => !kind || device.kind === kind);
    }
  }
  return { library: { Room, RoomEvent, Track, DisconnectReason, VideoPresets }, rooms };
}
