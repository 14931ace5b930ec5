// @vitest-environment node
import { testEnv } from "../../testing";
import type { ReadResult } from "../../types";
import { readCatchup } from "./catchup";
import { readModel } from "./chat";
import { readGrant, readRemember } from "./memory";
import { readOnlyAgent, readTranslate } from "./privateAnswers";

const at = (month: number, day: number, hour = 0, minute = 0, second = 0) =>
  new Date(2026, month - 1, day, hour, minute, second);

const scout = { id: "a-scout", handle: "scout", name: "Scout", kind: "agent" as const };
const ops = { id: "a-ops", handle: "ops", name: "Ops", kind: "agent" as const };
const env = testEnv({
  members: [
    { id: "m-me", handle: "ada", name: "Ada Quist", kind: "human" },
    { id: "m-nelka", handle: "nelka", name: "Nelka Dev", kind: "human" },
    scout,
    ops,
  ],
});

const outcome = (result: ReadResult<unknown>) =>
  result.ok ? result.value : { error: result.error };

describe("/catchup", () => {
  it.each([
    ["", { agent: null, since: null }],
    ["@scout", { agent: scout, since: null }],
    ["2h", { agent: null, since: at(10, 14, 8) }],
    ["since Mon", { agent: null, since: at(10, 12) }],
    ["@scout since 9am", { agent: scout, since: at(10, 14, 9) }],
    // Later today reads as yesterday when looking back.
    ["since 11am", { agent: null, since: at(10, 13, 11) }],
    ["since yesterday @scout", { agent: scout, since: at(10, 13) }],
  ])("reads %j", (args, value) => {
    expect(outcome(readCatchup(args, env))).toEqual(value);
  });

  it.each([
    ["@nelka", "@nelka isn't an agent. Name the agent to catch you up, or leave it out."],
    ["@nobody", "No one here is called @nobody."],
    [
      "since whenever",
      "I couldn't read “whenever” as a time. Try /catchup since 9am, /catchup 2h or /catchup since Mon.",
    ],
    ["since tomorrow", "That's in the future."],
    ["since 2026-10-20", "That's in the future."],
  ])("refuses %j", (args, error) => {
    expect(outcome(readCatchup(args, env))).toEqual({ error });
  });
});

describe("/draft and /tldr", () => {
  it.each([
    ["draft", "", null],
    ["tldr", "@scout", scout],
    ["draft", "@scout please", { error: "/draft takes only an agent: /draft or /draft @scout" }],
    ["tldr", "this one", { error: "/tldr takes only an agent: /tldr or /tldr @scout" }],
    ["draft", "@nelka", { error: "@nelka isn't an agent. /draft, or /draft @scout" }],
    ["tldr", "@nelka", { error: "@nelka isn't an agent. /tldr, or /tldr @scout" }],
    ["draft", "@ghost", { error: "No one here is called @ghost." }],
  ])("/%s %j", (name, args, value) => {
    expect(outcome(readOnlyAgent(name)(args, env))).toEqual(value);
  });
});

describe("/translate", () => {
  it.each([
    ["french", { language: "french", agent: null }],
    ["japanese @scout", { language: "japanese", agent: scout }],
    ["into pt-br", { language: "pt-br", agent: null }],
    ["@scout to Português (Brasil)", { language: "Português (Brasil)", agent: scout }],
    ["in te reo Māori", { language: "te reo Māori", agent: null }],
    ["a" + "b".repeat(39), { language: "a" + "b".repeat(39), agent: null }],
  ])("reads %j", (args, value) => {
    expect(outcome(readTranslate(args, env))).toEqual(value);
  });

  it.each([
    ["", "Into which language? /translate french"],
    ["into", "Into which language? /translate french"],
    ["@scout", "Into which language? /translate french"],
    ["klingon 2", "Name a language, like french, pt-br or Japanese."],
    ["-french", "Name a language, like french, pt-br or Japanese."],
    ["a" + "b".repeat(40), "Name a language, like french, pt-br or Japanese."],
    ["french @nelka", "@nelka isn't an agent. /translate french, or /translate french @scout"],
  ])("refuses %j", (args, error) => {
    expect(outcome(readTranslate(args, env))).toEqual({ error });
  });
});

describe("/model", () => {
  const notAName = "That isn't a model name. Try /model sonnet, /model opus or /model default.";
  it.each([
    ["", null],
    ["opus", { model: "opus" }],
    ["  claude-sonnet-4.5 ", { model: "claude-sonnet-4.5" }],
    ["gpt:4o[1m]_x", { model: "gpt:4o[1m]_x" }],
    ["DEFAULT", { model: null }],
    ["7" + "x".repeat(63), { model: "7" + "x".repeat(63) }],
    ["7" + "x".repeat(64), { error: notAName }],
    ["two words", { error: notAName }],
    ["-opus", { error: notAName }],
    ["opus!", { error: notAName }],
  ])("reads %j", (args, value) => {
    expect(outcome(readModel(args))).toEqual(value);
  });
});

describe("/remember", () => {
  const example = "/remember @scout Staging deploys happen on Tuesdays";
  it.each([
    [
      "@scout Staging deploys happen on Tuesdays",
      { agent: scout, fact: "Staging deploys happen on Tuesdays" },
    ],
    ["Deploys are on Tuesdays", { error: `Which agent? ${example}` }],
    ["@scout", { error: `What should it remember? ${example}` }],
    ["@nelka likes tea", { error: `@nelka isn't an agent. ${example}` }],
    ["@scout " + "x".repeat(2001), { error: "Keep it under 2,000 characters." }],
  ])("reads %j", (args, value) => {
    expect(outcome(readRemember(args, env))).toEqual(value);
  });

  it("counts characters, not UTF-16 units", () => {
    expect(readRemember("@scout " + "🚀".repeat(2000), env).ok).toBe(true);
  });
});

describe("/grant", () => {
  const example = "/grant @ops You may restart staging until Fri";
  it.each([
    // A day without a time lasts to 23:59:59 of it.
    [
      "@ops You may restart staging until Fri",
      {
        agent: ops,
        text: "You may restart staging",
        until: { at: at(10, 16, 23, 59, 59), hasTime: false },
      },
    ],
    [
      "@ops deploy until today",
      { agent: ops, text: "deploy", until: { at: at(10, 14, 23, 59, 59), hasTime: false } },
    ],
    // Clocks go back that night (tests run in America/New_York): still its last second.
    [
      "@ops deploy until Nov 1",
      { agent: ops, text: "deploy", until: { at: at(11, 1, 23, 59, 59), hasTime: false } },
    ],
    [
      "@ops deploy until Fri 5pm",
      { agent: ops, text: "deploy", until: { at: at(10, 16, 17), hasTime: true } },
    ],
    // A time already gone today means tomorrow's.
    [
      "@ops deploy until 9am",
      { agent: ops, text: "deploy", until: { at: at(10, 15, 9), hasTime: true } },
    ],
    [
      "@ops hold the release until it's signed off until Oct 31",
      {
        agent: ops,
        text: "hold the release until it's signed off",
        until: { at: at(10, 31, 23, 59, 59), hasTime: false },
      },
    ],
    ["@ops restart staging", { agent: ops, text: "restart staging", until: null }],
  ])("reads %j", (args, value) => {
    expect(outcome(readGrant(args, env))).toEqual(value);
  });

  it.each([
    ["restart staging until Fri", `Which agent? ${example}`],
    ["@nelka restart", `@nelka isn't an agent. ${example}`],
    ["@ops until Fri", `What may it do? ${example}`],
    [
      "@ops restart until whenever",
      "I couldn't read “whenever” as a time. Try until Fri or until Oct 31.",
    ],
    ["@ops restart until yesterday", "That's already passed."],
    ["@ops restart until 2026-10-01", "That's already passed."],
    ["@ops " + "x".repeat(501) + " until Fri", "Keep it under 500 characters."],
  ])("refuses %j", (args, error) => {
    expect(outcome(readGrant(args, env))).toEqual({ error });
  });
});
