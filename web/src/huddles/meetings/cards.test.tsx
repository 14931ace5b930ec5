import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { conversation, member } from "../../lib/live/testing";
import type { MessageRecord } from "../../messages/types";
import { ME } from "../provider/testing";
import { done, mountHuddles } from "./harness";
import { MeetingCardView } from "./MeetingCard";
import { ReminderCards, GUEST_NOTE } from "./ReminderCards";
import { meeting } from "./testing";
import type { Meeting } from "./types";

const members = [
  member({ id: ME, displayName: "Nelka Dev" }),
  member({ id: "m-ana", displayName: "Ana Lima" }),
];
const conversations = [conversation({ id: "r-design", name: "design" })];
// 08:00 UTC, two hours before the test meeting (in New York, the tests' zone, 03:00).
const NOW = new Date("2026-12-16T08:00:00Z");
const now = () => new Date();

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
});
afterEach(() => {
  cleanup();
  done();
  vi.useRealTimers();
});

const invited = meeting({
  invitees: [{ memberId: ME, response: "none" }],
  myResponse: "none",
  description: "Bring the icon sketches.",
});
const hosted = meeting({ hostId: ME, canManage: true, invitees: [] });
const card = (m: Partial<Meeting>) =>
  ({ id: "msg-1", roomId: "r-design", scheduledHuddle: m }) as unknown as MessageRecord;

function mountCard(copy: Partial<Meeting>, listed: Meeting[] = [], routes = {}) {
  return mountHuddles(<MeetingCardView message={card(copy)} />, {
    members,
    conversations,
    now,
    routes: { "GET /api/meetings": listed, ...routes },
  });
}

const text = () => document.body.textContent ?? "";

describe("the meeting card", () => {
  it.each([
    [
      "an invitee sees the answer and how long until it starts",
      invited,
      "Ana Lima is hosting · 1 hasn't answered",
      { rsvp: true, until: "in 2 hours", manage: false },
    ],
    [
      "the host may edit and cancel, without answering",
      hosted,
      "You're hosting · Nobody invited by name",
      { rsvp: false, until: "in 2 hours", manage: true },
    ],
  ])("%s", async (_, m, hostLine, shown) => {
    const h = mountCard(m, [m]);
    await h.online();
    expect(screen.getByText("Design review")).toBeTruthy();
    expect(screen.getByText("Today, 5:00–5:30 · 10:00 in UTC")).toBeTruthy();
    expect(screen.getByText(hostLine)).toBeTruthy();
    expect(!!screen.queryByRole("group", { name: "Are you going?" })).toBe(shown.rsvp);
    expect(screen.getByText(shown.until)).toBeTruthy();
    expect(!!screen.queryByRole("button", { name: "Edit" })).toBe(shown.manage);
    expect(!!screen.queryByRole("button", { name: "Cancel" })).toBe(shown.manage);
  });

  it("offers Join once it opens, and takes the provider's copy over the message's", async () => {
    vi.setSystemTime(new Date("2026-12-16T09:56:00Z"));
    const h = mountCard(invited, [{ ...invited, title: "Design review, moved on" }]);
    await h.online();
    expect(screen.getByText("Design review, moved on")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Join" })).toBeTruthy();
    expect(screen.queryByText(/^in /)).toBeNull();
  });

  it("strikes a cancelled one through and leaves nothing to do", async () => {
    const h = mountCard({ ...hosted, status: "cancelled" });
    await h.online();
    expect(document.querySelector("s")?.textContent).toBe("Design review");
    expect(text()).toContain("Cancelled · Today, 5:00–5:30");
    for (const name of ["Edit", "Cancel", "Join", "Going"]) {
      expect(screen.queryByRole("button", { name })).toBeNull();
    }
    expect(screen.queryByText("in 2 hours")).toBeNull();
  });

  it("cancels for everyone, leaving a huddle under way, and shows a refusal", async () => {
    let answer: unknown = { ...hosted, status: "cancelled" };
    const h = mountCard(hosted, [hosted], { "POST /api/meetings/mt-1/cancel": () => answer });
    await h.online();
    const cancel = async () => {
      await act(async () => fireEvent.click(screen.getByRole("button", { name: "Cancel" })));
      await act(async () =>
        fireEvent.click(screen.getByRole("button", { name: "Cancel it for everyone" })),
      );
    };
    answer = new Response(JSON.stringify({ error: "It has already started." }), { status: 409 });
    await cancel();
    expect(screen.getByText("It has already started.")).toBeTruthy();
    answer = { ...hosted, status: "cancelled" };
    await cancel();
    expect(h.requests("POST", "/api/meetings/mt-1/cancel").map((r) => r.body)).toEqual([
      { endLive: false },
      { endLive: false },
    ]);
    expect(text()).toContain("Cancelled · Today");
    expect(screen.queryByRole("button", { name: "Edit" })).toBeNull();
  });
});

describe("reminder cards", () => {
  const AT = "2026-12-16T10:00:00Z";
  async function remind(m: Meeting, kind: "before" | "start") {
    const h = mountHuddles(<ReminderCards />, { members, conversations, now, playRing: () => {} });
    await h.online();
    await h.push({ type: "meeting.reminder", meeting: m, kind, occurrenceAt: AT });
    return h;
  }

  it("says when one is about to start and where, and goes when dismissed", async () => {
    vi.setSystemTime(new Date("2026-12-16T09:50:00Z"));
    await remind(meeting(), "before");
    const region = screen.getByRole("region", { name: "Design review is about to start" });
    expect(within(region).getByText("Starts in 10 minutes · #design")).toBeTruthy();
    expect(within(region).queryByText(GUEST_NOTE)).toBeNull();
    expect(within(region).queryByRole("button", { name: "Join" })).toBeNull();
    await act(async () => fireEvent.click(within(region).getByRole("button", { name: "Dismiss" })));
    expect(screen.queryByRole("region")).toBeNull();
  });

  it("says one is starting now, who hosts it, that a guest won't see its messages, and joins", async () => {
    vi.setSystemTime(new Date("2026-12-16T10:00:00Z"));
    await remind(meeting({ roomId: "d-elsewhere" }), "start");
    const region = screen.getByRole("region", { name: "Design review is starting now" });
    expect(within(region).getByText("Starting now")).toBeTruthy();
    expect(within(region).getByText("Ana Lima is hosting")).toBeTruthy();
    expect(within(region).getByText(GUEST_NOTE)).toBeTruthy();
    expect(within(region).getByRole("button", { name: "Join" })).toBeTruthy();
  });
});
