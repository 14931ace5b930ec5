import { isolateText, isolated, needsIsolation } from "./bidi";
import { fileList, nameList } from "./dates";
import { joinNames } from "./live/lookups";
import { typingPhrase } from "../conversation/typing";
import { peoplePhrase } from "../huddles/texts";
import { whoPhrase } from "../messages/reactions/who";
import { namesPhrase } from "../messages/blocks/logic";

const RLO = "\u202e";
const FSI = "\u2068";
const PDI = "\u2069";
const TURNED = `${RLO}txt.exe`;

describe("needsIsolation", () => {
  it.each([
    ["plain English", "Ana Lima", false],
    ["digits and punctuation", "Q3 plan (v2) – draft #4", false],
    ["accents and emoji", "Zoë 🚀", false],
    ["a left-to-right mark", "a\u200eb", false],
    ["Hebrew", "שלום", true],
    ["Arabic", "مرحبا", true],
    ["an Arabic presentation form", "\ufefb", true],
    ["Adlam, outside the basic plane", "\u{1e900}", true],
    ["a right-to-left override", TURNED, true],
    ["a left-to-right embedding", "\u202aabc", true],
    ["a stray pop-directional-isolate", "abc\u2069", true],
    ["a right-to-left mark", "a\u200fb", true],
  ])("%s → %s", (_, text, expected) => {
    expect(needsIsolation(text)).toBe(expected);
  });
});

describe("isolateText and the isolated tag", () => {
  it("leave text that can't turn anything around untouched", () => {
    expect(isolateText("Ana")).toBe("Ana");
    expect(isolated`${"Ana"} is paused after ${3} runs`).toBe("Ana is paused after 3 runs");
  });

  it("close a turning name before the words after it", () => {
    expect(isolateText(TURNED)).toBe(`${FSI}${TURNED}${PDI}`);
    expect(isolated`${TURNED} is paused. Requests wait.`).toBe(
      `${FSI}${TURNED}${PDI} is paused. Requests wait.`,
    );
    expect(isolated`Move #${"שלום"} to ${3} rooms`).toBe(`Move #${FSI}שלום${PDI} to 3 rooms`);
  });
});

// Every name in a shared list phrase is closed off, so what follows it keeps its order.
describe("phrases that list names", () => {
  const closed = (phrase: string, following: string) => {
    const at = phrase.indexOf(TURNED);
    expect(at).toBeGreaterThan(-1);
    expect(phrase.slice(at - 1, at)).toBe(FSI);
    const rest = phrase.slice(at + TURNED.length);
    expect(rest.startsWith(PDI)).toBe(true);
    expect(rest).toContain(following);
  };

  it.each<[string, () => string, string]>([
    ["nameList", () => nameList([TURNED, "Bo", "Cy"]), ", Bo and Cy"],
    ["joinNames", () => joinNames([TURNED, "Bo"]), " and Bo"],
    ["fileList", () => fileList([TURNED, "b.txt"]), " and 1 more file"],
    ["typingPhrase", () => typingPhrase([TURNED]), " is typing"],
    ["peoplePhrase past three", () => peoplePhrase([TURNED, "Bo", "Cy", "Di"]), "2 others"],
    ["whoPhrase", () => whoPhrase([TURNED, "Bo", "Cy"]), " and 1 other"],
    ["namesPhrase", () => namesPhrase([TURNED, "Bo"]), " and Bo"],
  ])("%s", (_, phrase, following) => closed(phrase(), following));

  it("leave ordinary names exactly as they were", () => {
    expect(nameList(["Ana", "Bo", "Cy"])).toBe("Ana, Bo and Cy");
    expect(typingPhrase(["Ada", "Bo", "Cy", "Di"])).toBe("Ada, Bo and 2 others are typing");
  });
});
