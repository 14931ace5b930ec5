import { describe, expect, it } from "vitest";
import { member } from "../../lib/live/testing";
import { huddle, ME } from "../provider/testing";
import { huddleCounts, pickerGroups, type PickerInput } from "./people";

const people = [
  member({ id: ME, displayName: "Nelka Dev" }),
  member({ id: "m-ana", displayName: "Ana Lima" }),
  member({ id: "m-bo", displayName: "Bo Chen", handle: "bochen" }),
  member({ id: "m-cy", displayName: "Cy Park" }),
  member({ id: "a-ada", displayName: "Ada", kind: "agent" }),
];

const groups = (over: Partial<PickerInput>) =>
  pickerGroups({ people, viewerId: ME, chosen: [], query: "", counts: new Map(), ...over }).map(
    (g) => [g.label, g.people.map((m) => m.id)],
  );

describe("people picker", () => {
  it("counts huddles shared with the viewer, one per huddle", () => {
    const history = [
      huddle({ id: "1", people: [ME, "m-bo", "m-bo"] }),
      huddle({ id: "2", people: [ME, "m-bo", "m-cy"] }),
      huddle({ id: "3", people: ["m-ana", "m-cy"] }),
    ];
    expect([...huddleCounts(history, ME)]).toEqual([
      ["m-bo", 2],
      ["m-cy", 1],
    ]);
  });

  it.each<[string, Partial<PickerInput>, unknown]>([
    ["by name, without the viewer or agents", {}, [[null, ["m-ana", "m-bo", "m-cy"]]]],
    [
      "recent people first",
      {
        counts: new Map([
          ["m-cy", 3],
          ["m-bo", 1],
        ]),
      },
      [
        ["You huddle with", ["m-cy", "m-bo"]],
        ["Everyone", ["m-ana"]],
      ],
    ],
    [
      "one group while searching, by handle too",
      { query: "BOCH", counts: new Map([["m-bo", 1]]) },
      [[null, ["m-bo"]]],
    ],
    ["without those chosen", { chosen: ["m-ana", "m-bo"] }, [[null, ["m-cy"]]]],
    [
      "by who is in the conversation",
      { conversation: { place: "#design", memberIds: [ME, "m-bo"] } },
      [
        ["In #design", ["m-bo"]],
        ["Not in it: they join as guests", ["m-ana", "m-cy"]],
      ],
    ],
    ["nobody matching", { query: "zed" }, []],
  ])("%s", (_, over, expected) => {
    expect(groups(over)).toEqual(expected);
  });
});
