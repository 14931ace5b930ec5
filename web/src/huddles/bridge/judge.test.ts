// @vitest-environment node
import { describe, expect, it } from "vitest";
import { judge, names, SpeakerTrail, type TurnFacts } from "./judge";

const ADA = { name: "Ada Lovelace", handle: "@ada-bot" };
const CPP = { name: "C++ (beta)", handle: "cpp.helper_2" };

describe("naming", () => {
  it.each([
    ["hey ada, what's next?", ADA, true],
    ["Ada Lovelace, please", ADA, true],
    ["ada\n  lovelace", ADA, true],
    ["ping ada-bot", ADA, true],
    ["ask the ada bot", ADA, true],
    ["adam said no", ADA, false],
    ["canada is big", ADA, false],
    ["ada2 is another", ADA, false],
    ["is C++ (beta) there?", CPP, true],
    ["c++ please", CPP, true],
    ["cpp helper 2, go", CPP, true],
    ["c+ is not it", CPP, false],
    ["cpp-helper-2 is spelt otherwise", CPP, false],
    ["(beta) alone", CPP, false],
  ])("%j names %j: %s", (text, agent, expected) => {
    expect(names(text, agent)).toBe(expected);
  });

  it("takes no one-letter forms and never throws on regular-expression characters", () => {
    expect(names("x marks the spot", { name: "X", handle: "x" })).toBe(false);
    for (const name of ["[", "(*)", "a|b", "\\d+", "$^"]) {
      expect(() => names("anything", { name, handle: name })).not.toThrow();
    }
    expect(names("ask a|b now", { name: "a|b", handle: "" })).toBe(true);
    expect(names("ask a now", { name: "a|b", handle: "" })).toBe(false);
  });
});

describe("judging a turn", () => {
  const base: TurnFacts = {
    text: "what do you think",
    startedAt: 100_000,
    agentTalking: false,
    agentSpokeAt: null,
    askedAt: null,
  };
  const BO = { name: "Bo", handle: "bo" };

  it.each<[string, Partial<TurnFacts>, ReturnType<typeof judge>]>([
    ["nothing said", { text: "  ", askedAt: 100_000 }, null],
    ["started 1 s before Ask", { askedAt: 101_000 }, "asked"],
    ["started 2 s before Ask", { askedAt: 102_000 }, null],
    ["started 30 s after Ask", { askedAt: 70_000 }, "asked"],
    ["started 31 s after Ask", { askedAt: 69_000 }, null],
    ["names this agent", { text: "Ada?" }, "named"],
    ["names another agent", { text: "Bo, go on", agentTalking: true }, null],
    ["names another agent after Ask", { text: "Bo, go on", askedAt: 100_000 }, "asked"],
    ["while the agent talks", { agentTalking: true }, "follow-up"],
    ["8 s after the agent stopped", { agentSpokeAt: 92_000 }, "follow-up"],
    ["9 s after the agent stopped", { agentSpokeAt: 91_000 }, null],
    ["nobody named, agent quiet", {}, null],
  ])("%s", (_, over, verdict) => {
    expect(judge({ ...base, ...over }, ADA, [BO])).toBe(verdict);
  });
});

describe("the speaker trail", () => {
  it("finds who spoke inside a mark, shortly before it and a little after", () => {
    const trail = new SpeakerTrail();
    trail.record(10_000, ["m-tomas"]);
    trail.record(14_000, []);
    trail.record(20_000, ["m-mira", "m-tomas"]);
    trail.record(22_000, []);
    expect(trail.speakerAt(12_000)).toBe("m-tomas");
    expect(trail.speakerAt(8_600)).toBe("m-tomas");
    expect(trail.speakerAt(8_400)).toBe(null);
    expect(trail.speakerAt(16_400)).toBe("m-tomas");
    expect(trail.speakerAt(16_600)).toBe(null);
    // Nearer the next mark than the last one ended: the next speaker.
    expect(trail.speakerAt(18_900)).toBe("m-mira");
    expect(trail.speakerAt(23_000)).toBe("m-mira");
  });

  it("keeps one mark for a repeat and drops marks older than two minutes", () => {
    const trail = new SpeakerTrail();
    trail.record(0, ["m-tomas"]);
    trail.record(1_000, ["m-tomas"]);
    trail.record(2_000, []);
    expect(trail.speakerAt(1_900)).toBe("m-tomas");
    trail.record(130_000, ["m-mira"]);
    trail.record(131_000, []);
    expect(trail.speakerAt(500)).toBe(null);
    expect(trail.speakerAt(130_500)).toBe("m-mira");
  });
});
