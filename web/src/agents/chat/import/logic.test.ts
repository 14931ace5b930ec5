import type { Gateway } from "../../../lib/live";
import type { HistoryFolder, HistorySession, ImportResult } from "../types";
import {
  LIMIT_TEXT,
  MAX_PICKS,
  continuingTexts,
  dayLabel,
  filterSessions,
  homeShort,
  importComputers,
  importSummary,
  pickButtonLabel,
  pickFootText,
  preselectedFolder,
  reviewHeadline,
  reviewLine,
  sessionTag,
  shownSteps,
  togglePick,
  type PickedSession,
} from "./logic";

const folder = (path: string): HistoryFolder => ({ path, claudeCode: 1, codex: 0 });

let seq = 0;
const session = (fields: Partial<HistorySession> = {}): HistorySession => ({
  runtime: "claude-code",
  sessionId: `s-${++seq}`,
  title: "Fix the login redirect",
  messages: 12,
  ...fields,
});
const picked = (fields: Partial<HistorySession> = {}): PickedSession => ({
  session: session(fields),
  folder: "/home/mira/code/app",
});

describe("the folder the dialog starts in", () => {
  const folders = [
    folder("/home/mira/mycode/app"),
    folder("/home/mira/code/app"),
    folder("/home/mira/notes"),
  ];
  it.each([
    ["~/code/app/", "/home/mira/code/app"],
    ["~/code/app", "/home/mira/code/app"],
    ["  ~/code/app//  ", "/home/mira/code/app"],
    ["/home/mira/code/app", "/home/mira/code/app"],
    ["app", "/home/mira/mycode/app"],
    ["mycode/app", "/home/mira/mycode/app"],
    ["code/app", "/home/mira/code/app"],
    ["~/notes", "/home/mira/notes"],
    // Nothing matches, or no work folder: the first.
    ["~/code/ap", "/home/mira/mycode/app"],
    ["~/elsewhere", "/home/mira/mycode/app"],
    ["", "/home/mira/mycode/app"],
    ["~/", "/home/mira/mycode/app"],
    [null, "/home/mira/mycode/app"],
  ])("work folder %j starts in %s", (workdir, expected) => {
    expect(preselectedFolder(folders, workdir)).toBe(expected);
  });

  it("matches Windows folders and trailing separators on the folder's side", () => {
    const win = [folder("C:\\Users\\mira\\src\\app"), folder("C:\\Users\\mira\\code\\app\\")];
    expect(preselectedFolder(win, "~/code/app/")).toBe("C:\\Users\\mira\\code\\app\\");
    expect(preselectedFolder(win, "~\\src\\app")).toBe("C:\\Users\\mira\\src\\app");
  });

  it("has nothing to choose when there are no folders", () => {
    expect(preselectedFolder([], "~/code/app")).toBeNull();
  });
});

describe("paths with the home folder written ~", () => {
  it.each([
    ["/home/mira/code/app", "~/code/app"],
    ["/Users/mira/code/app", "~/code/app"],
    ["C:\\Users\\mira\\code\\app", "~\\code\\app"],
    ["/home/mira", "~"],
    // Only a whole home folder at the start.
    ["/homeless/mira/app", "/homeless/mira/app"],
    ["/srv/home/mira/app", "/srv/home/mira/app"],
    ["/home/", "/home/"],
  ])("%s → %s", (path, expected) => {
    expect(homeShort(path)).toBe(expected);
  });
});

describe("the computers offered", () => {
  const gw = (id: string, name: string, fields: Partial<Gateway> = {}): Gateway => ({
    id,
    name,
    ownerMemberId: "m-mira",
    online: true,
    info: { historyImport: true },
    ...fields,
  });

  it("lists the viewer's own: the agent's first, then readable ones, then by name", () => {
    const list = importComputers(
      [
        gw("g-old", "Old mini", { online: false }),
        gw("g-desk", "Mira's desktop", { info: {} }),
        gw("g-b", "Build box"),
        gw("g-tomas", "Tomás's laptop", { ownerMemberId: "m-tomas" }),
        gw("g-laptop", "Mira's laptop", { online: false }),
        gw("g-a", "Attic"),
      ],
      "m-mira",
      "g-laptop",
    );
    expect(list.map((c) => [c.gateway.name, c.problem])).toEqual([
      [
        "Mira's laptop",
        "Mira's laptop is offline. Start Pellmora's gateway there to see its history.",
      ],
      ["Attic", null],
      ["Build box", null],
      ["Mira's desktop", "Update Pellmora's gateway on Mira's desktop to import its history."],
      ["Old mini", "Old mini is offline. Start Pellmora's gateway there to see its history."],
    ]);
  });

  it("offers nothing without a viewer", () => {
    expect(importComputers([gw("g-a", "Attic")], undefined, null)).toEqual([]);
  });
});

describe("picking", () => {
  const fill = (n: number) => {
    let picks: PickedSession[] = [];
    for (let i = 0; i < n; i++) picks = togglePick(picks, session(), "/f").picks;
    return picks;
  };

  it.each([
    ["a fresh session", 0, {}, 1, false],
    ["the 20th", MAX_PICKS - 1, {}, MAX_PICKS, false],
    ["a 21st", MAX_PICKS, {}, MAX_PICKS, true],
    ["an import with 3 new turns", 0, { imported: true, newTurns: 3 }, 1, false],
    ["an import with nothing new", 0, { imported: true, newTurns: 0 }, 0, true],
    ["an import without a count", 0, { imported: true }, 0, true],
  ])("%s", (_name, before, fields, after, refused) => {
    const result = togglePick(fill(before), session(fields), "/f");
    expect(result.picks).toHaveLength(after);
    expect(result.refused).toBe(refused);
  });

  it("unpicks a picked session, even at the limit", () => {
    const picks = fill(MAX_PICKS);
    const result = togglePick(picks, picks[4]!.session, "/f");
    expect(result.picks).toHaveLength(MAX_PICKS - 1);
    expect(result.picks.map((p) => p.session)).not.toContain(picks[4]!.session);
  });

  it.each([
    [0, "Only you will see these, in your chat with Scout. Nothing is saved until you review it."],
    [
      MAX_PICKS - 1,
      "Only you will see these, in your chat with Scout. Nothing is saved until you review it.",
    ],
    [MAX_PICKS, LIMIT_TEXT],
  ])("the foot with %i picked", (count, text) => {
    expect(pickFootText(count, "Scout")).toBe(text);
  });

  it("says what an import did before", () => {
    expect(
      [
        {},
        { imported: true, newTurns: 1 },
        { imported: true, newTurns: 3 },
        { imported: true },
      ].map((f) => [sessionTag(session(f)), pickButtonLabel(session(f), false)]),
    ).toEqual([
      [null, "Pick"],
      ["1 new turn", "Pick to append"],
      ["3 new turns", "Pick to append"],
      ["Imported", "Pick"],
    ]);
    expect(pickButtonLabel(session(), true)).toBe("Picked");
  });
});

describe("filtering sessions", () => {
  const list = [
    session({ title: "Release notes", firstPrompt: "Draft the notes", gitBranch: "main" }),
    session({ runtime: "codex", title: "Flaky test", firstPrompt: null, gitBranch: "fix/CI" }),
    session({ title: "Pricing page", firstPrompt: "Why is the PRICE wrong?", gitBranch: null }),
  ];
  it.each([
    ["all", "", ["Release notes", "Flaky test", "Pricing page"]],
    ["codex", "", ["Flaky test"]],
    ["claude-code", "", ["Release notes", "Pricing page"]],
    ["all", "  price ", ["Pricing page"]],
    ["all", "fix/ci", ["Flaky test"]],
    ["claude-code", "fix/ci", []],
    ["all", "null", []],
  ] as const)("chip %s, search %j", (chip, query, titles) => {
    expect(filterSessions(list, chip, query).map((s) => s.title)).toEqual(titles);
  });
});

describe("the preview's steps", () => {
  it.each([
    [0, 0, 0],
    [8, 8, 0],
    [9, 8, 1],
    [30, 8, 22],
  ])("%i steps show %i and %i more", (n, shown, more) => {
    const steps = Array.from({ length: n }, (_, i) => `Read file ${i}`);
    expect(shownSteps(steps)).toEqual({ shown: steps.slice(0, shown), more });
  });
});

describe("the review", () => {
  it.each([
    [[{}], "Import 1 session as past conversations?"],
    [[{}, {}], "Import 2 sessions as past conversations?"],
    [
      [{ imported: true, newTurns: 3 }],
      "Import 1 session as past conversations? Each imported before gets only its new turns.",
    ],
    [
      [
        { imported: true, newTurns: 3 },
        { imported: true, newTurns: 1 },
      ],
      "Import 2 sessions as past conversations? Each imported before gets only its new turns.",
    ],
    [
      [{}, { imported: true, newTurns: 3 }, {}],
      "Import 3 sessions as past conversations? 1 imported before gets only its new turns.",
    ],
  ])("headline for %j", (fields, text) => {
    expect(reviewHeadline(fields.map((f) => picked(f)))).toBe(text);
  });

  it("shows what each picked session brings", () => {
    expect(reviewLine(picked({ imported: true, newTurns: 3 }))).toBe("Appends 3 new turns");
    expect(reviewLine(picked({ runtime: "codex", messages: 1, cwd: "/home/mira/code/api" }))).toBe(
      "Codex · ~/code/api · 1 message",
    );
    expect(reviewLine(picked({ cwd: null }))).toBe("Claude Code · ~/code/app · 12 messages");
  });
});

describe("what continuing does", () => {
  const claude = picked();
  const claude2 = picked();
  const codex = picked({ runtime: "codex" });
  const codex2 = picked({ runtime: "codex" });
  const base = { agentName: "Scout", computerName: "Mira's laptop", agentsComputer: true };
  const real =
    "Continue picks up the real Claude Code session on Mira's laptop, in the folder it was made in.";

  it.each([
    ["Claude Code sessions on the agent's computer", [claude, claude2], base, [real]],
    [
      "a Codex session beside them",
      [claude, codex],
      base,
      [
        real,
        "Scout runs Claude Code, so continuing the other session starts a new session with the conversation as context.",
      ],
    ],
    [
      "two Codex sessions beside them",
      [claude, codex, codex2],
      base,
      [
        real,
        "Scout runs Claude Code, so continuing the other 2 starts a new session with the conversation as context.",
      ],
    ],
    [
      "another computer",
      [claude, codex],
      { ...base, computerName: "Mira's desktop", agentsComputer: false },
      [
        "Scout runs Claude Code on another computer, so continuing the other 2 starts a new session with the conversation as context.",
      ],
    ],
    [
      "a Codex agent",
      [codex, claude],
      { ...base, agentRuntime: "codex" },
      [
        "Continue picks up the real Codex session on Mira's laptop, in the folder it was made in.",
        "Scout runs Codex, so continuing the other session starts a new session with the conversation as context.",
      ],
    ],
    [
      "an ACP agent",
      [claude],
      { ...base, agentRuntime: "acp" },
      [
        "Scout runs an ACP agent, so continuing the other session starts a new session with the conversation as context.",
      ],
    ],
  ])("%s", (_name, picks, context, texts) => {
    expect(continuingTexts(picks, { agentRuntime: undefined, ...context })).toEqual(texts);
  });
});

describe("the summary toast", () => {
  const r = (status: ImportResult["status"], fields: Partial<ImportResult> = {}): ImportResult => ({
    status,
    conversationId: status === "failed" || status === "unchanged" ? null : `c-${++seq}`,
    ...fields,
  });
  const err = "The session file changed while reading it.";

  it.each([
    [[r("imported", { conversationId: "c-a" })], "Imported 1 conversation.", "ok", "c-a"],
    [[r("imported"), r("imported")], "Imported 2 conversations.", "ok", expect.any(String)],
    [[r("appended", { conversationId: "c-b" })], "Added new turns to 1.", "ok", "c-b"],
    [
      [r("unchanged"), r("imported", { conversationId: "c-c" }), r("appended")],
      "Imported 1 conversation, added new turns to 1.",
      "ok",
      "c-c",
    ],
    [
      [r("imported", { conversationId: "c-d" }), r("failed", { error: err })],
      `Imported 1 conversation. 1 couldn't be: ${err}`,
      "ok",
      "c-d",
    ],
    [
      [
        r("failed", { error: "first" }),
        r("appended", { conversationId: "c-e" }),
        r("failed", { error: "second" }),
      ],
      "Added new turns to 1. 2 couldn't be: first",
      "ok",
      "c-e",
    ],
    [[r("unchanged"), r("unchanged")], "Nothing new to import.", "ok", null],
    [
      [r("unchanged"), r("failed", { error: err })],
      `Nothing new to import. 1 couldn't be: ${err}`,
      "ok",
      null,
    ],
    [[], "Nothing new to import.", "ok", null],
    [
      [r("failed", { error: err }), r("failed", { error: "other" })],
      `Couldn't import it: ${err}`,
      "danger",
      null,
    ],
    [[r("failed")], "Couldn't import it: no reason was given", "danger", null],
  ])("%j", (results, text, tone, openId) => {
    expect(importSummary(results)).toEqual({ text, tone, openId });
  });

  it("opens the first changed conversation, skipping ones without an id", () => {
    expect(
      importSummary([
        r("unchanged", { conversationId: "c-old" }),
        r("imported", { conversationId: null }),
        r("appended", { conversationId: "c-f" }),
      ]).openId,
    ).toBe("c-f");
  });
});

describe("day labels", () => {
  const now = new Date(2026, 4, 14, 10, 0);
  it.each([
    [new Date(2026, 4, 14, 0, 5), "Today"],
    [new Date(2026, 4, 13, 23, 59), "Yesterday"],
    [new Date(2026, 4, 12, 9, 0), "May 12"],
    [new Date(2025, 11, 31, 9, 0), "Dec 31, 2025"],
    [null, ""],
  ])("%s → %s", (at, label) => {
    expect(dayLabel(at, now)).toBe(label);
  });
});
