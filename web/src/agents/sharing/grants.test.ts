// @vitest-environment node
import { describe, expect, it } from "vitest";
import { grantDuration, reachNote } from "./access";
import { backupEnd } from "./backup";
import { grantDay, grantDetail, grantEnd } from "./grants";

const NOW = new Date(2026, 9, 14, 15, 20);

describe("a grant's end", () => {
  it.each([
    ["an ordinary day", new Date(2026, 9, 14), "2026-10-15T03:59:59.000Z"],
    ["the day clocks go forward", new Date(2026, 2, 8), "2026-03-09T03:59:59.000Z"],
    ["the day clocks go back", new Date(2026, 10, 1), "2026-11-02T04:59:59.000Z"],
  ])("on %s is 23:59:59 local", (_name, day, iso) => {
    const end = grantEnd(day)!;
    expect(end).toBe(iso);
    const local = new Date(end);
    expect([local.getDate(), local.getHours(), local.getMinutes(), local.getSeconds()]).toEqual([
      day.getDate(),
      23,
      59,
      59,
    ]);
  });

  it("is none without a day, and reads back as its day", () => {
    expect(grantEnd(null)).toBeNull();
    expect(grantDay("2026-03-09T03:59:59.000Z")).toEqual(new Date(2026, 2, 8));
    expect(grantDay(null)).toBeNull();
  });
});

describe("a grant's line", () => {
  const grant = { id: "g", text: "Push to staging", createdBy: "mira" };
  it.each([
    [{ expiresAt: new Date(2026, 9, 14, 23, 59, 59).toISOString() }, "Until today · Mira"],
    [{ expiresAt: new Date(2026, 9, 15, 23, 59, 59).toISOString() }, "Until tomorrow · Mira"],
    [{ expiresAt: new Date(2026, 9, 13, 23, 59, 59).toISOString() }, "Ended yesterday · Mira"],
    [
      { expiresAt: new Date(2026, 9, 15, 23, 59, 59).toISOString(), expired: true },
      "Ended tomorrow · Mira",
    ],
    [{ expiresAt: null }, "No end date · Mira"],
  ])("%j reads %s", (fields, line) => {
    expect(grantDetail({ ...grant, ...fields }, "Mira", NOW)).toBe(line);
  });

  it("leaves the creator out when unknown", () => {
    expect(grantDetail({ ...grant, expiresAt: null }, "", NOW)).toBe("No end date");
  });
});

describe("owner access", () => {
  it.each([
    [
      "full",
      "codex",
      "It has full access, so it reaches whatever your computer can for anyone you share it with.",
    ],
    ["edit", "claude-code", "When someone else needs more, it asks you, and you decide on a card."],
    [
      "read_only",
      "codex",
      "Kept to its folder on Claude Code agents. Other runtimes read as far as their own sandbox allows.",
    ],
  ] as const)("reach with %s access on %s", (level, runtime, note) => {
    expect(reachNote(level, runtime)).toBe(note);
  });

  const given = new Date(2026, 9, 14, 9, 0).toISOString();
  it.each([
    ["always", null, "Until you take it back · given today at 9:00 AM"],
    [
      "conversation",
      new Date(2026, 9, 15, 17, 0).toISOString(),
      "In one conversation, until tomorrow at 5:00 PM · given today at 9:00 AM",
    ],
    ["conversation", null, "In one conversation · given today at 9:00 AM"],
    ["request", null, "For one request · given today at 9:00 AM"],
  ])("a %s grant ending %s", (scope, expiresAt, text) => {
    expect(
      grantDuration(
        { id: "a", requesterId: "t", access: null, scope, expiresAt, createdAt: given },
        NOW,
      ),
    ).toBe(text);
  });
});

describe("a backup approver's end", () => {
  it("is the same time of day, that many calendar days on", () => {
    // Clocks go forward on 8 March 2026; three days from the 6th at 10:00 is the 9th at 10:00.
    const end = new Date(backupEnd(3, new Date(2026, 2, 6, 10, 0)));
    expect([end.getDate(), end.getHours(), end.getMinutes()]).toEqual([9, 10, 0]);
  });
});
