import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { conversation, member } from "../../lib/live/testing";
import { done, mountHuddles } from "../meetings/harness";
import { ScheduleHost } from "../meetings/schedule/ScheduleHost";
import { meeting } from "../meetings/testing";
import { huddle, ME } from "../provider/testing";
import type { Huddle } from "../types";
import { HuddlesPage } from "./HuddlesPage";

const members = [
  member({ id: ME, displayName: "Nelka Dev" }),
  member({ id: "m-ana", displayName: "Ana Lima" }),
  member({ id: "m-bo", displayName: "Bo Chen" }),
];
const conversations = [
  conversation({ id: "r-general", name: "general", memberIds: [ME, "m-ana", "m-bo"] }),
  conversation({ id: "r-design", name: "design", memberIds: [ME, "m-ana"] }),
];
// 10:00 in New York, the tests' zone.
const now = () => new Date("2026-12-16T15:00:00Z");
const ended = (over: Partial<Huddle>): Huddle =>
  huddle({
    status: "ended",
    startedAt: "2026-12-16T14:00:00Z",
    endedAt: "2026-12-16T14:20:00Z",
    people: [ME, "m-ana"],
    ...over,
  });

afterEach(() => {
  cleanup();
  done();
});

async function page(routes: Record<string, unknown> = {}, features?: string[]) {
  const m = mountHuddles(<HuddlesPage now={now} />, {
    members,
    conversations,
    routes,
    now,
    features,
  });
  await m.online();
  return m;
}

const historySection = () => screen.getByRole("region", { name: "History" });

describe("HuddlesPage", () => {
  it("says huddles are off without meetings", async () => {
    await page({}, []);
    expect(screen.getByText(/Huddles are off in this workspace/)).toBeTruthy();
  });

  it("shows an empty history without a message when the server has none", async () => {
    await page({ "GET /api/huddles/history": undefined });
    expect(screen.getByText("0 coming up · 0 this week")).toBeTruthy();
    expect(
      within(historySection()).getByText("Huddles you're in show here once they end."),
    ).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(screen.getByRole("tab", { name: "Missed" }));
    expect(within(historySection()).getByText("You haven't missed any.")).toBeTruthy();
  });

  it("pages back through the history and loads it again when a huddle ends", async () => {
    const m = await page({
      "GET /api/huddles/history": { huddles: [ended({ id: "h-new" })], nextBefore: "c-1" },
    });
    expect(within(historySection()).getByText("With Ana")).toBeTruthy();
    expect(screen.getByText("0 coming up · 1 this week, 20 min together")).toBeTruthy();

    m.routes["GET /api/huddles/history"] = {
      huddles: [
        ended({
          id: "h-old",
          people: ["m-bo"],
          missed: [ME],
          startedBy: "m-bo",
          startedAt: "2026-12-14T14:00:00Z",
        }),
      ],
      nextBefore: null,
    };
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Show older" })));
    expect(m.sent.at(-1)?.path).toBe("/api/huddles/history");
    expect(within(historySection()).getByText("You missed it: Bo rang you")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Show older" })).toBeNull();

    const before = m.requests("GET", "/api/huddles/history").length;
    await m.push({ type: "huddle.updated", huddle: huddle({ id: "h-9", status: "live" }) });
    await m.push({ type: "huddle.updated", huddle: ended({ id: "h-9" }) });
    expect(m.requests("GET", "/api/huddles/history")).toHaveLength(before + 1);
  });

  it("lists what's coming up with its answers, copies its link and cancels it", async () => {
    const soon = meeting({
      title: "Design review",
      hostId: ME,
      canManage: true,
      startsAt: "2026-12-16T16:00:00Z",
      endsAt: "2026-12-16T16:30:00Z",
      opensAt: "2026-12-16T15:55:00Z",
      link: "https://team.example.com/m/abc",
      linkGuests: true,
      invitees: [
        { memberId: "m-ana", response: "yes" },
        { memberId: "m-bo", response: "none" },
      ],
    });
    const m = await page({
      "GET /api/meetings": [soon],
      "POST /api/meetings/mt-1/cancel": { ...soon, status: "cancelled" },
    });
    const section = screen.getByRole("region", { name: "Coming up" });
    expect(within(section).getByText("Today")).toBeTruthy();
    expect(within(section).getByText("2 going · 1 no answer")).toBeTruthy();
    // The viewer's face too carries initials, not the "Y" of "You".
    const faces = [...section.querySelectorAll(".hd-answers__face")];
    expect(faces.map((f) => [f.getAttribute("title"), f.textContent])).toEqual([
      ["You · going", "ND"],
      ["Ana · going", "AL"],
      ["Bo · no answer", "BC"],
    ]);
    expect(within(section).getByText("in 1 hour")).toBeTruthy();

    fireEvent.click(
      within(section).getByRole("button", {
        name: "Copy the link: anyone with it can ask to join",
      }),
    );
    await act(async () => {});
    expect(m.copied).toEqual(["https://team.example.com/m/abc"]);
    expect(screen.getByText("Link copied.")).toBeTruthy();

    fireEvent.click(within(section).getByRole("button", { name: "Cancel" }));
    await act(async () =>
      fireEvent.click(within(section).getByRole("button", { name: "Cancel for everyone" })),
    );
    expect(m.requests("POST", "/api/meetings/mt-1/cancel").map((r) => r.body)).toEqual([
      { endLive: false },
    ]);
    expect(
      screen.getByText("Cancelled Design review. Everyone invited has been told."),
    ).toBeTruthy();
    expect(within(section).getByText("Nothing on the calendar")).toBeTruthy();
  });

  it("opens the scheduling dialog on no conversation, and closes it", async () => {
    const m = mountHuddles(
      <>
        <HuddlesPage now={now} />
        <ScheduleHost />
      </>,
      { members, conversations, now },
    );
    await m.online();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Schedule" })));
    const dialog = await screen.findByRole("dialog", { name: "Schedule a huddle" });
    expect(within(dialog).getByLabelText("Title")).toHaveValue("");
    await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Close" })));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
