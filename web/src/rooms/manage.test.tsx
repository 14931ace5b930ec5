import { fireEvent, screen } from "@testing-library/react";
import type { Conversation } from "../lib/live";
import { conversation } from "../lib/live/testing";
import { AddPeopleDialog } from "./AddPeopleDialog";
import { ArchivedBar } from "./ArchivedBar";
import { launch, renderRoom, type MountedRoom } from "./testing";

let mounted: MountedRoom | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

describe("add people", () => {
  it("lists only people outside the room and adds the ones checked", async () => {
    const onClose = vi.fn();
    mounted = await renderRoom(
      <AddPeopleDialog kind="addPeople" conversation={launch} onClose={onClose} />,
      {
        routes: {
          "POST /api/rooms/r-1/members": {
            json: { ...launch, memberIds: ["m-me", "m-rina", "m-tomas"] },
          },
        },
      },
    );
    expect(screen.getByRole("dialog", { name: "Add people to #launch" })).toBeInTheDocument();
    expect(screen.getAllByRole("checkbox")).toHaveLength(1);
    expect(screen.queryByText("Rina Solberg")).toBeNull();
    const add = screen.getByRole("button", { name: "Add to room" });
    expect(add).toBeDisabled();
    fireEvent.click(screen.getByRole("checkbox", { name: /Tomás Ek/ }));
    fireEvent.click(add);
    expect(await screen.findByText("Added 1 person")).toBeInTheDocument();
    expect(mounted.fetch.requests.at(-1)?.body).toEqual({ memberIds: ["m-tomas"] });
    expect(onClose).toHaveBeenCalled();
  });

  it("says when everyone is already here", async () => {
    const full = { ...launch, memberIds: ["m-me", "m-rina", "m-tomas"], private: true };
    mounted = await renderRoom(
      <AddPeopleDialog kind="addPeople" conversation={full} onClose={vi.fn()} />,
    );
    expect(screen.getByText("Everyone in Atlas is already here.")).toBeInTheDocument();
    expect(
      screen.getByText(
        "This room is private: the people you add can read everything said in it. Add agents from Room details.",
      ),
    ).toBeInTheDocument();
  });
});

describe("the archived bar", () => {
  const archived: Conversation = { ...launch, archivedAt: "2026-01-01T00:00:00Z" };

  it("gives those allowed Restore, Move and Delete", async () => {
    mounted = await renderRoom(<ArchivedBar conversation={archived} />, {
      conversations: [archived],
      routes: { "POST /api/rooms/r-1/restore": { json: { ...launch, archivedAt: null } } },
    });
    expect(screen.getByText("This room is archived. Restore it to post.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    // The dialog is a chunk of its own, fetched when first opened.
    expect(await screen.findByRole("dialog", { name: "Delete #launch?" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    fireEvent.click(screen.getByRole("button", { name: "Restore" }));
    expect(await screen.findByText("Restored #launch")).toBeInTheDocument();
  });

  it.each([
    ["someone else's room", { ...archived, createdBy: "m-rina" }, ["room-archive"]],
    ["the feature off", archived, []],
  ])("shows the sentence alone for %s", async (_name, room, features) => {
    mounted = await renderRoom(<ArchivedBar conversation={room} />, { features });
    expect(screen.getByText("This room is archived. Restore it to post.")).toBeInTheDocument();
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("reads a deleted relay's conversation without actions", async () => {
    const relay = conversation({
      id: "d-relay",
      kind: "dm",
      purpose: "relay_dm",
      relay: null,
      archivedAt: "2026-01-01T00:00:00Z",
    });
    mounted = await renderRoom(<ArchivedBar conversation={relay} />);
    expect(
      screen.getByText("This relay was deleted. Your conversation with it is kept, read-only."),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button")).toBeNull();
  });
});
