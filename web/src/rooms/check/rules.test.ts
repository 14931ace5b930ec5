// @vitest-environment node
import { mentionsHandle } from "../../lib/live";
import { conversation, member } from "../../lib/live/testing";
import { mentionIndex } from "../../lib/live";
import { checkTargets, firstNames, outsiderPrompt } from "./rules";

describe("the mention rule", () => {
  // [text, handle, mentioned]
  const cases: [string, string, boolean][] = [
    ["@rina", "rina", true],
    ["hi @rina.", "rina", true],
    ["(@rina)", "rina", true],
    ["hi @RINA, look", "rina", true],
    ["hi @rina", "Rina", true],
    ["hi @rinako", "rina", false],
    ["hi @rina_2", "rina", false],
    ["hi @rina-dev", "rina", false],
    ["mail@rina", "rina", false],
    ["@@rina", "rina", false],
    ["x@rina y @rina", "rina", true],
    ["hi rina", "rina", false],
    ["hi @", "rina", false],
    ["@rinä", "rin", false],
    ["é@rina", "rina", false],
    // A handle with pattern characters matches only itself.
    ["hi @a.b", "a.b", true],
    ["hi @axb", "a.b", false],
    ["hi @(x", "(x", true],
    ["hi @x", "(x", false],
    ["hi @a+", "a+", true],
    ["hi @aa", "a+", false],
  ];

  it.each(cases)("%j mentions @%s: %s", (text, handle, mentioned) => {
    expect(mentionIndex(text, handle) >= 0).toBe(mentioned);
    // The same answers as the store's own test, which the message rows use.
    expect(mentionsHandle(text, handle)).toBe(mentioned);
  });

  it("finds the first real mention, and nothing for an empty handle", () => {
    expect(mentionIndex("mail@rina then @rina", "rina")).toBe(15);
    expect(mentionIndex("@rina", "")).toBe(-1);
    expect(mentionIndex("", "rina")).toBe(-1);
  });
});

const me = member({ id: "m-me", handle: "nelka", displayName: "Nelka Dev" });
const rina = member({ id: "m-rina", handle: "rina", displayName: "Rina Solberg" });
const tomas = member({ id: "m-tomas", handle: "tomas", displayName: "Tomás Ek" });
const gone = member({ id: "m-gone", handle: "gone", displayName: "Gone", removedAt: "2026-01-01" });
const scout = member({
  id: "a-scout",
  kind: "agent",
  handle: "scout",
  displayName: "Scout",
  agent: { ownerMemberId: "m-me" },
});
const cover = member({
  id: "a-cover",
  kind: "agent",
  handle: "cover",
  displayName: "Cover",
  agent: { ownerMemberId: "m-me", job: "stand_in" },
});
const secret = member({ id: "a-secret", kind: "agent", handle: "secret", displayName: "Secret" });
const nova = member({
  id: "a-nova",
  kind: "agent",
  handle: "nova",
  displayName: "Nova",
  agent: { ownerMemberId: "m-me" },
});
const members = [me, rina, tomas, gone, scout, cover, secret, nova];
const ctx = {
  members,
  meId: "m-me",
  canUseAgent: (id: string) => id !== "a-secret",
};
const ids = (list: { id: string }[]) => list.map((m) => m.id);

describe("who a message would reach without being there", () => {
  const room = conversation({
    id: "r-1",
    name: "launch",
    private: true,
    memberIds: ["m-me", "m-rina"],
    agents: [{ memberId: "a-nova" }],
  });

  it("asks about people outside a private room, in the order the text names them", () => {
    const text = "@tomas and @rina and @nelka and @gone, @scout @cover @secret @nova";
    const found = checkTargets(room, text, ctx);
    // Rina is in, the sender is never asked about, a removed person can't be added.
    expect(ids(found.people)).toEqual(["m-tomas"]);
    // Stand-ins, agents the user can't use and agents already here aren't offered.
    expect(ids(found.agents)).toEqual(["a-scout"]);
    expect(ids(checkTargets(room, "@scout @TOMAS @nova", ctx).people)).toEqual(["m-tomas"]);
  });

  it("orders agents by their first mention", () => {
    const other = member({ ...nova, id: "a-zed", handle: "zed" });
    const found = checkTargets(room, "@zed first, then @scout", {
      ...ctx,
      members: [...members, other],
    });
    expect(ids(found.agents)).toEqual(["a-zed", "a-scout"]);
  });

  it("passes public rooms at once, and asks only about agents in a direct message", () => {
    expect(checkTargets({ ...room, private: false }, "@tomas @scout", ctx)).toEqual({
      people: [],
      agents: [],
    });
    const dm = conversation({ id: "d-1", kind: "dm", memberIds: ["m-me", "m-rina"] });
    const found = checkTargets(dm, "@tomas @scout", ctx);
    expect(found.people).toEqual([]);
    expect(ids(found.agents)).toEqual(["a-scout"]);
    // An agent that is a member of the conversation is already there.
    const withScout = { ...dm, memberIds: ["m-me", "m-rina", "a-scout"] };
    expect(checkTargets(withScout, "@scout", ctx).agents).toEqual([]);
  });
});

describe("the confirmation's words", () => {
  const person = (name: string) => member({ id: name, displayName: name });

  it.each([
    [["Rina Solberg"], "Rina"],
    [["Rina Solberg", "Tomás Ek"], "Rina and Tomás"],
    [["Rina Solberg", "Tomás Ek", "Ada Lovelace", "Bo"], "Rina, Tomás, Ada and Bo"],
  ])("joins %j as %j", (names, joined) => {
    expect(firstNames(names.map(person))).toBe(joined);
  });

  it("says isn't and they can for one, aren't and they can all for several", () => {
    expect(outsiderPrompt([person("Tomás Ek")], "launch")).toEqual({
      title: "Tomás isn't in #launch. Add them?",
      body:
        "#launch is private: Tomás won't see this message or be notified unless added. " +
        "Once added, they can read everything said here.",
    });
    const two = outsiderPrompt([person("Tomás Ek"), person("Rina Solberg")], "launch");
    expect(two.title).toBe("Tomás and Rina aren't in #launch. Add them?");
    expect(two.body).toContain("Tomás and Rina won't see this message");
    expect(two.body).toContain("Once added, they can all read everything said here.");
  });
});
