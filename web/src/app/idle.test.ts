import { createIdleFetcher, IDLE_FALLBACK_MS, whenIdle, type IdlePage, type Load } from "./idle";

/** A page whose idle moments, visibility and leaving the test drives. */
function fakePage() {
  const waiting: (() => void)[] = [];
  const listeners = new Map<string, Set<() => void>>();
  let visible = true;
  const page: IdlePage = {
    whenIdle(run) {
      waiting.push(run);
      return () => {
        if (waiting.includes(run)) waiting.splice(waiting.indexOf(run), 1);
      };
    },
    visible: () => visible,
    listen(type, run) {
      const set = listeners.get(type) ?? new Set();
      listeners.set(type, set);
      set.add(run);
      return () => set.delete(run);
    },
  };
  const fire = (type: string) => listeners.get(type)?.forEach((run) => run());
  return {
    page,
    /** Runs the idle callback asked for, if any, and lets the load it starts settle. */
    async idle() {
      waiting.shift()?.();
      await Promise.resolve();
      await Promise.resolve();
    },
    waiting: () => waiting.length,
    hide() {
      visible = false;
      fire("visibilitychange");
    },
    show() {
      visible = true;
      fire("visibilitychange");
    },
    leave: () => fire("pagehide"),
    listening: () => [...listeners.values()].reduce((n, set) => n + set.size, 0),
  };
}

/** Loads that record their calls; each settles when the test says. */
function loads(count: number) {
  const calls: number[] = [];
  const settle: (() => void)[] = [];
  const list: Load[] = Array.from({ length: count }, (_, i) => () => {
    calls.push(i);
    return new Promise<void>((resolve) => (settle[i] = resolve));
  });
  return { list, calls, settle };
}

describe("createIdleFetcher", () => {
  it("asks for one load per idle moment, in order, each after the one before has settled", async () => {
    const f = fakePage();
    const { list, calls, settle } = loads(3);
    createIdleFetcher(f.page).run(list);
    expect(calls).toEqual([]);
    await f.idle();
    expect(calls).toEqual([0]);
    // Nothing more is asked for while the first is in flight.
    expect(f.waiting()).toBe(0);
    settle[0]!();
    await f.idle();
    expect(calls).toEqual([0]);
    await f.idle();
    expect(calls).toEqual([0, 1]);
    settle[1]!();
    await f.idle();
    await f.idle();
    settle[2]!();
    await f.idle();
    expect(calls).toEqual([0, 1, 2]);
    expect(f.waiting()).toBe(0);
    expect(f.listening()).toBe(0);
  });

  it("passes over a load that fails or throws", async () => {
    const f = fakePage();
    const calls: string[] = [];
    const list: Load[] = [
      () => (calls.push("rejects"), Promise.reject(new Error("offline"))),
      () => {
        calls.push("throws");
        throw new Error("broken");
      },
      () => (calls.push("fine"), Promise.resolve()),
    ];
    createIdleFetcher(f.page).run(list);
    for (let i = 0; i < 3; i++) await f.idle();
    expect(calls).toEqual(["rejects", "throws", "fine"]);
  });

  it("asks for each load once, over repeated entries and later runs", async () => {
    const f = fakePage();
    const { list, calls, settle } = loads(2);
    const fetcher = createIdleFetcher(f.page);
    const stop = fetcher.run([list[0]!, list[0]!, list[1]!]);
    await f.idle();
    settle[0]!();
    await f.idle();
    stop();
    // A workspace opened again (or a second mount) goes on where the first left off.
    fetcher.run([list[0]!, list[1]!]);
    await f.idle();
    settle[1]!();
    await f.idle();
    expect(calls).toEqual([0, 1]);
    expect(f.waiting()).toBe(0);
  });

  it("waits while the page is hidden and goes on when it shows again", async () => {
    const f = fakePage();
    const { list, calls, settle } = loads(2);
    createIdleFetcher(f.page).run(list);
    f.hide();
    expect(f.waiting()).toBe(0);
    await f.idle();
    expect(calls).toEqual([]);
    f.show();
    await f.idle();
    expect(calls).toEqual([0]);
    // Hidden while a load is in flight: the next isn't asked for until the page shows.
    f.hide();
    settle[0]!();
    await f.idle();
    expect(f.waiting()).toBe(0);
    f.show();
    await f.idle();
    expect(calls).toEqual([0, 1]);
  });

  it.each([
    ["the page is left", (f: ReturnType<typeof fakePage>) => f.leave()],
    ["the run is stopped", (_f: ReturnType<typeof fakePage>, stop: () => void) => stop()],
  ])("asks for nothing more once %s", async (_, end) => {
    const f = fakePage();
    const { list, calls, settle } = loads(2);
    const stop = createIdleFetcher(f.page).run(list);
    await f.idle();
    end(f, stop);
    settle[0]!();
    await f.idle();
    f.show();
    await f.idle();
    expect(calls).toEqual([0]);
    expect(f.waiting()).toBe(0);
    expect(f.listening()).toBe(0);
  });
});

describe("whenIdle", () => {
  function fakeWindow(withIdleCallback: boolean) {
    const calls: string[] = [];
    let frame: (() => void) | null = null;
    let timer: { run: () => void; ms: number } | null = null;
    let idle: (() => void) | null = null;
    const win = {
      requestAnimationFrame: (run: () => void) => ((frame = run), 1),
      cancelAnimationFrame: () => ((frame = null), calls.push("cancel frame")),
      setTimeout: (run: () => void, ms: number) => ((timer = { run, ms }), 2),
      clearTimeout: () => ((timer = null), calls.push("clear timer")),
      ...(withIdleCallback && {
        requestIdleCallback: (run: () => void) => ((idle = run), 3),
        cancelIdleCallback: () => ((idle = null), calls.push("cancel idle")),
      }),
    };
    return {
      win,
      calls,
      frame: () => frame?.(),
      timer: () => timer,
      idle: () => idle?.(),
    };
  }

  it("uses the engine's idle callback where there is one", () => {
    const w = fakeWindow(true);
    const run = vi.fn();
    whenIdle(w.win, run);
    expect(w.timer()).toBeNull();
    w.idle();
    expect(run).toHaveBeenCalledOnce();
    const cancel = whenIdle(w.win, run);
    cancel();
    expect(w.calls).toEqual(["cancel idle"]);
  });

  it("elsewhere waits for a frame and then a short while", () => {
    const w = fakeWindow(false);
    const run = vi.fn();
    whenIdle(w.win, run);
    expect(w.timer()).toBeNull();
    w.frame();
    expect(w.timer()?.ms).toBe(IDLE_FALLBACK_MS);
    expect(run).not.toHaveBeenCalled();
    w.timer()!.run();
    expect(run).toHaveBeenCalledOnce();
  });

  it("elsewhere cancels the frame, or the wait that followed it", () => {
    const w = fakeWindow(false);
    whenIdle(w.win, vi.fn())();
    expect(w.calls).toEqual(["cancel frame"]);
    const cancel = whenIdle(w.win, vi.fn());
    w.frame();
    cancel();
    expect(w.calls).toEqual(["cancel frame", "cancel frame", "clear timer"]);
  });
});
