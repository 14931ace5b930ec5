// @vitest-environment node
import { describe, expect, it } from "vitest";
import { INITIAL_VIEW, type MediaView } from "../media/view";
import { huddle } from "../provider/testing";
import { ringingNames, statusLineOf, type StatusInput, type StatusLine } from "./status";

const live: MediaView = { ...INITIAL_VIEW, phase: "live" };
const base: StatusInput = { rejoining: false, view: live, aloneLeft: null, ringing: [], people: 2 };

describe("statusLineOf", () => {
  it.each<[string, Partial<StatusInput>, StatusLine | null]>([
    ["nothing to say", {}, null],
    ["rejoining", { rejoining: true, aloneLeft: 5 }, { text: "Reconnecting…", tone: "warning" }],
    [
      "media reconnecting",
      { view: { ...live, phase: "reconnecting", error: "x" } },
      { text: "Reconnecting…", tone: "warning" },
    ],
    ["no media yet", { view: null }, { text: "Connecting…", tone: "normal" }],
    [
      "connecting",
      { view: { ...live, phase: "connecting" }, aloneLeft: 3 },
      { text: "Connecting…", tone: "normal" },
    ],
    [
      "alone, ahead of an error",
      { aloneLeft: 42, view: { ...live, error: "Lost." }, people: 1 },
      { text: "You're the only one here. Leaving in 42 s.", tone: "warning", stay: true },
    ],
    [
      "an error, ahead of ringing",
      { view: { ...live, error: "The camera is in use." }, ringing: ["Ana Lima"] },
      { text: "The camera is in use.", tone: "error" },
    ],
    [
      "ringing one, by first name",
      { ringing: ["Ana Lima"], people: 1 },
      { text: "Ringing Ana…", tone: "normal" },
    ],
    ["ringing several", { ringing: ["Ana", "Bo"] }, { text: "Ringing 2 people…", tone: "normal" }],
    ["on one's own", { people: 1 }, { text: "Waiting for others to join", tone: "normal" }],
  ])("%s", (_, over, line) => {
    expect(statusLineOf({ ...base, ...over })).toEqual(line);
  });

  it("rings only those who aren't in yet", () => {
    const h = huddle({ participants: [{ memberId: "m-ana" }], ringing: ["m-ana", "m-bo"] });
    expect(ringingNames(h, (id) => id.toUpperCase())).toEqual(["M-BO"]);
  });
});
