// The huddles' state outside React: the live records, the rings, the one huddle the user is
// in, and every rule about joining, leaving, rejoining, the alone timer and the sounds. The
// provider feeds it events and hands it the page's services; tests hand in fakes.
import { joinNames } from "../../lib/live/lookups";
import type { VoiceApi } from "../../agents/voice/client";
import type { HuddlesApi } from "../client";
import type {
  AgentBridge,
  BridgeParams,
  BridgePermission,
  BridgeView,
  Capture,
  HuddleExtensions,
} from "../extensions";
import { LOST_CONNECTION, OTHER_DEVICE, type HuddleMedia } from "../media/HuddleMedia";
import type { MediaView } from "../media/view";
import {
  MAX_HUDDLE_AGENTS,
  type Huddle,
  type HuddleLeftEvent,
  type HuddleRingingEvent,
  type JoinAnswer,
} from "../types";

export const NO_WEBRTC =
  "Huddles need WebRTC, which this system's web view doesn't offer. Join from your phone.";
export const ALONE_AFTER_MS = 300_000;
export const ALONE_COUNTDOWN_S = 30;
export const ALONE_LEFT_TEXT = "You left the huddle: you'd been the only one there for a while.";
export const RING_EVERY_MS = 3_200;
export const RING_FOR_MS = 32_000;
export const REJOIN_EVERY_MS = 4_000;
export const REJOIN_FOR_MS = 60_000;
/** The per-call limit when the voice status doesn't say. */
export const DEFAULT_CALL_SECONDS = 15 * 60;

const LEFT_TEXTS: Partial<Record<HuddleLeftEvent["reason"], string>> = {
  replaced: OTHER_DEVICE,
  removed: "You were taken out of the huddle: you're no longer in its conversation.",
  dropped: LOST_CONNECTION,
};

export type HuddleSound = "huddle-ring" | "huddle-join" | "huddle-leave" | "needsYou";

/** The part of a media controller the provider uses; tests hand in a fake. */
export type MediaLike = Pick<
  HuddleMedia,
  "connect" | "disconnect" | "subscribe" | "snapshot" | "setMuted" | "sendData"
>;

export interface RingEntry {
  huddle: Huddle;
  invitedBy: string | null;
}

export interface CurrentHuddle {
  huddleId: string;
  participantId: string;
  roomId: string;
  media: MediaLike;
}

export interface Ask {
  title: string;
  body: string;
  confirm: string;
}

export interface AgentInfo {
  id: string;
  name: string;
  handle: string;
}

export interface EngineDeps {
  api: HuddlesApi;
  /** The voice calls' client, for the agents' calls. */
  voiceApi: VoiceApi;
  viewerId(): string;
  /** A member's display name. */
  nameOf(memberId: string): string | null;
  /** The room is one of the viewer's conversations. */
  isMine(roomId: string): boolean;
  /** A huddle's place, for the switch question. */
  placeOf(huddle: Huddle | undefined): string;
  agent(id: string): AgentInfo | undefined;
  toast(message: string, tone?: "danger"): void;
  confirm(ask: Ask): Promise<boolean>;
  /** A call with an agent is open. */
  voiceCallOpen(): boolean;
  hangUpVoice(): void;
  /** The longest agent call, in seconds, when the voice status says. */
  callSeconds(): number | null;
  refreshVoice(): void;
  webrtc(): boolean;
  createMedia(): MediaLike;
  joinMuted(): boolean;
  /** Plays a sound when sounds are on. */
  play(sound: HuddleSound): void;
  /** Notifications are paused. */
  paused(): boolean;
  focused(): boolean;
  ringNotice(huddle: Huddle, invitedBy: string | null): void;
  /** The leave that must outlive the page. */
  leaveOnUnload(huddleId: string): void;
  joinMeeting?(meetingId: string): Promise<JoinAnswer>;
  /** Focuses the huddle's own (pop-out) window, when it has one. */
  focusOwnWindow?(): void;
  extensions: HuddleExtensions;
}

export interface EngineState {
  enabled: boolean;
  live: ReadonlyMap<string, Huddle>;
  rings: ReadonlyMap<string, RingEntry>;
  current: CurrentHuddle | null;
  view: MediaView | null;
  rejoining: boolean;
  aloneLeft: number | null;
  inHuddle: ReadonlySet<string>;
  busy: boolean;
  windowOpen: boolean;
  expanded: boolean;
  bridges: readonly AgentBridge[];
  /** What the views show of the bridges. */
  bridgeViews: readonly BridgeView[];
}

const EMPTY: EngineState = {
  enabled: false,
  live: new Map(),
  rings: new Map(),
  current: null,
  view: null,
  rejoining: false,
  aloneLeft: null,
  inHuddle: new Set(),
  busy: false,
  windowOpen: false,
  expanded: false,
  bridges: [],
  bridgeViews: [],
};

function errorText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : "Something went wrong.";
}

function statusOf(error: unknown): number {
  const status = (error as { status?: unknown } | null)?.status;
  return typeof status === "number" ? status : 0;
}

interface HeldCapture {
  key: string;
  capture: Capture;
}

const sleep = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

export class HuddleEngine {
  private state: EngineState = EMPTY;
  private listeners = new Set<() => void>();
  private loadEpoch = 0;
  private mediaStop: (() => void) | null = null;
  private rejoiningId: string | null = null;
  private bridgeStops = new Map<AgentBridge, () => void>();
  // Timers and what they were started for.
  private ringKey = "";
  private ringTimer: ReturnType<typeof setInterval> | null = null;
  private aloneKey = false;
  private aloneTimer: ReturnType<typeof setTimeout> | null = null;
  private aloneTick: ReturnType<typeof setInterval> | null = null;
  private heard: { media: MediaLike; present: string[] | null } | null = null;
  private knocks: { huddleId: string; ids: Set<string> } | null = null;
  private notes: HeldCapture | null = null;
  private screen: HeldCapture | null = null;
  private attached: { media: MediaLike | null; bridges: readonly AgentBridge[] } = {
    media: null,
    bridges: [],
  };
  private handedHuddle: Huddle | undefined;

  constructor(public deps: EngineDeps) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getState = (): EngineState => this.state;

  private set(change: Partial<EngineState>): void {
    this.state = { ...this.state, ...change };
    this.react();
    for (const listener of [...this.listeners]) listener();
  }

  /** The live record of the current huddle. */
  currentHuddle(): Huddle | null {
    const current = this.state.current;
    return (current && this.state.live.get(current.huddleId)) ?? null;
  }

  // Loading and live records

  setEnabled(enabled: boolean): void {
    if (enabled === this.state.enabled) return;
    if (!enabled) {
      this.loadEpoch++;
      if (this.state.current) this.teardown();
      this.set({ enabled, live: new Map(), rings: new Map() });
      return;
    }
    this.set({ enabled });
  }

  /** The connection came online: the list replaces what was known. */
  async load(): Promise<void> {
    if (!this.state.enabled) return;
    const epoch = ++this.loadEpoch;
    let list;
    try {
      list = await this.deps.api.list();
    } catch {
      return;
    }
    if (epoch !== this.loadEpoch || !this.state.enabled) return;
    const live = new Map(list.live.map((h) => [h.id, h]));
    const rings = new Map<string, RingEntry>();
    for (const huddle of list.ringing) {
      rings.set(huddle.id, {
        huddle,
        invitedBy: this.state.rings.get(huddle.id)?.invitedBy ?? null,
      });
    }
    this.set({ live, rings });
    const current = this.state.current;
    if (current && !live.has(current.huddleId)) this.teardown();
  }

  /** Drops answers of a load still under way. */
  cancelLoad(): void {
    this.loadEpoch++;
  }

  setInHuddle(ids: Iterable<string>): void {
    this.set({ inHuddle: new Set(ids) });
  }

  private concerned(huddle: Huddle): boolean {
    const me = this.deps.viewerId();
    return (
      this.deps.isMine(huddle.roomId) ||
      huddle.ringing.includes(me) ||
      huddle.participants.some((p) => p.memberId === me)
    );
  }

  upsert(huddle: Huddle): void {
    const live = new Map(this.state.live);
    if (huddle.status === "live" && this.concerned(huddle)) live.set(huddle.id, huddle);
    else if (!live.delete(huddle.id)) return;
    this.set({ live });
  }

  private dropRing(huddleId: string): void {
    if (!this.state.rings.has(huddleId)) return;
    const rings = new Map(this.state.rings);
    rings.delete(huddleId);
    this.set({ rings });
  }

  // Events

  onUpdated(huddle: Huddle): void {
    this.upsert(huddle);
    const ring = this.state.rings.get(huddle.id);
    if (!ring) return;
    if (huddle.status !== "live" || !huddle.ringing.includes(this.deps.viewerId())) {
      this.dropRing(huddle.id);
    } else {
      this.set({ rings: new Map(this.state.rings).set(huddle.id, { ...ring, huddle }) });
    }
  }

  onRinging({ huddle, invitedBy }: HuddleRingingEvent): void {
    this.upsert(huddle);
    if (this.state.current?.huddleId === huddle.id) return;
    this.set({ rings: new Map(this.state.rings).set(huddle.id, { huddle, invitedBy }) });
    if (!this.deps.focused()) this.deps.ringNotice(huddle, invitedBy);
  }

  onRingStopped(huddleId: string): void {
    this.dropRing(huddleId);
  }

  onLeft(event: HuddleLeftEvent): void {
    const current = this.state.current;
    if (!current || current.participantId !== event.participantId) return;
    if (event.reason === "replaced" && this.rejoiningId === event.huddleId) return;
    if (event.reason === "moved" && event.movedTo) {
      const to = event.movedTo;
      this.set({
        current: {
          ...current,
          huddleId: to.huddleId,
          participantId: to.participantId,
          roomId: to.roomId,
        },
      });
      this.deps.api.get(to.huddleId).then(
        (huddle) => this.upsert(huddle),
        () => {},
      );
      return;
    }
    this.teardown();
    const text = LEFT_TEXTS[event.reason];
    if (text) this.deps.toast(text);
  }

  // Starting and joining

  start(roomId: string): Promise<void> {
    const current = this.state.current;
    if (current?.roomId === roomId) return Promise.resolve(this.showWindow());
    return this.enterWith(roomId, () => this.deps.api.start(roomId));
  }

  join(huddleId: string): Promise<void> {
    if (this.state.current?.huddleId === huddleId) return Promise.resolve(this.showWindow());
    const roomId =
      this.state.live.get(huddleId)?.roomId ?? this.state.rings.get(huddleId)?.huddle.roomId;
    return this.enterWith(roomId ?? null, () => this.deps.api.join(huddleId));
  }

  joinMeeting(meetingId: string, roomId: string): Promise<void> {
    const here = this.currentHuddle();
    if (this.state.current?.roomId === roomId && here?.meetingId === meetingId) {
      return Promise.resolve(this.showWindow());
    }
    const join = this.deps.joinMeeting;
    return this.enterWith(roomId, () =>
      join ? join(meetingId) : Promise.reject(new Error("Meetings aren't in this version yet.")),
    );
  }

  /** Both guards, then the request with `busy` on; false when the user said no. */
  private async guard(roomId: string | null): Promise<boolean> {
    const current = this.state.current;
    if (current && current.roomId !== roomId) {
      const here = this.state.live.get(current.huddleId);
      const where = here ? this.deps.placeOf(here) : "the other conversation";
      return this.deps.confirm({
        title: `Leave the huddle in ${where}?`,
        body: "You can be in one huddle at a time.",
        confirm: "Leave and join",
      });
    }
    if (this.deps.voiceCallOpen()) {
      const ok = await this.deps.confirm({
        title: "End your call with the agent?",
        body: "You can be on one call at a time. Joining the huddle ends the call.",
        confirm: "End call and join",
      });
      if (ok) this.deps.hangUpVoice();
      return ok;
    }
    return true;
  }

  private async enterWith(roomId: string | null, send: () => Promise<JoinAnswer>): Promise<void> {
    if (!(await this.guard(roomId))) return;
    if (!this.deps.webrtc()) {
      this.deps.toast(NO_WEBRTC, "danger");
      return;
    }
    this.set({ busy: true });
    try {
      await this.enter(await send());
    } catch (error) {
      this.deps.toast(errorText(error), "danger");
    } finally {
      this.set({ busy: false });
    }
  }

  private newMedia(huddleId: string): MediaLike {
    const media = this.deps.createMedia();
    this.deps.extensions.onMedia?.(media as HuddleMedia, huddleId);
    return media;
  }

  /** Takes the user into the huddle of a join answer. */
  async enter(answer: JoinAnswer): Promise<void> {
    const { huddle, participantId, connect } = answer;
    const old = this.state.current;
    // Agents brought into another huddle would hear this one; a move keeps its huddle id.
    for (const bridge of this.state.bridges) if (bridge.huddleId !== huddle.id) bridge.hangUp();
    if (old && old.participantId !== participantId) {
      this.setCurrent(null);
      void old.media.disconnect();
    }
    const media = this.newMedia(huddle.id);
    this.setCurrent({ huddleId: huddle.id, participantId, roomId: huddle.roomId, media });
    this.set({ windowOpen: true });
    this.upsert(huddle);
    this.dropRing(huddle.id);
    try {
      await media.connect(connect.url, connect.token, { muted: this.deps.joinMuted() });
    } catch (error) {
      if (this.state.current?.media === media) this.setCurrent(null);
      this.set({ windowOpen: false, expanded: false });
      void media.disconnect();
      this.deps.api.leave(huddle.id).catch(() => {});
      throw error;
    }
  }

  private setCurrent(current: CurrentHuddle | null): void {
    this.mediaStop?.();
    this.mediaStop = null;
    if (current) {
      const media = current.media;
      this.mediaStop = media.subscribe(() => this.onMediaView(media));
    }
    this.set({ current, view: current ? current.media.snapshot() : null });
  }

  // Leaving

  /** Leaves the current huddle; true when there was one. */
  leave = (): boolean => {
    const current = this.state.current;
    if (!current) return false;
    this.deps.play("huddle-leave");
    this.teardown();
    this.deps.api.leave(current.huddleId).catch((error) => {
      this.deps.toast(errorText(error), "danger");
    });
    return true;
  };

  teardown(): void {
    const current = this.state.current;
    this.setCurrent(null);
    this.set({ windowOpen: false, expanded: false });
    this.stopNotes();
    if (current) void current.media.disconnect();
    for (const bridge of this.state.bridges) bridge.hangUp();
  }

  /** The page is going away: the leave goes out with keep-alive. */
  unload(): void {
    const current = this.state.current;
    if (current) this.deps.leaveOnUnload(current.huddleId);
    for (const bridge of this.state.bridges) bridge.unload();
  }

  /** The provider is going away. */
  dispose(): void {
    this.leave();
    this.cancelLoad();
    this.stopNotes();
    this.clearRing();
    this.clearAlone();
    for (const stop of this.bridgeStops.values()) stop();
    this.bridgeStops.clear();
  }

  // The window

  showWindow = (): void => {
    if (!this.state.current) return;
    this.set({ windowOpen: true });
    // A window of its own is already open: bring it forward.
    this.deps.focusOwnWindow?.();
  };

  hideWindow = (): void => this.set({ windowOpen: false, expanded: false });

  setExpanded = (expanded: boolean): void => this.set({ expanded });

  // The media

  private onMediaView(media: MediaLike): void {
    if (this.state.current?.media !== media) return;
    const view = media.snapshot();
    this.set({ view });
    if (view.phase === "ended") this.mediaEnded(view.error);
  }

  private mediaEnded(error: string | null): void {
    if (error === LOST_CONNECTION) {
      void this.rejoin();
      return;
    }
    const current = this.state.current;
    if (!current) return;
    this.teardown();
    if (error === OTHER_DEVICE) {
      this.deps.toast(error);
      return;
    }
    if (error) this.deps.toast(error, "danger");
    this.deps.api.leave(current.huddleId).catch(() => {});
  }

  async rejoin(): Promise<void> {
    const first = this.state.current;
    if (!first || this.state.rejoining) return;
    const old = first.media;
    const huddleId = first.huddleId;
    const muted = old.snapshot().muted;
    const deadline = Date.now() + REJOIN_FOR_MS;
    this.rejoiningId = huddleId;
    this.set({ rejoining: true });
    try {
      while (Date.now() < deadline) {
        await sleep(REJOIN_EVERY_MS);
        if (this.state.current?.media !== old) return;
        let answer: JoinAnswer;
        try {
          answer = await this.deps.api.join(huddleId);
        } catch (error) {
          const status = statusOf(error);
          if (status >= 400 && status < 500) break;
          continue;
        }
        if (this.state.current?.media !== old) return;
        this.set({
          current: {
            ...this.state.current,
            participantId: answer.participantId,
            roomId: answer.huddle.roomId,
          },
        });
        this.upsert(answer.huddle);
        const media = this.newMedia(huddleId);
        try {
          await media.connect(answer.connect.url, answer.connect.token, { muted });
        } catch {
          void media.disconnect();
          continue;
        }
        const now = this.state.current;
        if (now?.media !== old) {
          void media.disconnect();
          return;
        }
        this.setCurrent({ ...now, media });
        void old.disconnect();
        return;
      }
      if (this.state.current?.media === old) {
        this.deps.toast(LOST_CONNECTION, "danger");
        this.teardown();
        this.deps.api.leave(huddleId).catch(() => {});
      }
    } finally {
      this.rejoiningId = null;
      this.set({ rejoining: false });
    }
  }

  setMuted = (muted: boolean): void => {
    void this.state.current?.media.setMuted(muted);
  };

  // Ring entries, without the current huddle

  ringing(): RingEntry[] {
    const currentId = this.state.current?.huddleId;
    return [...this.state.rings.values()].filter((r) => r.huddle.id !== currentId);
  }

  decline = (huddleId: string): void => {
    this.dropRing(huddleId);
    this.deps.api.decline(huddleId).catch(() => {});
  };

  invite = async (memberIds: readonly string[]): Promise<void> => {
    const current = this.state.current;
    if (!current) return;
    this.upsert(await this.deps.api.invite(current.huddleId, memberIds));
  };

  end = async (huddleId: string): Promise<void> => {
    try {
      this.upsert(await this.deps.api.end(huddleId));
    } catch (error) {
      this.deps.toast(errorText(error), "danger");
    }
  };

  // Agents

  addAgent = (agentId: string): void => {
    const current = this.state.current;
    const agent = this.deps.agent(agentId);
    const create = this.deps.extensions.createBridge;
    const huddle = this.currentHuddle();
    if (!current || !agent || !create || !huddle) return;
    if (this.state.bridges.some((b) => b.agentId === agentId)) {
      this.deps.toast(`${agent.name} is already in the huddle.`, "danger");
      return;
    }
    const inHuddle = (huddle.agents ?? []).map((a) => a.agentId);
    const counted = [
      ...inHuddle,
      ...this.state.bridges.map((b) => b.agentId).filter((id) => !inHuddle.includes(id)),
    ];
    if (counted.length >= MAX_HUDDLE_AGENTS) {
      const names = counted.map((id) => this.deps.agent(id)?.name ?? "An agent");
      this.deps.toast(
        `${joinNames(names)} are in this huddle. A huddle has up to ${MAX_HUDDLE_AGENTS} agents at a time: remove one to add another.`,
        "danger",
      );
      return;
    }
    const params: BridgeParams = {
      api: this.deps.api,
      voice: this.deps.voiceApi,
      huddle,
      agent,
      nameOf: (id) => this.deps.nameOf(id),
      onHuddle: (h) => this.upsert(h),
      maxSeconds: this.deps.callSeconds() ?? DEFAULT_CALL_SECONDS,
      others: inHuddle
        .filter((id) => id !== agentId)
        .map((id) => this.deps.agent(id))
        .filter((a): a is AgentInfo => !!a)
        .map(({ name, handle }) => ({ name, handle })),
    };
    const bridge = create(params);
    this.bridgeStops.set(
      bridge,
      bridge.subscribe(() => this.onBridge(bridge)),
    );
    // Started with the media, so not attached to it a second time.
    const bridges = [...this.state.bridges, bridge];
    this.attached = { media: current.media, bridges };
    bridge.start(current.media as HuddleMedia);
    this.set({ bridges, bridgeViews: bridges.map((b) => b.view()) });
  };

  private onBridge(bridge: AgentBridge): void {
    if (!this.state.bridges.includes(bridge)) return;
    const view = bridge.view();
    if (view.status !== "ended" && view.status !== "failed") {
      this.set({ bridgeViews: this.state.bridges.map((b) => b.view()) });
      return;
    }
    this.bridgeStops.get(bridge)?.();
    this.bridgeStops.delete(bridge);
    const bridges = this.state.bridges.filter((b) => b !== bridge);
    this.set({ bridges, bridgeViews: bridges.map((b) => b.view()) });
    if (view.status === "failed" && view.error) this.deps.toast(view.error, "danger");
    this.deps.refreshVoice();
  }

  removeAgent = async (agentId: string): Promise<void> => {
    const current = this.state.current;
    if (!current) return;
    try {
      this.upsert(await this.deps.api.removeAgent(current.huddleId, agentId));
    } catch (error) {
      this.deps.toast(errorText(error), "danger");
    }
    this.state.bridges.find((b) => b.agentId === agentId)?.hangUp();
  };

  askAgent = (agentId: string): void => {
    const current = this.state.current;
    if (!current) return;
    const bridge = this.state.bridges.find((b) => b.agentId === agentId);
    if (bridge && bridge.huddleId === current.huddleId) bridge.markAsk(this.deps.viewerId());
    else current.media.sendData("huddle.agent.ask", { agentId });
  };

  /** A permission request of the work an agent of this page started. */
  bridgePermission = (agentId: string, request: BridgePermission): void => {
    const bridge = this.state.bridges.find((b) => b.agentId === agentId);
    bridge?.onPermission(request, request.deciderIds.includes(this.deps.viewerId()));
  };

  // Notes

  notesOn = async (): Promise<boolean> => this.notesSwitch(true);

  notesOff = async (): Promise<boolean> => this.notesSwitch(false);

  private async notesSwitch(on: boolean): Promise<boolean> {
    const current = this.state.current;
    if (!current) return false;
    try {
      const api = this.deps.api;
      this.upsert(await (on ? api.notesOn(current.huddleId) : api.notesOff(current.huddleId)));
      return true;
    } catch (error) {
      this.deps.toast(errorText(error), "danger");
      return false;
    }
  }

  private notesAllowed = false;

  /** Whether notes may be taken in the current huddle (feature, room, voice). */
  setNotesAllowed(allowed: boolean): void {
    if (allowed === this.notesAllowed) return;
    this.notesAllowed = allowed;
    this.followNotes();
  }

  private stopNotes(): void {
    this.notes?.capture.stop();
    this.notes = null;
    this.screen?.capture.stop();
    this.screen = null;
  }

  // Follow-ups of every change: timers, sounds, captures, bridges.

  private react(): void {
    this.followRing();
    this.followAlone();
    this.followPresent();
    this.followKnocks();
    this.followNotes();
    this.followBridges();
  }

  private clearRing(): void {
    if (this.ringTimer !== null) clearInterval(this.ringTimer);
    this.ringTimer = null;
  }

  private followRing(): void {
    const key = this.ringing()
      .map((r) => r.huddle.id)
      .sort()
      .join(" ");
    if (key === this.ringKey) return;
    this.ringKey = key;
    this.clearRing();
    if (!key || this.deps.paused()) return;
    const since = Date.now();
    this.deps.play("huddle-ring");
    this.ringTimer = setInterval(() => {
      if (Date.now() - since >= RING_FOR_MS) this.clearRing();
      else this.deps.play("huddle-ring");
    }, RING_EVERY_MS);
  }

  private alone(): boolean {
    const { current, view, rejoining } = this.state;
    const huddle = this.currentHuddle();
    if (!current || !huddle || view?.phase !== "live" || rejoining) return false;
    if (huddle.ringing.length > 0 || (huddle.waiting?.length ?? 0) > 0) return false;
    const agents = new Set((huddle.agents ?? []).map((a) => a.agentId));
    return view.present.filter((id) => !agents.has(id)).length <= 1;
  }

  private clearAlone(): void {
    if (this.aloneTimer !== null) clearTimeout(this.aloneTimer);
    if (this.aloneTick !== null) clearInterval(this.aloneTick);
    this.aloneTimer = this.aloneTick = null;
  }

  private followAlone(): void {
    const alone = this.alone();
    if (alone === this.aloneKey) return;
    this.aloneKey = alone;
    this.restartAlone();
  }

  private restartAlone(): void {
    this.clearAlone();
    if (this.state.aloneLeft !== null) this.set({ aloneLeft: null });
    if (!this.aloneKey) return;
    this.aloneTimer = setTimeout(() => {
      this.aloneTimer = null;
      this.set({ aloneLeft: ALONE_COUNTDOWN_S });
      this.aloneTick = setInterval(() => {
        const left = (this.state.aloneLeft ?? 1) - 1;
        if (left > 0) {
          this.set({ aloneLeft: left });
          return;
        }
        this.clearAlone();
        this.set({ aloneLeft: null });
        this.deps.toast(ALONE_LEFT_TEXT);
        this.leave();
      }, 1000);
    }, ALONE_AFTER_MS);
  }

  stayAlone = (): void => {
    if (this.aloneKey) this.restartAlone();
  };

  private followPresent(): void {
    const { current, view } = this.state;
    if (!current || !view) {
      this.heard = null;
      return;
    }
    if (this.heard?.media !== current.media) this.heard = { media: current.media, present: null };
    if (view.phase !== "live") return;
    const before = this.heard.present;
    const now = view.present;
    if (before && before.length === now.length && before.every((id, i) => id === now[i])) return;
    this.heard.present = now;
    if (!before || now.some((id) => !before.includes(id))) this.deps.play("huddle-join");
    else this.deps.play("huddle-leave");
  }

  private followKnocks(): void {
    const huddle = this.currentHuddle();
    if (!huddle) {
      this.knocks = null;
      return;
    }
    const ids = new Set((huddle.waiting ?? []).map((w) => w.id));
    if (this.knocks?.huddleId !== huddle.id) {
      this.knocks = { huddleId: huddle.id, ids };
      return;
    }
    const seen = this.knocks.ids;
    this.knocks.ids = ids;
    if ([...ids].some((id) => !seen.has(id))) this.deps.play("needsYou");
  }

  private followNotes(): void {
    const { current, view } = this.state;
    const huddle = this.currentHuddle();
    const notes = huddle?.notes;
    const { notesCapture, screenCapture } = this.deps.extensions;
    const taking =
      current &&
      notes &&
      this.notesAllowed &&
      notes.status === "on" &&
      notes.by === this.deps.viewerId();
    const noteKey = taking ? current.huddleId : "";
    this.notes = this.followCapture(this.notes, noteKey, () =>
      notesCapture?.({
        api: this.deps.api,
        huddleId: noteKey,
        media: current?.media as HuddleMedia,
        onStop: (message) => this.deps.toast(message, "danger"),
      }),
    );
    const screenKey = current && notes?.status === "on" && view?.sharing ? current.huddleId : "";
    this.screen = this.followCapture(this.screen, screenKey, () =>
      screenCapture?.({
        api: this.deps.api,
        huddleId: screenKey,
        media: current?.media as HuddleMedia,
      }),
    );
  }

  /** Keeps a capture running for `key` (a huddle id), or none for "". */
  private followCapture(
    held: HeldCapture | null,
    key: string,
    start: () => Capture | undefined,
  ): HeldCapture | null {
    if ((held?.key ?? "") === key) return held;
    held?.capture.stop();
    const capture = key ? start() : undefined;
    return capture ? { key, capture } : null;
  }

  private followBridges(): void {
    const media = this.state.current?.media ?? null;
    const bridges = this.state.bridges;
    if (media && (media !== this.attached.media || bridges !== this.attached.bridges)) {
      for (const bridge of bridges) bridge.attach(media as HuddleMedia);
    }
    this.attached = { media, bridges };
    const huddle = this.currentHuddle() ?? undefined;
    if (huddle && huddle !== this.handedHuddle) {
      for (const bridge of bridges) bridge.setHuddle(huddle);
    }
    this.handedHuddle = huddle;
  }
}
