import { act, cleanup, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { setFetch } from "../../lib/api/http";
import { meeting } from "../meetings/testing";
import { useGuestTools } from "../provider";
import { useHuddleMeeting } from "./meeting";
import { ME, mountHuddles } from "./testing";

/** What the window's More and the knock panel get from the guest tools. */
function Tools() {
  const tools = useGuestTools(useHuddleMeeting());
  return (
    <output>
      {JSON.stringify({ canManage: tools.canManage, link: tools.link, open: tools.linkOpen })}
    </output>
  );
}

const shown = () => JSON.parse(screen.getByRole("status").textContent!);

afterEach(() => {
  cleanup();
  setFetch(null);
});

const linked = meeting({
  id: "mt-1",
  hostId: "m-ana",
  link: "https://team.example.com/j/abc",
  access: "link",
  linkGuests: true,
});

describe("the window's meeting", () => {
  it.each([
    ["listed by the meetings layer", { "GET /api/meetings": [linked] }],
    [
      "fetched when no longer listed",
      { "GET /api/meetings": [], "GET /api/meetings/mt-1": linked },
    ],
  ])("gives the meeting's link when %s", async (_, routes) => {
    const mounted = mountHuddles(<Tools />, {
      features: ["scheduled-huddles"],
      meetings: true,
      huddle: { meetingId: "mt-1" },
      routes,
    });
    await mounted.join();
    await act(async () => {});
    expect(shown()).toEqual({ canManage: true, link: linked.link, open: true });
  });

  it("lets the meeting's host manage a huddle outside their conversations", async () => {
    const mounted = mountHuddles(<Tools />, {
      features: ["scheduled-huddles"],
      meetings: true,
      conversations: [],
      huddle: { meetingId: "mt-1" },
      routes: { "GET /api/meetings": [{ ...linked, hostId: ME, access: "invited" }] },
    });
    await mounted.join();
    await act(async () => {});
    expect(shown()).toEqual({ canManage: true, link: linked.link, open: false });
  });

  it("has no link without a meeting", async () => {
    const mounted = mountHuddles(<Tools />, { meetings: true });
    await mounted.join();
    expect(shown()).toEqual({ canManage: true, link: null, open: false });
  });
});
