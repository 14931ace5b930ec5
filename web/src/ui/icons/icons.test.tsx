import { render, screen } from "@testing-library/react";
import { Icon, IconStyleProvider } from "./Icon";
import { preloadIcons } from "./iconSet";
import { BASIC_GLYPH_COUNT, ROOM_GLYPHS } from "./glyphs";
import { RoomGlyph } from "./RoomGlyph";
import { LUCIDE } from "./lucideSet";

beforeAll(async () => {
  await preloadIcons();
});

describe("Icon", () => {
  it("names itself only when given a title", () => {
    const { container } = render(
      <>
        <Icon name="bell" title="Notifications" />
        <Icon name="bell" />
      </>,
    );
    expect(screen.getByRole("img", { name: "Notifications" })).toHaveAttribute("width", "16");
    expect(container.querySelectorAll("svg.pm-icon")[1]).toHaveAttribute("aria-hidden", "true");
  });

  it.each([
    ["inbox", "own drawing", 1, 0],
    ["bell", "lucide twice", 0, 2],
  ])("draws %s in duotone with its %s", (name, _how, ownPlanes, nested) => {
    const { container } = render(<Icon name={name as "bell"} />);
    const svg = container.querySelector("svg.pm-icon")!;
    expect(svg.querySelectorAll(":scope > path.pm-icon__plane")).toHaveLength(ownPlanes);
    expect(svg.querySelectorAll(":scope > svg")).toHaveLength(nested);
    if (nested) {
      expect(svg.querySelector(":scope > svg.pm-icon__plane")).toHaveAttribute(
        "fill",
        "currentColor",
      );
      expect(svg.querySelector(":scope > svg.pm-icon__detail")).toHaveAttribute(
        "stroke-width",
        "2",
      );
    }
  });

  it("draws plain outlines in the mono style", () => {
    const { container } = render(
      <IconStyleProvider style="mono">
        <Icon name="inbox" size={14} />
      </IconStyleProvider>,
    );
    const inner = container.querySelectorAll("svg.pm-icon > svg");
    expect(inner).toHaveLength(1);
    expect(inner[0]).toHaveAttribute("stroke-width", "1.8");
  });

  it("draws brands as logos and the agent mark as one path", () => {
    const { container } = render(
      <>
        <Icon name="github" />
        <Icon name="agent" />
      </>,
    );
    const [brand, agent] = container.querySelectorAll("svg.pm-icon");
    expect(brand).toHaveClass("pm-icon--brand");
    expect(agent!.querySelectorAll("path")).toHaveLength(1);
  });

  it("has a lucide drawing for every outline it names", () => {
    for (const [, , outline] of ROOM_GLYPHS) expect(LUCIDE[outline]).toBeDefined();
  });
});

describe("room glyphs", () => {
  it("has 83 glyphs with the basic set ending before the door", () => {
    expect(ROOM_GLYPHS).toHaveLength(83);
    expect(ROOM_GLYPHS[BASIC_GLYPH_COUNT]![0]).toBe("door");
    expect(new Set(ROOM_GLYPHS.map(([k]) => k)).size).toBe(83);
  });

  it.each([
    ["rocket", "rocket"],
    ["nonsense", "hash"],
    ["", "hash"],
    [null, "hash"],
  ])("draws %s as %s", (key, shown) => {
    const { container } = render(<RoomGlyph icon={key} />);
    const svg = container.querySelector("svg.pm-room-glyph")!;
    expect(svg).toHaveAttribute("data-glyph", shown);
    expect(svg).toHaveAttribute("width", "18");
    expect(svg.querySelector(".pm-room-glyph__shape")).toHaveAttribute("opacity", "0.35");
    expect(svg.querySelector(".pm-room-glyph__detail")).toHaveAttribute("stroke-width", "1.9");
  });
});
