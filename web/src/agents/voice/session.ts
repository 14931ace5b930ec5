// One call from start to end: the checks, the server's call record, the link, the turns, the
// tools the voice may use, time limits and the goodbye. A small store: surfaces read
// `getSnapshot` and re-render on `subscribe`. The connect data goes only to the link.
import { isApiError } from "../../lib/api/errors";
import type { SetupForm } from "../wizard/setupCallHost";
import type { VoiceApi } from "./client";
import {
  readVoiceEvent,
  RESPONSE_EVENT,
  systemMessageEvent,
  toolAnswerEvent,
  type VoiceEvent,
} from "./events";
import { keepaliveTurns } from "./keepalive";
import type { ConnectInfo, VoiceLink } from "./link";
import {
  actionMessage,
  FORM_CLOSED,
  MINUTE_LEFT,
  NO_AGENT_TO_ASK,
  permissionMessage,
  SAY_WHAT,
  workNote,
} from "./phrases";
import { sentTurn, TurnBook } from "./turns";
import {
  isOpen,
  type CallAction,
  type CallPurpose,
  type CallRecord,
  type CallView,
  type EndReason,
  type Turn,
  type TurnRole,
} from "./types";

export const TICK_MS = 1_000;
export const GOODBYE_SPEAKING_MS = 6_000;
export const GOODBYE_QUIET_MS = 1_500;
export const GOODBYE_AFTER_SPEECH_MS = 600;
export const WARN_AT_SECONDS = 60;
export const STALE_RESPONSE_MS = 20_000;
export const UPLOAD_GAP_MS = 1_500;
export const UPLOAD_EVERY_MS = 20_000;
const ANSWER_MAX = 600;

export interface SessionClock {
  now(): number;
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(fn: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export interface SessionDeps {
  api: Pick<VoiceApi, "start" | "get" | "connected" | "transcript" | "work" | "end">;
  /** The WebRTC check: why no call can be made here, or null. */
  refusal(): string | null;
  /** Opens the microphone; throws an Error with the sentence to show. */
  openMicrophone(): Promise<MediaStream>;
  openLink(
    connect: ConnectInfo,
    mic: MediaStream,
    onEvent: (event: unknown) => void,
    onFail: (message: string) => void,
  ): Promise<VoiceLink>;
  clock: SessionClock;
  /** Where the service's errors go; the console by default. */
  log?(message: string): void;
}

export interface CallSetup {
  purpose: CallPurpose;
  roomId: string | null;
  agentId: string | null;
  agentName: string;
  /** The caller's display name, as the voice is told it. */
  callerName: string;
  /** The caller's member id: whether they decide a permission request. */
  callerId: string | null;
  /** The per-call maximum: a shorter `maxSeconds` means the day's allowance ran short. */
  perCallSeconds: number;
  form?: SetupForm | null;
}

/** An open permission request of a run the call started. */
export interface CallPermission {
  id: string;
  summary: string;
  deciderIds: readonly string[];
}

type Listener = () => void;

const messageOf = (error: unknown): string =>
  error instanceof Error ? error.message : String(error);

function stopStream(stream: MediaStream | null): void {
  for (const track of stream?.getTracks() ?? []) track.stop();
}

export class CallSession {
  private view: CallView;
  private listeners = new Set<Listener>();
  private book: TurnBook;
  private link: VoiceLink | null = null;
  private mic: MediaStream | null = null;
  private ticker: unknown = null;
  private goodbye: { handle: unknown; at: number } | null = null;
  private responseActive = false;
  private responseAt = 0;
  private wantResponse = false;
  private answered = new Set<string>();
  private known = new Map<string, CallAction["status"]>();
  private toldPermissions = new Set<string>();
  private warned = false;
  private uploading = false;
  private inFlight: Turn[] = [];
  private lastUpload = 0;

  constructor(
    private setup: CallSetup,
    private deps: SessionDeps,
  ) {
    this.book = new TurnBook(deps.clock.now);
    this.view = {
      phase: "starting",
      purpose: setup.purpose,
      callId: null,
      roomId: setup.roomId,
      agentId: setup.agentId,
      agentName: setup.agentName,
      cardMessageId: null,
      muted: false,
      speaking: null,
      turns: [],
      connectedAt: null,
      maxSeconds: setup.perCallSeconds,
      actions: [],
      error: null,
      endReason: null,
      durationSeconds: null,
    };
  }

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): CallView => this.view;

  /** Both levels from 0 to 1; 0 without a link. */
  levels(): { caller: number; agent: number } {
    return this.link?.levels() ?? { caller: 0, agent: 0 };
  }

  // Read through a call so checks after an await aren't narrowed by checks before it.
  private phase(): CallView["phase"] {
    return this.view.phase;
  }

  private set(change: Partial<CallView>): void {
    this.view = { ...this.view, ...change };
    for (const listener of [...this.listeners]) listener();
  }

  /** Runs the start; resolves to the failure's message, or null. */
  async start(): Promise<string | null> {
    const { api } = this.deps;
    let stage: "starting" | "connecting" = "starting";
    try {
      const refusal = this.deps.refusal();
      if (refusal) throw new Error(refusal);
      this.mic = await this.deps.openMicrophone();
      if (this.phase() !== "starting") {
        stopStream(this.mic);
        return null;
      }
      const answer = await api.start(
        this.setup.purpose === "chat"
          ? { purpose: "chat", roomId: this.setup.roomId ?? "" }
          : { purpose: "setup" },
      );
      const callId = answer.call.id;
      if (this.phase() !== "starting") {
        stopStream(this.mic);
        void api.end(callId, "hung_up", []).catch(() => {});
        return null;
      }
      stage = "connecting";
      const actions = answer.call.actions ?? [];
      for (const action of actions) this.known.set(action.id, action.status);
      this.set({
        phase: "connecting",
        callId,
        cardMessageId: answer.call.cardMessageId ?? null,
        maxSeconds: answer.call.maxSeconds,
        actions,
      });
      const link = await this.deps.openLink(
        answer.connect,
        this.mic,
        (event) => this.onEvent(event),
        (message) => this.fail(message, "lost"),
      );
      if (this.phase() !== "connecting") {
        // Hung up meanwhile: the hang-up already told the server.
        link.close();
        return null;
      }
      this.link = link;
      await api.connected(callId, link.providerCallId);
      if (this.phase() !== "connecting") return null;
      const now = this.deps.clock.now();
      this.lastUpload = now;
      this.set({ phase: "live", connectedAt: now });
      this.ticker = this.deps.clock.setInterval(() => this.tick(), TICK_MS);
      return null;
    } catch (error) {
      if (!isOpen(this.view) || this.view.phase === "ending") return null;
      const message = messageOf(error);
      this.fail(message, stage === "connecting" ? "never_connected" : "failed");
      return message;
    }
  }

  // The service's events.

  private onEvent(raw: unknown): void {
    if (!isOpen(this.view)) return;
    const event = readVoiceEvent(raw);
    if (event) this.handle(event);
  }

  private handle(event: VoiceEvent): void {
    const book = this.book;
    switch (event.kind) {
      case "callerSpeaking":
        this.turnsChanged(book.start(event.itemId, "caller"));
        return this.speaking("caller");
      case "silence":
        return this.speaking(null);
      case "agentSpeaking":
        return this.speaking("agent");
      case "callerWords":
        return this.turnsChanged(book.words(event.itemId, "caller", event.delta));
      case "callerSaid":
        return this.turnsChanged(book.said(event.itemId, "caller", event.transcript));
      case "agentTurn":
        return this.turnsChanged(book.start(event.itemId, "agent"));
      case "agentWords":
        return this.turnsChanged(book.words(event.itemId, "agent", event.delta));
      case "agentSaid":
        return this.turnsChanged(book.said(event.itemId, "agent", event.transcript));
      case "toolCall":
        return this.toolCall(event.callId, event.name, event.args);
      case "toolCalls":
        for (const call of event.calls) this.toolCall(call.callId, call.name, call.args);
        this.responseActive = false;
        this.responseAt = this.deps.clock.now();
        return this.maybeRespond();
      case "responseActive":
        this.responseActive = true;
        this.responseAt = this.deps.clock.now();
        return;
      case "error":
        (this.deps.log ?? console.error)(`Pellmora: the voice service said: ${event.message}`);
        return;
      case "session":
        return;
    }
  }

  private turnsChanged(changed: boolean): void {
    if (changed) this.set({ turns: this.book.list() });
  }

  private speaking(who: TurnRole | null): void {
    if (this.view.speaking !== who) this.set({ speaking: who });
    if (who === null && this.goodbye) this.scheduleGoodbye(GOODBYE_AFTER_SPEECH_MS);
  }

  // Telling the service.

  private tell(items: readonly unknown[], respond = true): void {
    for (const item of items) this.link?.send(item);
    if (respond) this.wantResponse = true;
    this.maybeRespond();
  }

  private maybeRespond(): void {
    if (!this.wantResponse || this.view.phase !== "live" || this.responseActive) return;
    this.wantResponse = false;
    this.responseActive = true;
    this.responseAt = this.deps.clock.now();
    this.link?.send(RESPONSE_EVENT);
  }

  private toolCall(callId: string, name: string, args: Record<string, unknown>): void {
    if (!callId || this.answered.has(callId)) return;
    this.answered.add(callId);
    void this.answerTool(name, args).then(
      ({ output, respond }) => this.tell([toolAnswerEvent(callId, output)], respond),
      (error: unknown) => this.tell([toolAnswerEvent(callId, { error: messageOf(error) })]),
    );
  }

  private async answerTool(
    name: string,
    args: Record<string, unknown>,
  ): Promise<{ output: unknown; respond: boolean }> {
    const answer = (output: unknown) => ({ output, respond: true });
    switch (name) {
      case "ask_agent_work":
        return answer(await this.askWork(args));
      case "check_agent_work":
        return answer({
          requests: this.view.actions.map((a) => ({
            request: a.request,
            status: a.status,
            ...(a.status === "done" ? { answer: (a.result ?? "").slice(0, ANSWER_MAX) } : {}),
            ...(a.error ? { problem: a.error } : {}),
          })),
        });
      case "end_call":
        this.scheduleGoodbye(
          this.view.speaking === "agent" ? GOODBYE_SPEAKING_MS : GOODBYE_QUIET_MS,
          true,
        );
        return { output: { ok: true }, respond: false };
      case "fill_agent_setup":
        return answer(this.setup.form ? this.setup.form.fill(args) : { error: FORM_CLOSED });
      case "show_review":
        return answer(this.setup.form ? this.setup.form.review() : { error: FORM_CLOSED });
      default:
        return answer({ error: `There's no tool called ${name}.` });
    }
  }

  private async askWork(args: Record<string, unknown>): Promise<unknown> {
    const callId = this.view.callId;
    if (this.setup.purpose !== "chat" || !callId) return { error: NO_AGENT_TO_ASK };
    const request = typeof args.request === "string" ? args.request.trim() : "";
    if (!request) return { error: SAY_WHAT };
    const action = await this.deps.api.work(callId, request);
    this.known.set(action.id, action.status);
    const others = this.view.actions.filter((a) => a.id !== action.id);
    this.set({ actions: [...others, action] });
    const approval = action.status === "approval";
    return {
      status: approval ? "waiting_for_approval" : "started",
      note: workNote(this.setup.agentName, approval),
    };
  }

  /** Hangs up after `ms`, or sooner when a goodbye is already due sooner. */
  private scheduleGoodbye(ms: number, first = false): void {
    const { clock } = this.deps;
    const at = clock.now() + ms;
    if (this.goodbye && !first && this.goodbye.at <= at) return;
    if (this.goodbye) clock.clearTimeout(this.goodbye.handle);
    const handle = clock.setTimeout(() => {
      this.goodbye = null;
      this.hangUp();
    }, ms);
    this.goodbye = { handle, at };
  }

  // What the server says of the call.

  /** A call record from the card message or a transcript answer. */
  update(record: Pick<CallRecord, "status" | "endReason" | "actions">): void {
    if (!isOpen(this.view)) return;
    const actions = record.actions;
    if (actions) {
      const messages: unknown[] = [];
      for (const action of actions) {
        const before = this.known.get(action.id);
        if (before === action.status) continue;
        this.known.set(action.id, action.status);
        if (this.view.phase !== "live") continue;
        const text = actionMessage(
          action,
          before !== undefined,
          this.setup.agentName,
          this.setup.callerName,
        );
        if (text) messages.push(systemMessageEvent(text));
      }
      this.set({ actions });
      if (messages.length) this.tell(messages);
    }
    if (record.status === "ended" && this.view.phase !== "ending")
      this.finish(record.endReason ?? "hung_up");
  }

  /** An open permission request of one of the call's runs; each is told once. */
  permission(request: CallPermission): void {
    if (this.view.phase !== "live" || this.toldPermissions.has(request.id)) return;
    this.toldPermissions.add(request.id);
    const decides = !!this.setup.callerId && request.deciderIds.includes(this.setup.callerId);
    this.tell([
      systemMessageEvent(
        permissionMessage(this.setup.agentName, this.setup.callerName, request.summary, decides),
      ),
    ]);
  }

  // The clock.

  private tick(): void {
    if (this.view.phase !== "live" || this.view.connectedAt === null) return;
    const now = this.deps.clock.now();
    const left = this.view.maxSeconds - (now - this.view.connectedAt) / 1000;
    if (left <= 0) {
      this.hangUp(this.view.maxSeconds < this.setup.perCallSeconds ? "daily_limit" : "time_limit");
      return;
    }
    if (left <= WARN_AT_SECONDS && !this.warned) {
      this.warned = true;
      this.tell([systemMessageEvent(MINUTE_LEFT)]);
    }
    if (
      this.responseActive &&
      now - this.responseAt > STALE_RESPONSE_MS &&
      this.view.speaking === null
    ) {
      this.responseActive = false;
      this.maybeRespond();
    }
    const since = now - this.lastUpload;
    if ((since >= UPLOAD_GAP_MS && this.book.peekUnsent().length > 0) || since >= UPLOAD_EVERY_MS)
      void this.upload();
  }

  private async upload(): Promise<void> {
    const callId = this.view.callId;
    if (this.uploading || !callId) return;
    this.uploading = true;
    this.lastUpload = this.deps.clock.now();
    const turns = this.book.takeUnsent();
    this.inFlight = turns;
    try {
      const record = await this.deps.api.transcript(callId, turns.map(sentTurn));
      this.update(record);
    } catch (error) {
      this.book.markUnsent(turns.map((t) => t.id));
      if (isApiError(error) && error.status === 409 && isOpen(this.view)) {
        const record = await this.deps.api.get(callId).catch(() => null);
        if (this.view.phase !== "ending") this.finish(record?.endReason ?? "hung_up");
      }
    } finally {
      this.inFlight = [];
      this.uploading = false;
    }
  }

  // Ending.

  private stop(): void {
    const { clock } = this.deps;
    if (this.ticker !== null) clock.clearInterval(this.ticker);
    this.ticker = null;
    if (this.goodbye) clock.clearTimeout(this.goodbye.handle);
    this.goodbye = null;
    this.link?.close();
    this.link = null;
    stopStream(this.mic);
  }

  private seconds(): number {
    const at = this.view.connectedAt;
    return at === null ? 0 : Math.floor((this.deps.clock.now() - at) / 1000);
  }

  private everyTurn() {
    return this.book.all().map(sentTurn);
  }

  /** Ends the call from here; once, and not while it is already ending. */
  hangUp(reason: EndReason = "hung_up"): Promise<void> {
    if (!isOpen(this.view) || this.view.phase === "ending") return Promise.resolve();
    const callId = this.view.callId;
    const duration = this.seconds();
    this.stop();
    if (!callId) {
      this.set({ phase: "ended", endReason: reason, durationSeconds: 0 });
      return Promise.resolve();
    }
    this.set({ phase: "ending", speaking: null });
    return this.deps.api.end(callId, reason, this.everyTurn()).then(
      (answer) =>
        this.set({
          phase: "ended",
          endReason: answer.endReason ?? reason,
          actions: answer.actions ?? this.view.actions,
          durationSeconds: answer.durationSeconds ?? duration,
        }),
      () => this.set({ phase: "ended", endReason: reason, durationSeconds: duration }),
    );
  }

  /** The server ended the call. */
  private finish(reason: EndReason): void {
    const duration = this.seconds();
    this.stop();
    this.set({ phase: "ended", endReason: reason, durationSeconds: duration, speaking: null });
  }

  private fail(message: string, reason: EndReason): void {
    if (!isOpen(this.view) || this.view.phase === "ending") return;
    const callId = this.view.callId;
    const duration = this.seconds();
    this.stop();
    this.set({
      phase: "failed",
      error: message,
      endReason: reason,
      durationSeconds: duration,
      speaking: null,
    });
    if (callId) void this.deps.api.end(callId, reason, this.everyTurn()).catch(() => {});
  }

  setMuted(muted: boolean): void {
    this.link?.setMuted(muted);
    if (this.view.muted !== muted) this.set({ muted });
  }

  /**
   * The page is closing: the end goes with keep-alive, carrying only the turns the server
   * hasn't had (those of an upload still on its way count as not had) within the body limit.
   */
  unload(): void {
    if (!isOpen(this.view)) return;
    const callId = this.view.callId;
    const duration = this.seconds();
    const pending = [...this.inFlight, ...this.book.peekUnsent()].map(sentTurn);
    this.stop();
    this.set({ phase: "ended", endReason: "hung_up", durationSeconds: duration });
    if (callId)
      void this.deps.api
        .end(callId, "hung_up", keepaliveTurns("hung_up", pending), true)
        .catch(() => {});
  }
}
