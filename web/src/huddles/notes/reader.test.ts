// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { ApiError } from "../../lib/api";
import type { NoteLine, NotesPage } from "../types";
import { notesPage } from "./testing";
import { MAX_PAGES, NOT_TAKEN, NotesReader, mergeLines } from "./reader";

const line = (id: number, text = `line ${id}`): NoteLine => ({
  id,
  kind: "speech",
  speakerName: "Ana Lima",
  text,
  startedAt: "2026-01-01T10:00:00Z",
});

const page = notesPage;

/** Resolves the reads by hand, in order. */
function scripted() {
  const waiting: { after: number; answer(p: NotesPage): void; fail(e: unknown): void }[] = [];
  const read = vi.fn(
    (after: number) =>
      new Promise<NotesPage>((answer, fail) => waiting.push({ after, answer, fail })),
  );
  const next = async (result: NotesPage | Error) => {
    const call = waiting.shift()!;
    if (result instanceof Error) call.fail(result);
    else call.answer(result);
    await Promise.resolve();
    await Promise.resolve();
    return call.after;
  };
  return { read, next, waiting };
}

describe("notes reader", () => {
  it("pages on while there is more, asking after the last line seen", async () => {
    const s = scripted();
    const reader = new NotesReader(s.read);
    reader.request();
    expect(await s.next(page({ lines: [line(1), line(2)], more: true, body: "a" }))).toBe(0);
    expect(await s.next(page({ lines: [line(3)], more: false, body: "b" }))).toBe(2);
    expect(s.waiting).toHaveLength(0);
    expect(reader.snapshot()).toMatchObject({ body: "b", loaded: true, error: null });
    expect(reader.snapshot().lines.map((l) => l.id)).toEqual([1, 2, 3]);
    reader.request();
    expect(await s.next(page())).toBe(3);
  });

  it("reads at most 20 pages in a row", async () => {
    let n = 0;
    const read = vi.fn(async () => page({ lines: [line(++n)], more: true }));
    const reader = new NotesReader(read);
    reader.request();
    await vi.waitFor(() => expect(reader.snapshot().lines).toHaveLength(MAX_PAGES));
    await new Promise((r) => setTimeout(r, 0));
    expect(read).toHaveBeenCalledTimes(MAX_PAGES);
  });

  it("repeats a running read once, however often it was asked for meanwhile", async () => {
    const s = scripted();
    const reader = new NotesReader(s.read);
    reader.request();
    reader.request();
    reader.request();
    await s.next(page({ lines: [line(1)] }));
    expect(await s.next(page())).toBe(1);
    expect(s.read).toHaveBeenCalledTimes(2);
  });

  it.each([
    [new ApiError("Not found.", 404), NOT_TAKEN],
    [new ApiError("The server is restarting.", 503), "The server is restarting."],
  ])("shows a failed read (%s) until a page arrives", async (error, text) => {
    const s = scripted();
    const reader = new NotesReader(s.read);
    reader.request();
    await s.next(error);
    expect(reader.snapshot()).toMatchObject({ error: text, loaded: false });
    reader.request();
    await s.next(page({ body: "Notes" }));
    expect(reader.snapshot()).toMatchObject({ error: null, loaded: true, body: "Notes" });
  });

  it("merges lines by id: a known id is replaced, the rest kept in id order", () => {
    const held = [line(1), line(3), line(5)];
    expect(mergeLines(held, [line(6), line(7)]).map((l) => l.id)).toEqual([1, 3, 5, 6, 7]);
    const merged = mergeLines(held, [line(3, "fixed"), line(2)]);
    expect(merged.map((l) => `${l.id} ${l.text}`)).toEqual([
      "1 line 1",
      "2 line 2",
      "3 fixed",
      "5 line 5",
    ]);
    expect(mergeLines(held, [])).toBe(held);
  });
});
