// The huddles' media server: a small WebSocket relay standing in for LiveKit. It carries no
// media at all, only what the clients of one room need to know of each other, so that a fake
// media library in the tests can behave like livekit-client over it.
//
// Protocol (JSON text frames):
//
// Connecting: open `{url}?token={token}` with the `connect` {url, token} of a huddle's join
// answer (the url is this server's "/media"). A token serves again after a drop until the
// server takes it back (the participant left or joined anew, the huddle ended). A token the
// relay didn't hand out, or took back, gets
//   {type: "refused", message} and the socket closes with code 4401.
// Otherwise the first frame is
//   {type: "joined", room, participant: Participant, participants: Participant[] (the others),
//    speakers: string[]}
// where Participant = {sid, identity, name, metadata (text; JSON with kind "agent" for an
// agent), permissions: Permissions, tracks: Track[]},
// Permissions = {canSubscribe, canPublish, canPublishData, canPublishSources: string[] (empty:
// any source)}, Track = {sid, kind: "audio" | "video", source: "microphone" | "camera" |
// "screen_share" | "screen_share_audio", muted, name}.
//
// Client to relay (an `id` of the client's choosing is echoed in the reply):
//   {type: "publish", id?, track: {kind, source, muted?, name?}}
//       → {type: "reply", id, ok: true, track} or {type: "reply", id, ok: false, error}
//         (error "insufficient permissions to publish {source}" when the token forbids it)
//   {type: "unpublish", id?, sid} → reply
//   {type: "mute", id?, sid, muted} → reply
//   {type: "data", id?, topic, payload: text, reliable?} → reply; an error when the token
//       forbids data ("insufficient permissions to publish data")
//   {type: "ping", id?} → {type: "pong", id}: every frame sent before it has arrived
//   {type: "leave"} → {type: "disconnected", reason: "CLIENT_INITIATED"}, then the socket closes
//
// Relay to client, in the order things happened in the room:
//   {type: "participant_joined", participant}
//   {type: "participant_left", identity, sid}
//   {type: "track_published", identity, track}
//   {type: "track_unpublished", identity, sid}
//   {type: "track_muted", identity, sid, muted}
//   {type: "speakers", identities} (the active speakers, loudest first)
//   {type: "permissions", identity, permissions} (to everyone in the room, the one concerned
//       included; tracks the new permissions forbid are unpublished first)
//   {type: "data", from: identity, topic, payload, seq} (not back to the sender; seq counts the
//       room's packets from 1)
//   {type: "moved", room, participants, speakers}: the server moved this participant into
//       another room with its tracks; the others of both rooms see it leave and join
//   {type: "disconnected", reason}: the relay ends this participant, then closes the socket.
//       Reasons are livekit-client's DisconnectReason names: "DUPLICATE_IDENTITY" (the same
//       member joined again, from this device or another), "PARTICIPANT_REMOVED" (left through
//       the server, or was taken out), "ROOM_DELETED" (the huddle ended), "CLIENT_INITIATED".
// A connection that drops without a "disconnected" frame is a lost connection.
import type { IncomingMessage } from "node:http";
import type { Duplex } from "node:stream";
import { WebSocket, WebSocketServer } from "ws";
import { newToken } from "./state.ts";

export interface MediaPermissions {
  canSubscribe: boolean;
  canPublish: boolean;
  canPublishData: boolean;
  /** Empty: any source. */
  canPublishSources: string[];
}

export const ALL_ALLOWED: MediaPermissions = {
  canSubscribe: true,
  canPublish: true,
  canPublishData: true,
  canPublishSources: [],
};

const KINDS = ["audio", "video"];
const SOURCES = ["microphone", "camera", "screen_share", "screen_share_audio"];

export const MEDIA_PATH = "/media";
/** An address on this server whose connections are cut at once. */
export const REFUSING_PATH = "/media-refused";

interface Track {
  sid: string;
  kind: string;
  source: string;
  muted: boolean;
  name: string;
}

interface Grant {
  room: string;
  identity: string;
  name: string;
  metadata: string;
  permissions: MediaPermissions;
}

interface Peer {
  socket: WebSocket;
  sid: string;
  token: string;
  grant: Grant;
  tracks: Map<string, Track>;
}

interface Room {
  name: string;
  peers: Map<string, Peer>;
  speakers: string[];
  seq: number;
}

type Frame = Record<string, unknown>;

export class MediaRelay {
  private wss = new WebSocketServer({ noServer: true });
  private grants = new Map<string, Grant>();
  private rooms = new Map<string, Room>();
  private count = 0;

  /** Told when an identity's media connects to a room or leaves it. */
  constructor(private readonly onPresence: (room: string, identity: string, on: boolean) => void) {}

  /** A join token for one identity in one room. */
  grant(
    room: string,
    identity: string,
    name: string,
    permissions: MediaPermissions,
    metadata = "",
  ): string {
    const token = newToken();
    this.grants.set(token, { room, identity, name, metadata, permissions: { ...permissions } });
    return token;
  }

  /** Takes a token back without ending its connection: a later one of the same identity will. */
  forget(token: string): void {
    this.grants.delete(token);
  }

  /** Takes a token back; its connection, if any, ends with `reason` (dropped when null). */
  revoke(token: string, reason: string | null = "PARTICIPANT_REMOVED"): void {
    const grant = this.grants.get(token);
    this.grants.delete(token);
    if (!grant) return;
    const peer = this.rooms.get(grant.room)?.peers.get(grant.identity);
    if (peer?.token === token) this.end(peer, reason);
  }

  upgrade(req: IncomingMessage, socket: Duplex, head: Buffer): void {
    const token = new URL(req.url ?? "/", "http://relay").searchParams.get("token") ?? "";
    this.wss.handleUpgrade(req, socket, head, (ws) => this.attach(ws, token));
  }

  private attach(socket: WebSocket, token: string): void {
    const grant = this.grants.get(token);
    if (!grant) {
      socket.send(JSON.stringify({ type: "refused", message: "That join token isn't valid." }));
      socket.close(4401, "Bad token.");
      return;
    }
    // The older connection goes first: a room left empty is dropped.
    const old = this.rooms.get(grant.room)?.peers.get(grant.identity);
    if (old) this.end(old, "DUPLICATE_IDENTITY");
    const room = this.room(grant.room);
    this.count += 1;
    const peer: Peer = { socket, sid: `PA_${this.count}`, token, grant, tracks: new Map() };
    room.peers.set(grant.identity, peer);
    this.send(peer, {
      type: "joined",
      room: room.name,
      participant: this.info(peer),
      participants: this.others(room, peer),
      speakers: room.speakers,
    });
    this.tell(room, { type: "participant_joined", participant: this.info(peer) }, peer);
    this.onPresence(room.name, grant.identity, true);
    socket.on("message", (data) => {
      let frame: Frame;
      try {
        frame = JSON.parse(String(data)) as Frame;
      } catch {
        return;
      }
      if (frame && typeof frame === "object") this.handle(peer, frame);
    });
    socket.on("close", () => this.gone(peer));
  }

  private handle(peer: Peer, frame: Frame): void {
    const id = frame.id;
    const reply = (fields: Frame) => this.send(peer, { type: "reply", id, ...fields });
    const refuse = (error: string) => reply({ ok: false, error });
    const room = this.roomOf(peer);
    if (!room) return;
    switch (frame.type) {
      case "publish": {
        const given = (frame.track ?? {}) as Frame;
        const kind = String(given.kind);
        const source = String(given.source);
        if (!KINDS.includes(kind) || !SOURCES.includes(source)) {
          return refuse("A track is audio or video from a known source.");
        }
        if (!allows(peer.grant.permissions, source)) {
          return refuse(`insufficient permissions to publish ${source}`);
        }
        this.count += 1;
        const track: Track = {
          sid: `TR_${this.count}`,
          kind,
          source,
          muted: given.muted === true,
          name: typeof given.name === "string" ? given.name : source,
        };
        peer.tracks.set(track.sid, track);
        reply({ ok: true, track });
        this.tell(room, { type: "track_published", identity: peer.grant.identity, track }, peer);
        return;
      }
      case "unpublish": {
        const sid = String(frame.sid);
        if (!peer.tracks.delete(sid)) return refuse("No such track.");
        reply({ ok: true });
        this.tell(room, { type: "track_unpublished", identity: peer.grant.identity, sid }, peer);
        return;
      }
      case "mute": {
        const track = peer.tracks.get(String(frame.sid));
        if (!track) return refuse("No such track.");
        track.muted = frame.muted === true;
        reply({ ok: true });
        this.tell(
          room,
          {
            type: "track_muted",
            identity: peer.grant.identity,
            sid: track.sid,
            muted: track.muted,
          },
          peer,
        );
        return;
      }
      case "data": {
        if (!peer.grant.permissions.canPublishData) {
          return refuse("insufficient permissions to publish data");
        }
        if (typeof frame.topic !== "string" || typeof frame.payload !== "string") {
          return refuse("A data packet has a topic and a text payload.");
        }
        room.seq += 1;
        reply({ ok: true });
        this.tell(
          room,
          {
            type: "data",
            from: peer.grant.identity,
            topic: frame.topic,
            payload: frame.payload,
            seq: room.seq,
          },
          peer,
        );
        return;
      }
      case "ping":
        this.send(peer, { type: "pong", id });
        return;
      case "leave":
        this.end(peer, "CLIENT_INITIATED");
        return;
      default:
        refuse(`Unknown frame type ${String(frame.type)}.`);
    }
  }

  /** Ends one participant: a "disconnected" frame with the reason, or a cut connection. */
  private end(peer: Peer, reason: string | null): void {
    this.gone(peer);
    if (reason === null) {
      peer.socket.terminate();
      return;
    }
    this.send(peer, { type: "disconnected", reason });
    peer.socket.close(1000, reason);
  }

  private gone(peer: Peer): void {
    const room = this.roomOf(peer);
    if (!room) return;
    room.peers.delete(peer.grant.identity);
    if (room.speakers.includes(peer.grant.identity)) {
      room.speakers = room.speakers.filter((s) => s !== peer.grant.identity);
      this.tell(room, { type: "speakers", identities: room.speakers });
    }
    this.tell(room, { type: "participant_left", identity: peer.grant.identity, sid: peer.sid });
    if (room.peers.size === 0) this.rooms.delete(room.name);
    this.onPresence(room.name, peer.grant.identity, false);
  }

  /** Ends someone's media: with a reason, or cut as a lost network would (reason null). */
  kick(room: string, identity: string, reason: string | null): boolean {
    const peer = this.rooms.get(room)?.peers.get(identity);
    if (!peer) return false;
    this.end(peer, reason);
    return true;
  }

  /**
   * Ends everyone in a room whose token still holds and takes the tokens back. Connections of
   * forgotten tokens are left to end themselves.
   */
  closeRoom(name: string, reason = "ROOM_DELETED"): void {
    for (const peer of [...(this.rooms.get(name)?.peers.values() ?? [])]) {
      if (this.grants.has(peer.token)) this.end(peer, reason);
    }
    for (const [token, grant] of this.grants) if (grant.room === name) this.grants.delete(token);
  }

  /** Moves an identity's token, and its connection with its tracks, into another room. */
  move(from: string, to: string, identity: string): void {
    for (const grant of this.grants.values()) {
      if (grant.room === from && grant.identity === identity) grant.room = to;
    }
    const source = this.rooms.get(from);
    const peer = source?.peers.get(identity);
    if (!source || !peer) return;
    source.peers.delete(identity);
    peer.grant.room = to;
    this.tell(source, { type: "participant_left", identity, sid: peer.sid });
    if (source.peers.size === 0) this.rooms.delete(from);
    const old = this.rooms.get(to)?.peers.get(identity);
    if (old) this.end(old, "DUPLICATE_IDENTITY");
    const target = this.room(to);
    target.peers.set(identity, peer);
    this.send(peer, {
      type: "moved",
      room: to,
      participants: this.others(target, peer),
      speakers: target.speakers,
    });
    this.tell(target, { type: "participant_joined", participant: this.info(peer) }, peer);
  }

  /** What an identity may publish from now on, in its tokens and its connection. */
  setPermissions(room: string, identity: string, permissions: MediaPermissions): void {
    for (const grant of this.grants.values()) {
      if (grant.room === room && grant.identity === identity)
        grant.permissions = { ...permissions };
    }
    const target = this.rooms.get(room);
    const peer = target?.peers.get(identity);
    if (!target || !peer) return;
    peer.grant.permissions = { ...permissions };
    for (const track of [...peer.tracks.values()]) {
      if (allows(permissions, track.source)) continue;
      peer.tracks.delete(track.sid);
      this.tell(target, { type: "track_unpublished", identity, sid: track.sid });
    }
    this.tell(target, { type: "permissions", identity, permissions });
  }

  setSpeakers(room: string, identities: string[]): void {
    const target = this.room(room);
    target.speakers = [...identities];
    this.tell(target, { type: "speakers", identities: target.speakers });
    if (target.peers.size === 0) this.rooms.delete(room);
  }

  /** Who is connected where, with their tracks (for the controls). */
  summary() {
    return [...this.rooms.values()].map((room) => ({
      room: room.name,
      speakers: room.speakers,
      participants: [...room.peers.values()].map((p) => this.info(p)),
    }));
  }

  /** Ends every connection and forgets every token (a reset of the server's state). */
  reset(): void {
    this.grants.clear();
    for (const room of [...this.rooms.values()]) {
      for (const peer of [...room.peers.values()]) peer.socket.terminate();
    }
    this.rooms.clear();
  }

  close(): void {
    this.reset();
    this.wss.close();
  }

  private room(name: string): Room {
    let room = this.rooms.get(name);
    if (!room) {
      room = { name, peers: new Map(), speakers: [], seq: 0 };
      this.rooms.set(name, room);
    }
    return room;
  }

  private roomOf(peer: Peer): Room | undefined {
    const room = this.rooms.get(peer.grant.room);
    return room?.peers.get(peer.grant.identity) === peer ? room : undefined;
  }

  private info(peer: Peer) {
    return {
      sid: peer.sid,
      identity: peer.grant.identity,
      name: peer.grant.name,
      metadata: peer.grant.metadata,
      permissions: peer.grant.permissions,
      tracks: [...peer.tracks.values()],
    };
  }

  private others(room: Room, peer: Peer) {
    return [...room.peers.values()].filter((p) => p !== peer).map((p) => this.info(p));
  }

  private send(peer: Peer, frame: Frame): void {
    if (peer.socket.readyState === WebSocket.OPEN) peer.socket.send(JSON.stringify(frame));
  }

  private tell(room: Room, frame: Frame, except?: Peer): void {
    for (const peer of room.peers.values()) if (peer !== except) this.send(peer, frame);
  }
}

function allows(permissions: MediaPermissions, source: string): boolean {
  if (!permissions.canPublish) return false;
  const sources = permissions.canPublishSources;
  return sources.length === 0 || sources.includes(source);
}
