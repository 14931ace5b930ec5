// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import type { AgentBridge, BridgeParams, BridgeView } from "../extensions";
import type { HuddleMedia } from "../media/HuddleMedia";
import type { Huddle } from "../types";
import { LOAD_FAILED, LoadingBridge } from "./index";
import { inPhase, startingView } from "./view";

const params = {
  huddle: { id: "h-1" } as Huddle,
  agent: { id: "a-scout", name: "Scout", handle: "scout" },
  maxSeconds: 600,
} as BridgeParams;
const media = {} as HuddleMedia;

/** A loaded bridge that records what it was asked. */
function fakeBridge() {
  const calls: string[] = [];
  let view: BridgeView = startingView(params);
  const listeners = new Set<() => void>();
  const bridge: AgentBridge = {
    agentId: "a-scout",
    huddleId: "h-1",
    view: () => view,
    subscribe: (l) => (listeners.add(l), () => void listeners.delete(l)),
    start: () => calls.push("start"),
    attach: () => calls.push("attach"),
    setHuddle: () => calls.push("setHuddle"),
    markAsk: (id) => calls.push(`ask ${id}`),
    onPermission: (r) => calls.push(`permission ${r.id}`),
    hangUp: () => calls.push("hangUp"),
    unload: () => calls.push("unload"),
  };
  const go = (phase: BridgeView["phase"]) => {
    view = inPhase(view, phase);
    for (const l of listeners) l();
  };
  return { bridge, calls, go };
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

describe("LoadingBridge", () => {
  it("hands what it was asked to the loaded bridge, in order, then shows its view", async () => {
    const code = deferred<(p: BridgeParams) => AgentBridge>();
    const fake = fakeBridge();
    const loading = new LoadingBridge(params, () => code.promise);
    const seen = vi.fn();
    loading.subscribe(seen);
    loading.start(media);
    loading.markAsk("m-mira");
    expect(loading.view().phase).toBe("starting");

    code.resolve(() => fake.bridge);
    await Promise.resolve();
    await Promise.resolve();
    expect(fake.calls).toEqual(["start", "ask m-mira"]);
    loading.attach(media);
    expect(fake.calls.at(-1)).toBe("attach");

    seen.mockClear();
    fake.go("live");
    expect(seen).toHaveBeenCalled();
    expect(loading.view().status).toBe("live");
    loading.hangUp();
    expect(fake.calls.at(-1)).toBe("hangUp");
  });

  it("ends at once when hung up before its code came, and never makes the bridge", async () => {
    const code = deferred<(p: BridgeParams) => AgentBridge>();
    const create = vi.fn(() => fakeBridge().bridge);
    const loading = new LoadingBridge(params, () => code.promise);
    loading.start(media);
    loading.hangUp();
    expect(loading.view()).toMatchObject({ phase: "ended", status: "ended" });
    code.resolve(create);
    await Promise.resolve();
    await Promise.resolve();
    expect(create).not.toHaveBeenCalled();
  });

  it("fails with a plain sentence when its code doesn't load", async () => {
    const loading = new LoadingBridge(params, () => Promise.reject(new Error("chunk 404")));
    const seen = vi.fn();
    loading.subscribe(seen);
    loading.start(media);
    await Promise.resolve();
    await Promise.resolve();
    expect(loading.view()).toMatchObject({ phase: "failed", status: "failed", error: LOAD_FAILED });
    expect(seen).toHaveBeenCalledTimes(1);
  });
});
