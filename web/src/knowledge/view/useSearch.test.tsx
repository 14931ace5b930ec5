import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SearchResult } from "../client";
import { SEARCH_WAIT_MS, useKnowledgeSearch } from "./useSearch";

const result = (title: string): SearchResult => ({
  page: { id: title, kind: "topic", title, slug: title },
  snippet: `«${title}»`,
});

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function typing(search: (q: string) => Promise<SearchResult[]>) {
  const client = { search: vi.fn(search) };
  const hook = renderHook(({ q }) => useKnowledgeSearch(client, q), {
    initialProps: { q: "" },
  });
  return { client, hook };
}

describe("searching Knowledge", () => {
  it("asks once typing has stopped for the wait, with the trimmed words", async () => {
    const { client, hook } = typing(async (q) => [result(q)]);
    hook.rerender({ q: "dep" });
    await act(() => vi.advanceTimersByTimeAsync(SEARCH_WAIT_MS - 1));
    hook.rerender({ q: "deploy " });
    await act(() => vi.advanceTimersByTimeAsync(SEARCH_WAIT_MS - 1));
    expect(client.search).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(client.search.mock.calls).toEqual([["deploy"]]);
    expect(hook.result.current).toEqual({ query: "deploy", results: [result("deploy")] });
  });

  it("reads a failed search as no results, and an emptied field as no search", async () => {
    const { hook } = typing(async () => {
      throw new Error("down");
    });
    hook.rerender({ q: "deploy" });
    await act(() => vi.advanceTimersByTimeAsync(SEARCH_WAIT_MS));
    expect(hook.result.current).toEqual({ query: "deploy", results: [] });
    hook.rerender({ q: "  " });
    expect(hook.result.current).toBeNull();
  });

  it("drops an answer that arrives after the words changed", async () => {
    const answers: ((r: SearchResult[]) => void)[] = [];
    const { hook } = typing(() => new Promise((resolve) => answers.push(resolve)));
    hook.rerender({ q: "old" });
    await act(() => vi.advanceTimersByTimeAsync(SEARCH_WAIT_MS));
    hook.rerender({ q: "new" });
    await act(() => vi.advanceTimersByTimeAsync(SEARCH_WAIT_MS));
    await act(async () => answers[1]!([result("new")]));
    await act(async () => answers[0]!([result("old")]));
    expect(hook.result.current?.query).toBe("new");
  });
});
