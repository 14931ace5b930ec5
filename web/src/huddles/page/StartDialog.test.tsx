import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { conversation, member } from "../../lib/live/testing";
import { done, mountHuddles } from "../meetings/harness";
import { huddle, joinAnswer, ME } from "../provider/testing";
import { StartDialog } from "./StartDialog";

const members = [
  member({ id: ME, displayName: "Nelka Dev" }),
  member({ id: "m-ana", displayName: "Ana Lima" }),
  member({ id: "m-bo", displayName: "Bo Chen" }),
  member({ id: "m-cy", displayName: "Cy Park" }),
];
// A group DM of the same people but archived, and a DM with one more person.
const conversations = [
  conversation({ id: "r-design", name: "design", memberIds: [ME, "m-ana", "m-bo"] }),
  conversation({ id: "r-ops", name: "ops", private: true, memberIds: [ME] }),
  conversation({
    id: "d-old",
    kind: "dm",
    memberIds: [ME, "m-bo", "m-ana"],
    archivedAt: "2026-01-01",
  }),
  conversation({ id: "d-three", kind: "dm", memberIds: [ME, "m-bo", "m-ana", "m-cy"] }),
  conversation({ id: "d-pair", kind: "dm", memberIds: ["m-bo", ME, "m-ana"] }),
];

afterEach(() => {
  cleanup();
  done();
});

async function open(routes: Record<string, unknown> = {}) {
  const closed: string[] = [];
  const m = mountHuddles(<StartDialog counts={new Map()} onClose={() => closed.push("x")} />, {
    members,
    conversations,
    routes: {
      "POST /api/huddles": (body: { roomId: string }) =>
        joinAnswer(huddle({ id: `h-${body.roomId}`, roomId: body.roomId })),
      ...routes,
    },
  });
  await m.online();
  return { ...m, closed };
}

const pick = (name: string) =>
  fireEvent.click(screen.getByRole("button", { name: new RegExp(name) }));
const startNow = () => screen.getByRole("button", { name: "Start now" });

describe("StartDialog", () => {
  it("rings people in their direct message, chosen in any order", async () => {
    const m = await open();
    expect((startNow() as HTMLButtonElement).disabled).toBe(true);
    pick("Bo Chen");
    pick("Ana Lima");
    expect(screen.getByText("Rings Bo and Ana now.")).toBeTruthy();
    await act(async () => fireEvent.click(startNow()));
    expect(m.requests("POST", "/api/dms")).toHaveLength(0);
    expect(m.requests("POST", "/api/huddles").map((r) => r.body)).toEqual([
      { roomId: "d-pair", client: "desktop" },
    ]);
    expect(m.closed).toHaveLength(1);
  });

  it("opens a direct message when there is none with exactly those people", async () => {
    const m = await open({
      "POST /api/dms": conversation({ id: "d-new", kind: "dm", memberIds: [ME, "m-cy"] }),
    });
    pick("Cy Park");
    await act(async () => fireEvent.click(startNow()));
    expect(m.requests("POST", "/api/dms").map((r) => r.body)).toEqual([{ memberIds: ["m-cy"] }]);
    expect(m.requests("POST", "/api/huddles").map((r) => r.body)).toEqual([
      { roomId: "d-new", client: "desktop" },
    ]);
  });

  it("shows a failure to open the direct message and stays open", async () => {
    const failing = new Response(JSON.stringify({ error: "Cy can't be messaged." }), {
      status: 403,
    });
    const m = await open({ "POST /api/dms": failing });
    pick("Cy Park");
    await act(async () => fireEvent.click(startNow()));
    expect(screen.getByRole("alert").textContent).toBe("Cy can't be messaged.");
    expect(m.requests("POST", "/api/huddles")).toHaveLength(0);
    expect(m.closed).toHaveLength(0);
  });

  it("joins the huddle already live in the chosen room", async () => {
    const live = huddle({ id: "h-live", roomId: "r-design" });
    const m = await open({
      "GET /api/huddles": { live: [live], ringing: [] },
      "POST /api/huddles/h-live/join": joinAnswer(live),
    });
    fireEvent.click(screen.getByRole("tab", { name: "In a room" }));
    pick("design");
    expect(screen.getByText("Everyone in #design can join.")).toBeTruthy();
    expect(screen.getByText("Huddle live now: you'll join it")).toBeTruthy();
    await act(async () => fireEvent.click(startNow()));
    expect(m.requests("POST", "/api/huddles/h-live/join")).toHaveLength(1);
    expect(m.requests("POST", "/api/huddles")).toHaveLength(0);
  });

  it("lists the rooms by name with their size, and filters them", async () => {
    await open();
    fireEvent.click(screen.getByRole("tab", { name: "In a room" }));
    const rooms = screen.getByRole("list", { name: "Rooms" });
    expect(rooms.textContent).toBe("design3 membersops1 member");
    fireEvent.change(screen.getByRole("searchbox", { name: "Search your rooms" }), {
      target: { value: "zz" },
    });
    expect(screen.getByText("No room matches.")).toBeTruthy();
  });
});
