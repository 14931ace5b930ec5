// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  activePolicies,
  advanceBody,
  approvableIds,
  NEW_ADVANCE,
  policyDetail,
  RUNS_PER_DAY,
  takenBackText,
  type AccessPolicy,
} from "./advance";

// Wednesday 14 October 2026, 15:20:30 in New York.
const NOW = new Date(2026, 9, 14, 15, 20, 30);

describe("the advance-approval body", () => {
  it("sends the defaults: a week, five runs a day, anywhere, edits, commands and web on", () => {
    expect(advanceBody({ ...NEW_ADVANCE, requesterId: "nelka" }, NOW)).toStrictEqual({
      requesterId: "nelka",
      expiresAt: new Date(2026, 9, 21, 15, 20, 30).toISOString(),
      maxRunsPerDay: 5,
      roomIds: null,
      allowDelegation: false,
      allows: { edits: true, commands: true, web: true, draftPr: false, repositories: null },
    });
  });

  it.each([
    ["one room", { roomId: "r-general" }, { roomIds: ["r-general"] }],
    ["no daily limit", { maxRunsPerDay: null }, { maxRunsPerDay: null }],
    ["delegation", { allowDelegation: true }, { allowDelegation: true }],
  ])("%s", (_name, change, expected) => {
    expect(advanceBody({ ...NEW_ADVANCE, requesterId: "t", ...change }, NOW)).toMatchObject(
      expected,
    );
  });

  it("steps calendar days across the change of clocks", () => {
    // 31 October 2026, 9:00 EDT; a day later clocks have gone back an hour.
    const body = advanceBody({ ...NEW_ADVANCE, days: 1 }, new Date(2026, 9, 31, 9, 0));
    expect(new Date(body.expiresAt).getHours()).toBe(9);
    expect(new Date(body.expiresAt).getDate()).toBe(1);
  });

  it("names the daily limits", () => {
    expect(RUNS_PER_DAY.map((o) => o.label)).toEqual([
      "No daily limit",
      "Up to 1 run a day",
      "Up to 3 runs a day",
      "Up to 5 runs a day",
      "Up to 10 runs a day",
      "Up to 20 runs a day",
    ]);
  });
});

describe("taking an approval back", () => {
  it.each([
    [0, "Taken back"],
    [undefined, "Taken back"],
    [1, "Taken back. 1 waiting request comes to you."],
    [2, "Taken back. 2 waiting requests come to you."],
  ])("with %s sent back says %s", (n, text) => {
    expect(takenBackText(n)).toBe(text);
  });
});

describe("a policy's line", () => {
  const base: AccessPolicy = {
    id: "p1",
    requesterId: "nelka",
    expiresAt: new Date(2026, 9, 15, 9, 0).toISOString(),
    maxRunsPerDay: null,
    roomIds: null,
  };
  const rooms: Record<string, string> = { r1: "general", r2: "design" };
  const ctx = { roomName: (id: string) => rooms[id], now: NOW };

  it.each<[string, Partial<AccessPolicy>, string]>([
    ["anywhere, no limits", {}, "anywhere it's asked · until tomorrow at 9:00 AM"],
    ["rooms", { roomIds: ["r1", "r2"] }, "#general, #design · until tomorrow at 9:00 AM"],
    [
      "a room the viewer can't see",
      { roomIds: ["r9"] },
      "a room you're not in · until tomorrow at 9:00 AM",
    ],
    ["a project", { projectId: "pr1" }, "in one project · until tomorrow at 9:00 AM"],
    [
      "runs, delegation and every limit",
      {
        maxRunsPerDay: 5,
        runsToday: 2,
        allowDelegation: true,
        allows: {
          edits: false,
          commands: false,
          web: false,
          draftPr: true,
          repositories: ["hollin-api", "site"],
        },
      },
      "anywhere it's asked · until tomorrow at 9:00 AM · 2 of 5 today · also when an agent asks for them · reads only · no commands · no web · may open draft pull requests · only hollin-api and site",
    ],
  ])("%s", (_name, change, line) => {
    expect(policyDetail({ ...base, ...change }, ctx)).toBe(line);
  });

  it("lists only policies neither taken back nor run out", () => {
    const list: AccessPolicy[] = [
      base,
      { ...base, id: "revoked", revokedAt: NOW.toISOString() },
      { ...base, id: "over", expiresAt: new Date(2026, 9, 14, 15, 0).toISOString() },
    ];
    expect(activePolicies(list, NOW).map((p) => p.id)).toEqual(["p1"]);
  });
});

describe("who may be approved in advance", () => {
  const people = ["mira", "tomas", "nelka"];
  it.each([
    ["everyone", [], ["tomas", "nelka"]],
    ["people", ["nelka", "gone"], ["nelka"]],
    ["private", ["nelka"], []],
  ])("for %s", (mode, shared, ids) => {
    expect(approvableIds(mode, shared, people, "mira")).toEqual(ids);
  });
});
