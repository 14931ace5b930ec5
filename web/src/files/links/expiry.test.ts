// @vitest-environment node
import { linkMeta, linkTitle, statusLabel } from "./LinkRow";
import type { PublicLink } from "./client";
import { choiceEnd, expiryText, pickBounds, presetEnd, startingChoice, stopsLine } from "./expiry";

// The tests run in America/New_York: daylight saving starts on 8 March 2026 and ends on
// 1 November 2026.
const at = (y: number, m: number, d: number, h = 10, min = 0) => new Date(y, m - 1, d, h, min);

describe("link expiry", () => {
  it.each([
    ["1 day, into the spring change", at(2026, 3, 7), 1, at(2026, 3, 8, 23, 59)],
    ["7 days across it", at(2026, 3, 5), 7, at(2026, 3, 12, 23, 59)],
    ["30 days across the autumn change", at(2026, 10, 20, 0, 30), 30, at(2026, 11, 19, 23, 59)],
    ["90 days over a year's end", at(2026, 12, 1, 23, 50), 90, at(2027, 3, 1, 23, 59)],
  ])("a preset of %s ends at 23:59 local on its day", (_, now, days, end) => {
    expect(presetEnd(days, now)).toEqual(end);
    expect(presetEnd(days, now).getHours()).toBe(23);
  });

  it.each([
    ["nothing asked", undefined, { kind: "preset", days: 7 }],
    ["a preset", 30, { kind: "preset", days: 30 }],
    ["another number", 14, { kind: "pick", day: at(2026, 6, 15, 0) }],
    ["more than a year", 900, { kind: "pick", day: at(2027, 6, 1, 0) }],
  ])("starts with %s", (_, requested, expected) => {
    expect(startingChoice(requested, at(2026, 6, 1))).toEqual(expected);
  });

  it("lets a day from tomorrow to a year ahead be picked, and nothing else", () => {
    const now = at(2026, 6, 1);
    const { min, max } = pickBounds(now);
    expect([min, max]).toEqual([at(2026, 6, 2, 0), at(2027, 6, 1, 0)]);
    expect(choiceEnd({ kind: "pick", day: max }, now)).toEqual(at(2027, 6, 1, 23, 59));
    expect(choiceEnd({ kind: "pick", day: at(2026, 6, 1, 0) }, now)).toBeNull();
    expect(choiceEnd({ kind: "pick", day: at(2027, 6, 2, 0) }, now)).toBeNull();
    expect(choiceEnd({ kind: "pick", day: null }, now)).toBeNull();
  });

  it("says when it stops working", () => {
    expect(stopsLine(at(2026, 6, 12, 23, 59))).toBe(
      "Stops working at the end of Friday, 12 June 2026",
    );
  });

  const now = at(2026, 6, 1, 12);
  it.each([
    ["no expiry", null, "No expiry"],
    ["passed", at(2026, 5, 30, 9).toISOString(), "Expired 30 May"],
    ["minutes away", at(2026, 6, 1, 12, 10).toISOString(), "Expires in 1 h"],
    ["hours away", at(2026, 6, 1, 17, 30).toISOString(), "Expires in 5 h"],
    ["a day away", at(2026, 6, 2, 13).toISOString(), "Expires tomorrow"],
    ["days away", at(2026, 6, 8, 13).toISOString(), "Expires in 7 days"],
  ])("a link's expiry when %s", (_, expiresAt, text) => {
    expect(expiryText(expiresAt, now)).toBe(text);
  });
});

describe("link rows", () => {
  const base: PublicLink = { id: "l1", kind: "thread", status: "active" };
  const names: Record<string, string> = { "m-me": "Ada Quist", "m-tom": "Tomás Berg", a1: "Scout" };
  const input = {
    viewerId: "m-me",
    nameOf: (id: string | null | undefined) => names[id ?? ""] ?? "",
  };
  const now = at(2026, 6, 1, 12);

  it.each<[string, Partial<PublicLink>, string]>([
    ["a request", { status: "pending", requestedByAgent: "a1" }, "Scout asks to share it"],
    ["the viewer's", { createdBy: "m-me" }, "Made by you"],
    ["someone else's", { createdBy: "m-tom" }, "Made by Tomás"],
    ["unknown", {}, "Public link"],
  ])("titles %s", (_, fields, title) => {
    expect(linkTitle({ ...base, ...fields }, input)).toBe(title);
  });

  it.each<[string, Partial<PublicLink>, string, string]>([
    [
      "an active thread link",
      { messageCount: 1, fileCount: 2, views: 1, expiresAt: at(2026, 6, 8, 13).toISOString() },
      "Public",
      "1 message, 2 files · 1 view · Expires in 7 days",
    ],
    [
      "a paused one",
      { paused: true, messageCount: 3, fileCount: 0, views: 4, expiresAt: null },
      "Paused",
      "3 messages, 0 files · 4 views · No expiry",
    ],
    [
      "a pending file link",
      { kind: "file", status: "pending", version: 2, allowDownload: false, views: 9 },
      "Waiting",
      "Version 2 · downloads off",
    ],
    [
      "a revoked file link",
      {
        kind: "file",
        status: "revoked",
        version: 1,
        allowDownload: true,
        views: 2,
        revokedAt: at(2026, 5, 3).toISOString(),
      },
      "Revoked",
      "Version 1 · downloads on · 2 views · revoked 3 May 2026",
    ],
  ])("describes %s", (_, fields, status, meta) => {
    const link = { ...base, ...fields };
    expect(statusLabel(link)).toBe(status);
    expect(linkMeta(link, now)).toBe(meta);
  });
});
