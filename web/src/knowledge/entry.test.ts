// @vitest-environment node
import { describe, expect, it } from "vitest";
import { knowledgeEntry } from "./entry";

describe("the Knowledge sidebar entry", () => {
  it.each([
    [null, "Knowledge: what the team knows", false, 0],
    [{ needsYou: 0, dueForYou: 0 }, "Knowledge: what the team knows", false, 0],
    [{ needsYou: 1, dueForYou: 0 }, "Knowledge: 1 edit waiting for you", true, 1],
    [{ needsYou: 0, dueForYou: 1 }, "Knowledge: 1 fact due for review", false, 1],
    [
      { needsYou: 2, dueForYou: 3 },
      "Knowledge: 2 edits waiting for you \u00b7 3 facts due for review",
      true,
      5,
    ],
  ])("%j reads %s", (overview, title, unread, count) => {
    expect(knowledgeEntry(overview)).toEqual({ title, unread, count });
  });
});
