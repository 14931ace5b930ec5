import { act, cleanup, fireEvent, renderHook, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeFetch } from "../../lib/api/testing";
import { useLive, type LiveEvent } from "../../lib/live";
import { conversation, member } from "../../lib/live/testing";
import { renderInWorkspace, viewer } from "../../messages/row/testing";
import type { MessageRecord } from "../../messages/types";
import type { HuddleMedia } from "../media/HuddleMedia";
import { HuddleProvider, NO_WEBRTC } from "../provider";
import { FakeMedia, ME, huddle, joinAnswer } from "../provider/testing";
import type { Huddle } from "../types";
import {
  HuddleHeaderButton,
  HuddleSchedulingProvider,
  ScheduleHuddleButton,
  SCHEDULING_MISSING,
} from "./HeaderButtons";
import { HuddleCard, HuddleCardView } from "./HuddleCard";
import { RingCards } from "./RingCards";
import { InHuddleBadge, RoomHuddleMarker, useHuddlesEntry } from "./Sidebar";

let fake: FakeFetch | null = null;

afterEach(() => {
  cleanup();
  fake?.restore();
});

const posts = (path: string) =>
  (fake?.requests ?? []).filter((r) => r.method === "POST" && new URL(r.url).pathname === path);

/** `children` in a loaded workspace with huddles, with or without WebRTC. */
async function mount(children: ReactNode, { webrtc = true } = {}) {
  const mounted = renderInWorkspace(
    <HuddleProvider
      onOpen={() => {}}
      webrtc={() => webrtc}
      createMedia={() => new FakeMedia() as unknown as HuddleMedia}
    >
      {children}
    </HuddleProvider>,
    {
      capabilities: { huddles: true },
      members: [
        viewer,
        member({ id: "m-ana", displayName: "Ana Lima" }),
        member({ id: "m-bo", displayName: "Bo Sand" }),
      ],
      conversations: [
        conversation({ id: "r-general", name: "general" }),
        conversation({ id: "r-design", name: "design" }),
        conversation({ id: "r-old", name: "old", archivedAt: "2026-01-01T00:00:00Z" }),
        conversation({ id: "d-ana", kind: "dm", memberIds: [ME, "m-ana"] }),
        conversation({ id: "d-self", kind: "dm", memberIds: [ME] }),
      ],
      routes: {
        "GET /api/huddles": {
          json: { live: [huddle({ participants: [{ memberId: "m-ana" }] })], ringing: [] },
        },
        "POST /api/huddles/h-1/join": {
          json: joinAnswer(huddle({ participants: [{ memberId: "m-ana" }, { memberId: ME }] })),
        },
        "POST /api/huddles": {
          json: joinAnswer(huddle({ id: "h-2", roomId: "r-design", startedBy: ME })),
        },
      },
    },
  );
  fake = mounted.fetch;
  await act(async () => {});
  await act(async () => {});
  return { push: (event: Record<string, unknown>) => mounted.push(event as LiveEvent) };
}

/** A header action given the store's conversation, as the header gives it. */
function Header({ roomId, schedule }: { roomId: string; schedule?: boolean }) {
  const c = useLive((s) => s.conversations.get(roomId));
  if (!c) return null;
  const props = { conversation: c, compact: false, openDialog: () => {} };
  return schedule ? ScheduleHuddleButton(props) : HuddleHeaderButton(props);
}

describe("the header's huddle button", () => {
  it("starts a huddle where none is live, then shows its window", async () => {
    await mount(<Header roomId="r-design" />);
    fireEvent.click(screen.getByRole("button", { name: "Start a huddle (Ctrl+Shift+H)" }));
    await act(async () => {});
    expect(posts("/api/huddles")).toHaveLength(1);
    const shown = screen.getByRole("button", { name: "In huddle" });
    expect(shown.getAttribute("aria-pressed")).toBe("true");
    expect(shown.title).toBe("Show the huddle window");
  });

  it("joins the room's live huddle, naming who is in it", async () => {
    await mount(<Header roomId="r-general" />);
    const join = screen.getByRole("button", { name: "Join" });
    expect(join.title).toBe("Join the huddle with Ana (Ctrl+Shift+H)");
    fireEvent.click(join);
    await act(async () => {});
    expect(posts("/api/huddles/h-1/join")).toHaveLength(1);
    expect(screen.getByRole("button", { name: "In huddle" })).toBeTruthy();
  });

  it.each([
    ["an archived room", "r-old"],
    ["a direct message with nobody else", "d-self"],
  ])("leaves out %s", async (_, roomId) => {
    await mount(<Header roomId={roomId} />);
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("without WebRTC ends on the phone note and sends nothing", async () => {
    await mount(<Header roomId="r-design" />, { webrtc: false });
    fireEvent.click(screen.getByRole("button", { name: "Start a huddle (Ctrl+Shift+H)" }));
    await act(async () => {});
    expect(screen.getByRole("alert").textContent).toBe(NO_WEBRTC);
    expect(posts("/api/huddles")).toHaveLength(0);
  });
});

describe("scheduling from the header", () => {
  it("says scheduling isn't here yet, and only where a huddle could be held", async () => {
    await mount(
      <HuddleSchedulingProvider value={{ meetingsAvailable: true }}>
        <Header roomId="r-design" schedule />
        <Header roomId="r-old" schedule />
      </HuddleSchedulingProvider>,
    );
    const buttons = screen.getAllByRole("button", { name: "Schedule a huddle" });
    expect(buttons).toHaveLength(1);
    fireEvent.click(buttons[0]!);
    expect(screen.getByRole("status").textContent).toBe(SCHEDULING_MISSING);
  });

  it("hands the conversation to the scheduler, and is gone without meetings", async () => {
    const schedule = vi.fn();
    await mount(
      <>
        <HuddleSchedulingProvider value={{ meetingsAvailable: true, schedule }}>
          <Header roomId="r-design" schedule />
        </HuddleSchedulingProvider>
        <HuddleSchedulingProvider value={{ meetingsAvailable: false, schedule }}>
          <Header roomId="r-general" schedule />
        </HuddleSchedulingProvider>
      </>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Schedule a huddle" }));
    expect(schedule).toHaveBeenCalledWith("r-design");
  });
});

describe("ring cards", () => {
  const ring = (h: Partial<Huddle>) => ({
    type: "huddle.ringing",
    huddle: huddle({ id: "h-3", ringing: [ME], ...h }),
    invitedBy: "m-bo",
  });

  it("offers to join, or to answer on the phone where the web view can't", async () => {
    const supported = await mount(<RingCards />);
    supported.push(ring({ roomId: "r-design" }));
    const card = screen.getByRole("region", { name: "Bo is inviting you to a huddle" });
    expect(card.textContent).toContain("in #design");
    fireEvent.click(screen.getByRole("button", { name: "Decline" }));
    expect(posts("/api/huddles/h-3/decline")).toHaveLength(1);
    expect(screen.queryByRole("region")).toBeNull();
    cleanup();

    const unsupported = await mount(<RingCards />, { webrtc: false });
    unsupported.push(ring({ roomId: "r-design" }));
    const phone = screen.getByRole("button", { name: "Answer on your phone" }) as HTMLButtonElement;
    expect(phone.disabled).toBe(true);
    expect(screen.queryByRole("button", { name: "Join" })).toBeNull();
  });

  it("tells someone outside the room they'd join as a guest", async () => {
    const m = await mount(<RingCards />);
    m.push(ring({ roomId: "r-secret", roomName: "board" }));
    const card = screen.getByRole("region", { name: "Bo is inviting you to a huddle" });
    expect(card.textContent).toContain("in #board");
    expect(card.textContent).toContain("You'll join as a guest");
  });
});

describe("a huddle's card", () => {
  const card = (h: Partial<Huddle>) =>
    ({ id: "msg-1", roomId: h.roomId ?? "r-general", huddle: huddle(h) }) as MessageRecord;
  const missed = {
    id: "h-9",
    status: "ended",
    startedBy: "m-ana",
    endedAt: "2026-12-16T10:00:40Z",
    participants: [],
    people: ["m-ana"],
    missed: [ME],
  };

  it("offers to call back a missed direct message, never a missed room huddle", async () => {
    await mount(
      <>
        <HuddleCardView message={card({ ...missed, roomId: "d-ana" })} />
        <HuddleCardView message={card({ ...missed, id: "h-10", roomId: "r-general" })} />
      </>,
    );
    expect(screen.getAllByText("Missed · 40 s")).toHaveLength(2);
    expect(screen.getAllByText("You missed a huddle with Ana")).toHaveLength(2);
    fireEvent.click(screen.getByRole("button", { name: "Call back" }));
    await act(async () => {});
    expect(posts("/api/huddles")).toHaveLength(1);
  });

  it("follows the live record over the message's copy", async () => {
    // As the message list fills its slot.
    await mount(HuddleCard(card({ participants: [] })));
    // The copy had nobody in it; the provider knows Ana is there.
    expect(screen.getByText("Huddle with Ana")).toBeTruthy();
    expect(screen.getByText(/^Live/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Join" }));
    await act(async () => {});
    expect(screen.getByRole("button", { name: "Open" })).toBeTruthy();
  });
});

describe("the sidebar's room marker", () => {
  it("counts who is in the room's huddle and marks it once the user joins", async () => {
    await mount(
      <>
        <RoomHuddleMarker roomId="r-general" />
        <RoomHuddleMarker roomId="r-design" />
        <Header roomId="r-general" />
      </>,
    );
    const marker = screen.getByRole("img", { name: "Huddle with Ana" });
    expect(marker.textContent).toBe("1");
    expect(marker.dataset.in).toBeUndefined();
    expect(screen.getAllByRole("img", { name: /huddle/i })).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Join" }));
    await act(async () => {});
    const mine = screen.getByRole("img", { name: "You're in this huddle" });
    expect(mine.textContent).toBe("2");
    expect(mine.dataset.in).toBe("true");
  });
});

describe("the sidebar", () => {
  it("badges people the server reports in a huddle", async () => {
    const m = await mount(
      <>
        <InHuddleBadge memberId="m-ana" />
        <InHuddleBadge memberId="m-bo" />
      </>,
    );
    expect(screen.queryByText("In a huddle")).toBeNull();
    m.push({ type: "huddle.presence", memberIds: ["m-bo"] });
    expect(screen.getAllByText("In a huddle")).toHaveLength(1);
  });

  it("works the Huddles entry out again every minute", () => {
    vi.useFakeTimers({ now: new Date("2026-12-16T10:59:30Z") });
    try {
      // A meeting at 11:00 counts as later today only until it starts.
      const later = () => (Date.now() < Date.parse("2026-12-16T11:00:00Z") ? 1 : 0);
      const { result } = renderHook(() => useHuddlesEntry(later()));
      expect(result.current).toEqual({ title: "1 later today", live: 0, liveDot: false, count: 1 });
      act(() => vi.advanceTimersByTime(60_000));
      expect(result.current.title).toBe("Huddles");
    } finally {
      vi.useRealTimers();
    }
  });
});
