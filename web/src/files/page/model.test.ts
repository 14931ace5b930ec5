import {
  NO_FILTERS,
  emptyText,
  pageParams,
  pageSubtitle,
  sharedToast,
  type PageFilters,
} from "./model";

const f = (over: Partial<PageFilters>): PageFilters => ({ ...NO_FILTERS, ...over });
const whole = { roomId: null, meId: "m-me" };

describe("what the page asks the list for", () => {
  it.each([
    ["nothing chosen", f({}), whole, { limit: 50 }],
    ["In rooms", f({ chip: "rooms" }), whole, { limit: 50, scope: "rooms" }],
    ["Private", f({ chip: "private" }), whole, { limit: 50, scope: "private" }],
    ["From agents", f({ chip: "agents" }), whole, { limit: 50, agents: true }],
    ["Mine", f({ chip: "mine" }), whole, { limit: 50, uploaderId: "m-me" }],
    [
      "a trimmed search, a type and a sort",
      f({ q: "  plan ", type: "document", sort: "size" }),
      whole,
      { limit: 50, q: "plan", type: "document", sort: "size" },
    ],
    ["a search of blanks", f({ q: "   " }), whole, { limit: 50 }],
    [
      "a conversation, whatever chip was left on",
      f({ chip: "private", sort: "name" }),
      { roomId: "r-1", meId: "m-me" },
      { limit: 50, roomId: "r-1", sort: "name" },
    ],
  ])("%s", (_, filters, scope, params) => {
    expect(pageParams(filters, scope)).toEqual(params);
  });
});

describe("the page's texts", () => {
  it.each([
    [1, null, "1 file"],
    [3, null, "3 files"],
    [1, "Atlas", "1 file you can open in Atlas"],
    [0, "Atlas", "0 files you can open in Atlas"],
  ])("%d files, workspace %s: %s", (n, workspace, text) => {
    expect(pageSubtitle(n, workspace)).toBe(text);
  });

  it.each([
    [f({ q: " deck " }), false, "No files match “deck”."],
    [f({ q: "deck", chip: "mine" }), true, "No files match “deck”."],
    [f({}), true, "Nothing here yet."],
    [f({ chip: "agents" }), false, "Nothing here yet."],
    [f({ type: "video" }), false, "Nothing here yet."],
    [f({}), false, "Nothing here yet. Files people share in your conversations show up here."],
  ])("empty with %j (scoped %s)", (filters, scoped, text) => {
    expect(emptyText(filters, scoped)).toBe(text);
  });

  it("names one shared file, counts several", () => {
    expect(sharedToast([new File(["a"], "plan.pdf")])).toBe("plan.pdf is shared");
    expect(sharedToast([new File(["a"], "a"), new File(["b"], "b")])).toBe("2 files are shared");
  });
});
