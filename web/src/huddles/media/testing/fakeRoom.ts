// A media room in memory, shaped like livekit-client's Room and built on the library's own
// enums, so a change there fails the type check here. Tests drive the remote side through its
// helpers; `fakeLivekit` gives a library object for the `window.__pmFakeLivekit` seam, and
// relayRoom.ts drives the same room from the stand-in's media relay.
// Test code only: it imports the library's enums directly, which the app never does.
import { ConnectionState, DisconnectReason, RoomEvent, Track, VideoPresets } from "livekit-client";
import type { RoomConnectOptions, RoomOptions } from "livekit-client";
import type {
  MediaLibrary,
  MediaLocalParticipant,
  MediaParticipant,
  MediaPermissions,
  MediaPublication,
  MediaRoom,
  MediaRoomEvents,
  MediaTrack,
} from "../livekit";

let lastSid = 0;

/** What a track really carries, when there is more than a name: the relay's sid, a live track. */
export interface TrackMedia {
  sid?: string;
  mediaStreamTrack?: MediaStreamTrack;
}

export class FakeTrack implements MediaTrack {
  readonly sid: string;
  readonly mediaStreamTrack: MediaStreamTrack;
  attached: HTMLMediaElement[] = [];

  constructor(
    readonly kind: Track.Kind,
    readonly source: Track.Source,
    media: TrackMedia = {},
  ) {
    this.sid = media.sid ?? `TR_${++lastSid}`;
    this.mediaStreamTrack = media.mediaStreamTrack ?? ({} as MediaStreamTrack);
  }

  attach(): HTMLMediaElement;
  attach(element: HTMLMediaElement): HTMLMediaElement;
  attach(element?: HTMLMediaElement): HTMLMediaElement {
    const el =
      element ?? document.createElement(this.kind === Track.Kind.Audio ? "audio" : "video");
    // A live track plays, as the library's attach makes it; the in-memory one has nothing to show.
    if (
      typeof MediaStreamTrack !== "undefined" &&
      this.mediaStreamTrack instanceof MediaStreamTrack
    ) {
      el.autoplay = true;
      if (el instanceof HTMLVideoElement) {
        el.muted = true;
        el.playsInline = true;
      }
      el.srcObject = new MediaStream([this.mediaStreamTrack]);
    }
    this.attached.push(el);
    return el;
  }

  detach(): HTMLMediaElement[];
  detach(element: HTMLMediaElement): HTMLMediaElement;
  detach(element?: HTMLMediaElement): HTMLMediaElement | HTMLMediaElement[] {
    if (element) {
      this.attached = this.attached.filter((el) => el !== element);
      element.srcObject = null;
      return element;
    }
    const all = this.attached;
    this.attached = [];
    for (const el of all) el.srcObject = null;
    return all;
  }
}

const kindOf = (source: Track.Source) =>
  source === Track.Source.Microphone || source === Track.Source.ScreenShareAudio
    ? Track.Kind.Audio
    : Track.Kind.Video;

export class FakePublication implements MediaPublication {
  readonly trackSid: string;
  readonly kind: Track.Kind;

  constructor(
    readonly source: Track.Source,
    public isMuted: boolean,
    public track: FakeTrack | undefined,
  ) {
    this.kind = kindOf(source);
    this.trackSid = track?.sid ?? `TR_${++lastSid}`;
  }
}

const isOn = (publication: FakePublication | undefined) => !!publication && !publication.isMuted;

export class FakeParticipant implements MediaParticipant {
  trackPublications = new Map<string, FakePublication>();
  permissions?: MediaPermissions;

  constructor(
    // The relay names the local participant only once it has joined.
    public identity: string,
    public metadata?: string,
  ) {}

  publication(source: Track.Source): FakePublication | undefined {
    return [...this.trackPublications.values()].find((p) => p.source === source);
  }

  get isMicrophoneEnabled(): boolean {
    return isOn(this.publication(Track.Source.Microphone));
  }
  get isCameraEnabled(): boolean {
    return isOn(this.publication(Track.Source.Camera));
  }
  get isScreenShareEnabled(): boolean {
    return isOn(this.publication(Track.Source.ScreenShare));
  }

  add(source: Track.Source, muted = false, media?: TrackMedia): FakePublication {
    const publication = new FakePublication(
      source,
      muted,
      new FakeTrack(kindOf(source), source, media),
    );
    this.trackPublications.set(publication.trackSid, publication);
    return publication;
  }

  remove(source: Track.Source): FakePublication | undefined {
    const publication = this.publication(source);
    if (publication) this.trackPublications.delete(publication.trackSid);
    return publication;
  }
}

/** Which local switch to refuse, and with what. */
export type Refusals = Partial<Record<"microphone" | "camera" | "screen" | "data", unknown>>;

export class FakeLocalParticipant extends FakeParticipant implements MediaLocalParticipant {
  refuse: Refusals = {};
  /** The next switch of each is held until its promise settles: a device slow to start. */
  hold: Partial<Record<"microphone" | "camera", Promise<void>>> = {};
  /** What was asked of each switch, in order. */
  calls: { switch: "microphone" | "camera" | "screen"; on: boolean; options?: unknown[] }[] = [];
  sent: { topic: string | undefined; reliable: boolean | undefined; data: unknown }[] = [];

  constructor(
    identity: string,
    private readonly room: FakeRoom,
  ) {
    super(identity);
  }

  private async flip(
    name: "microphone" | "camera",
    source: Track.Source,
    on: boolean,
  ): Promise<undefined> {
    this.calls.push({ switch: name, on });
    const hold = this.hold[name];
    delete this.hold[name];
    await hold;
    if (this.refuse[name] !== undefined) throw this.refuse[name];
    const publication = this.publication(source);
    if (!publication) {
      if (!on) return;
      this.add(source);
      this.room.emit(RoomEvent.LocalTrackPublished);
      return;
    }
    if (publication.isMuted === !on) return;
    publication.isMuted = !on;
    this.room.emit(on ? RoomEvent.TrackUnmuted : RoomEvent.TrackMuted);
  }

  setMicrophoneEnabled(enabled: boolean) {
    return this.flip("microphone", Track.Source.Microphone, enabled);
  }

  setCameraEnabled(enabled: boolean) {
    return this.flip("camera", Track.Source.Camera, enabled);
  }

  async setScreenShareEnabled(enabled: boolean, ...options: unknown[]) {
    this.calls.push({ switch: "screen", on: enabled, options });
    if (this.refuse.screen !== undefined) throw this.refuse.screen;
    if (enabled && !this.publication(Track.Source.ScreenShare)) {
      this.add(Track.Source.ScreenShare);
      this.room.emit(RoomEvent.LocalTrackPublished);
    } else if (!enabled && this.remove(Track.Source.ScreenShare)) {
      this.room.emit(RoomEvent.LocalTrackUnpublished);
    }
    return undefined;
  }

  async publishTrack(mediaStreamTrack: MediaStreamTrack, options?: { source?: Track.Source }) {
    this.add(options?.source ?? Track.Source.Microphone, false, { mediaStreamTrack });
    this.room.emit(RoomEvent.LocalTrackPublished);
    return undefined;
  }

  async publishData(data: Uint8Array, options?: { reliable?: boolean; topic?: string }) {
    if (this.refuse.data !== undefined) throw this.refuse.data;
    this.sent.push({
      topic: options?.topic,
      reliable: options?.reliable,
      data: JSON.parse(new TextDecoder().decode(data)),
    });
  }
}

type Listener = (...args: never[]) => void;

export interface FakeRoomPlan {
  identity: string;
  /** Runs inside `connect`: throw to refuse the join, or wait to hold it. */
  onConnect?: (room: FakeRoom) => void | Promise<void>;
}

export class FakeRoom implements MediaRoom {
  state = ConnectionState.Disconnected;
  readonly localParticipant: FakeLocalParticipant;
  readonly remoteParticipants = new Map<string, FakeParticipant>();
  canPlaybackAudio = true;
  startAudioCalls = 0;
  startVideoCalls = 0;
  disconnectCalls = 0;
  joined: { url: string; token: string; options?: RoomConnectOptions } | null = null;
  activeDevices = new Map<MediaDeviceKind, string>();
  private listeners = new Map<string, Set<Listener>>();

  constructor(
    readonly options: RoomOptions | undefined,
    private readonly plan: FakeRoomPlan,
  ) {
    this.localParticipant = this.createLocalParticipant(plan.identity);
  }

  /** Runs inside the constructor: a subclass's own fields aren't set yet. */
  protected createLocalParticipant(identity: string): FakeLocalParticipant {
    return new FakeLocalParticipant(identity, this);
  }

  on<E extends keyof MediaRoomEvents>(event: E, listener: MediaRoomEvents[E]): this {
    let set = this.listeners.get(event);
    if (!set) this.listeners.set(event, (set = new Set()));
    set.add(listener as Listener);
    return this;
  }

  emit<E extends keyof MediaRoomEvents>(event: E, ...args: Parameters<MediaRoomEvents[E]>): void {
    for (const listener of [...(this.listeners.get(event) ?? [])]) {
      (listener as (...a: unknown[]) => void)(...args);
    }
  }

  async connect(url: string, token: string, options?: RoomConnectOptions): Promise<void> {
    this.state = ConnectionState.Connecting;
    await this.plan.onConnect?.(this);
    this.joined = { url, token, options };
    this.state = ConnectionState.Connected;
  }

  async disconnect(): Promise<void> {
    this.disconnectCalls++;
    if (this.state === ConnectionState.Disconnected) return;
    this.state = ConnectionState.Disconnected;
    this.emit(RoomEvent.Disconnected, DisconnectReason.CLIENT_INITIATED);
  }

  async startAudio(): Promise<void> {
    this.startAudioCalls++;
  }

  async startVideo(): Promise<void> {
    this.startVideoCalls++;
  }

  getActiveDevice(kind: MediaDeviceKind): string | undefined {
    return this.activeDevices.get(kind);
  }

  async switchActiveDevice(kind: MediaDeviceKind, deviceId: string): Promise<boolean> {
    this.activeDevices.set(kind, deviceId);
    return true;
  }

  // The remote side

  join(identity: string, metadata?: string): FakeParticipant {
    const participant = new FakeParticipant(identity, metadata);
    this.remoteParticipants.set(identity, participant);
    this.emit(RoomEvent.ParticipantConnected);
    return participant;
  }

  leave(identity: string): void {
    this.remoteParticipants.delete(identity);
    this.emit(RoomEvent.ParticipantDisconnected);
  }

  private remote(identity: string): FakeParticipant {
    const participant = this.remoteParticipants.get(identity);
    if (!participant) throw new Error(`${identity} isn't in the fake room`);
    return participant;
  }

  /** A remote participant publishes a track, which this side subscribes to. */
  publish(
    identity: string,
    source: Track.Source,
    muted = false,
    media?: TrackMedia,
  ): FakePublication {
    const participant = this.remote(identity);
    const publication = participant.add(source, muted, media);
    this.emit(RoomEvent.TrackPublished);
    this.emit(RoomEvent.TrackSubscribed, publication.track!, publication, participant);
    return publication;
  }

  unpublish(identity: string, source: Track.Source): void {
    const participant = this.remote(identity);
    const publication = participant.remove(source);
    if (!publication) return;
    this.emit(RoomEvent.TrackUnsubscribed, publication.track!, publication, participant);
    this.emit(RoomEvent.TrackUnpublished);
  }

  mute(identity: string, source: Track.Source, muted: boolean): void {
    const publication = this.remote(identity).publication(source);
    if (!publication) return;
    publication.isMuted = muted;
    this.emit(muted ? RoomEvent.TrackMuted : RoomEvent.TrackUnmuted);
  }

  speak(...identities: string[]): void {
    const everyone: MediaParticipant[] = [
      this.localParticipant,
      ...this.remoteParticipants.values(),
    ];
    this.emit(
      RoomEvent.ActiveSpeakersChanged,
      everyone.filter((p) => identities.includes(p.identity)),
    );
  }

  /** A data packet from `identity`: an object is sent as JSON, a string as it is. */
  send(identity: string, topic: string | undefined, data: unknown): void {
    const text = typeof data === "string" ? data : JSON.stringify(data);
    this.emit(
      RoomEvent.DataReceived,
      new TextEncoder().encode(text),
      this.remote(identity),
      undefined,
      topic,
    );
  }

  /** What the token lets this side publish; sources as the library names them. */
  permit(permissions: {
    canPublish: boolean;
    canPublishData: boolean;
    sources?: readonly Track.Source[];
  }) {
    this.localParticipant.permissions = {
      canPublish: permissions.canPublish,
      canPublishData: permissions.canPublishData,
      canPublishSources: (permissions.sources ?? []).map((s) => Track.sourceToProto(s)),
    };
    this.emit(RoomEvent.ParticipantPermissionsChanged);
  }

  /** The server or the network ends the room. */
  drop(reason?: DisconnectReason): void {
    this.state = ConnectionState.Disconnected;
    this.emit(RoomEvent.Disconnected, reason);
  }

  listenerCount(event: keyof MediaRoomEvents): number {
    return this.listeners.get(event)?.size ?? 0;
  }
}

export interface FakeLivekit {
  library: MediaLibrary;
  /** Every room made, oldest first. */
  rooms: FakeRoom[];
  /** What `getLocalDevices` lists. */
  devices: MediaDeviceInfo[];
  plan: FakeRoomPlan;
}

export function fakeLivekit(identity = "me"): FakeLivekit {
  const fake: FakeLivekit = {
    rooms: [],
    devices: [],
    plan: { identity },
    library: undefined as unknown as MediaLibrary,
  };
  class Room extends FakeRoom {
    constructor(options?: RoomOptions) {
      super(options, fake.plan);
      fake.rooms.push(this);
    }
    static async getLocalDevices(kind?: MediaDeviceKind): Promise<MediaDeviceInfo[]> {
      return fake.devices.filter((device) => !kind || device.kind === kind);
    }
  }
  fake.library = { Room, RoomEvent, Track, DisconnectReason, VideoPresets };
  return fake;
}

/** A device as `enumerateDevices` lists it. */
export function fakeDevice(kind: MediaDeviceKind, deviceId: string, label = ""): MediaDeviceInfo {
  return { kind, deviceId, label, groupId: "", toJSON: () => ({}) } as MediaDeviceInfo;
}
