import { describe, expect, it } from "vitest";
import { INITIAL_VIEW, type MediaView, type VideoFeed } from "../media/view";
import { ME, huddle } from "../provider/testing";
import {
  agentTileLabel,
  agentTiles,
  gridColumns,
  peopleTiles,
  personTileLabel,
  screenOrder,
  splitScreens,
  type ScreenMode,
  type WindowLayout,
} from "./rules";

const NAMES: Record<string, string> = {
  [ME]: "Nelka Dev",
  "m-ana": "Ana Lima",
  "m-bo": "Bo Tran",
  "m-cy": "Cy Moss",
  "a-ada": "Ada",
};
const nameOf = (id: string) => NAMES[id] ?? id;

const live = (over: Partial<MediaView> = {}): MediaView => ({
  ...INITIAL_VIEW,
  phase: "live",
  present: [ME, "m-ana"],
  ...over,
});

describe("gridColumns", () => {
  it.each<[number, WindowLayout, number]>([
    [1, "floating", 1],
    [2, "floating", 2],
    [3, "floating", 2],
    [4, "floating", 2],
    [5, "floating", 3],
    [9, "floating", 3],
    [14, "floating", 3],
    [5, "own", 3],
    [3, "own", 2],
    [2, "expanded", 2],
    [3, "expanded", 3],
    [4, "expanded", 2],
    [5, "expanded", 3],
    [6, "expanded", 3],
    [7, "expanded", 4],
    [9, "expanded", 4],
    [30, "expanded", 4],
    [0, "floating", 1],
  ])("%i tiles %s → %i", (tiles, layout, columns) => {
    expect(gridColumns(tiles, layout)).toBe(columns);
  });
});

const screen = (sid: string, local = false): VideoFeed => ({
  memberId: local ? ME : `m-${sid}`,
  source: "screen",
  sid,
  local,
});

describe("screens", () => {
  it("keeps the order first seen, appending new screens and dropping gone ones", () => {
    const camera: VideoFeed = { memberId: "m-ana", source: "camera", sid: "cam", local: false };
    expect(screenOrder(["b", "a"], [screen("a"), screen("c"), camera, screen("b")])).toEqual([
      "b",
      "a",
      "c",
    ]);
    expect(screenOrder(["b", "a", "c"], [screen("c"), screen("a")])).toEqual(["a", "c"]);
  });

  it.each<[string, string[], VideoFeed[], ScreenMode, string[], string[]]>([
    ["one screen is big", ["a"], [screen("a")], { kind: "auto" }, ["a"], []],
    ["none", [], [], { kind: "all" }, [], []],
    [
      "the newest remote screen when nothing is picked",
      ["a", "b"],
      [screen("a"), screen("b")],
      { kind: "auto" },
      ["b"],
      ["a"],
    ],
    [
      "a remote screen over the user's own, even when the own one is newer",
      ["a", "mine"],
      [screen("a"), screen("mine", true)],
      { kind: "auto" },
      ["a"],
      ["mine"],
    ],
    [
      "the picked screen while it is shared",
      ["a", "b", "c"],
      [screen("a"), screen("b"), screen("c")],
      { kind: "one", sid: "a" },
      ["a"],
      ["b", "c"],
    ],
    [
      "the newest remote again when the picked one stops",
      ["a", "b", "c"],
      [screen("a"), screen("b"), screen("c", true)],
      { kind: "one", sid: "gone" },
      ["b"],
      ["a", "c"],
    ],
    [
      "side by side in the all mode",
      ["a", "b"],
      [screen("a"), screen("b")],
      { kind: "all" },
      ["a", "b"],
      [],
    ],
  ])("%s", (_, order, feeds, mode, big, thumbs) => {
    expect(splitScreens(order, feeds, mode)).toEqual({ big, thumbs });
  });
});

describe("peopleTiles", () => {
  const h = huddle({
    participants: [{ memberId: "m-ana" }, { memberId: ME }, { memberId: "m-bo" }],
    ringing: ["m-cy", "m-bo"],
    guests: ["m-bo"],
    webGuests: [{ id: "g-1", identity: "guest:g-1", name: "Vera" }],
  });

  it("puts the user first, then participants, link guests and those rung who aren't in", () => {
    const tiles = peopleTiles(h, live(), ME, nameOf);
    expect(tiles.map((t) => [t.name, t.state, t.guest, t.you])).toEqual([
      ["Nelka Dev", "here", null, true],
      ["Ana Lima", "here", null, false],
      ["Bo Tran", "joining", "member", false],
      ["Vera", "joining", "link", false],
      ["Cy Moss", "ringing", null, false],
    ]);
    expect(tiles[3]?.webGuestId).toBe("g-1");
  });

  it("marks nobody joining before the media is live", () => {
    const tiles = peopleTiles(h, { ...live(), phase: "connecting" }, ME, nameOf);
    expect(tiles.map((t) => t.state)).toEqual(["here", "here", "here", "here", "ringing"]);
  });

  it("reads muted, speaking and the camera from the media, and the user's mute from its own flag", () => {
    const camera: VideoFeed = { memberId: "m-ana", source: "camera", sid: "c1", local: false };
    const tiles = peopleTiles(
      h,
      live({
        muted: true,
        silent: ["m-ana"],
        speaking: ["m-ana", "m-cy"],
        videos: [screen("s1"), camera],
      }),
      ME,
      nameOf,
    );
    expect(tiles[0]).toMatchObject({ muted: true, speaking: false, camera: null });
    expect(tiles[1]).toMatchObject({ muted: true, speaking: true, camera });
    expect(tiles[4]).toMatchObject({ muted: false, speaking: false });
  });

  it.each([
    [{ state: "here", speaking: false, muted: false }, "Ana Lima"],
    [{ state: "here", speaking: true, muted: true }, "Ana Lima, speaking, muted"],
    [{ state: "joining", speaking: false, muted: true }, "Ana Lima, joining, muted"],
    [{ state: "ringing", speaking: false, muted: false }, "Ana Lima, ringing"],
  ] as const)("names a tile %o as %s", (over, label) => {
    const [tile] = peopleTiles(huddle(), live(), "m-ana", nameOf);
    expect(personTileLabel({ ...tile!, ...over })).toBe(label);
  });
});

describe("agentTiles", () => {
  const h = huddle({
    participants: [{ memberId: ME }],
    agents: [
      { agentId: "a-ada", addedBy: ME, connected: true },
      { agentId: "m-cy", addedBy: "m-ana", connected: true },
    ],
  });
  const bridge = (status: "starting" | "live") => ({
    agentId: "a-ada",
    huddleId: h.id,
    status,
    error: null,
  });

  it.each([
    ["connected and its bridge live", [bridge("live")], "Ada, agent, listening, added by you"],
    ["its own bridge still starting", [bridge("starting")], "Ada, agent, joining, added by you"],
  ])("%s", (_, bridges, label) => {
    expect(agentTileLabel(agentTiles(h, bridges, live(), ME, nameOf)[0]!)).toBe(label);
  });

  it("is joining while the record says not connected, speaking from the media, named by the adder", () => {
    const other = agentTiles(
      huddle({ agents: [{ agentId: "a-ada", addedBy: "m-ana", connected: false }] }),
      [],
      live(),
      ME,
      nameOf,
    );
    expect(agentTileLabel(other[0]!)).toBe("Ada, agent, joining, added by Ana");
    const speaking = agentTiles(h, [], live({ speaking: ["m-cy"] }), ME, nameOf);
    expect(agentTileLabel(speaking[1]!)).toBe("Cy Moss, agent, speaking, added by Ana");
  });

  it("keeps agents out of the people tiles", () => {
    const tiles = peopleTiles(
      huddle({ participants: [{ memberId: ME }, { memberId: "a-ada" }], agents: h.agents }),
      live(),
      ME,
      nameOf,
    );
    expect(tiles.map((t) => t.identity)).toEqual([ME]);
  });
});
