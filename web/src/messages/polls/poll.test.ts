// @vitest-environment node
import type { Poll, PollOption } from "../types";
import { enterFrom, initialAnswers, moveAnswer, removeEmpty, type Answer } from "./answers";
import {
  closesWhen,
  defaultClosing,
  draftProblem,
  footText,
  optionShare,
  optionTitle,
  tenAnswersHint,
  type PollDraft,
} from "./poll";

const option = (id: string, votes: number, voterIds: string[] = []): PollOption => ({
  id,
  text: id,
  votes,
  voterIds,
});

function poll(fields: Partial<Poll>): Poll {
  return { question: "Lunch?", options: [], voters: 0, closedAt: null, closedBy: null, ...fields };
}

describe("option shares", () => {
  const a = option("a", 2);
  const b = option("b", 5);
  it.each([
    // Several answers each: of the people who voted, not of all votes (2 of 4 people, 7 votes).
    ["multiple, of voters", poll({ multiple: true, voters: 4, options: [a, b] }), a, 50],
    ["single, of all votes", poll({ voters: 7, options: [a, b] }), a, 29],
    ["single, rounded", poll({ voters: 7, options: [a, b] }), b, 71],
    ["multiple with nobody voted", poll({ multiple: true, voters: 0, options: [a, b] }), a, 0],
    ["single with no votes", poll({ options: [option("a", 0), option("b", 0)] }), a, 0],
    ["voters missing", poll({ multiple: true, voters: undefined, options: [a] }), a, 0],
  ])("%s", (_, p, o, share) => {
    expect(optionShare(p, o)).toBe(share);
  });
});

describe("closing phrase", () => {
  const now = new Date(2026, 2, 2, 15, 0); // Monday 2 March
  it.each([
    [new Date(2026, 2, 2, 17, 5), "today 17:05"],
    [new Date(2026, 2, 3, 9, 0), "tomorrow 09:00"],
    [new Date(2026, 2, 4, 12, 30), "Wed 12:30"],
    [new Date(2026, 2, 8, 23, 59), "Sun 23:59"],
    [new Date(2026, 2, 9, 8, 0), "9 Mar 08:00"],
    [new Date(2027, 0, 1, 0, 0), "1 Jan 00:00"],
  ])("%s reads %s", (at, phrase) => {
    expect(closesWhen(at, now)).toBe(phrase);
  });

  it("defaults to tomorrow at the next full hour", () => {
    expect(defaultClosing(new Date(2026, 2, 2, 14, 23, 10))).toEqual(new Date(2026, 2, 3, 15, 0));
    expect(defaultClosing(new Date(2026, 2, 31, 23, 30))).toEqual(new Date(2026, 3, 2, 0, 0));
  });
});

describe("foot line", () => {
  it.each([
    [poll({ multiple: true, voters: 1 }), false, null, "1 person voted · pick any"],
    [
      poll({ multiple: true, voters: 3 }),
      true,
      null,
      "3 people voted · click an answer to add or take it back",
    ],
    [poll({ options: [option("a", 1)] }), false, null, "1 vote · pick one"],
    [
      poll({ options: [option("a", 2), option("b", 1)] }),
      true,
      null,
      "3 votes · click your answer again to take your vote back",
    ],
    [poll({ closedAt: "2026-03-02T10:00:00Z" }), true, "Rina", "0 votes · closed by Rina"],
    [
      poll({ closedAt: "2026-03-02T10:00:00Z", closesAt: "2026-03-02T10:00:00Z" }),
      false,
      null,
      "0 votes · closed on time",
    ],
    [poll({ closedAt: "2026-03-02T10:00:00Z" }), false, null, "0 votes · closed"],
  ])("%#: %s", (p, voted, closer, text) => {
    expect(footText(p, voted, closer)).toBe(text);
  });

  it("titles an option with its voters, or what can still happen", () => {
    const open = poll({ options: [option("a", 0)] });
    const closed = poll({ closedAt: "2026-03-02T10:00:00Z" });
    expect(optionTitle(open, option("a", 2), ["Rina", "Tomás"])).toBe("Rina and Tomás");
    expect(optionTitle(open, option("a", 0), [])).toBe("Vote for this");
    expect(optionTitle(closed, option("a", 0), [])).toBe("No votes");
    // Anonymous and closed: the votes were cast even though nobody is named.
    expect(optionTitle(closed, option("a", 3), [])).toBe("3 votes");
  });
});

describe("checks of a new poll", () => {
  const now = new Date(2026, 2, 2, 15, 0);
  const draft = (fields: Partial<PollDraft>): PollDraft => ({
    question: "Where?",
    answers: ["Lisbon", "Oslo"],
    closing: false,
    closesAt: null,
    ...fields,
  });

  it.each([
    ["no question", draft({ question: "  ", answers: ["", ""] }), null, "Write the question."],
    ["one answer", draft({ answers: ["Lisbon", "  "] }), null, "Add at least two answers."],
    [
      "names the later twin",
      draft({ answers: ["Yes", "No", " yes "] }),
      null,
      "“yes” is there twice.",
    ],
    // Twins come before the closing time.
    [
      "twins before time",
      draft({ answers: ["a", "A"], closing: true, closesAt: null }),
      null,
      "“A” is there twice.",
    ],
    ["picker's own message", draft({ closing: true, closesAt: now }), "Try “9am”.", "Try “9am”."],
    [
      "within a minute",
      draft({ closing: true, closesAt: new Date(now.getTime() + 60_000) }),
      null,
      "Pick a closing time later than now.",
    ],
    [
      "no time",
      draft({ closing: true, closesAt: null }),
      null,
      "Pick a closing time later than now.",
    ],
    [
      "past a year",
      draft({ closing: true, closesAt: new Date(2027, 2, 3, 15, 0) }),
      null,
      "That's too far ahead.",
    ],
    [
      "a minute and a second",
      draft({ closing: true, closesAt: new Date(now.getTime() + 61_000) }),
      null,
      null,
    ],
    ["closing off ignores the time", draft({ closesAt: now }), "Try “9am”.", null],
  ])("%s", (_, d, pickerError, problem) => {
    expect(draftProblem(d, now, pickerError)).toBe(problem);
  });

  it.each([
    [false, "Ten answers to start with."],
    [true, "Ten answers to start with; people can add up to 20."],
  ])("ten answers hint when others may add: %s", (adding, hint) => {
    expect(tenAnswersHint(adding)).toBe(hint);
  });
});

describe("answer list edits", () => {
  const texts = (list: Answer[]) => list.map((a) => a.text);
  const list = (...t: string[]) => initialAnswers(t);

  it("keeps at least two fields and at most ten from a draft", () => {
    expect(texts(initialAnswers([]))).toEqual(["", ""]);
    expect(texts(initialAnswers(["x"]))).toEqual(["x", ""]);
    expect(initialAnswers(Array.from({ length: 12 }, (_, i) => `${i}`))).toHaveLength(10);
  });

  it.each([
    ["moves to the next empty one", ["a", "b", "", "d"], 0, ["a", "b", "", "d"], 2],
    ["adds one after it", ["a", "b", "c"], 1, ["a", "b", "", "c"], 2],
    ["with ten, moves to the next", Array.from({ length: 10 }, (_, i) => `${i}`), 3, null, 4],
    ["with ten, stays on the last", Array.from({ length: 10 }, (_, i) => `${i}`), 9, null, 9],
  ])("Enter %s", (_, before, at, after, focus) => {
    const edit = enterFrom(list(...before), at);
    expect(texts(edit.answers)).toEqual(after ?? before);
    expect(edit.focus).toBe(focus);
  });

  it("moves an answer up and down, not past the ends", () => {
    const start = list("a", "b", "c");
    expect(texts(moveAnswer(start, 1, 0).answers)).toEqual(["b", "a", "c"]);
    expect(texts(moveAnswer(start, 1, 2).answers)).toEqual(["a", "c", "b"]);
    expect(moveAnswer(start, 0, -1)).toMatchObject({ focus: 0 });
    expect(texts(moveAnswer(start, 2, 3).answers)).toEqual(["a", "b", "c"]);
  });

  it("Backspace takes out an empty answer only while more than two stand", () => {
    expect(removeEmpty(list("a", "", "c"), 1)).toMatchObject({ focus: 0 });
    expect(texts(removeEmpty(list("a", "", "c"), 1)!.answers)).toEqual(["a", "c"]);
    expect(removeEmpty(list("a", ""), 1)).toBeNull();
    expect(removeEmpty(list("a", "b", "c"), 1)).toBeNull();
  });
});
