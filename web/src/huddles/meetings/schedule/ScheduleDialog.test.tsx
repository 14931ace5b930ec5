import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ReactNode } from "react";
import { useLive } from "../../../lib/live";
import { conversation, member } from "../../../lib/live/testing";
import { ME } from "../../provider/testing";
import { done, mountHuddles } from "../harness";
import { meeting } from "../testing";
import type { Meeting, MeetingCreate, ScheduleTarget } from "../types";
import { ScheduleDialog } from "./ScheduleDialog";

// 09:05 on Wednesday 16 December in New York, the tests' zone.
const NOW = new Date("2026-12-16T14:05:00Z");

const members = [
  member({ id: ME, displayName: "Nelka Dev" }),
  member({ id: "m-ana", displayName: "Ana Lima" }),
  member({ id: "m-bo", displayName: "Bo Chen" }),
];
const conversations = [conversation({ id: "r-design", name: "design", memberIds: [ME, "m-ana"] })];

// The server answers a create or an edit with the meeting as sent.
const asSaved = (body: unknown): Meeting => {
  const b = body as MeetingCreate;
  const start = Date.parse(b.startsAt);
  return meeting({
    ...b,
    id: "mt-new",
    roomId: b.roomId ?? "r-own",
    endsAt: new Date(start + b.durationMinutes * 60_000).toISOString(),
    invitees: (b.invite?.memberIds ?? []).map((memberId) => ({ memberId, response: "none" })),
  });
};

// The dialog opens on a loaded workspace, as it does in the app.
function Loaded({ children }: { children: ReactNode }) {
  return useLive((s) => s.conversations.size > 0) ? children : null;
}

let closed = 0;
function open(
  target: ScheduleTarget,
  routes: Record<string, unknown> = {},
  features?: string[],
  capabilities?: Record<string, unknown>,
) {
  const dialog = <ScheduleDialog target={target} onClose={() => closed++} />;
  const m = mountHuddles(<Loaded>{dialog}</Loaded>, {
    members,
    conversations,
    routes: { "POST /api/meetings": asSaved, ...routes },
    features,
    capabilities,
  });
  return m;
}

const click = async (name: string | RegExp, role = "button") =>
  act(async () => fireEvent.click(screen.getByRole(role, { name })));
const choose = async (select: string, option: string) => {
  await click(select);
  await click(option, "option");
};
const summary = () => document.querySelector(".hd-sched__summary")?.textContent;
const sentBody = (m: ReturnType<typeof open>, method: string, path: string) =>
  m.requests(method, path).at(-1)?.body as Record<string, unknown>;

beforeEach(() => {
  closed = 0;
  vi.useFakeTimers({ now: NOW, toFake: ["Date", "setInterval", "clearInterval"] });
});
afterEach(() => {
  cleanup();
  done();
  vi.useRealTimers();
});

describe("scheduling a new huddle", () => {
  it("goes from when to who and creates it in the room, telling the invited", async () => {
    const m = open({ roomId: "r-design" });
    await m.online();
    expect(screen.getByRole("dialog", { name: "Schedule a huddle" })).toBeTruthy();
    expect(screen.getByLabelText("Title")).toHaveValue("Huddle in #design");
    expect(summary()).toBe("Wednesday, December 16 9:45 AM–10:15 AM · 30 min");

    await click("Who's coming");
    expect(screen.getByText(/^It lives in #design: everyone there sees it/)).toBeTruthy();
    expect(screen.queryByRole("checkbox")).toBeNull();
    await click(/^Bo Chen/);
    expect(
      screen.getByText(
        "Bo Chen isn't in #design, so joins as a guest: in the call, without the conversation.",
      ),
    ).toBeTruthy();
    expect(screen.getByRole("checkbox", { name: /Notify everyone invited/ })).toBeChecked();
    expect(summary()).toBe("1 invited");

    await click("Schedule it");
    expect(sentBody(m, "POST", "/api/meetings")).toMatchObject({
      title: "Huddle in #design",
      startsAt: "2026-12-16T14:45:00.000Z",
      durationMinutes: 30,
      timeZone: "America/New_York",
      repeat: null,
      repeatUntil: null,
      remindMinutes: 10,
      notify: true,
      roomId: "r-design",
      invite: { memberIds: ["m-bo"] },
    });
    expect(
      screen.getByText(
        "Huddle in #design is on for today, 9:45–10:15. Everyone invited has been told.",
      ),
    ).toBeTruthy();
    expect(closed).toBe(1);
  });

  it("needs someone outside a conversation and names them in the title", async () => {
    const m = open({});
    await m.online();
    expect(screen.getByLabelText("Title")).toHaveValue("");
    await click("Who's coming");
    expect(
      screen.getByText(/^It gets its own conversation with you and the people you invite/),
    ).toBeTruthy();
    expect(summary()).toBe("Pick at least one person.");
    expect(screen.getByRole("button", { name: "Schedule it" })).toBeDisabled();

    await click(/^Ana Lima/);
    await click("Schedule it");
    const body = sentBody(m, "POST", "/api/meetings");
    expect(body).toMatchObject({ title: "Huddle with Ana Lima", invite: { memberIds: ["m-ana"] } });
    expect("roomId" in body).toBe(false);
  });

  it("sends a custom repetition with its first day and the end it was given", async () => {
    const m = open({ roomId: "r-design" });
    await m.online();
    await choose("Repeats", "Pick days");
    const days = within(screen.getByRole("group", { name: "Days" }));
    const wednesday = days.getByRole("button", { name: "We" });
    expect(wednesday).toBeDisabled();
    expect(wednesday).toHaveAttribute("title", "The first one is on this day");
    expect(wednesday).toHaveAttribute("aria-pressed", "true");
    await act(async () => fireEvent.click(days.getByRole("button", { name: "Fr" })));
    await choose("Ends", "For 4 weeks");
    expect(summary()).toContain("weekly on wednesdays and fridays");

    await click("Who's coming");
    await click("Schedule it");
    expect(sentBody(m, "POST", "/api/meetings")).toMatchObject({
      repeat: { kind: "weekly", days: [3, 5] },
      repeatUntil: "2027-01-13",
    });
  });

  it("shows a failed save and stays open", async () => {
    const failing = new Response(JSON.stringify({ error: "The room is archived." }), {
      status: 400,
    });
    const m = open({ roomId: "r-design" }, { "POST /api/meetings": failing });
    await m.online();
    await click("Who's coming");
    await click("Schedule it");
    expect(screen.getByText("The room is archived.")).toBeTruthy();
    expect(closed).toBe(0);
    expect(screen.getByRole("button", { name: "Schedule it" })).toBeEnabled();
  });

  it("refuses a start that has passed while the dialog was open", async () => {
    const m = open({ roomId: "r-design" });
    await m.online();
    await act(async () => {
      vi.setSystemTime(new Date("2026-12-16T14:46:00Z"));
      vi.advanceTimersByTime(15_000);
    });
    expect(summary()).toBe("That time has passed. Pick a later one.");
    expect(screen.getByRole("button", { name: "Who's coming" })).toBeDisabled();
  });
});

describe("the calendar and the slots", () => {
  it("moves the chosen day with the arrow keys, never before today", async () => {
    const m = open({ roomId: "r-design" });
    await m.online();
    const grid = screen.getByRole("grid");
    await act(async () => fireEvent.keyDown(grid, { key: "ArrowLeft" }));
    expect(summary()).toMatch(/^Wednesday, December 16 /);
    await act(async () => fireEvent.keyDown(grid, { key: "ArrowDown" }));
    expect(summary()).toMatch(/^Wednesday, December 23 /);
    await act(async () => fireEvent.keyDown(grid, { key: "ArrowRight" }));
    expect(summary()).toMatch(/^Thursday, December 24 /);
    expect(screen.getByRole("button", { name: /^Thursday, December 24, 2026/ })).toHaveFocus();
    await act(async () => fireEvent.keyDown(grid, { key: "ArrowUp" }));
    expect(summary()).toMatch(/^Thursday, December 17 /);
    for (const key of ["ArrowDown", "ArrowDown", "ArrowDown"]) {
      await act(async () => fireEvent.keyDown(grid, { key }));
    }
    expect(screen.getByText("January 2027")).toBeTruthy();
    expect(screen.getByRole("button", { name: /^Thursday, January 7, 2027/ })).toHaveFocus();
    await act(async () => fireEvent.keyDown(grid, { key: "ArrowUp" }));
    expect(screen.getByText("December 2026")).toBeTruthy();
    expect(screen.getByRole("button", { name: /^Tuesday, December 15, 2026/ })).toBeDisabled();
  });

  it("marks days and slots that another huddle takes", async () => {
    const other = meeting({
      id: "mt-9",
      title: "Standup",
      startsAt: "2026-12-17T15:00:00Z",
      endsAt: "2026-12-17T15:30:00Z",
    });
    const m = open({ roomId: "r-design" }, { "GET /api/meetings": [other] });
    await m.online();
    await click(/^Thursday, December 17, 2026, another huddle that day$/);
    expect(screen.getByRole("button", { name: "10:00 AM" })).toHaveAttribute(
      "title",
      "Overlaps Standup",
    );
    await click("10:00 AM");
    expect(summary()).toBe("Thursday, December 17 10:00 AM–10:30 AM · 30 min · overlaps Standup");
  });

  it("offers today's slots only after now, by part of the day", async () => {
    vi.setSystemTime(new Date("2026-12-16T18:10:00Z")); // 13:10
    const m = open({ roomId: "r-design" });
    await m.online();
    expect(screen.getByRole("tab", { name: "Morning" })).toBeDisabled();
    expect(screen.getByRole("tab", { name: "Afternoon" })).toHaveAttribute("aria-selected", "true");
    const times = within(screen.getByRole("group", { name: "Times" }));
    expect(times.getAllByRole("button").map((b) => b.textContent)).toEqual([
      "1:30 PM",
      "1:45 PM to 2:15 PM",
      "2:00 PM",
      "2:30 PM",
      "3:00 PM",
      "3:30 PM",
      "4:00 PM",
      "4:30 PM",
    ]);
    await click("Evening", "tab");
    await click("Today");
    expect(screen.getByRole("tab", { name: "Evening" })).toHaveAttribute("aria-selected", "true");
  });
});

describe("editing a huddle", () => {
  const edited = meeting({
    roomId: "r-design",
    hostId: ME,
    // Servers keep seconds: an unchanged time must not read as moved.
    startsAt: "2026-12-17T15:00:27.512Z",
    endsAt: "2026-12-17T15:30:27.512Z",
    timeZone: "America/New_York",
    invitees: [{ memberId: "m-bo", response: "yes" }],
  });

  it.each([
    ["a title change alone doesn't tell anyone", false, false],
    ["a new length ticks telling them", true, true],
  ])("%s", async (_, longer, ticked) => {
    const m = open(
      { meeting: edited },
      { "PATCH /api/meetings/mt-1": (b: unknown) => ({ ...edited, ...(b as object) }) },
    );
    await m.online();
    expect(screen.getByRole("dialog", { name: "Edit huddle" })).toBeTruthy();
    await act(async () =>
      fireEvent.change(screen.getByLabelText("Title"), { target: { value: "Design sync" } }),
    );
    if (longer) await choose("Length", "45 min");
    await click("Who's coming");
    const box = screen.getByRole("checkbox", {
      name: /Let everyone invited know about the change/,
    });
    expect((box as HTMLInputElement).checked).toBe(ticked);
    await click("Save");
    expect(sentBody(m, "PATCH", "/api/meetings/mt-1")).toMatchObject({
      title: "Design sync",
      startsAt: "2026-12-17T15:00:27.512Z",
      notify: ticked,
    });
    expect(m.requests("POST", "/api/meetings/mt-1/invitees")).toHaveLength(0);
    expect(screen.getByText(/^Saved Design sync\./)).toBeTruthy();
  });

  it("saves from the first step and uninvites whoever was taken off", async () => {
    const m = open(
      { meeting: edited },
      {
        "PATCH /api/meetings/mt-1": edited,
        "DELETE /api/meetings/mt-1/invitees/m-bo": { ...edited, invitees: [] },
      },
    );
    await m.online();
    await click("Who's coming");
    await click("Remove Bo Chen");
    await click(/^Wednesday|^Thursday/);
    await click("Save");
    expect(m.requests("DELETE", "/api/meetings/mt-1/invitees/m-bo")).toHaveLength(1);
    expect(closed).toBe(1);
  });
});

describe("who can join", () => {
  it.each([
    [{ huddleLinkGuests: true }, /^People without an account can ask to join/],
    [{}, /^An owner hasn't let people without an account in yet/],
  ])("with huddle links (%j)", async (capabilities, text) => {
    const m = open({ roomId: "r-design" }, {}, ["scheduled-huddles", "huddle-links"], capabilities);
    await m.online();
    await click("Who's coming");
    expect(screen.getByRole("radio", { name: "Invited and #design" })).toBeChecked();
    await click(/Anyone with the link/, "radio");
    expect(screen.getByText(text)).toBeTruthy();
    await click("Schedule it");
    expect(sentBody(m, "POST", "/api/meetings")).toMatchObject({ access: "link" });
  });
});
