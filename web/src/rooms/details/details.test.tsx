import { fireEvent, screen, within } from "@testing-library/react";
import { ConversationSlotsProvider } from "../../conversation/slots";
import type { Conversation } from "../../lib/live";
import { launch, renderRoom, type MountedRoom } from "../testing";
import { RoomDetailsDialog } from "./RoomDetailsDialog";

let mounted: MountedRoom | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

const secret: Conversation = {
  ...launch,
  id: "r-2",
  name: "secret",
  private: true,
  createdBy: "m-rina",
  memberIds: ["m-me", "m-rina", "m-tomas"],
  agents: [
    { memberId: "a-scout", visibleFrom: null, addedBy: "m-me" },
    { memberId: "a-gone", visibleFrom: null, addedBy: "m-rina" },
  ] as unknown as Conversation["agents"],
};

const details = (room: Conversation, tab?: string, tabs?: Record<string, () => string>) => (
  <RoomDetailsDialog
    kind="roomDetails"
    conversation={room}
    tab={tab}
    onClose={vi.fn()}
    tabs={tabs}
  />
);

describe("room details", () => {
  it("lets the creator remove others but not themselves", async () => {
    mounted = await renderRoom(details(launch), {
      routes: {
        "DELETE /api/rooms/r-1/members/m-rina": { json: { ...launch, memberIds: ["m-me"] } },
      },
    });
    const people = screen.getByRole("region", { name: "People" });
    expect(within(people).getByText("Nelka Dev · you")).toBeInTheDocument();
    expect(within(people).getByText("creator")).toBeInTheDocument();
    expect(within(people).queryByRole("button", { name: "Remove Nelka Dev" })).toBeNull();
    fireEvent.click(within(people).getByRole("button", { name: "Remove Rina Solberg" }));
    expect(await screen.findByText("Removed Rina from #launch")).toBeInTheDocument();
    // The answer went into the store, and the dialog reads the store.
    expect(within(people).queryByText("Rina Solberg")).toBeNull();
    expect(screen.getByText(/Public room/)).toBeInTheDocument();
    expect(
      screen.getByText(
        "Agents aren't added to public rooms: mention any agent shared with you and it works here.",
      ),
    ).toBeInTheDocument();
  });

  it("tells others who can remove people, and removes only the agents they added", async () => {
    mounted = await renderRoom(details(secret), {
      conversations: [secret],
      routes: { "DELETE /api/rooms/r-2/agents/a-scout": { json: { ...secret, agents: [] } } },
    });
    expect(
      screen.getByText(
        "The room's creator or a workspace owner can remove people. Anyone can leave.",
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /^Remove (Rina|Tomás)/ })).toBeNull();
    const agents = screen.getByRole("region", { name: "Agents" });
    expect(within(agents).getByText("Reads everything here · added by you")).toBeInTheDocument();
    expect(within(agents).getByText("Removed agent")).toBeInTheDocument();
    expect(within(agents).queryByRole("button", { name: "Remove Removed agent" })).toBeNull();
    fireEvent.click(within(agents).getByRole("button", { name: "Remove Scout" }));
    expect(
      await screen.findByText("Scout left #secret. It can't read it any more."),
    ).toBeInTheDocument();
    expect(
      screen.getByText("If you leave, someone in it has to add you back."),
    ).toBeInTheDocument();
  });

  it("offers Add an agent only when the bring-in dialog is there", async () => {
    mounted = await renderRoom(
      <ConversationSlotsProvider
        value={{ bringInAgent: () => <div role="dialog" aria-label="Bring in" /> }}
      >
        {details(secret)}
      </ConversationSlotsProvider>,
      { conversations: [secret] },
    );
    fireEvent.click(screen.getByRole("button", { name: "Add an agent" }));
    expect(screen.getByRole("dialog", { name: "Bring in" })).toBeInTheDocument();
  });

  it("opens a follow service on Follows, and leaves out tabs whose feature is off", async () => {
    const tabs = { follows: () => "Follows here", github: () => "GitHub here" };
    mounted = await renderRoom(details(launch, "sentry", tabs), {
      features: ["room-archive", "feeds"],
    });
    expect(screen.getAllByRole("tab").map((t) => t.textContent)).toEqual(["About", "Follows"]);
    expect(screen.getByRole("tab", { name: "Follows" })).toHaveAttribute("aria-selected", "true");
    expect(screen.getByText("Follows here")).toBeInTheDocument();
  });

  it("asks before leaving, then leaves", async () => {
    mounted = await renderRoom(details(launch), {
      routes: { "POST /api/rooms/r-1/leave": { json: {} } },
    });
    fireEvent.click(screen.getByRole("button", { name: "Leave room" }));
    const ask = screen.getByRole("dialog", { name: "Leave #launch" });
    fireEvent.click(within(ask).getByRole("button", { name: "Leave room" }));
    expect(await screen.findByText("You left #launch")).toBeInTheDocument();
    expect(mounted.asked()).toEqual(["POST /api/rooms/r-1/leave"]);
  });
});
