import { act, fireEvent, renderHook, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../../lib/api/errors";
import { FakePage } from "../../lib/live/testing";
import { ToastProvider } from "../../ui";
import { FORGET_UNDO_MS, useForget } from "./forget";

function setup(answer: () => Promise<unknown> = async () => undefined) {
  const page = new FakePage();
  const forget = vi.fn((_agentId: string, _memoryId: string, _options?: { keepalive?: boolean }) =>
    answer(),
  );
  const onForgotten = vi.fn();
  const view = renderHook(
    () =>
      useForget({
        agentId: "m-107",
        agentName: "Scout",
        client: { forget },
        onForgotten,
        failText: "Couldn't forget it.",
        page,
      }),
    {
      wrapper: ({ children }: { children: ReactNode }) => <ToastProvider>{children}</ToastProvider>,
    },
  );
  return { page, forget, onForgotten, view };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("useForget", () => {
  it("hides the memory at once and sends the forget only after the undo window", async () => {
    const { forget, onForgotten, view } = setup();
    act(() => view.result.current.forget("mem-1"));
    expect(view.result.current.hidden.has("mem-1")).toBe(true);
    expect(screen.getByRole("status")).toHaveTextContent("Scout will forget it");

    await act(() => vi.advanceTimersByTimeAsync(FORGET_UNDO_MS - 1));
    expect(forget).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(forget).toHaveBeenCalledExactlyOnceWith("m-107", "mem-1", { keepalive: false });
    expect(onForgotten).toHaveBeenCalledWith("mem-1");
    expect(view.result.current.hidden.size).toBe(0);
  });

  it("sends nothing when Undo is pressed within the window", async () => {
    const { forget, view } = setup();
    act(() => view.result.current.forget("mem-1"));
    await act(() => vi.advanceTimersByTimeAsync(3000));
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(view.result.current.hidden.has("mem-1")).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(forget).not.toHaveBeenCalled();
  });

  it("ignores a second forget of the same memory while the first waits", async () => {
    const { forget, view } = setup();
    act(() => view.result.current.forget("mem-1"));
    act(() => view.result.current.forget("mem-1"));
    await act(() => vi.advanceTimersByTimeAsync(FORGET_UNDO_MS));
    expect(forget).toHaveBeenCalledTimes(1);
  });

  it.each([
    [
      "the server's message",
      new ApiError("Only Mira can change it.", 403),
      "Only Mira can change it.",
    ],
    ["the fallback without one", new ApiError("", 500), "Couldn't forget it."],
  ])("shows the memory again with %s when the forget fails", async (_, error, text) => {
    const { onForgotten, view } = setup(() => Promise.reject(error));
    act(() => view.result.current.forget("mem-1"));
    await act(() => vi.advanceTimersByTimeAsync(FORGET_UNDO_MS));
    expect(view.result.current.hidden.has("mem-1")).toBe(false);
    expect(onForgotten).not.toHaveBeenCalled();
    expect(screen.getByRole("alert")).toHaveTextContent(text);
  });

  it.each([
    ["the page is closed", (page: FakePage) => page.fire("pagehide")],
    [
      "the page is hidden",
      (page: FakePage) => {
        page.isVisible = false;
        page.fire("visibilitychange");
      },
    ],
  ])("sends waiting forgets at once as keepalive requests when %s", async (_, leave) => {
    const { page, forget, onForgotten, view } = setup();
    act(() => {
      view.result.current.forget("mem-1");
      view.result.current.forget("mem-2");
    });
    await act(async () => leave(page));
    expect(forget.mock.calls).toEqual([
      ["m-107", "mem-1", { keepalive: true }],
      ["m-107", "mem-2", { keepalive: true }],
    ]);
    expect(onForgotten).toHaveBeenCalledTimes(2);
    await act(() => vi.advanceTimersByTimeAsync(FORGET_UNDO_MS));
    expect(forget).toHaveBeenCalledTimes(2);
  });

  it("keeps waiting when the page only becomes visible again", async () => {
    const { page, forget, view } = setup();
    act(() => view.result.current.forget("mem-1"));
    page.fire("visibilitychange");
    expect(forget).not.toHaveBeenCalled();
  });

  it("sends waiting forgets when the view goes, and stops listening to the page", async () => {
    const { page, forget, view } = setup();
    act(() => view.result.current.forget("mem-1"));
    view.unmount();
    expect(forget).toHaveBeenCalledExactlyOnceWith("m-107", "mem-1", { keepalive: true });
    expect(page.listenerCount()).toBe(0);
  });
});
