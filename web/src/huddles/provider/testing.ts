// Test helpers: a media controller the test drives, a huddles client of spies, huddle records
// and an engine wired to them.
import { vi } from "vitest";
import type { VoiceApi } from "../../agents/voice/client";
import type { HuddlesApi } from "../client";
import type { AgentBridge, BridgeStatus, BridgeView, HuddleExtensions } from "../extensions";
import { INITIAL_VIEW, type MediaView } from "../media/view";
import type { Huddle, JoinAnswer } from "../types";
import { HuddleEngine, type EngineDeps, type MediaLike } from "./engine";

export const ME = "m-me";

export class FakeMedia implements MediaLike {
  view: MediaView = INITIAL_VIEW;
  private listeners = new Set<() => void>();
  /** Set to make `connect` fail with this message. */
  failWith: string | null = null;
  connected: { url: string; token: string; muted: boolean } | null = null;

  connect = vi.fn(async (url: string, token: string, { muted }: { muted: boolean }) => {
    await Promise.resolve();
    if (this.failWith) {
      this.set({ phase: "ended" });
      throw new Error(this.failWith);
    }
    this.connected = { url, token, muted };
    this.set({ phase: "live", muted, present: [ME] });
  });
  disconnect = vi.fn(async () => this.set({ phase: "ended", error: null }));
  setMuted = vi.fn(async (muted: boolean) => this.set({ muted }));
  sendData = vi.fn();
  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };
  snapshot = () => this.view;

  set(change: Partial<MediaView>): void {
    this.view = { ...this.view, ...change };
    for (const listener of [...this.listeners]) listener();
  }
}

export function huddle(over: Partial<Huddle> = {}): Huddle {
  return {
    id: "h-1",
    roomId: "r-general",
    status: "live",
    startedBy: "m-ana",
    startedAt: "2026-12-16T10:00:00Z",
    endedAt: null,
    participants: [{ memberId: "m-ana" }],
    ringing: [],
    guests: [],
    ...over,
  };
}

export function joinAnswer(h: Huddle, participantId = `p-${h.id}`): JoinAnswer {
  return {
    huddle: h,
    participantId,
    connect: { url: "wss://media.example", token: `secret-${participantId}` },
  };
}

export function fakeApi() {
  return {
    list: vi.fn(async () => ({ live: [] as Huddle[], ringing: [] as Huddle[] })),
    get: vi.fn(async (id: string) => huddle({ id })),
    start: vi.fn(async (roomId: string) => joinAnswer(huddle({ id: `h-${roomId}`, roomId }))),
    join: vi.fn(async (id: string) => joinAnswer(huddle({ id }))),
    leave: vi.fn(async () => ({})),
    decline: vi.fn(async () => ({})),
    invite: vi.fn(async (id: string) => huddle({ id })),
    end: vi.fn(async (id: string) => huddle({ id, status: "ended" })),
    removeAgent: vi.fn(async (id: string) => huddle({ id })),
    notesOn: vi.fn(async (id: string) => huddle({ id })),
    notesOff: vi.fn(async (id: string) => huddle({ id })),
  };
}

export type FakeApi = ReturnType<typeof fakeApi>;

export class FakeBridge implements AgentBridge {
  status: BridgeStatus = "starting";
  error: string | null = null;
  private listeners = new Set<() => void>();
  start = vi.fn();
  attach = vi.fn();
  setHuddle = vi.fn();
  markAsk = vi.fn();
  onPermission = vi.fn();
  unload = vi.fn();
  hangUp = vi.fn(() => this.finish("ended"));

  constructor(
    readonly agentId: string,
    readonly huddleId: string,
  ) {}

  view = (): BridgeView => ({
    agentId: this.agentId,
    huddleId: this.huddleId,
    status: this.status,
    phase: this.status,
    agentName: this.agentId,
    callId: null,
    connectedAt: null,
    maxSeconds: 900,
    actions: [],
    askedBy: null,
    error: this.error,
  });
  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };
  finish(status: BridgeStatus, error: string | null = null): void {
    this.status = status;
    this.error = error;
    for (const listener of [...this.listeners]) listener();
  }
}

export interface Rig {
  engine: HuddleEngine;
  api: FakeApi;
  deps: EngineDeps;
  medias: FakeMedia[];
  /** The nth media controller made. */
  media(n?: number): FakeMedia;
  toasts: { message: string; tone?: string }[];
  sounds: string[];
  asks: string[];
  /** The answer to the next questions. */
  answer: boolean;
}

const AGENTS: Record<string, string> = {
  "a-ada": "Ada",
  "a-bo": "Bo",
  "a-cy": "Cy",
  "a-dee": "Dee",
};

export function rig(over: Partial<EngineDeps> = {}, extensions: HuddleExtensions = {}): Rig {
  const api = fakeApi();
  const r = { api, medias: [], toasts: [], sounds: [], asks: [], answer: true } as unknown as Rig;
  const deps: EngineDeps = {
    api: api as unknown as HuddlesApi,
    voiceApi: {} as VoiceApi,
    viewerId: () => ME,
    nameOf: (id) => id,
    isMine: (roomId) => roomId.startsWith("r-"),
    placeOf: (h) => (h ? `#${h.roomId.slice(2)}` : "a huddle"),
    agent: (id) => (AGENTS[id] ? { id, name: AGENTS[id], handle: id.slice(2) } : undefined),
    toast: (message, tone) => r.toasts.push(tone ? { message, tone } : { message }),
    confirm: async (ask) => {
      r.asks.push(`${ask.title} | ${ask.body} | ${ask.confirm}`);
      return r.answer;
    },
    voiceCallOpen: () => false,
    hangUpVoice: vi.fn(),
    callSeconds: () => null,
    refreshVoice: vi.fn(),
    webrtc: () => true,
    createMedia: () => {
      const media = new FakeMedia();
      r.medias.push(media);
      return media;
    },
    joinMuted: () => false,
    play: (sound) => r.sounds.push(sound),
    paused: () => false,
    focused: () => true,
    ringNotice: vi.fn(),
    leaveOnUnload: vi.fn(),
    extensions,
    ...over,
  };
  r.deps = deps;
  r.media = (n = 0) => {
    const media = r.medias[n];
    if (!media) throw new Error(`No media controller ${n}`);
    return media;
  };
  r.engine = new HuddleEngine(deps);
  r.engine.setEnabled(true);
  return r;
}
