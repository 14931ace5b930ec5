import { render } from "@testing-library/react";
import { ROOM_PALETTE, RoomTile, automaticColor, roomColor } from "./tile";

const hex = (name: string) => ROOM_PALETTE.find((p) => p.name === name)!.color;

describe("the room palette", () => {
  it("has 18 colours in order, the automatic ones first", () => {
    expect(ROOM_PALETTE).toHaveLength(18);
    expect(ROOM_PALETTE.slice(0, 8).map((p) => p.name)).toEqual([
      "sage",
      "periwinkle",
      "lilac",
      "pink",
      "amber",
      "sky",
      "leaf",
      "coral",
    ]);
    expect(ROOM_PALETTE[17]).toEqual({ name: "slate", color: "#94A3B8" });
  });
});

describe("the automatic colour", () => {
  // Expected values worked out apart from the code: h over UTF-16 units, wrapped to signed
  // 32 bits, then |h| mod 8. The negative hashes would give other colours if h were unsigned.
  it.each([
    ["", "sage"],
    ["a", "periwinkle"],
    ["r-1", "leaf"],
    ["c-general", "lilac"],
    ["room-000123456789", "periwinkle"],
    ["w-atlas-general-room", "sage"],
    ["🚀x", "sky"],
  ])("room id %j is %s", (id, name) => {
    expect(automaticColor(id)).toBe(hex(name));
  });

  it.each([
    [{ id: "c-general", color: "slate" }, "slate"],
    [{ id: "c-general", color: null }, "lilac"],
    [{ id: "c-general", color: "teal" }, "lilac"],
    [{ id: "c-general", color: 7 }, "lilac"],
  ])("a chosen palette name wins; anything else is automatic (%j)", (room, name) => {
    expect(roomColor(room)).toBe(hex(name));
  });
});

describe("RoomTile", () => {
  it.each([
    ["rocket", "rocket"],
    ["not-a-glyph", "hash"],
    [null, "hash"],
  ])("draws icon %j as the %s glyph on the room's colour", (icon, glyph) => {
    const { container } = render(<RoomTile room={{ id: "a", icon, color: "red" }} size={20} />);
    const tile = container.querySelector<HTMLElement>(".pm-room-tile")!;
    expect(tile.querySelector("svg")).toHaveAttribute("data-glyph", glyph);
    expect(tile.style.background).toBe("rgb(235, 116, 102)");
  });

  it("marks a private room with a lock and names itself only when given a title", () => {
    const { container, getByRole } = render(
      <>
        <RoomTile room={{ id: "p", private: true }} />
        <RoomTile room={{ id: "q" }} title="design" />
      </>,
    );
    const [priv, pub] = container.querySelectorAll(".pm-room-tile");
    expect(priv!.querySelector(".pm-room-tile__lock")).not.toBeNull();
    expect(priv).toHaveAttribute("aria-hidden", "true");
    expect(pub!.querySelector(".pm-room-tile__lock")).toBeNull();
    expect(getByRole("img", { name: "design" })).toBe(pub);
  });
});
