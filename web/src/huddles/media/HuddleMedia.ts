// One joined huddle's media, over the media library: the room, the local devices, the remote
// sound, the feeds and the data topics. One per join; never reused after `disconnect`.
// The join token is handed to the library and kept nowhere else.
import { deviceErrorText, errorMessage, isDeclined, type DeviceName } from "../../lib/media";
import type { HuddleReaction } from "../types";
import {
  loadLivekit,
  type MediaLibrary,
  type MediaParticipant,
  type MediaRoom,
  type MediaTrack,
} from "./livekit";
import {
  INITIAL_VIEW,
  deviceList,
  isAgentMetadata,
  mergeView,
  reactionOf,
  type AudioSource,
  type DeviceChoice,
  type DeviceKind,
  type MediaView,
  type Reaction,
  type VideoFeed,
} from "./view";

export const REACTION_TOPIC = "huddle.reaction";
export const LOST_CONNECTION = "The connection to the huddle was lost.";
export const OTHER_DEVICE = "You joined this huddle on another device.";
export const CAMERA_NEEDS_SERVER =
  "Cameras need a newer Pellmora server. Ask whoever runs yours to update it.";
export const SCREEN_NEEDS_SERVER =
  "Screen sharing needs a newer Pellmora server. Ask whoever runs yours to update it.";

/** The media server refused to take a track from this participant. */
const NOT_PERMITTED = /insufficient permissions|not allowed to publish/i;

type DataListener = (data: unknown, sender: string) => void;

function randomId(): string {
  return globalThis.crypto?.randomUUID?.() ?? Math.random().toString(36).slice(2);
}

const sorted = (list: Iterable<string>) => [...list].sort();

export class HuddleMedia {
  private view: MediaView = INITIAL_VIEW;
  private listeners = new Set<() => void>();
  private audioListeners = new Set<() => void>();
  private reactionListeners = new Set<(reaction: Reaction) => void>();
  private dataListeners = new Map<string, Set<DataListener>>();
  private lib: MediaLibrary | null = null;
  private room: MediaRoom | null = null;
  private tracks = new Map<string, MediaTrack>();
  private audio: AudioSource[] = [];
  private leaving = false;
  // Microphone switches run one after another: a mute pressed while the microphone is still
  // starting would otherwise find nothing to turn off, and the start would win.
  private micSwitches: Promise<unknown> = Promise.resolve();
  /** Remote sound plays from elements inside this hidden holder. */
  private readonly holder: HTMLElement;
  /** When the media room was joined (ms since the epoch), or null before. */
  connectedAt: number | null = null;

  constructor() {
    this.holder = document.createElement("div");
    this.holder.dataset.huddleAudio = "";
    this.holder.hidden = true;
    document.body.append(this.holder);
  }

  // The view

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  snapshot = (): MediaView => this.view;

  private set(change: Partial<MediaView>): void {
    // "ended" is final for this controller.
    if (this.view.phase === "ended" && change.phase && change.phase !== "ended") {
      change = { ...change, phase: "ended" };
    }
    const next = mergeView(this.view, change);
    if (!next) return;
    this.view = next;
    for (const listener of [...this.listeners]) listener();
  }

  onAudio(listener: () => void): () => void {
    this.audioListeners.add(listener);
    return () => this.audioListeners.delete(listener);
  }

  get audioSources(): readonly AudioSource[] {
    return this.audio;
  }

  onReaction(listener: (reaction: Reaction) => void): () => void {
    this.reactionListeners.add(listener);
    return () => this.reactionListeners.delete(listener);
  }

  onData(topic: string, listener: DataListener): () => void {
    let set = this.dataListeners.get(topic);
    if (!set) this.dataListeners.set(topic, (set = new Set()));
    set.add(listener);
    return () => set.delete(listener);
  }

  /** The video track of a feed. */
  track(sid: string): MediaTrack | undefined {
    return this.tracks.get(sid);
  }

  // Joining and leaving

  async connect(url: string, token: string, { muted }: { muted: boolean }): Promise<void> {
    if (this.leaving || this.room) return;
    this.set({ phase: "connecting", muted });
    let room: MediaRoom;
    try {
      const lib = (this.lib = await loadLivekit());
      if (this.leaving) return;
      room = this.room = new lib.Room({
        adaptiveStream: true,
        dynacast: true,
        disconnectOnPageLeave: true,
        audioCaptureDefaults: {
          echoCancellation: true,
          noiseSuppression: true,
          autoGainControl: true,
        },
        videoCaptureDefaults: { resolution: lib.VideoPresets.h540.resolution },
      });
      this.listen(lib, room);
      await room.connect(url, token, { autoSubscribe: true });
    } catch (error) {
      if (this.leaving) return;
      this.set({ phase: "ended" });
      // Library messages can carry the address it was given; the token stays out of sight,
      // and so does the library's error, which would carry it into logs.
      let message = errorMessage(error) || "it didn't answer.";
      if (token) message = message.split(token).join("…");
      // eslint-disable-next-line preserve-caught-error -- the cause would carry the token
      throw new Error(`Couldn't connect to the huddle: ${message}`);
    }
    if (this.leaving) return;
    this.connectedAt = Date.now();
    this.set({ phase: "live", soundBlocked: !room.canPlaybackAudio });
    if (!muted && !this.leaving) {
      try {
        await this.switchMicrophone(room, true);
      } catch (error) {
        this.set({ error: deviceErrorText(error, "microphone") });
      }
    }
    try {
      await room.startAudio();
    } catch {
      // The "Play" prompt covers it.
    }
    this.refresh();
  }

  async disconnect(): Promise<void> {
    this.leaving = true;
    const room = this.room;
    this.room = null;
    try {
      await room?.disconnect();
    } catch {
      // Gone either way.
    }
    this.tracks.clear();
    this.holder.remove();
    this.setAudio([]);
    this.set({ phase: "ended", speaking: [], videos: [], cameraOn: false, sharing: false });
  }

  private listen(lib: MediaLibrary, room: MediaRoom): void {
    const { RoomEvent, Track } = lib;
    const refresh = () => this.refresh();
    room.on(RoomEvent.TrackSubscribed, (track, _publication, participant) => {
      if (track.kind === Track.Kind.Audio) {
        const element = track.attach();
        element.dataset.member = participant.identity;
        this.holder.append(element);
      }
      this.refresh();
    });
    room.on(RoomEvent.TrackUnsubscribed, (track) => {
      if (track.kind === Track.Kind.Audio) {
        for (const element of track.detach()) element.remove();
      }
      this.refresh();
    });
    room.on(RoomEvent.ActiveSpeakersChanged, (speakers) => {
      this.set({ speaking: sorted(speakers.map((speaker) => speaker.identity)) });
    });
    for (const event of [
      RoomEvent.TrackMuted,
      RoomEvent.TrackUnmuted,
      RoomEvent.TrackPublished,
      RoomEvent.TrackUnpublished,
      RoomEvent.LocalTrackPublished,
      RoomEvent.LocalTrackUnpublished,
      RoomEvent.ParticipantConnected,
      RoomEvent.ParticipantDisconnected,
      RoomEvent.ParticipantPermissionsChanged,
    ] as const) {
      room.on(event, refresh);
    }
    room.on(RoomEvent.DataReceived, (payload, participant, _kind, topic, _encryption, identity) =>
      this.receive(payload, participant?.identity ?? identity ?? "", topic),
    );
    room.on(RoomEvent.Reconnecting, () => this.set({ phase: "reconnecting" }));
    room.on(RoomEvent.SignalReconnecting, () => this.set({ phase: "reconnecting" }));
    room.on(RoomEvent.Reconnected, () => {
      this.set({ phase: "live" });
      this.refresh();
    });
    room.on(RoomEvent.AudioPlaybackStatusChanged, (playing) =>
      this.set({ soundBlocked: !playing }),
    );
    room.on(RoomEvent.Disconnected, (reason) => {
      const { DisconnectReason } = lib;
      let error: string | null = LOST_CONNECTION;
      if (this.leaving || reason === undefined) error = null;
      else if (reason === DisconnectReason.DUPLICATE_IDENTITY) error = OTHER_DEVICE;
      else if (
        reason === DisconnectReason.PARTICIPANT_REMOVED ||
        reason === DisconnectReason.ROOM_DELETED
      )
        error = null;
      this.set({ error, phase: "ended", speaking: [], videos: [] });
    });
  }

  private participants(room: MediaRoom): MediaParticipant[] {
    return [room.localParticipant, ...room.remoteParticipants.values()];
  }

  private refresh(): void {
    const { room, lib } = this;
    if (!room || !lib) return;
    const { Track } = lib;
    const local = room.localParticipant;
    const everyone = this.participants(room);

    const screens: VideoFeed[] = [];
    const cameras: VideoFeed[] = [];
    const tracks = new Map<string, MediaTrack>();
    const audio: AudioSource[] = [];
    for (const participant of everyone) {
      const isLocal = participant === local;
      for (const publication of participant.trackPublications.values()) {
        const track = publication.track;
        if (!track) continue;
        if (publication.kind === Track.Kind.Audio) {
          if (publication.source === Track.Source.Microphone) {
            audio.push({
              identity: participant.identity,
              agent: isAgentMetadata(participant.metadata),
              local: isLocal,
              track,
            });
          }
          continue;
        }
        if (publication.kind !== Track.Kind.Video || publication.isMuted) continue;
        const source =
          publication.source === Track.Source.ScreenShare
            ? "screen"
            : publication.source === Track.Source.Camera
              ? "camera"
              : null;
        if (!source) continue;
        const feed = {
          memberId: participant.identity,
          source,
          sid: publication.trackSid,
          local: isLocal,
        } as const;
        (source === "screen" ? screens : cameras).push(feed);
        tracks.set(publication.trackSid, track);
      }
    }
    this.tracks = tracks;
    this.setAudio(audio);

    const permissions = local.permissions;
    const sources = (permissions?.canPublishSources ?? []).map((s) => Track.sourceFromProto(s));
    const publishes = (source: string) =>
      !!permissions?.canPublish && (sources.length === 0 || sources.some((s) => s === source));
    this.set({
      present: sorted(everyone.map((p) => p.identity)),
      silent: sorted(everyone.filter((p) => !p.isMicrophoneEnabled).map((p) => p.identity)),
      videos: [...screens, ...cameras],
      allowed: permissions
        ? {
            camera: publishes(Track.Source.Camera),
            screen: publishes(Track.Source.ScreenShare),
            reactions: permissions.canPublishData,
          }
        : { camera: true, screen: true, reactions: true },
      muted: !local.isMicrophoneEnabled,
      cameraOn: local.isCameraEnabled,
      sharing: local.isScreenShareEnabled,
    });
  }

  /** Tells the audio listeners only when the tracks themselves changed. */
  private setAudio(audio: AudioSource[]): void {
    const key = (list: readonly AudioSource[]) =>
      list.map((source) => `${source.identity}\u0000${source.track.sid ?? ""}`).join("\u0001");
    if (key(audio) === key(this.audio)) return;
    this.audio = audio;
    for (const listener of [...this.audioListeners]) listener();
  }

  // The local devices

  async setMuted(muted: boolean): Promise<void> {
    await this.switchDevice("microphone", (room) => this.switchMicrophone(room, !muted));
  }

  private switchMicrophone(room: MediaRoom, on: boolean): Promise<unknown> {
    const done = this.micSwitches.then(() => room.localParticipant.setMicrophoneEnabled(on));
    this.micSwitches = done.catch(() => undefined);
    return done;
  }

  async setCamera(on: boolean): Promise<void> {
    await this.switchDevice("camera", (room) => room.localParticipant.setCameraEnabled(on));
  }

  private async switchDevice(
    device: DeviceName,
    flip: (room: MediaRoom) => Promise<unknown>,
  ): Promise<void> {
    const room = this.room;
    if (!room) return;
    try {
      await flip(room);
      this.set({ error: null });
    } catch (error) {
      if (device === "camera" && NOT_PERMITTED.test(errorMessage(error))) {
        await room.localParticipant.setCameraEnabled(false).catch(() => {});
        this.set({ error: CAMERA_NEEDS_SERVER });
      } else {
        this.set({ error: deviceErrorText(error, device) });
      }
    }
    this.refresh();
  }

  async setSharing(on: boolean): Promise<void> {
    const room = this.room;
    if (!room) return;
    try {
      await room.localParticipant.setScreenShareEnabled(
        on,
        {
          audio: false,
          selfBrowserSurface: "exclude",
          surfaceSwitching: "include",
          contentHint: "detail",
        },
        { simulcast: false },
      );
      this.set({ error: null });
    } catch (error) {
      if (NOT_PERMITTED.test(errorMessage(error))) {
        await room.localParticipant.setScreenShareEnabled(false).catch(() => {});
        this.set({ error: SCREEN_NEEDS_SERVER });
      } else if (!isDeclined(error)) {
        this.set({ error: `Screen sharing didn't start: ${errorMessage(error) || "it failed."}` });
      }
    }
    this.refresh();
  }

  /** Plays the sound the page held back until the user clicked. */
  async startSound(): Promise<void> {
    const room = this.room;
    if (!room) return;
    try {
      await room.startAudio();
    } catch {
      // Still blocked; the prompt stays.
    }
    this.set({ soundBlocked: !room.canPlaybackAudio });
  }

  async startVideo(): Promise<void> {
    await this.room?.startVideo().catch(() => {});
  }

  /** The devices of a kind, read without asking for permission. */
  async devices(kind: DeviceKind): Promise<DeviceChoice> {
    let found: MediaDeviceInfo[] = [];
    try {
      const lib = this.lib ?? (await loadLivekit());
      found = await lib.Room.getLocalDevices(kind, false);
    } catch {
      // None listed.
    }
    return { list: deviceList(kind, found), active: this.room?.getActiveDevice(kind) || "default" };
  }

  async useDevice(kind: DeviceKind, id: string): Promise<void> {
    const room = this.room;
    if (!room) return;
    try {
      await room.switchActiveDevice(kind, id);
    } catch (error) {
      this.set({
        error:
          kind === "audiooutput"
            ? `The speaker didn't switch: ${errorMessage(error) || "it failed."}`
            : deviceErrorText(error, kind === "videoinput" ? "camera" : "microphone"),
      });
    }
    this.refresh();
  }

  // Data

  /** Publishes `data` as JSON on `topic`, reliably, while live; failures are dropped. */
  async sendData(topic: string, data: unknown): Promise<void> {
    const room = this.room;
    if (!room || this.view.phase !== "live") return;
    try {
      const bytes = new TextEncoder().encode(JSON.stringify(data));
      await room.localParticipant.publishData(bytes, { reliable: true, topic });
    } catch {
      // Data is best effort.
    }
  }

  react(emoji: HuddleReaction): void {
    const room = this.room;
    if (!room || this.view.phase !== "live" || !this.view.allowed.reactions) return;
    if (!reactionOf({ emoji })) return;
    this.tellReaction({ id: randomId(), memberId: room.localParticipant.identity, emoji });
    void this.sendData(REACTION_TOPIC, { emoji });
  }

  private tellReaction(reaction: Reaction): void {
    for (const listener of [...this.reactionListeners]) listener(reaction);
  }

  private receive(payload: Uint8Array, sender: string, topic: string | undefined): void {
    if (!topic) return;
    let data: unknown;
    try {
      data = JSON.parse(new TextDecoder().decode(payload));
    } catch {
      return;
    }
    if (topic === REACTION_TOPIC) {
      const emoji = reactionOf(data);
      if (emoji) this.tellReaction({ id: randomId(), memberId: sender, emoji });
      return;
    }
    for (const listener of [...(this.dataListeners.get(topic) ?? [])]) listener(data, sender);
  }
}
