// @vitest-environment node
import { conversation, member, message } from "../../lib/live/testing";
import {
  agentFacts,
  bringInCandidates,
  bringInWhere,
  briefNote,
  computerName,
  ordinaryMessages,
  preselect,
  scopeCut,
  scopeOptions,
  scopePreview,
  trimBrief,
} from "./rules";

const agent = (id: string, extra: Record<string, unknown> = {}) =>
  member({
    id,
    kind: "agent",
    handle: id,
    displayName: id[0]!.toUpperCase() + id.slice(1),
    ...extra,
  });

describe("the brief", () => {
  // [given text, agent handle, brief]
  const cases: [string, string, string][] = [
    ["@nova price a backup", "nova", "price a backup"],
    ["@NOVA   price a backup", "nova", "price a backup"],
    ["@nova\n\nprice it", "nova", "price it"],
    ["@nova", "nova", ""],
    ["@nova, price it", "nova", ", price it"],
    // Only a leading mention of the chosen agent goes.
    ["please @nova price it", "nova", "please @nova price it"],
    ["@scout price it", "nova", "@scout price it"],
    ["@novak price it", "nova", "@novak price it"],
    ["@nova-2 price it", "nova", "@nova-2 price it"],
    // Handles are compared as text, never as patterns.
    ["@a.b go", "a.b", "go"],
    ["@axb go", "a.b", "@axb go"],
    ["@(x go", "(x", "go"],
    ["", "nova", ""],
  ];
  it.each(cases)("%j for @%s → %j", (text, handle, brief) => {
    expect(trimBrief(text, handle)).toBe(brief);
  });
});

describe("candidates", () => {
  const nova = agent("nova");
  const scout = agent("scout");
  const cover = agent("cover", { agent: { job: "stand_in" } });
  const hidden = agent("hidden", { hidden: true });
  const locked = agent("locked");
  const all = [cover, hidden, locked, nova, scout];
  const can = (id: string) => id !== "locked";

  it("leaves out stand-ins, hidden agents, those the user can't use and those already in", () => {
    const room = conversation({ id: "r", private: true, agents: [{ memberId: "scout" }] });
    expect(bringInCandidates(room, all, can).map((a) => a.id)).toEqual(["nova"]);
    const dm = conversation({ id: "d", kind: "dm", memberIds: ["m-me", "nova"] });
    expect(bringInCandidates(dm, all, can).map((a) => a.id)).toEqual(["scout"]);
  });

  it("preselects the agent the text mentions first, else the first candidate", () => {
    const list = [nova, scout];
    expect(preselect(list, "@scout and then @nova")?.id).toBe("scout");
    expect(preselect(list, "mail@scout @nova")?.id).toBe("nova");
    expect(preselect(list, "nobody named")?.id).toBe("nova");
    expect(preselect(list, undefined)?.id).toBe("nova");
    expect(preselect([], "@nova")).toBeNull();
  });
});

describe("what the agent can read", () => {
  const many = (n: number) =>
    Array.from({ length: n }, (_, i) => message({ roomId: "r", body: `m${i}` }));

  it.each([
    ["all", 30, 0],
    ["recent", 30, 10],
    ["recent", 12, 0],
    ["none", 30, 30],
    ["none", 0, 0],
  ] as const)("%s of %i reads from %i", (scope, n, cut) => {
    expect(scopeCut(scope, n)).toBe(cut);
  });

  it("marks the last four and the earlier line by the cut", () => {
    const messages = many(22);
    const readable = (scope: "all" | "recent" | "none") => {
      const p = scopePreview(messages, scope, "Nova");
      return [p.earlier?.readable, ...p.rows.map((r) => r.readable)];
    };
    expect(scopePreview(messages, "recent", "Nova").earlier?.text).toBe("18 earlier messages");
    expect(readable("all")).toEqual([true, true, true, true, true]);
    expect(readable("recent")).toEqual([false, true, true, true, true]);
    expect(readable("none")).toEqual([false, false, false, false, false]);
    expect(scopePreview(messages, "none", "Nova").after).toBe("Everything said after Nova joins");
    // Recent reads everything of a short conversation; one earlier message is singular.
    const five = scopePreview(many(5), "recent", "Nova");
    expect(five.earlier).toEqual({ count: 1, readable: true, text: "1 earlier message" });
    expect(scopePreview(many(3), "none", "Nova").earlier).toBeNull();
  });

  it("counts ordinary messages only, and names the choices", () => {
    const list = [
      message({ roomId: "r" }),
      message({ roomId: "r", deleted: true }),
      message({ roomId: "r", kind: "system", system: { event: "joined" } }),
      message({ roomId: "r" }),
    ];
    expect(ordinaryMessages(list)).toHaveLength(2);
    expect(scopeOptions(2).map((o) => o.label)).toEqual(["Last 20", "Everything · 2", "Only new"]);
  });
});

describe("facts, header and note", () => {
  it.each([
    ["Nelka's MacBook Pro", "MacBook Pro"],
    ["Nelka’s  studio Mac", "studio Mac"],
    ["Ana's Bo's laptop", "laptop"],
    ["build-box", "build-box"],
  ])("the computer %j is %j", (name, short) => {
    expect(computerName(name)).toBe(short);
  });

  const owner = member({ id: "m-rina", displayName: "Rina Solberg" });
  const gateway = { id: "g", name: "Nelka's MacBook Pro" };
  it.each([
    ["own, online", { ownerMemberId: "m-me" }, gateway, true, ["Runs on your MacBook Pro"]],
    ["own, no computer", { ownerMemberId: "m-me" }, undefined, false, ["No computer"]],
    [
      "own, offline",
      { ownerMemberId: "m-me", requireApproval: true },
      gateway,
      false,
      ["Runs on your MacBook Pro", "Starts when its computer is back"],
    ],
    ["another's", { ownerMemberId: "m-rina" }, gateway, true, ["Runs on Rina's computer"]],
    [
      "another's, approving",
      { ownerMemberId: "m-rina", requireApproval: true },
      gateway,
      true,
      ["Runs on Rina's computer, Rina approves"],
    ],
    [
      "another's, no computer, approving",
      { ownerMemberId: "m-rina", requireApproval: true },
      undefined,
      false,
      ["No computer, Rina approves"],
    ],
  ])("%s", (_, info, gw, online, lines) => {
    const facts = agentFacts(agent("nova", { agent: info }), {
      meId: "m-me",
      owner: info.ownerMemberId === "m-rina" ? owner : undefined,
      gateway: gw,
      online,
    });
    expect(facts).toEqual(["Can't see your other conversations", ...lines]);
  });

  it("says where and who sees the ask", () => {
    const room = conversation({ id: "r", name: "launch", private: true });
    const dm = conversation({ id: "d", kind: "dm" });
    const rina = member({ id: "m-rina", displayName: "Rina Solberg" });
    const tomas = member({ id: "m-tomas", displayName: "Tomás Ek" });
    const ada = member({ id: "m-ada", displayName: "Ada" });
    expect(bringInWhere(room, [])).toBe("to #launch, a private room");
    expect(bringInWhere(dm, [rina, tomas, ada])).toBe(
      "to your conversation with Rina, Tomás and Ada",
    );
    expect(briefNote(room, [])).toBe(
      "Posted as your message, so everyone in #launch sees the ask. Optional.",
    );
    expect(briefNote(dm, [rina, tomas, ada])).toBe(
      "Posted as your message, so Rina and Tomás and Ada sees the ask. Optional.",
    );
    expect(briefNote(dm, [])).toBe(
      "Posted as your message, so everyone here sees the ask. Optional.",
    );
  });
});
