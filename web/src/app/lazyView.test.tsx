import { act, render, screen } from "@testing-library/react";
import { lazyView } from "./lazyView";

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
