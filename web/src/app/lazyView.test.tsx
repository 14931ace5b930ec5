import { act, render, screen } from "@testing-library/react";
import { lazyView, preloadWhenIdle } from "./lazyView";

function Greeting({ name }: { name: string }) {
  return <p>Hello {name}</p>;
}

describe("a lazy view", () => {
  it("holds its place with the fallback until its chunk arrives, then draws with its props", async () => {
    let arrive: (view: typeof Greeting) => void = () => {};
    const View = lazyView(
      () => new Promise<typeof Greeting>((resolve) => (arrive = resolve)),
      ({ name }) => <p>Waiting for {name}</p>,
    );
    render(<View name="Mira" />);
    expect(screen.getByText("Waiting for Mira")).toBeInTheDocument();
    await act(async () => arrive(Greeting));
    expect(await screen.findByText("Hello Mira")).toBeInTheDocument();
    expect(screen.queryByText("Waiting for Mira")).toBeNull();
  });

  it("draws at once, without the fallback, once its chunk was fetched", async () => {
    const View = lazyView(() => Promise.resolve(Greeting), <p>Waiting</p>);
    await View.preload();
    render(<View name="Ada" />);
    expect(screen.getByText("Hello Ada")).toBeInTheDocument();
    expect(screen.queryByText("Waiting")).toBeNull();
  });

  it("asks again after a failed fetch, and shares one fetch otherwise", async () => {
    const load = vi
      .fn<() => Promise<typeof Greeting>>()
      .mockRejectedValueOnce(new Error("offline"))
      .mockResolvedValue(Greeting);
    const View = lazyView(load);
    await expect(View.preload()).rejects.toThrow("offline");
    await View.preload();
    await View.preload();
    expect(load).toHaveBeenCalledTimes(2);
  });
});

describe("preloading in idle time", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("without requestIdleCallback, fetches one chunk at a time after a timeout, past a failure", async () => {
    const order: string[] = [];
    let finishFirst: () => void = () => {};
    const loads = [
      () => {
        order.push("a");
        return new Promise<void>((resolve) => (finishFirst = resolve));
      },
      () => {
        order.push("b");
        return Promise.reject(new Error("gone"));
      },
      () => {
        order.push("c");
        return Promise.resolve();
      },
    ];
    const win = { setTimeout: window.setTimeout.bind(window) } as unknown as Window;
    preloadWhenIdle(loads, win);
    expect(order).toEqual([]);
    await vi.runAllTimersAsync();
    // The second waits for the first.
    expect(order).toEqual(["a"]);
    finishFirst();
    await vi.runAllTimersAsync();
    expect(order).toEqual(["a", "b", "c"]);
  });

  it("uses requestIdleCallback where the page has it", async () => {
    const idle: (() => void)[] = [];
    const win = {
      requestIdleCallback: (fn: () => void) => idle.push(fn),
      setTimeout: () => {
        throw new Error("not idle time");
      },
    } as unknown as Window;
    const load = vi.fn(() => Promise.resolve());
    preloadWhenIdle([load], win);
    expect(load).not.toHaveBeenCalled();
    idle.shift()!();
    expect(load).toHaveBeenCalledTimes(1);
  });
});
