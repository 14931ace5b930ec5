// The agent bridge for the huddles' extensions. The bridge itself loads with the first agent
// added; until then its handle keeps what it was asked to do.
import type { AgentBridge, BridgeParams, BridgePermission, BridgeView } from "../extensions";
import type { HuddleMedia } from "../media/HuddleMedia";
import type { Huddle } from "../types";
import type { BridgeEnv } from "./bridge";
import { inPhase, startingView } from "./view";

export type BridgeServices = Pick<BridgeEnv, "refusal" | "openLink">;

type Create = (params: BridgeParams) => AgentBridge;

export const LOAD_FAILED = "The agent couldn't join: part of the app didn't load. Try again.";

async function loadBridge(services: BridgeServices): Promise<Create> {
  const [{ HuddleAgentBridge }, { audioMixer, livekitRoom, realClock }] = await Promise.all([
    import("./bridge"),
    import("./browser"),
  ]);
  return (params) =>
    new HuddleAgentBridge(params, {
      ...services,
      createMixer: audioMixer,
      createRoom: livekitRoom,
      clock: realClock,
      log: (message) => console.error(message),
    });
}

/** A bridge whose code is still loading: calls wait for it, hanging up before it needs none. */
export class LoadingBridge implements AgentBridge {
  readonly agentId: string;
  readonly huddleId: string;
  private inner: AgentBridge | null = null;
  private waiting: ((bridge: AgentBridge) => void)[] = [];
  private listeners = new Set<() => void>();
  private state: BridgeView;

  constructor(params: BridgeParams, load: () => Promise<Create>) {
    this.agentId = params.agent.id;
    this.huddleId = params.huddle.id;
    this.state = startingView(params);
    load().then(
      (create) => {
        if (!this.pending) return;
        const inner = create(params);
        this.inner = inner;
        inner.subscribe(this.emit);
        for (const call of this.waiting.splice(0)) call(inner);
        this.emit();
      },
      () => this.settle(inPhase(this.state, "failed", LOAD_FAILED)),
    );
  }

  private get pending(): boolean {
    return this.state.phase === "starting" && !this.inner;
  }

  private emit = () => {
    for (const listener of [...this.listeners]) listener();
  };

  private settle(view: BridgeView): void {
    if (!this.pending) return;
    this.state = view;
    this.waiting = [];
    this.emit();
  }

  private run(call: (bridge: AgentBridge) => void): void {
    if (this.inner) call(this.inner);
    else if (this.pending) this.waiting.push(call);
  }

  view = (): BridgeView => this.inner?.view() ?? this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  start = (media: HuddleMedia) => this.run((b) => b.start(media));
  attach = (media: HuddleMedia) => this.run((b) => b.attach(media));
  setHuddle = (huddle: Huddle) => this.run((b) => b.setHuddle(huddle));
  markAsk = (memberId: string) => this.run((b) => b.markAsk(memberId));
  onPermission = (request: BridgePermission, decides: boolean) =>
    this.run((b) => b.onPermission(request, decides));

  // No call exists before the code loaded, so there is nothing to end on the server.
  hangUp = () => (this.inner ? this.inner.hangUp() : this.settle(inPhase(this.state, "ended")));
  unload = () => (this.inner ? this.inner.unload() : this.settle(inPhase(this.state, "ended")));
}

export function createBridgeFactory(services: BridgeServices): Create {
  let loading: Promise<Create> | null = null;
  const load = () => {
    // A failed load is tried afresh by the next agent added.
    loading ??= loadBridge(services).catch((error: unknown) => {
      loading = null;
      throw error;
    });
    return loading;
  };
  return (params) => new LoadingBridge(params, load);
}
