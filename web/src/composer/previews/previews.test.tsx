import { act, fireEvent, screen } from "@testing-library/react";
import { clearPreviewCache } from "../../messages/links/previewCache";
import { renderInWorkspace, type Mounted } from "../../messages/reactions/testing";
import { ComposerPreviews } from "./ComposerPreviews";

const preview = (title: string) => ({ json: { preview: { title, siteName: "Example" } } });
const routes = {
  "GET /api/link-preview?url=https%3A%2F%2Fdocs.example.com%2Fa": preview("The docs"),
  "GET /api/link-preview?url=https%3A%2F%2Fblog.example.com": preview("The blog"),
  "GET /api/link-preview?url=https%3A%2F%2Fexample.org": { status: 404, json: {} },
};

let mounted: Mounted | null = null;
afterEach(() => {
  vi.useRealTimers();
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
  clearPreviewCache();
});

const asked = () =>
  mounted!.fetch.requests
    .filter((r) => r.url.includes("link-preview"))
    .map((r) => new URL(r.url).searchParams.get("url"));
const titles = () => screen.queryAllByRole("link").map((a) => a.textContent);

async function mount(markdown: string, features = ["link-previews"]) {
  const onRemove = vi.fn();
  // Mounted empty: the text arrives once the clock is fake.
  mounted = await renderInWorkspace(
    <ComposerPreviews markdown="" removed={[]} onRemove={onRemove} />,
    { routes, features },
  );
  vi.useFakeTimers();
  const show = (next: string, removed: string[] = []) =>
    act(() =>
      mounted!.again(<ComposerPreviews markdown={next} removed={removed} onRemove={onRemove} />),
    );
  const wait = async (ms: number) => {
    act(() => void vi.advanceTimersByTime(ms));
    await act(async () => {});
  };
  show(markdown);
  return { onRemove, show, wait };
}

describe("link previews under the composer", () => {
  it("reads the links once typing has paused for 450 ms", async () => {
    const { show, wait } = await mount("see https://docs.example.com/a");
    await wait(300);
    show("see https://docs.example.com/a and example.org");
    await wait(449);
    expect(asked()).toEqual([]);
    await wait(1);
    expect(asked()).toEqual(["https://docs.example.com/a", "https://example.org"]);
    // Only addresses with something to show get a card.
    expect(titles()).toEqual(["The docs"]);
  });

  it("leaves out removed ones and drops all at once when the box is cleared", async () => {
    const { show, wait, onRemove } = await mount(
      "https://docs.example.com/a https://blog.example.com",
    );
    await wait(450);
    expect(titles()).toEqual(["The docs", "The blog"]);
    fireEvent.click(screen.getAllByRole("button", { name: "Remove this preview" })[0]!);
    expect(onRemove).toHaveBeenCalledWith("https://docs.example.com/a");
    show("https://docs.example.com/a https://blog.example.com", ["https://docs.example.com/a"]);
    expect(titles()).toEqual(["The blog"]);
    show("");
    expect(titles()).toEqual([]);
  });

  it("asks nothing without the feature", async () => {
    const { wait } = await mount("https://docs.example.com/a", []);
    await wait(1000);
    expect(asked()).toEqual([]);
  });
});
