// @vitest-environment node
import type { Member } from "../lib/api/types";
import type { Conversation } from "../lib/live/types";
import type { Huddle } from "./types";
import { huddleElapsed, huddlePlace, peoplePhrase, roomPlace } from "./texts";

const member = (id: string, displayName: string) => ({ id, displayName }) as Member;
const members = new Map(
  [
    member("me", "Mira Olsen"),
    member("t", "Tomás Reyes"),
    member("n", "Nelka Ward"),
    member("a", "Ana Lund"),
    member("b", "Bo Berg"),
  ].map((m) => [m.id, m]),
);
const room = { id: "r1", kind: "room", name: "general" } as Conversation;
const dm = { id: "d1", kind: "dm", memberIds: ["me", "t", "n"] } as Conversation;
const huddle = (startedBy: string, ids: string[], roomName: string | null = null) =>
  ({ startedBy, participants: ids.map((memberId) => ({ memberId })), roomName }) as Huddle;

describe("places", () => {
  it.each([
    ["a known room", huddle("t", []), room, "#general"],
    ["a known direct message, by its title", huddle("t", []), dm, "Tomás and Nelka"],
    ["an unknown room with its name", huddle("t", [], "design"), null, "#design"],
    ["nobody but the user", huddle("me", ["me"]), null, "nobody"],
    ["one other, starter counted once", huddle("t", ["t", "me"]), null, "Tomás"],
    ["three others", huddle("t", ["me", "n", "a"]), null, "Tomás, Nelka and Ana"],
    ["more than three", huddle("t", ["n", "a", "b"]), null, "Tomás, Nelka and 2 others"],
    ["an unknown member", huddle("x", []), null, "Someone"],
    ["no record at all", null, null, "a huddle"],
  ])("%s", (_name, record, conversation, text) => {
    expect(huddlePlace(record, conversation, members, "me")).toBe(text);
  });

  it.each([
    [room, "#general"],
    [dm, "Tomás and Nelka"],
    [null, "a conversation"],
  ])("a room by id alone: %o", (conversation, text) => {
    expect(roomPlace(conversation, members, "me")).toBe(text);
  });

  it.each([
    [[], "nobody"],
    [["Ana"], "Ana"],
    [["Ana", "Bo"], "Ana and Bo"],
    [["Ana", "Bo", "Cy"], "Ana, Bo and Cy"],
    [["Ana", "Bo", "Cy", "Di", "Ed"], "Ana, Bo and 3 others"],
  ])("people %j", (names, text) => {
    expect(peoplePhrase(names)).toBe(text);
  });
});

describe("elapsed time", () => {
  const start = "2026-05-06T10:00:00.000Z";
  const at = (iso: string) => new Date(iso);
  it.each([
    ["just started", null, "2026-05-06T10:00:00.900Z", "0:00"],
    ["seconds, not rounded up", null, "2026-05-06T10:00:59.999Z", "0:59"],
    ["minutes", null, "2026-05-06T10:12:05.000Z", "12:05"],
    ["with hours", null, "2026-05-06T11:02:03.000Z", "1:02:03"],
    [
      "to its end, whatever the time now",
      "2026-05-06T10:45:00.000Z",
      "2026-05-07T09:00:00.000Z",
      "45:00",
    ],
    ["a clock behind the start", null, "2026-05-06T09:59:00.000Z", "0:00"],
  ])("%s", (_name, endedAt, now, text) => {
    expect(huddleElapsed({ startedAt: start, endedAt }, at(now))).toBe(text);
  });
});
