import { screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { conversation } from "../lib/live/testing";
import { mountInWorkspace, restoreFetch } from "../messages/actions/testWorkspace";
import { EditRoomDialog } from "./EditRoomDialog";
import { ROOM_PALETTE, automaticColor } from "./tile";

afterEach(restoreFetch);
vi.setConfig({ testTimeout: 15_000 });

const DESIGN = conversation({
  id: "r-design",
  name: "design",
  topic: "Pixels",
  icon: "palette",
  color: null,
});

async function openEdit(features: string[], routes = {}, room = DESIGN) {
  const onClose = vi.fn();
  const mounted = await mountInWorkspace(
    <EditRoomDialog kind="editRoom" conversation={room} onClose={onClose} />,
    { features, conversations: [room], routes },
  );
  const dialog = screen.getByRole("dialog", { name: `Edit #${room.name}` });
  return { ...mounted, dialog, onClose };
}

const patchBody = (fetch: { requests: { method: string; body: unknown }[] }) =>
  fetch.requests.find((r) => r.method === "PATCH")?.body;

describe("Edit room", () => {
  it("without room icons: narrow, says the server needs an update, sends name and topic", async () => {
    const { dialog, fetch, onClose } = await openEdit([], {
      "PATCH /api/rooms/r-design": { json: { ...DESIGN, name: "design-team" } },
    });
    expect(dialog.style.width).toBe("460px");
    expect(
      within(dialog).getByText(
        "Icons can't be changed yet: team.example.com needs a server update.",
      ),
    ).toBeInTheDocument();
    expect(within(dialog).queryByRole("radiogroup")).toBeNull();

    const name = within(dialog).getByRole("textbox", { name: "Name" });
    await userEvent.type(name, "-team");
    expect(within(dialog).getByText("People and agents mention it as #design-team.")).toBeVisible();
    await userEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(patchBody(fetch)).toEqual({ name: "design-team", topic: "Pixels" });
    expect(await screen.findByText("Room updated")).toBeInTheDocument();
    expect(onClose).toHaveBeenCalled();
  });

  it("with room-icons only: the basic glyphs, arrow keys by one and by a row, icon sent when changed", async () => {
    const { dialog, fetch } = await openEdit(["room-icons"], {
      "PATCH /api/rooms/r-design": { json: DESIGN },
    });
    expect(dialog.style.width).toBe("880px");
    const grid = within(dialog).getByRole("radiogroup", { name: "Room icon" });
    const cells = within(grid).getAllByRole("radio");
    expect(cells).toHaveLength(25);
    expect(within(grid).queryByRole("radio", { name: "Door" })).toBeNull();
    expect(within(dialog).queryByRole("radiogroup", { name: "Room colour" })).toBeNull();

    // Design (index 8) is chosen; Down moves a row of 9, Left one back.
    const chosen = within(grid).getByRole("radio", { checked: true });
    expect(chosen).toHaveAccessibleName("Design");
    chosen.focus();
    await userEvent.keyboard("{ArrowDown}");
    expect(within(grid).getByRole("radio", { checked: true })).toHaveAccessibleName("Events");
    expect(document.activeElement).toHaveAccessibleName("Events");
    await userEvent.keyboard("{ArrowLeft}");
    expect(document.activeElement).toHaveAccessibleName("People");

    await userEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(patchBody(fetch)).toEqual({ name: "design", topic: "Pixels", icon: "users" });
  });

  it("with room-appearance: every glyph and the colours; a colour change alone sends the colour", async () => {
    const { dialog, fetch } = await openEdit(["room-icons", "room-appearance"], {
      "PATCH /api/rooms/r-design": { json: DESIGN },
    });
    expect(within(dialog).getAllByRole("radio", { name: /./ }).length).toBe(83 + 19);
    const colours = within(dialog).getByRole("radiogroup", { name: "Room colour" });
    const automatic = within(colours).getByRole("radio", { name: "Automatic" });
    expect(automatic).toBeChecked();
    expect(automatic).toHaveAttribute(
      "title",
      "Automatic: picked from the room, the same on every device",
    );
    expect(automatic.style.background).toBe(hexToRgb(automaticColor("r-design")));
    expect(
      within(colours)
        .getAllByRole("radio")
        .slice(1)
        .map((b) => b.title),
    ).toEqual(ROOM_PALETTE.map((p) => p.name[0]!.toUpperCase() + p.name.slice(1)));

    await userEvent.click(within(colours).getByRole("radio", { name: "Indigo" }));
    // The preview follows the draft: its tiles take the chosen colour.
    const preview = within(dialog).getByRole("complementary", { name: "Preview" });
    for (const tile of preview.querySelectorAll<HTMLElement>(".pm-room-tile")) {
      expect(tile.style.background).toBe(hexToRgb("#7F86F0"));
    }
    expect(preview.querySelectorAll(".pm-room-tile")).toHaveLength(4);
    await userEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(patchBody(fetch)).toEqual({ name: "design", topic: "Pixels", color: "indigo" });
  });

  it("resets to the hash and the automatic colour, and can't reset what is already default", async () => {
    const { dialog, fetch } = await openEdit(
      ["room-icons", "room-appearance"],
      { "PATCH /api/rooms/r-gold": { json: DESIGN } },
      conversation({ id: "r-gold", name: "gold", icon: "trophy", color: "gold" }),
    );
    const reset = within(dialog).getByRole("button", { name: "Reset to default" });
    await userEvent.click(reset);
    expect(reset).toBeDisabled();
    expect(within(dialog).getByRole("radio", { name: "Hash" })).toBeChecked();
    expect(within(dialog).getByRole("radio", { name: "Automatic" })).toBeChecked();
    await userEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(patchBody(fetch)).toEqual({ name: "gold", topic: "", icon: "hash", color: null });
  });

  it("refuses names with other characters, and shows the server's refusal under the name", async () => {
    const { dialog, onClose } = await openEdit([], {
      "PATCH /api/rooms/r-design": {
        status: 409,
        json: { error: "There's already a room called #ops." },
      },
    });
    const name = within(dialog).getByRole("textbox", { name: "Name" });
    const save = within(dialog).getByRole("button", { name: "Save" });
    await userEvent.clear(name);
    await userEvent.type(name, "Ops Team");
    expect(within(dialog).getByRole("alert")).toHaveTextContent(
      "Lowercase letters, numbers and dashes only.",
    );
    expect(save).toBeDisabled();
    await userEvent.clear(name);
    await userEvent.type(name, "ops");
    await userEvent.click(save);
    expect(await within(dialog).findByRole("alert")).toHaveTextContent(
      "There's already a room called #ops.",
    );
    expect(save).toBeEnabled();
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.type(name, "2");
    expect(within(dialog).queryByRole("alert")).toBeNull();
  });
});

function hexToRgb(hex: string): string {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
}
