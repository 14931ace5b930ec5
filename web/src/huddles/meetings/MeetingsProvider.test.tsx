import { act, cleanup, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { conversation, member } from "../../lib/live/testing";
import { setStorageForTests } from "../../lib/prefs/storage";
import { ME } from "../provider/testing";
import { done, mountHuddles } from "./harness";
import { useMeetings, type MeetingsValue } from "./MeetingsProvider";
import { meeting } from "./testing";

const members = [member({ id: ME, displayName: "Nelka Dev" }), member({ id: "m-ana" })];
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
});
