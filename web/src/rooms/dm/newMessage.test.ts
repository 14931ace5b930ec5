// @vitest-environment node
import { conversation, member } from "../../lib/live/testing";
import type { Member } from "../../lib/live";
import {
  existingDm,
  footHint,
  newMessageRows,
  normalizeQuery,
  recentPeople,
  startLabel,
  type NewMessageRow,
} from "./newMessage";

const me = member({ id: "m-me", handle: "nelka", displayName: "Nelka Dev", title: "Founder" });
const person = (id: string, displayName: string, extra: Partial<Member> = {}) =>
  member({ id, handle: id.slice(2), displayName, ...extra });
const ada = person("m-ada", "Ada Lovelace", { title: "Product designer" });
const bo = person("m-bo", "Bo Ek");
const cy = person("m-cy", "Cy Twombly");
const di = person("m-di", "Di Prima");
const ed = person("m-ed", "Ed Ruscha");
const fa = person("m-fa", "Fa Mulan");
const gone = person("m-gone", "Gone Person", { removedAt: "2026-01-01" });
const scout = member({ id: "a-scout", kind: "agent", displayName: "Scout" });
const all = [me, ada, bo, cy, di, ed, fa, gone, scout];
const byId = (id: string) => all.find((m) => m.id === id);
const people = [ada, bo, cy, di, ed, fa];
const relay = { id: "rl-1", name: "Deploys", handle: "deploys", takesDms: true };

const dm = (id: string, memberIds: string[], lastReadAt: string | null, extra = {}) =>
  conversation({ id, kind: "dm", memberIds, lastReadAt, ...extra });

const show = (rows: NewMessageRow[]) =>
  rows.map((r) => `${r.group ?? "-"}:${r.kind === "relay" ? r.relay.name : r.member.displayName}`);

describe("recent people", () => {
  it("are the people of the latest direct messages, distinct, at most five", () => {
    const conversations = [
      dm("d-old", ["m-me", "m-fa"], "2026-01-01T00:00:00Z"),
      // No read yet: its creation counts.
      dm("d-new", ["m-me", "m-bo"], null, { createdAt: "2026-03-01T00:00:00Z" }),
      dm("d-group", ["m-me", "m-ada", "m-bo", "a-scout", "m-gone"], "2026-02-01T00:00:00Z"),
      dm("d-mid", ["m-me", "m-cy", "m-di", "m-ed"], "2026-01-15T00:00:00Z"),
      conversation({ id: "r-1", memberIds: ["m-me", "m-fa"], lastReadAt: "2026-04-01T00:00:00Z" }),
    ];
    expect(recentPeople(conversations, byId, "m-me").map((m) => m.id)).toEqual([
      "m-bo",
      "m-ada",
      "m-cy",
      "m-di",
      "m-ed",
    ]);
  });
});

describe("the list", () => {
  const base = { me, people, recent: [bo, ada], relays: [relay], notes: true };

  it("leads with the user, then Recent, Everyone by name, and relays", () => {
    expect(show(newMessageRows({ ...base, query: "" }))).toEqual([
      "-:Nelka Dev",
      "Recent:Bo Ek",
      "Recent:Ada Lovelace",
      "Everyone:Cy Twombly",
      "Everyone:Di Prima",
      "Everyone:Ed Ruscha",
      "Everyone:Fa Mulan",
      "Relays:Deploys",
    ]);
  });

  it("matches name, handle or title, ignoring case and a leading @", () => {
    expect(show(newMessageRows({ ...base, query: "DESIGNER" }))).toEqual(["People:Ada Lovelace"]);
    expect(show(newMessageRows({ ...base, query: "@cy" }))).toEqual(["People:Cy Twombly"]);
    expect(show(newMessageRows({ ...base, query: "deploy" }))).toEqual(["Relays:Deploys"]);
    expect(show(newMessageRows({ ...base, query: "zz" }))).toEqual([]);
  });

  it("shows the user's own row for a prefix of “you” or a match, and only with notes", () => {
    expect(show(newMessageRows({ ...base, query: "yo" }))[0]).toBe("-:Nelka Dev");
    expect(show(newMessageRows({ ...base, query: "founder" }))).toEqual(["-:Nelka Dev"]);
    expect(show(newMessageRows({ ...base, query: "ed" }))).toEqual(["People:Ed Ruscha"]);
    expect(show(newMessageRows({ ...base, query: "", notes: false }))[0]).toBe("Recent:Bo Ek");
  });

  it("normalizes the query", () => {
    expect(normalizeQuery("  @Ada ")).toBe("ada");
  });
});

describe("the start button", () => {
  const conversations = [
    dm("d-bo", ["m-me", "m-bo"], null),
    dm("d-three", ["m-bo", "m-me", "m-ada"], null),
    dm("d-notes", ["m-me"], null, { purpose: "notes" }),
    dm("d-relay", ["m-me", "m-cy"], null, { purpose: "relay_dm" }),
  ];
  const label = (chosen: string[]) => {
    const others = chosen.filter((id) => id !== "m-me");
    const exists = others.length > 0 && !!existingDm(conversations, "m-me", others);
    return startLabel(chosen, "m-me", byId, exists);
  };

  it.each([
    [[], "Start"],
    [["m-me"], "Message yourself"],
    [["m-bo"], "Open conversation"],
    [["m-me", "m-bo"], "Open conversation"],
    [["m-ada", "m-bo"], "Open conversation"],
    [["m-cy"], "Message Cy"],
    [["m-ada", "m-cy"], "Start a group of 3"],
    [["m-me", "m-ada", "m-cy"], "Start a group of 3"],
    [["m-ada", "m-bo", "m-cy"], "Start a group of 4"],
  ])("%j reads %j", (chosen, text) => {
    expect(label(chosen)).toBe(text);
  });

  it("hints at a group once more than one row is chosen, the user's own included", () => {
    expect(footHint(1)).toBe("Pick a few people for a group.");
    expect(footHint(2)).toBe("A group conversation. You can bring agents in once it's started.");
  });
});
