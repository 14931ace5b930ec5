// One agent in a huddle, run from this page: the huddle's voices mixed into the voice service
// as its microphone, the agent's voice published into the media room under its own join, and
// the server's call kept up to date. The media token and the voice connect data go only to
// the library and the link; they are never kept, shown or logged.
import { isApiError } from "../../lib/api/errors";
import type { VoiceApi } from "../../agents/voice/client";
import {
  readVoiceEvent,
  RESPONSE_EVENT,
  systemMessageEvent,
  toolAnswerEvent,
} from "../../agents/voice/events";
import { keepaliveTurns } from "../../agents/voice/keepalive";
import type { VoiceLink } from "../../agents/voice/link";
import { sentTurn, TurnBook } from "../../agents/voice/turns";
import type { CallRecord, EndReason, SentTurn, Turn } from "../../agents/voice/types";
import type {
  AgentBridge,
  BridgeAction,
  BridgeParams,
  BridgePermission,
  BridgePhase,
  BridgeView,
} from "../extensions";
import type { HuddleMedia } from "../media/HuddleMedia";
import type { Huddle, MediaConnect } from "../types";
import { STATUS, startingView } from "./view";
import { judge, SpeakerTrail, verdictText, ASK_WINDOW_MS, type Verdict } from "./judge";
import {
  actionText,
  connectionLost,
  MINUTE_LEFT,
  NO_MIX,
  noVoice,
  peopleText,
  permissionText,
  voiceNotStarted,
  workNote,
} from "./texts";

export const VOICE_WAIT_MS = 10_000;
export const STALE_RESPONSE_MS = 20_000;
export const FLUSH_SOON_MS = 1_500;
export const FLUSH_WORK_MS = 3_000;
export const FLUSH_EVERY_MS = 20_000;
export const WARN_AT_S = 60;
export const GOODBYE_TALKING_MS = 6_000;
export const GOODBYE_MS = 1_500;
export const AFTER_VOICE_MS = 600;
export const ASK_TOPIC = "huddle.agent.ask";

const AGENT_ID = /^[0-9a-f-]{36}$/i;

/** The huddle's voices mixed into one stream, and the agent's voice routed out again. */
export interface Mixer {
  readonly stream: MediaStream;
  resume(): Promise<void>;
  /** The mix carries exactly these tracks, by key. */
  set(tracks: ReadonlyMap<string, MediaStreamTrack>): void;
  /** The voice as a track of this page's own, fit to publish; null when it has none. */
  route(voice: MediaStream): MediaStreamTrack | null;
  close(): void;
}

/** The agent's own join of the media room. */
export interface AgentRoom {
  connect(url: string, token: string): Promise<void>;
  /** Publishes the track as the agent's microphone, named "voice". */
  publishVoice(track: MediaStreamTrack): Promise<void>;
  /** `gone` when the agent was removed or the room deleted. */
  onDisconnected(listener: (gone: boolean) => void): void;
  disconnect(): void;
}

export interface BridgeClock {
  now(): number;
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(fn: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export interface BridgeEnv {
  /** Why this web view can't run an agent, or null. */
  refusal(): string | null;
  /** Null where the page can't make an audio context. */
  createMixer(): Mixer | null;
  openLink(
    voice: unknown,
    mic: MediaStream,
    onEvent: (event: unknown) => void,
    onFail: (message: string) => void,
    onVoice: (stream: MediaStream) => void,
  ): Promise<VoiceLink>;
  createRoom(): Promise<AgentRoom>;
  clock: BridgeClock;
  log(message: string): void;
}

interface ToolCall {
  callId: string;
  name: string;
  args: Record<string, unknown>;
}

const messageOf = (error: unknown): string =>
  error instanceof Error && error.message ? error.message : "Something went wrong.";

const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");

export class HuddleAgentBridge implements AgentBridge {
  readonly agentId: string;
  readonly huddleId: string;
  private state: BridgeView;
  private listeners = new Set<() => void>();
  private book: TurnBook;
  private trail = new SpeakerTrail();
  private mixer: Mixer | null;
  private link: VoiceLink | null = null;
  private room: AgentRoom | null = null;
  private media: HuddleMedia | null = null;
  private unlisten: (() => void)[] = [];
  private speakers = new Map<string, string>();
  private starts = new Map<string, { at: number; agentTalking: boolean }>();
  private inFlight: Turn[] = [];
  private ticker: unknown = null;
  private voiceTimer: unknown = null;
  private goodbye: unknown = null;
  private goodbyePending = false;
  private lastSent = 0;
  private flushing = false;
  private responding = false;
  private respondAt = 0;
  private wantsResponse = false;
  private talking = false;
  private spokeAt: number | null = null;
  private askedAt: number | null = null;
  private answered = new Set<string>();
  private told = new Map<string, string>();
  private warned = false;
  private people: string[] = [];
  private checking = false;
  private agentIds = new Set<string>();
  private started = false;

  constructor(
    private params: BridgeParams,
    private env: BridgeEnv,
  ) {
    this.agentId = params.agent.id;
    this.huddleId = params.huddle.id;
    this.book = new TurnBook(env.clock.now);
    this.noteAgents(params.huddle);
    let mixer: Mixer | null;
    try {
      mixer = env.createMixer();
    } catch {
      mixer = null;
    }
    this.mixer = mixer;
    this.state = startingView(params);
  }

  // The store.

  view = (): BridgeView => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  private set(change: Partial<BridgeView>): void {
    const next = { ...this.state, ...change };
    next.status = STATUS[next.phase];
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }

  // Read through a call so checks after an await aren't narrowed by checks before it.
  private phase(): BridgePhase {
    return this.state.phase;
  }

  get open(): boolean {
    const phase = this.phase();
    return phase !== "ended" && phase !== "failed";
  }

  private get name(): string {
    return this.params.agent.name;
  }

  // Starting.

  start(media: HuddleMedia): void {
    if (this.started) return;
    this.started = true;
    void this.run(media);
  }

  private async run(media: HuddleMedia): Promise<void> {
    const { env, params } = this;
    try {
      const refusal = env.refusal();
      if (refusal) throw new Error(refusal);
      const mixer = this.mixer;
      if (!mixer) throw new Error(NO_MIX);
      await mixer.resume();
      this.attach(media);
      const answer = await params.api.addAgent(this.huddleId, this.agentId);
      params.onHuddle(answer.huddle);
      if (!this.open) {
        void params.voice.end(answer.call.id, "hung_up", []).catch(() => {});
        return;
      }
      this.people = answer.huddle.participants.map((p) => p.memberId);
      this.noteAgents(answer.huddle);
      this.set({
        phase: "connecting",
        callId: answer.call.id,
        maxSeconds: answer.call.maxSeconds,
        actions: Array.isArray(answer.call.actions) ? (answer.call.actions as BridgeAction[]) : [],
      });
      // The voice can come with the link's answer, before the link is open.
      const heard: { stream: MediaStream | null } = { stream: null };
      let arrived = (stream: MediaStream): void => {
        heard.stream = stream;
      };
      const link = await env.openLink(
        answer.voice,
        mixer.stream,
        (event) => this.onEvent(event),
        (message) =>
          this.fail(message, this.phase() === "connecting" ? "never_connected" : "failed"),
        (stream) => arrived(stream),
      );
      if (!this.open) {
        link.close();
        return;
      }
      this.link = link;
      await params.voice.connected(answer.call.id, link.providerCallId);
      const stream =
        heard.stream ??
        (await new Promise<MediaStream>((resolve, reject) => {
          arrived = resolve;
          this.voiceTimer = env.clock.setTimeout(
            () => reject(new Error(noVoice(this.name))),
            VOICE_WAIT_MS,
          );
        }));
      env.clock.clearTimeout(this.voiceTimer);
      this.voiceTimer = null;
      if (!this.open) return;
      await this.joinRoom(answer.media, stream, mixer);
      if (!this.open) return;
      this.lastSent = env.clock.now();
      this.set({ phase: "live", connectedAt: env.clock.now() });
      this.ticker = env.clock.setInterval(() => this.tick(), 1000);
      this.remix();
    } catch (error) {
      this.fail(messageOf(error), this.phase() === "connecting" ? "never_connected" : "failed");
    }
  }

  private async joinRoom(media: MediaConnect, voice: MediaStream, mixer: Mixer): Promise<void> {
    const room = await this.env.createRoom();
    if (!this.open) return;
    this.room = room;
    room.onDisconnected((gone) => {
      if (!this.open || this.phase() === "ending" || this.room !== room) return;
      if (gone) this.hangUp();
      else this.fail(connectionLost(this.name), "failed");
    });
    try {
      await room.connect(media.url, media.token);
    } catch (error) {
      // The library's message can carry the token; it never goes further than here, and
      // neither does the library's error.
      const message = messageOf(error);
      // eslint-disable-next-line preserve-caught-error -- the cause would carry the token
      throw new Error(media.token ? message.split(media.token).join("…") : message);
    }
    if (!this.open) return;
    const track = mixer.route(voice);
    if (!track) throw new Error(voiceNotStarted(this.name));
    await room.publishVoice(track);
  }

  // The huddle's media.

  attach(media: HuddleMedia): void {
    if (!this.open || media === this.media) return;
    for (const stop of this.unlisten) stop();
    this.media = media;
    this.unlisten = [
      media.onAudio(() => this.remix()),
      media.subscribe(() => this.markSpeakers()),
      media.onData(ASK_TOPIC, (data, sender) => {
        const agentId = (data as { agentId?: unknown } | null)?.agentId;
        if (typeof agentId === "string" && AGENT_ID.test(agentId) && agentId === this.agentId)
          this.markAsk(sender);
      }),
    ];
    this.remix();
    this.markSpeakers();
  }

  private isAgent(identity: string): boolean {
    return identity === this.agentId || this.agentIds.has(identity);
  }

  private noteAgents(huddle: Huddle): void {
    for (const a of huddle.agents ?? []) this.agentIds.add(a.agentId);
  }

  /** The mix carries the people's microphones: no agent's, none ended. */
  private remix(): void {
    const media = this.media;
    if (!media || !this.mixer) return;
    const tracks = new Map<string, MediaStreamTrack>();
    for (const source of media.audioSources) {
      if (source.agent) this.agentIds.add(source.identity);
      const track = source.track.mediaStreamTrack;
      if (source.agent || this.isAgent(source.identity) || track.readyState === "ended") continue;
      tracks.set(source.track.sid ?? `${source.identity}:${track.id}`, track);
    }
    this.mixer.set(tracks);
  }

  private markSpeakers(): void {
    const view = this.media?.snapshot();
    if (!view) return;
    this.trail.record(
      this.env.clock.now(),
      view.speaking.filter((id) => !this.isAgent(id)),
    );
    if (!this.otherAgentSpeaking()) this.maybeRespond();
  }

  private otherAgentSpeaking(): boolean {
    const speaking = this.media?.snapshot().speaking ?? [];
    return speaking.some((id) => id !== this.agentId && this.isAgent(id));
  }

  markAsk(memberId: string): void {
    if (!this.open) return;
    this.askedAt = this.env.clock.now();
    this.set({ askedBy: memberId });
  }

  // The voice service.

  private onEvent(raw: unknown): void {
    if (!this.open) return;
    const type = (raw as { type?: unknown } | null)?.type;
    if (type === "output_audio_buffer.stopped" || type === "output_audio_buffer.cleared") {
      this.voiceStopped();
      return;
    }
    const event = readVoiceEvent(raw);
    if (!event) return;
    const now = this.env.clock.now();
    switch (event.kind) {
      case "agentSpeaking":
        this.talking = true;
        break;
      case "callerSpeaking":
        this.turnStarts(event.itemId, now);
        break;
      case "callerWords":
        this.turnStarts(event.itemId, now);
        this.book.words(event.itemId, "caller", event.delta);
        break;
      case "callerSaid":
        this.turnStarts(event.itemId, now);
        this.book.said(event.itemId, "caller", event.transcript);
        this.judgeTurn(event.itemId);
        break;
      case "agentTurn":
        this.book.start(event.itemId, "agent");
        break;
      case "agentWords":
        this.book.words(event.itemId, "agent", event.delta);
        break;
      case "agentSaid":
        this.book.said(event.itemId, "agent", event.transcript);
        break;
      case "responseActive":
        this.responding = true;
        this.respondAt = now;
        break;
      case "toolCall":
        this.answerTool(event);
        break;
      case "toolCalls":
        this.responding = false;
        for (const call of event.calls) this.answerTool(call);
        this.maybeRespond();
        break;
      case "error":
        this.env.log(`voice provider (huddle): ${event.message}`);
        break;
      default:
        break;
    }
  }

  private voiceStopped(): void {
    this.talking = false;
    this.spokeAt = this.env.clock.now();
    if (this.goodbyePending) this.scheduleGoodbye(AFTER_VOICE_MS);
  }

  private turnStarts(itemId: string, now: number): void {
    if (!itemId || this.starts.has(itemId)) return;
    this.starts.set(itemId, { at: now, agentTalking: this.talking });
    const speaker = this.trail.speakerAt(now);
    if (speaker) this.speakers.set(itemId, speaker);
    this.book.start(itemId, "caller");
  }

  private judgeTurn(itemId: string): void {
    const turn = this.book.all().find((t) => t.id === itemId);
    const start = this.starts.get(itemId);
    if (!turn || !start) return;
    const verdict: Verdict = judge(
      {
        text: turn.text,
        startedAt: start.at,
        agentTalking: start.agentTalking,
        agentSpokeAt: this.spokeAt,
        askedAt: this.askedAt,
      },
      this.params.agent,
      this.params.others,
    );
    if (!verdict) return;
    let speaker = this.speakers.get(itemId) ?? null;
    if (verdict === "asked") {
      speaker = this.state.askedBy ?? speaker;
      if (speaker) this.speakers.set(itemId, speaker);
      this.askedAt = null;
      this.set({ askedBy: null });
    }
    const who = speaker ? this.params.nameOf(speaker) : null;
    this.tell(verdictText(verdict, who));
    this.want();
  }

  private tell(message: string): void {
    this.link?.send(systemMessageEvent(message));
  }

  private want(): void {
    this.wantsResponse = true;
    this.maybeRespond();
  }

  private maybeRespond(): void {
    if (!this.wantsResponse || this.responding || this.phase() !== "live") return;
    if (this.otherAgentSpeaking()) return;
    this.wantsResponse = false;
    this.responding = true;
    this.respondAt = this.env.clock.now();
    this.link?.send(RESPONSE_EVENT);
  }

  // Tools.

  private answerTool(call: ToolCall): void {
    if (!call.callId || this.answered.has(call.callId)) return;
    this.answered.add(call.callId);
    void this.runTool(call).then(
      ({ output, respond }) => {
        this.link?.send(toolAnswerEvent(call.callId, output));
        if (respond) this.want();
      },
      (error: unknown) => {
        this.link?.send(toolAnswerEvent(call.callId, { error: messageOf(error) }));
        this.want();
      },
    );
  }

  private async runTool({ name, args }: ToolCall): Promise<{ output: unknown; respond: boolean }> {
    const callId = this.state.callId;
    const voice: VoiceApi = this.params.voice;
    switch (name) {
      case "ask_agent_work": {
        if (!callId) throw new Error(`There's no way to reach ${this.name} right now.`);
        const request = text(args.request);
        if (!request) throw new Error("Say what to ask it.");
        const action = (await voice.work(callId, request)) as BridgeAction;
        this.storeAction(action);
        this.told.set(action.id, action.status);
        const approval = action.status === "approval";
        return {
          output: {
            status: approval ? "waiting_for_approval" : "started",
            note: workNote(this.name, approval),
          },
          respond: true,
        };
      }
      case "check_agent_work":
        return {
          output: {
            requests: this.state.actions.map((a) => ({
              request: a.request,
              status: a.status,
              ...(a.status === "done" ? { answer: (a.result ?? "").slice(0, 600) } : {}),
              ...(a.error ? { problem: a.error } : {}),
            })),
          },
          respond: true,
        };
      case "stay_quiet":
        return { output: { ok: true }, respond: false };
      case "read_notes": {
        if (!callId) throw new Error("The notes can't be read right now.");
        const after =
          typeof args.after === "number" && args.after > 0 ? Math.floor(args.after) : undefined;
        const answer = await voice.readNotes<{ notes?: unknown }>(callId, after);
        return { output: { notes: answer?.notes ?? answer }, respond: true };
      }
      case "suggest_notes_fix": {
        if (!callId) throw new Error("Corrections can't be suggested right now.");
        const correction = text(args.correction);
        if (!correction) throw new Error("Say what the correction is.");
        const body: Record<string, unknown> = { correction };
        if (text(args.about)) body.about = text(args.about);
        if (typeof args.line === "number" && args.line > 0) body.line = Math.floor(args.line);
        if (text(args.why)) body.why = text(args.why);
        const answer = await voice.suggestNotes<unknown>(callId, body);
        const result =
          typeof answer === "string"
            ? answer
            : text((answer as { message?: unknown } | null)?.message) || "The suggestion was sent.";
        return {
          output: { ok: true, note: `${result} Say in a few words that you suggested it.` },
          respond: true,
        };
      }
      case "leave_huddle":
        this.goodbyePending = true;
        this.scheduleGoodbye(this.talking ? GOODBYE_TALKING_MS : GOODBYE_MS);
        return { output: { ok: true }, respond: false };
      default:
        throw new Error(`There's no tool called ${name}.`);
    }
  }

  private scheduleGoodbye(ms: number): void {
    const { clock } = this.env;
    if (this.goodbye !== null) clock.clearTimeout(this.goodbye);
    this.goodbye = clock.setTimeout(() => {
      this.goodbye = null;
      this.hangUp();
    }, ms);
  }

  private storeAction(action: BridgeAction): void {
    const actions = this.state.actions.filter((a) => a.id !== action.id);
    this.set({ actions: [...actions, action] });
  }

  // The server's call and the huddle.

  /** A call record from the server: new action statuses are told, an ended call hangs up. */
  private update(record: CallRecord): void {
    const actions = (record.actions ?? []) as BridgeAction[];
    for (const action of actions) {
      const before = this.told.get(action.id);
      if (before === action.status) continue;
      this.told.set(action.id, action.status);
      if (this.phase() !== "live") continue;
      const message = actionText(action, before !== undefined, this.name);
      if (message) {
        this.tell(message);
        this.want();
      }
    }
    if (record.actions) this.set({ actions });
    if (record.status === "ended") this.hangUp();
  }

  setHuddle(huddle: Huddle): void {
    if (!this.open || this.phase() === "starting" || huddle.id !== this.huddleId) return;
    this.noteAgents(huddle);
    if (huddle.status !== "live") {
      this.hangUp();
      return;
    }
    if (!(huddle.agents ?? []).some((a) => a.agentId === this.agentId)) {
      void this.check();
      return;
    }
    const now = huddle.participants.map((p) => p.memberId);
    const joined = now.filter((id) => !this.people.includes(id));
    const left = this.people.filter((id) => !now.includes(id));
    this.people = now;
    if (this.phase() !== "live" || (!joined.length && !left.length)) return;
    const names = (ids: string[]) => ids.map((id) => this.params.nameOf(id) ?? "Someone");
    this.tell(peopleText(names(joined), names(left), names(now)));
  }

  /** The agent seems gone from the huddle: the server has the last word. */
  private async check(): Promise<void> {
    if (this.checking) return;
    this.checking = true;
    try {
      const huddle = await this.params.api.get(this.huddleId);
      if (
        huddle.status !== "live" ||
        !(huddle.agents ?? []).some((a) => a.agentId === this.agentId)
      )
        this.hangUp();
    } catch {
      // The next update asks again.
    } finally {
      this.checking = false;
    }
  }

  onPermission(request: BridgePermission, decides: boolean): void {
    const key = `permission:${request.id}`;
    if (this.phase() !== "live" || this.told.has(key)) return;
    this.told.set(key, "told");
    this.tell(permissionText(this.name, request.summary, decides));
    this.want();
  }

  // Time.

  private tick(): void {
    const now = this.env.clock.now();
    const { connectedAt, maxSeconds } = this.state;
    if (connectedAt !== null) {
      const left = maxSeconds - Math.floor((now - connectedAt) / 1000);
      if (left <= 0) {
        this.hangUp(maxSeconds < this.params.maxSeconds ? "daily_limit" : "time_limit");
        return;
      }
      if (left <= WARN_AT_S && !this.warned) {
        this.warned = true;
        this.tell(MINUTE_LEFT);
        this.want();
      }
    }
    if (this.askedAt !== null && now - this.askedAt > ASK_WINDOW_MS) {
      this.askedAt = null;
      this.set({ askedBy: null });
    }
    if (this.responding && !this.talking && now - this.respondAt > STALE_RESPONSE_MS)
      this.responding = false;
    this.maybeRespond();
    const since = now - this.lastSent;
    const working = this.state.actions.some((a) => a.status !== "done" && a.status !== "failed");
    if (
      (since >= FLUSH_SOON_MS && this.book.peekUnsent().length > 0) ||
      (since >= FLUSH_WORK_MS && working) ||
      since >= FLUSH_EVERY_MS
    )
      void this.flush();
  }

  private sent(turn: Turn): SentTurn & { speaker?: string } {
    const speaker = turn.role === "caller" ? this.speakers.get(turn.id) : undefined;
    return speaker ? { ...sentTurn(turn), speaker } : sentTurn(turn);
  }

  private async flush(): Promise<void> {
    const callId = this.state.callId;
    if (this.flushing || !callId) return;
    this.flushing = true;
    this.lastSent = this.env.clock.now();
    const turns = this.book.takeUnsent();
    this.inFlight = turns;
    try {
      this.update(
        await this.params.voice.transcript(
          callId,
          turns.map((t) => this.sent(t)),
        ),
      );
    } catch (error) {
      this.book.markUnsent(turns.map((t) => t.id));
      if (isApiError(error) && error.status === 409) this.hangUp();
    } finally {
      this.inFlight = [];
      this.flushing = false;
    }
  }

  // Ending.

  private stop(): void {
    const { clock } = this.env;
    if (this.ticker !== null) clock.clearInterval(this.ticker);
    this.ticker = null;
    if (this.voiceTimer !== null) clock.clearTimeout(this.voiceTimer);
    this.voiceTimer = null;
    if (this.goodbye !== null) clock.clearTimeout(this.goodbye);
    this.goodbye = null;
    this.goodbyePending = false;
    for (const stop of this.unlisten) stop();
    this.unlisten = [];
    this.media = null;
    this.link?.close();
    this.link = null;
    this.room?.disconnect();
    this.room = null;
    this.mixer?.close();
    this.mixer = null;
  }

  hangUp(reason: EndReason = "hung_up"): void {
    if (!this.open || this.phase() === "ending") return;
    const callId = this.state.callId;
    const made = this.phase() !== "starting";
    this.set({ phase: "ending" });
    this.stop();
    if (!made || !callId) {
      this.set({ phase: "ended" });
      return;
    }
    const turns = this.book.all().map((t) => this.sent(t));
    void this.params.voice
      .end(callId, reason, turns)
      .catch(() => {})
      .then(() => this.set({ phase: "ended" }));
  }

  private fail(message: string, reason: EndReason): void {
    if (!this.open || this.phase() === "ending") return;
    const callId = this.state.callId;
    this.stop();
    this.set({ phase: "failed", error: message });
    if (callId) {
      const turns = this.book.all().map((t) => this.sent(t));
      void this.params.voice.end(callId, reason, turns).catch(() => {});
    }
  }

  /**
   * The page is closing: the end goes with keep-alive, carrying only the turns the server
   * hasn't had, within the body limit; without them rather than not at all.
   */
  unload(): void {
    if (!this.open) return;
    const callId = this.state.callId;
    const pending = [...this.inFlight, ...this.book.peekUnsent()].map((t) => this.sent(t));
    this.stop();
    this.set({ phase: "ended" });
    if (callId)
      void this.params.voice
        .end(callId, "hung_up", keepaliveTurns("hung_up", pending), true)
        .catch(() => {});
  }
}
