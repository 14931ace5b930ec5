// A fake realtime voice service: the WebRTC end a voice link connects to. It takes the SDP offer
// at the address a call's (or a listen's) connect data names, checks the bearer secret handed
// out with it, answers 201 with a "Location" naming the session, and then, per session: accepts
// the "oai-events" channel, says "session.created", keeps every event the client sends, plays
// the events a test gives it, and sends the caller's audio straight back as the agent's voice.
// Tests can also cut the peer connection or close the channel.
import { randomBytes } from "node:crypto";
import { RTCPeerConnection, type RTCDataChannel } from "werift";
import { HttpError, RawReply, type Ctx } from "./http.ts";

export const VOICE_OFFER_PATH = "/api/voice/realtime/calls";

/** What a connect secret was handed out for. */
export interface VoiceGrant {
  /** "call": a call's voice (chat, setup or an agent in a huddle); "transcription": notes. */
  kind: "call" | "transcription";
  memberId: string;
  callId: string | null;
  huddleId: string | null;
}

interface Session extends VoiceGrant {
  id: string;
  pc: RTCPeerConnection;
  channel: RTCDataChannel | null;
  channelState: "waiting" | "open" | "closed";
  received: unknown[];
  played: unknown[];
  /** Audio packets sent back to the caller. */
  echoed: number;
  createdAt: string;
}

/** Secrets stay usable this long after they're handed out; each opens one session. */
const SECRET_MS = 10 * 60_000;
/** More than any test sends; the oldest go first. */
const KEEP_EVENTS = 2_000;

const keep = (list: unknown[], item: unknown) => {
  list.push(item);
  if (list.length > KEEP_EVENTS) list.splice(0, list.length - KEEP_EVENTS);
};

export class VoiceService {
  private secrets = new Map<string, VoiceGrant & { until: number }>();
  private sessions: Session[] = [];
  /** Events for the next session whose channel opens (played in order once it does). */
  private queued: unknown[] = [];
  private count = 0;

  /** The connect data of one voice link. */
  grant(base: string, grant: VoiceGrant): { url: string; clientSecret: string } {
    const clientSecret = `ek_${randomBytes(18).toString("hex")}`;
    this.secrets.set(clientSecret, { ...grant, until: Date.now() + SECRET_MS });
    return { url: base + VOICE_OFFER_PATH, clientSecret };
  }

  /** Takes an SDP offer; answers 201 with the answer SDP and the session's "Location". */
  async offer(ctx: Ctx, sdp: string): Promise<RawReply> {
    const bearer = /^Bearer (.+)$/.exec(ctx.req.headers.authorization ?? "")?.[1]?.trim() ?? "";
    const grant = this.secrets.get(bearer);
    if (!grant || grant.until < Date.now()) {
      throw new HttpError(401, "That voice secret isn't valid.");
    }
    if (!(ctx.req.headers["content-type"] ?? "").startsWith("application/sdp")) {
      throw new HttpError(415, "Send the offer as application/sdp.");
    }
    if (!sdp.startsWith("v=0")) throw new HttpError(400, "That isn't an SDP offer.");
    this.secrets.delete(bearer);
    const { until: _until, ...rest } = grant;
    this.count += 1;
    const session: Session = {
      ...rest,
      id: `rtc_${this.count}_${randomBytes(6).toString("hex")}`,
      pc: new RTCPeerConnection({ iceUseIpv6: false }),
      channel: null,
      channelState: "waiting",
      received: [],
      played: [],
      echoed: 0,
      createdAt: new Date().toISOString(),
    };
    const { pc } = session;
    pc.onDataChannel.subscribe((channel) => {
      if (channel.label !== "oai-events" || session.channel) return;
      session.channel = channel;
      const opened = () => {
        if (session.channelState !== "waiting") return;
        session.channelState = "open";
        this.send(session, { type: "session.created", session: { id: session.id } });
        const queued = this.queued.splice(0);
        for (const event of queued) this.send(session, event);
      };
      channel.stateChanged.subscribe((state) => {
        if (state === "open") opened();
        if (state === "closed") session.channelState = "closed";
      });
      if (channel.readyState === "open") opened();
      channel.onMessage.subscribe((data) => {
        try {
          keep(session.received, JSON.parse(String(data)));
        } catch {
          keep(session.received, { unparsed: String(data) });
        }
      });
    });
    pc.onRemoteTransceiverAdded.subscribe((transceiver) => {
      if (transceiver.kind !== "audio") return;
      transceiver.setDirection("sendrecv");
      transceiver.onTrack.subscribe((track) => {
        track.onReceiveRtp.subscribe((rtp) => {
          session.echoed += 1;
          void transceiver.sender.sendRtp(rtp).catch(() => undefined);
        });
      });
    });
    this.sessions.push(session);
    try {
      await pc.setRemoteDescription({ type: "offer", sdp });
      await pc.setLocalDescription(await pc.createAnswer());
      // The answer goes out whole: the client never gets candidates any other way.
      if (pc.iceGatheringState !== "complete") {
        await pc.iceGatheringStateChange.watch((state) => state === "complete");
      }
    } catch {
      this.sessions = this.sessions.filter((s) => s !== session);
      await pc.close().catch(() => undefined);
      throw new HttpError(400, "The voice service couldn't use that offer.");
    }
    const answer = pc.localDescription?.sdp ?? "";
    return new RawReply(
      "application/sdp",
      Buffer.from(answer),
      { Location: `/v1/realtime/calls/${session.id}` },
      201,
    );
  }

  private send(session: Session, event: unknown): void {
    keep(session.played, event);
    session.channel!.send(JSON.stringify(event));
  }

  /** The named session, else the newest one. */
  private session(id: string | null): Session {
    const found = id ? this.sessions.find((s) => s.id === id) : this.sessions.at(-1);
    if (!found) throw new HttpError(404, id ? `No voice session ${id}.` : "No voice session yet.");
    return found;
  }

  /**
   * Plays events on a session's channel. Without a session id and with no channel open yet,
   * they wait for the next channel that opens.
   */
  play(id: string | null, events: unknown[]): { session: string | null; queued: boolean } {
    const open = [...this.sessions].reverse().find((s) => s.channelState === "open");
    if (!id && !open) {
      this.queued.push(...events);
      return { session: null, queued: true };
    }
    const session = id ? this.session(id) : open!;
    if (session.channelState !== "open") {
      throw new HttpError(409, `Voice session ${session.id} has no open channel.`);
    }
    for (const event of events) this.send(session, event);
    return { session: session.id, queued: false };
  }

  /** Closes a session's data channel; the peer connection stays. */
  closeChannel(id: string | null): { session: string } {
    const session = this.session(id);
    session.channel?.close();
    session.channelState = "closed";
    return { session: session.id };
  }

  /** Cuts a session's peer connection, as a lost connection would. */
  async drop(id: string | null): Promise<{ session: string }> {
    const session = this.session(id);
    session.channelState = "closed";
    await session.pc.close().catch(() => undefined);
    return { session: session.id };
  }

  /** Every session, with what it received and played (no secrets). */
  summary() {
    return {
      sessions: this.sessions.map((s) => ({
        id: s.id,
        kind: s.kind,
        memberId: s.memberId,
        callId: s.callId,
        huddleId: s.huddleId,
        connection: s.pc.connectionState,
        channel: s.channelState,
        received: [...s.received],
        played: [...s.played],
        echoed: s.echoed,
        createdAt: s.createdAt,
      })),
      queued: [...this.queued],
    };
  }

  async reset(): Promise<void> {
    const sessions = this.sessions.splice(0);
    this.secrets.clear();
    this.queued = [];
    await Promise.all(sessions.map((s) => s.pc.close().catch(() => undefined)));
  }
}
