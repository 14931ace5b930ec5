// @vitest-environment node
import { describe, expect, it } from "vitest";
import { conversation, member } from "../../lib/live/testing";
import { ME, huddle } from "../provider/testing";
import type { Huddle } from "../types";
import {
  GUEST_NOTE,
  cardList,
  endedLines,
  entryTitle,
  huddleLength,
  huddleNames,
  liveHeading,
  markerTitle,
  ringLines,
  ringingPhrase,
} from "./texts";

const members = new Map(
  [
    member({ id: ME, displayName: "Nelka Dev" }),
    member({ id: "m-ana", displayName: "Ana Lima" }),
    member({ id: "m-bo", displayName: "Bo Sand" }),
    member({ id: "m-cy", displayName: "Cy Park" }),
    member({ id: "m-dee", displayName: "Dee Ray" }),
    member({ id: "m-eli", displayName: "Eli Moss" }),
    member({ id: "a-ada", kind: "agent", displayName: "Ada" }),
    member({ id: "a-kit", kind: "agent", displayName: "Kit" }),
  ].map((m) => [m.id, m]),
);

const people = (...ids: string[]) => ids.map((memberId) => ({ memberId }));

describe("names of people in a huddle", () => {
  it.each([
    [[], "nobody"],
    [[ME], "you"],
    [["m-ana"], "Ana"],
    [["m-ana", ME], "Ana and you"],
    [[ME, "m-ana", "m-bo"], "Ana, Bo and you"],
    [["m-ana", "m-bo", "m-cy", ME], "Ana, Bo and 2 others"],
    [["m-ana", "m-ana"], "Ana"],
    [["m-gone"], "Someone"],
  ])("%j reads %s", (ids, text) => {
    expect(huddleNames({ participants: people(...ids) }, members, ME)).toBe(text);
  });
});

describe("lengths", () => {
  const at = (seconds: number) =>
    new Date(Date.UTC(2026, 11, 16, 10) + seconds * 1000).toISOString();
  it.each([
    [0, "0 s"],
    [59, "59 s"],
    [60, "1 min"],
    [3599, "59 min"],
    [3600, "1 h"],
    [3600 + 5 * 60 + 30, "1 h 5 min"],
    [2 * 3600 + 59, "2 h"],
  ])("%i seconds read %s", (seconds, text) => {
    expect(huddleLength(at(0), at(seconds))).toBe(text);
  });

  it("reads a clock that ran backwards or a missing end as nothing", () => {
    expect(huddleLength(at(60), at(0))).toBe("0 s");
    expect(huddleLength(at(0), null)).toBe("0 s");
  });
});

describe("card list", () => {
  it.each([
    [["Ana"], [], "Ana"],
    [["Ana", "Bo"], ["Ada"], "Ana, Bo and Ada"],
    [["Ana", "Bo", "Cy"], [], "Ana, Bo and Cy"],
    [["Ana", "Bo", "Cy"], ["Ada"], "Ana, Bo, 1 other and Ada"],
    [["Ana", "Bo", "Cy", "Dee", "Eli"], ["Ada", "Kit"], "Ana, Bo, 3 others, Ada and Kit"],
    [["Ana", "Bo", "Cy", "Dee"], [], "Ana, Bo and 2 others"],
    // Two people are always named, however many agents came.
    [["Ana"], ["Ada", "Kit", "Zed"], "Ana, Ada, Kit and Zed"],
  ])("%j with agents %j reads %s", (names, agents, text) => {
    expect(cardList(names, agents)).toBe(text);
  });
});

describe("a huddle's card", () => {
  const ended = (over: Partial<Huddle>) =>
    huddle({
      status: "ended",
      startedAt: "2026-12-16T10:00:00Z",
      endedAt: "2026-12-16T10:12:30Z",
      participants: [],
      ...over,
    });

  it.each([
    [
      "missed",
      { startedBy: "m-ana", people: ["m-ana", "m-bo"], missed: [ME] },
      { missed: true, badge: "Missed · 12 min", heading: "You missed a huddle with Ana" },
    ],
    [
      "rung but came after all",
      { startedBy: "m-ana", people: ["m-ana", ME], missed: [ME] },
      { missed: false, badge: "Ended · 12 min", heading: "Huddle with Ana and you" },
    ],
    [
      "more than three people and agents",
      { people: ["m-ana", "m-bo", "m-cy", "m-dee", ME], agentsEver: ["a-ada"] },
      { badge: "Ended · 12 min", heading: "Huddle with Ana, Bo, 3 others and Ada" },
    ],
    [
      "one person and an agent",
      { startedBy: ME, people: [ME], agentsEver: ["a-ada"] },
      { heading: "Huddle with you and Ada", detail: null },
    ],
    [
      "the user alone",
      { startedBy: ME, people: [ME] },
      { badge: "Ended", heading: "Huddle", detail: "Nobody joined you" },
    ],
    [
      "someone else alone",
      { startedBy: "m-ana", people: ["m-ana"] },
      { badge: "Ended", heading: "Huddle", detail: "Nobody joined Ana" },
    ],
  ])("%s", (_, over, lines) => {
    expect(endedLines(ended(over), members, ME)).toMatchObject(lines);
  });

  it.each([
    ["with someone", { participants: people(ME, "m-ana") }, "Huddle with Ana and you"],
    ["only the user", { startedBy: ME, participants: people(ME) }, "You started a huddle"],
    ["nobody yet", { startedBy: "m-bo", participants: [] }, "Bo started a huddle"],
  ])("live, %s: %s", (_, over, heading) => {
    expect(liveHeading(huddle(over), members, ME)).toBe(heading);
  });

  it("rings only others", () => {
    expect(ringingPhrase(huddle({ ringing: [ME] }), members, ME)).toBeNull();
    expect(ringingPhrase(huddle({ ringing: [ME, "m-bo", "m-cy"] }), members, ME)).toBe(
      "Ringing Bo and Cy…",
    );
  });
});

describe("ring cards", () => {
  const general = conversation({ id: "r-general", name: "general" });
  const dm = conversation({ id: "d-1", kind: "dm", memberIds: [ME, "m-ana"] });
  const group = conversation({ id: "d-2", kind: "dm", memberIds: [ME, "m-ana", "m-bo"] });

  it.each([
    ["a room", huddle(), general, "in #general"],
    ["an unknown room", huddle({ roomId: "r-x", roomName: "ops" }), undefined, "in #ops"],
    ["a direct message", huddle({ roomId: "d-1" }), dm, "Direct message"],
    [
      "a group with people in it",
      huddle({ roomId: "d-2", participants: people("m-ana", "m-bo") }),
      group,
      "with Ana and Bo",
    ],
    [
      "a group before anyone is in",
      huddle({ roomId: "d-2", participants: [] }),
      group,
      "with Ana and Bo",
    ],
    [
      "an unknown conversation before anyone is in",
      huddle({ roomId: "d-9", startedBy: "m-cy", participants: [] }),
      undefined,
      "with Cy",
    ],
  ])("from %s: %s", (_, h, c, where) => {
    expect(ringLines(h, null, c, members, ME).where).toBe(where);
  });

  it("names who invited, else who started it", () => {
    const h = huddle({ startedBy: "m-ana" });
    expect(ringLines(h, "m-bo", general, members, ME).heading).toBe(
      "Bo is inviting you to a huddle",
    );
    expect(ringLines(h, null, general, members, ME).heading).toBe(
      "Ana is inviting you to a huddle",
    );
  });

  it("tells a guest they won't see the conversation, and who is listening", () => {
    const agents = (...ids: string[]) =>
      ids.map((agentId) => ({ agentId, addedBy: "m-ana", connected: true }));
    const outside = huddle({ roomId: "r-private", roomName: "board", agents: agents("a-ada") });
    expect(ringLines(outside, "m-ana", undefined, members, ME).notes).toEqual([
      GUEST_NOTE,
      "Ada is listening: it hears everyone in the huddle.",
    ]);
    const two = huddle({ agents: agents("a-ada", "a-kit") });
    expect(ringLines(two, "m-ana", general, members, ME).notes).toEqual([
      "Ada and Kit are listening: they hear everyone in the huddle.",
    ]);
  });
});

describe("sidebar", () => {
  it.each([
    [0, 0, "Huddles"],
    [2, 0, "2 live now"],
    [0, 3, "3 later today"],
    [1, 2, "1 live now · 2 later today"],
  ])("%i live and %i later read %s", (live, later, title) => {
    expect(entryTitle(live, later)).toBe(title);
  });

  it.each([
    ["the user's", true, people(ME, "m-ana"), "You're in this huddle"],
    ["others'", false, people("m-ana", "m-bo"), "Huddle with Ana and Bo"],
    ["an empty", false, [], "Huddle"],
  ])("marker of %s huddle: %s", (_, inIt, participants, title) => {
    expect(markerTitle({ participants }, inIt, members, ME)).toBe(title);
  });
});
