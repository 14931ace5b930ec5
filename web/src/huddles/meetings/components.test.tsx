import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { conversation, member } from "../../lib/live/testing";
import { huddle, joinAnswer, ME } from "../provider/testing";
import { done, mountHuddles } from "./harness";
import { JoinButton } from "./JoinButton";
import { useMeetings } from "./MeetingsProvider";
import { PeoplePicker } from "./PeoplePicker";
import { RsvpControl } from "./RsvpControl";
import { meeting } from "./testing";

const members = [
  member({ id: ME, displayName: "Nelka Dev" }),
  member({ id: "m-ana", displayName: "Ana Lima" }),
  member({ id: "m-bo", displayName: "Bo Chen" }),
];
const conversations = [conversation({ id: "r-design", name: "design" })];

afterEach(() => {
  cleanup();
  done();
});

describe("JoinButton", () => {
  const live = huddle({ id: "h-7", roomId: "r-design", meetingId: "mt-1" });
  const withHuddle = meeting({ huddleId: "h-7" });

  it.each([
    ["joins where the web view can carry a huddle", true, "Join", false],
    ["points to the phone where it can't", false, "Join on your phone", true],
  ])("%s", async (_, webrtc, label, disabled) => {
    const m = mountHuddles(<JoinButton meeting={meeting()} />, { members, conversations, webrtc });
    await m.online();
    const button = screen.getByRole("button", { name: label }) as HTMLButtonElement;
    expect(button.disabled).toBe(disabled);
  });

  it("joins through the meeting, then opens the huddle it is in", async () => {
    const m = mountHuddles(<JoinButton meeting={withHuddle} />, {
      members,
      conversations,
      routes: {
        "GET /api/huddles": { live: [live], ringing: [] },
        "POST /api/meetings/mt-1/join": joinAnswer(live),
      },
    });
    await m.online();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Join" })));
    expect(m.requests("POST", "/api/meetings/mt-1/join")).toHaveLength(1);
    expect(screen.getByRole("button", { name: "Open" })).toBeTruthy();
  });
});

describe("RsvpControl", () => {
  function Answer() {
    const { meetings } = useMeetings();
    const m = meetings.get("mt-1");
    return m ? <RsvpControl meeting={m} /> : null;
  }
  const invited = meeting({ invitees: [{ memberId: ME, response: "none" }], myResponse: "none" });

  it("sends the answer and shows it pressed", async () => {
    const m = mountHuddles(<Answer />, {
      members,
      conversations,
      routes: {
        "GET /api/meetings": [invited],
        "POST /api/meetings/mt-1/rsvp": { ...invited, myResponse: "maybe" },
      },
    });
    await m.online();
    const pressed = () =>
      screen.getAllByRole("button").filter((b) => b.getAttribute("aria-pressed") === "true");
    expect(pressed()).toEqual([]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Maybe" })));
    expect(m.requests("POST", "/api/meetings/mt-1/rsvp").map((r) => r.body)).toEqual([
      { response: "maybe" },
    ]);
    expect(pressed().map((b) => b.textContent)).toEqual(["Maybe"]);
  });

  it("shows a failure", async () => {
    const m = mountHuddles(<Answer />, {
      members,
      conversations,
      routes: {
        "GET /api/meetings": [invited],
        "POST /api/meetings/mt-1/rsvp": new Response(JSON.stringify({ error: "It's over." }), {
          status: 409,
        }),
      },
    });
    await m.online();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Going" })));
    expect(screen.getByRole("alert").textContent).toBe("It's over.");
  });
});

describe("PeoplePicker", () => {
  function Pick() {
    const [chosen, setChosen] = useState<string[]>([]);
    return <PeoplePicker chosen={chosen} onChange={setChosen} counts={new Map()} />;
  }

  it("picks the first match with Enter and takes the last chip back with Backspace", async () => {
    const m = mountHuddles(<Pick />, { members, conversations });
    await m.online();
    const field = screen.getByRole("searchbox", { name: "Search people by name" });
    fireEvent.change(field, { target: { value: "bo" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(screen.getByRole("button", { name: "Remove Bo Chen" })).toBeTruthy();
    const again = screen.getByRole("searchbox", { name: "Add someone else" });
    fireEvent.change(again, { target: { value: "zed" } });
    expect(screen.getByText("Nobody called “zed”.")).toBeTruthy();
    fireEvent.change(again, { target: { value: "" } });
    fireEvent.keyDown(again, { key: "Backspace" });
    expect(screen.queryByRole("button", { name: "Remove Bo Chen" })).toBeNull();
  });
});
