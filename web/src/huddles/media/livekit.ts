// The one door to livekit-client. It is loaded on first use, into a chunk of its own, so the
// first paint never waits for it; everything else in the app reaches it through the narrow
// shapes below, which name only what the huddle media uses.
//
// Test seam: when a test's init script sets `window.__pmFakeLivekit` to an object of the
// `MediaLibrary` shape (see testing/fakeRoom.ts), that object is used instead of the library
// and livekit-client is never fetched. Nothing else in the app reads that global.
import type {
  DataPublishOptions,
  DisconnectReason,
  RoomConnectOptions,
  RoomEvent,
  RoomEventCallbacks,
  RoomOptions,
  ScreenShareCaptureOptions,
  Track,
  TrackPublishOptions,
  VideoResolution,
} from "livekit-client";

/** A track, local or remote, as the media controller and the video tiles use it. */
export interface MediaTrack {
  sid?: string;
  kind: Track.Kind;
  source: Track.Source;
  mediaStreamTrack: MediaStreamTrack;
  attach(): HTMLMediaElement;
  attach(element: HTMLMediaElement): HTMLMediaElement;
  detach(): HTMLMediaElement[];
  detach(element: HTMLMediaElement): HTMLMediaElement;
}

export interface MediaPublication {
  trackSid: string;
  kind: Track.Kind;
  source: Track.Source;
  isMuted: boolean;
  track?: MediaTrack;
}

/** What the join token lets a participant do; the sources are the wire's numbers. */
export interface MediaPermissions {
  canPublish: boolean;
  canPublishData: boolean;
  canPublishSources: readonly number[];
}

export interface MediaParticipant {
  identity: string;
  metadata?: string;
  isMicrophoneEnabled: boolean;
  isCameraEnabled: boolean;
  isScreenShareEnabled: boolean;
  trackPublications: ReadonlyMap<string, MediaPublication>;
  permissions?: MediaPermissions;
}

export interface MediaLocalParticipant extends MediaParticipant {
  setMicrophoneEnabled(enabled: boolean): Promise<unknown>;
  setCameraEnabled(enabled: boolean): Promise<unknown>;
  setScreenShareEnabled(
    enabled: boolean,
    options?: ScreenShareCaptureOptions,
    publishOptions?: TrackPublishOptions,
  ): Promise<unknown>;
  publishData(data: Uint8Array<ArrayBuffer>, options?: DataPublishOptions): Promise<void>;
  /** A track of the page's own (an agent's voice), published as it is. */
  publishTrack(track: MediaStreamTrack, options?: TrackPublishOptions): Promise<unknown>;
}

/** The room events the media controller listens to, with the arguments it reads. */
export interface MediaRoomEvents {
  trackSubscribed: (
    track: MediaTrack,
    publication: MediaPublication,
    participant: MediaParticipant,
  ) => void;
  trackUnsubscribed: (
    track: MediaTrack,
    publication: MediaPublication,
    participant: MediaParticipant,
  ) => void;
  activeSpeakersChanged: (speakers: MediaParticipant[]) => void;
  trackMuted: () => void;
  trackUnmuted: () => void;
  trackPublished: () => void;
  trackUnpublished: () => void;
  localTrackPublished: () => void;
  localTrackUnpublished: () => void;
  participantConnected: () => void;
  participantDisconnected: () => void;
  participantPermissionsChanged: () => void;
  dataReceived: (
    payload: Uint8Array,
    participant?: MediaParticipant,
    kind?: unknown,
    topic?: string,
    encryption?: unknown,
    participantIdentity?: string,
  ) => void;
  reconnecting: () => void;
  signalReconnecting: () => void;
  reconnected: () => void;
  audioPlaybackChanged: (playing: boolean) => void;
  disconnected: (reason?: DisconnectReason) => void;
}

export interface MediaRoom {
  on<E extends keyof MediaRoomEvents>(event: E, listener: MediaRoomEvents[E]): unknown;
  connect(url: string, token: string, options?: RoomConnectOptions): Promise<void>;
  disconnect(stopTracks?: boolean): Promise<void>;
  localParticipant: MediaLocalParticipant;
  remoteParticipants: ReadonlyMap<string, MediaParticipant>;
  canPlaybackAudio: boolean;
  startAudio(): Promise<void>;
  startVideo(): Promise<void>;
  getActiveDevice(kind: MediaDeviceKind): string | undefined;
  switchActiveDevice(kind: MediaDeviceKind, deviceId: string): Promise<boolean>;
}

interface LibraryOf<R> {
  Room: {
    new (options?: RoomOptions): R;
    getLocalDevices(
      kind?: MediaDeviceKind,
      requestPermissions?: boolean,
    ): Promise<MediaDeviceInfo[]>;
  };
  RoomEvent: typeof RoomEvent;
  Track: {
    Kind: typeof Track.Kind;
    Source: typeof Track.Source;
    sourceFromProto(source: number): Track.Source;
  };
  DisconnectReason: typeof DisconnectReason;
  VideoPresets: { h540: { resolution: VideoResolution } };
}

/** The part of livekit-client the huddle media uses. */
export type MediaLibrary = LibraryOf<MediaRoom>;

// Each listener above must take what the library really passes: a change there fails here.
type Fits<Narrow, Real> = {
  [K in keyof Narrow]: K extends keyof Real ? (Narrow[K] extends Real[K] ? true : false) : false;
};
type AllTrue<T> = false extends T[keyof T] ? false : true;
export type ListenersFit = AllTrue<Fits<MediaRoomEvents, RoomEventCallbacks>>;
const listenersFit: ListenersFit = true;
void listenersFit;

declare global {
  interface Window {
    __pmFakeLivekit?: MediaLibrary;
  }
}

let loading: Promise<MediaLibrary> | null = null;

/** The media library, fetched on the first call. */
export function loadLivekit(): Promise<MediaLibrary> {
  const fake = typeof window === "undefined" ? undefined : window.__pmFakeLivekit;
  if (fake) return Promise.resolve(fake);
  loading ??= import("livekit-client").then(
    (library) => {
      // Checks the real library against the shapes above; its listeners are checked by
      // ListenersFit, as a generic `on` can't be compared event by event.
      const checked: LibraryOf<Omit<MediaRoom, "on">> = library;
      return checked as MediaLibrary;
    },
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}
