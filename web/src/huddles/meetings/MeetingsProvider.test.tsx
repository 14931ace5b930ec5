import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { conversation, member } from "../../lib/live/testing";
import { setStorageForTests } from "../../lib/prefs/storage";
import { huddle, joinAnswer, ME } from "../provider/testing";
import { JoinButton } from "./JoinButton";
import { done, mountHuddles } from "./harness";
import { useMeetings, type MeetingsValue } from "./MeetingsProvider";
import { meeting } from "./testing";
import type { Meeting } from "./types";

const members = [
  member({ id: ME, displayName: "Nelka Dev" }),
  member({ id: "m-ana", displayName: "Ana Lima" }),
];
const conversations = [conversation({ id: "r-design", name: "design" })];
let seen: MeetingsValue | null = null;
function Probe() {
  seen = useMeetings();
  return <span>{seen.laterToday} later today</span>;
}
const value = () => seen!;

let stored: Map<string, string>;
beforeEach(() => {
  stored = new Map();
  setStorageForTests({
    getItem: (k) => stored.get(k) ?? null,
    setItem: (k, v) => void stored.set(k, v),
    removeItem: (k) => void stored.delete(k),
  });
});
afterEach(() => {
  cleanup();
  done();
  setStorageForTests(null);
  vi.useRealTimers();
  seen = null;
});

describe("MeetingsProvider", () => {
  // 09:00 in New York, the tests' zone.
  const now = () => new Date("2026-12-16T14:00:00Z");
  const today = meeting({ startsAt: "2026-12-16T16:00:00Z", endsAt: "2026-12-16T16:30:00Z" });

  it("loads when online and follows updates and removals", async () => {
    const m = mountHuddles(<Probe />, {
      members,
      conversations,
      now,
      routes: { "GET /api/meetings": [today] },
    });
    await m.online();
    expect(value().available).toBe(true);
    expect(value().upcoming.map((x) => x.id)).toEqual(["mt-1"]);
    expect(screen.getByText("1 later today")).toBeTruthy();

    const tomorrow = meeting({
      id: "mt-2",
      startsAt: "2026-12-17T16:00:00Z",
      endsAt: "2026-12-17T16:30:00Z",
    });
    await m.push({ type: "meeting.updated", meeting: tomorrow, change: "invited" });
    expect(value().upcoming.map((x) => x.id)).toEqual(["mt-1", "mt-2"]);
    expect(value().laterToday).toBe(1);

    await m.push({ type: "meeting.updated", meeting: { ...today, status: "cancelled" } });
    await m.push({ type: "meeting.removed", meetingId: "mt-2" });
    expect(value().meetings.size).toBe(0);
  });

  it("stays quiet without the feature", async () => {
    const m = mountHuddles(<Probe />, { members, conversations, now, features: [] });
    await m.online();
    expect(value().available).toBe(false);
    expect(m.requests("GET", "/api/meetings")).toHaveLength(0);
  });

  it("records a meeting that ended without a huddle and keeps it per workspace", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const ended = meeting({ startsAt: "2026-12-16T13:00:00Z", endsAt: "2026-12-16T13:30:00Z" });
    const m = mountHuddles(<Probe />, {
      members,
      conversations,
      now,
      routes: { "GET /api/meetings": [ended] },
    });
    await m.online();
    await act(async () => vi.advanceTimersByTime(30_000));
    expect(value().passed.map((p) => p.key)).toEqual(["mt-1:2026-12-16T13:00:00Z"]);
    const saved = JSON.parse(stored.get("pellmora.passedMeetings.w-1") ?? "[]");
    expect(saved).toHaveLength(1);
  });

  describe("telling the user", () => {
    const AT = "2026-12-16T16:00:00Z";
    const mine = meeting({ startsAt: AT, endsAt: "2026-12-16T16:30:00Z", opensAt: AT });
    const outside = { ...mine, id: "mt-2", roomId: "d-theirs" };
    const toDesign = { kind: "conversation", id: "r-design" };

    it.each([
      ["an invitation", { change: "invited" }, "Ana Lima invited you · Today, 11:00–11:30"],
      ["an edit", { change: "invited", edited: true }, "Ana Lima updated it · Today, 11:00–11:30"],
      ["a move", { change: "moved" }, "Moved to Today, 11:00–11:30"],
      ["a cancellation", { change: "cancelled" }, "Cancelled"],
    ])("notifies %s, with the conversation as its target", async (_, change, body) => {
      const m = mountHuddles(<Probe />, { members, conversations, now });
      await m.online();
      await m.push({ type: "meeting.updated", meeting: mine, ...change });
      expect(m.notified()).toEqual([["Design review", body, toDesign]]);
    });

    it("names how it repeats, leaves out a conversation the user hasn't, and says nothing without a change", async () => {
      const m = mountHuddles(<Probe />, { members, conversations, now });
      await m.online();
      const weekly = {
        ...outside,
        hostId: "m-gone",
        repeat: { kind: "weekly", days: [1, 2, 3, 4, 5] },
      };
      await m.push({ type: "meeting.updated", meeting: weekly, change: "invited" });
      await m.push({ type: "meeting.updated", meeting: { ...mine, title: "Renamed" } });
      expect(m.notified()).toEqual([
        ["Design review", "Someone invited you · Today, 11:00–11:30 · every weekday", null],
      ]);
    });

    it("shows reminders, rings for start ones on the clock, and lets them go", async () => {
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
      const playRing = vi.fn();
      const m = mountHuddles(<Probe />, { members, conversations, now, playRing });
      await m.online();
      const remind = (kind: string, over = {}) =>
        m.push({ type: "meeting.reminder", meeting: { ...mine, ...over }, kind, occurrenceAt: AT });

      await remind("before");
      expect(value().reminders.map((r) => r.key)).toEqual([`mt-1:${AT}:before`]);
      expect(playRing).not.toHaveBeenCalled();
      await remind("start");
      expect(value().reminders.map((r) => r.key)).toEqual([`mt-1:${AT}:start`]);
      expect(m.notified().map(([, body]) => body)).toEqual(["Starts at 11:00", "Starting now"]);
      // At once, then every 3.2 s until 32 s have passed.
      expect(playRing).toHaveBeenCalledTimes(1);
      await act(async () => vi.advanceTimersByTime(3_200));
      expect(playRing).toHaveBeenCalledTimes(2);
      await act(async () => vi.advanceTimersByTime(60_000));
      expect(playRing).toHaveBeenCalledTimes(10);

      // A reminder goes after ten minutes; dismissing one stops its ring.
      await act(async () => vi.advanceTimersByTime(10 * 60_000));
      expect(value().reminders).toEqual([]);
      playRing.mockClear();
      await remind("start", { id: "mt-3" });
      expect(playRing).toHaveBeenCalledTimes(1);
      await act(async () => value().dismiss(`mt-3:${AT}:start`));
      await act(async () => vi.advanceTimersByTime(32_000));
      expect(value().reminders).toEqual([]);
      expect(playRing).toHaveBeenCalledTimes(1);
    });

    it("adds no start card for a meeting already ringing the user, yet notifies", async () => {
      const playRing = vi.fn();
      const m = mountHuddles(<Probe />, { members, conversations, now, playRing });
      await m.online();
      const ringing = huddle({ id: "h-5", roomId: "r-design", meetingId: "mt-1", ringing: [ME] });
      await m.push({ type: "huddle.ringing", huddle: ringing, invitedBy: "m-ana" });
      await m.push({ type: "meeting.reminder", meeting: mine, kind: "start", occurrenceAt: AT });
      expect(value().reminders).toEqual([]);
      expect(m.notified().at(-1)).toEqual(["Design review", "Starting now", toDesign]);
      expect(playRing).not.toHaveBeenCalled();
    });

    it("puts a meeting's reminders away once the user is in its huddle, and skips new ones", async () => {
      const live = huddle({ id: "h-7", roomId: "r-design", meetingId: "mt-1" });
      const withHuddle = { ...mine, huddleId: "h-7" };
      const m = mountHuddles(
        <>
          <Probe />
          <JoinButton meeting={withHuddle} />
        </>,
        {
          members,
          conversations,
          now,
          playRing: () => {},
          routes: {
            "GET /api/huddles": { live: [live], ringing: [] },
            "POST /api/meetings/mt-1/join": joinAnswer(live),
          },
        },
      );
      await m.online();
      await m.push({ type: "meeting.reminder", meeting: mine, kind: "before", occurrenceAt: AT });
      expect(value().reminders).toHaveLength(1);
      await act(async () => fireEvent.click(screen.getByRole("button", { name: "Join" })));
      expect(value().reminders).toEqual([]);
      const told = m.notified().length;
      await m.push({
        type: "meeting.reminder",
        meeting: withHuddle,
        kind: "before",
        occurrenceAt: AT,
      });
      expect([value().reminders, m.notified().length]).toEqual([[], told]);
    });
  });

  it.each([
    ["fetches the list again for a repeating one", { kind: "weekly", days: [3] }, 2, 1],
    ["lets a one-off go", null, 1, 0],
  ])("an hour after a meeting ended without a huddle, %s", async (_, repeat, loads, left) => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    let clock = new Date("2026-12-16T13:40:00Z");
    const ended = meeting({
      startsAt: "2026-12-16T13:00:00Z",
      endsAt: "2026-12-16T13:30:00Z",
      repeat: repeat as Meeting["repeat"],
    });
    const m = mountHuddles(<Probe />, {
      members,
      conversations,
      now: () => clock,
      routes: { "GET /api/meetings": [ended] },
    });
    await m.online();
    expect(value().meetings.size).toBe(1);
    clock = new Date("2026-12-16T14:30:00Z");
    await act(async () => vi.advanceTimersByTime(30_000));
    expect(m.requests("GET", "/api/meetings")).toHaveLength(loads);
    expect(value().meetings.size).toBe(left);
  });
});
