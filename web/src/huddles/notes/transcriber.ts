// The notetaker's ears: every voice in the huddle on a transcription link of its own, so each
// line knows who spoke. Lines are posted in batches; links are renewed before the service's
// session runs out, and retried with growing pauses when they fail.
import { errorText, isApiError } from "../../lib/api";
import type { HuddlesApi } from "../client";
import type { Capture } from "../extensions";
import type { AudioSource } from "../media/view";
import {
  BATCH,
  Collector,
  LineQueue,
  readListenEvent,
  type OpenVoiceLink,
  type VoiceLink,
} from "./listening";

export const TICK_MS = 1000;
export const FLUSH_EVERY_MS = 2000;
export const RETRY_STEP_MS = 5000;
export const MAX_FAILURES = 12;
export const RENEW_FALLBACK_MS = 3_000_000;
export const RENEW_LATEST_MS = 360_000;
export const STOP_FLUSH_MAX = 500;

/** Failures from the fourth on are worth a console line; earlier ones are routine. */
const QUIET_FAILURES = 3;

/** The audio graph a voice is routed through on its way to its link. */
export interface AudioHub {
  resume(): void;
  /** A fresh stream carrying the track, and how to undo the routing. */
  route(track: MediaStreamTrack): { stream: MediaStream; close(): void };
  close(): void;
}

export function browserAudioHub(): AudioHub | null {
  if (typeof AudioContext === "undefined" || typeof MediaStream === "undefined") return null;
  const context = new AudioContext();
  return {
    resume: () => void context.resume().catch(() => {}),
    route(track) {
      const source = context.createMediaStreamSource(new MediaStream([track]));
      const target = context.createMediaStreamDestination();
      source.connect(target);
      return { stream: target.stream, close: () => source.disconnect() };
    },
    close: () => void context.close().catch(() => {}),
  };
}

export interface TranscriberDeps {
  api: Pick<HuddlesApi, "listen" | "noteLines">;
  huddleId: string;
  media: {
    readonly audioSources: readonly AudioSource[];
    onAudio(listener: () => void): () => void;
  };
  openLink: OpenVoiceLink;
  onStop(message: string): void;
  audio?: () => AudioHub | null;
  now?: () => number;
}

interface Link {
  link: VoiceLink;
  collector: Collector;
  close(): void;
  renewAt: number;
}

interface Voice {
  identity: string;
  track: MediaStreamTrack;
  link: Link | null;
  opening: boolean;
  failures: number;
  retryAt: number;
  closed: boolean;
}

/** Answers that mean the server won't take notes from this app any more. */
const REFUSED = new Set([403, 404, 409]);

function refusal(error: unknown): number | null {
  return isApiError(error) && REFUSED.has(error.status) ? error.status : null;
}

export class Transcriber implements Capture {
  private readonly voices = new Map<string, Voice>();
  private readonly queue = new LineQueue();
  private readonly now: () => number;
  private hub: AudioHub | null;
  private tick: ReturnType<typeof setInterval> | null;
  private unlisten: () => void;
  private stopped = false;
  private flushing = false;
  private lastFlush = -Infinity;
  private count = 0;

  constructor(private readonly deps: TranscriberDeps) {
    this.now = deps.now ?? Date.now;
    this.hub = (deps.audio ?? browserAudioHub)();
    this.hub?.resume();
    this.unlisten = deps.media.onAudio(() => this.reconcile());
    this.tick = setInterval(() => this.onTick(), TICK_MS);
    this.reconcile();
  }

  /** Lines waiting to be posted. */
  get waiting(): number {
    return this.queue.size;
  }

  private reconcile(): void {
    if (this.stopped) return;
    const live = new Map<string, MediaStreamTrack>();
    for (const source of this.deps.media.audioSources) {
      const track = source.track.mediaStreamTrack;
      if (track.readyState !== "ended") live.set(source.identity, track);
    }
    for (const [identity, voice] of this.voices) {
      if (live.get(identity) !== voice.track) this.closeVoice(voice);
    }
    for (const [identity, track] of live) {
      if (this.voices.has(identity)) continue;
      const voice: Voice = {
        identity,
        track,
        link: null,
        opening: false,
        failures: 0,
        retryAt: 0,
        closed: false,
      };
      this.voices.set(identity, voice);
      void this.open(voice, false);
    }
  }

  private closeVoice(voice: Voice): void {
    voice.closed = true;
    this.voices.delete(voice.identity);
    this.dropLink(voice);
  }

  /** Closes the voice's link, keeping what it finished. */
  private dropLink(voice: Voice): void {
    const held = voice.link;
    voice.link = null;
    if (!held) return;
    this.queue.push(held.collector.take());
    held.close();
  }

  private async open(voice: Voice, renewal: boolean): Promise<void> {
    if (voice.opening || (voice.link && !renewal) || this.stopped || !this.hub) return;
    if (this.now() < voice.retryAt) return;
    voice.opening = true;
    const hub = this.hub;
    const name = `s${++this.count}-${this.now().toString(36)}`;
    const collector = new Collector(name, voice.identity, this.now);
    let routed: { stream: MediaStream; close(): void } | null = null;
    try {
      const answer = await this.deps.api.listen(this.deps.huddleId);
      if (this.stopped || voice.closed) return;
      routed = hub.route(voice.track);
      const onEvent = (raw: unknown) => {
        const event = readListenEvent(raw);
        if (event?.kind === "error") console.warn("notes transcription:", event.message);
        else if (event) collector.handle(event);
      };
      let held: Link | null = null;
      const link = await this.deps.openLink(
        answer.connect,
        routed.stream,
        onEvent,
        () => {
          if (held && voice.link === held) this.linkDropped(voice);
        },
        { play: false },
      );
      const route = routed;
      held = {
        link,
        collector,
        renewAt: renewalTime(answer.renewAt, this.now()),
        close: () => {
          link.close();
          route.close();
        },
      };
      routed = null;
      if (this.stopped || voice.closed) {
        this.queue.push(collector.take());
        held.close();
        return;
      }
      if (renewal) this.dropLink(voice);
      voice.link = held;
      voice.failures = 0;
    } catch (error) {
      routed?.close();
      if (this.stopped) return;
      const refused = refusal(error);
      if (refused !== null) {
        this.stopItself(refused === 409 ? "" : errorText(error));
        return;
      }
      voice.failures += 1;
      voice.retryAt = this.now() + RETRY_STEP_MS * voice.failures;
      if (voice.failures > QUIET_FAILURES) {
        console.warn(`notes: couldn't hear ${voice.identity}:`, errorText(error));
      }
    } finally {
      voice.opening = false;
    }
  }

  private linkDropped(voice: Voice): void {
    this.dropLink(voice);
    voice.failures += 1;
    voice.retryAt = this.now() + RETRY_STEP_MS;
  }

  private onTick(): void {
    if (this.stopped) return;
    // A track can end without the media saying its sources changed.
    this.reconcile();
    const now = this.now();
    for (const voice of this.voices.values()) {
      if (voice.link) this.queue.push(voice.link.collector.take());
    }
    for (const voice of this.voices.values()) {
      if (voice.opening) continue;
      if (!voice.link) {
        if (voice.failures < MAX_FAILURES) void this.open(voice, false);
        continue;
      }
      const { renewAt, collector } = voice.link;
      if (now >= renewAt && (!collector.speaking || now >= renewAt + RENEW_LATEST_MS)) {
        void this.open(voice, true);
      }
    }
    if (this.queue.size > 0 && now - this.lastFlush >= FLUSH_EVERY_MS) void this.flush();
  }

  private async flush(): Promise<void> {
    if (this.flushing) return;
    this.flushing = true;
    this.lastFlush = this.now();
    const batch = this.queue.take(BATCH);
    try {
      await this.deps.api.noteLines(this.deps.huddleId, batch);
    } catch (error) {
      if (this.stopped) return;
      this.queue.putBack(batch);
      const refused = refusal(error);
      if (refused !== null) this.stopItself(refused === 409 ? "" : errorText(error));
    } finally {
      this.flushing = false;
    }
  }

  private stopItself(message: string): void {
    this.stop();
    if (message) this.deps.onStop(message);
  }

  stop(): void {
    if (this.stopped) return;
    for (const voice of [...this.voices.values()]) this.closeVoice(voice);
    this.stopped = true;
    if (this.tick !== null) clearInterval(this.tick);
    this.tick = null;
    this.unlisten();
    void this.sendRest(this.queue.take(STOP_FLUSH_MAX));
    this.hub?.close();
    this.hub = null;
  }

  private async sendRest(lines: ReturnType<LineQueue["take"]>): Promise<void> {
    for (let at = 0; at < lines.length; at += BATCH) {
      try {
        await this.deps.api.noteLines(this.deps.huddleId, lines.slice(at, at + BATCH));
      } catch {
        // The huddle is over for this app; what can't go now is let go.
      }
    }
  }
}

// A time already past (a clock ahead of the server's) would renew the link every second.
function renewalTime(renewAt: string, now: number): number {
  const at = Date.parse(renewAt);
  return Number.isFinite(at) && at > now ? at : now + RENEW_FALLBACK_MS;
}
