// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Project, Snapshot, SnapshotEntry } from "../client";
import { checkFolders, projectRows } from "../folders";
import { askersChanges, folderChanges, notesActionProjects, type NotesAction } from "./edits";
import { lookRow } from "./lastLook";
import { reporterStatusLine, type ReporterStatusFacts } from "./status";

describe("the status line", () => {
  const base: ReporterStatusFacts = {
    enabled: true,
    running: false,
    hasComputer: true,
    computer: "Mira's laptop",
    online: true,
    owner: null,
    canAsk: null,
  };
  it.each<[string, Partial<ReporterStatusFacts>, string]>([
    ["ready", {}, "Ready · Status reporter"],
    [
      "switched off, even while running",
      { enabled: false, running: true },
      "Switched off · Status reporter",
    ],
    ["not loaded yet", { enabled: null }, "Ready · Status reporter"],
    ["looking", { running: true, online: false }, "Looking now · Status reporter"],
    [
      "offline",
      { online: false },
      "Mira's laptop is offline: answers from its last look · Status reporter",
    ],
    [
      "offline, computer unknown",
      { online: false, computer: null },
      "Its computer is offline: answers from its last look · Status reporter",
    ],
    ["no computer", { hasComputer: false, online: false }, "No computer · Status reporter"],
    ["someone else's, list not loaded", { owner: "Mira" }, "Ready · Status reporter · Mira's"],
    [
      "someone else's, may ask",
      { owner: "Mira", canAsk: true },
      "Ready · Status reporter · Mira's · You can ask it",
    ],
    [
      "someone else's, may not ask",
      { owner: "Mira", canAsk: false, enabled: false },
      "Switched off · Status reporter · Mira's · Only people its owner chose can ask it",
    ],
  ])("%s", (_name, facts, line) => {
    expect(reporterStatusLine({ ...base, ...facts })).toBe(line);
  });
});

const project = (fields: Partial<Project> = {}): Project => ({
  id: "p1",
  name: "api",
  path: "~/code/api",
  notes: [],
  exclude: [],
  ...fields,
});

const look = (fields: Partial<Snapshot>): SnapshotEntry => ({
  projectId: "p1",
  collectedAt: "2026-03-11T09:00:00Z",
  error: null,
  snapshot: { isRepo: false, repos: [], quietRepos: [], skipped: [], notes: [], ...fields },
});

const repo = (path: string, subjects: string[] = [], changes = [0, 0, 0]) => ({
  path,
  branch: "main",
  commits: subjects.map((subject) => ({ subject })),
  changes: { staged: changes[0]!, modified: changes[1]!, untracked: changes[2]! },
});

describe("a project's row of the last look", () => {
  it("says when it hasn't looked, or couldn't", () => {
    expect(lookRow(project(), undefined)).toMatchObject({
      name: "api",
      line: "Not looked at yet.",
      collectedAt: null,
    });
    const failed = { ...look({}), snapshot: null };
    expect(lookRow(project(), failed)).toMatchObject({
      line: "It couldn't look.",
      collectedAt: "2026-03-11T09:00:00Z",
    });
    expect(lookRow(project(), { ...failed, error: "The folder is gone." }).line).toBe(
      "The folder is gone.",
    );
  });

  it.each<[string, Partial<Snapshot>, Partial<ReturnType<typeof lookRow>>]>([
    [
      "a repository with work in progress",
      { isRepo: true, repos: [repo(".", ["Add login", "Start"], [1, 2, 1])] },
      { branch: "main", line: "Latest: Add login · 4 uncommitted", hint: null },
    ],
    [
      "a clean repository without commits",
      { isRepo: true, repos: [{ ...repo("."), branch: null }] },
      { branch: null, line: "No commits yet" },
    ],
    [
      "a folder of repositories",
      {
        repos: ["web", "api", "cli", "docs"].map((p) => repo(p)),
        quietRepos: [{ path: "old" }],
      },
      {
        branch: null,
        line: "5 repositories inside · most active: web, api, cli",
        hint: "This folder isn't a git repository itself, so it reports on the ones inside, most active first.",
      },
    ],
    [
      "a folder with one quiet repository",
      { quietRepos: [{ path: "old" }] },
      { line: "1 repository inside" },
    ],
    [
      "a folder without repositories",
      { skipped: ["node_modules", "a 2 GB file"] },
      {
        line: "No git repositories in it, or three levels in",
        hint: "Pin the notes files you plan in, so it has something to report on.",
        skipped: "Skipped last time: node_modules; a 2 GB file.",
      },
    ],
  ])("%s", (_name, snapshot, expected) => {
    expect(lookRow(project(), look(snapshot))).toMatchObject(expected);
  });

  it("lists the notes files as the saved project has them now", () => {
    const row = lookRow(
      project({ notes: ["TODO.md", "PLAN.md"], exclude: ["SECRET.md"] }),
      look({
        notes: [
          { file: "TODO.md", auto: false, open: 2, done: 0 },
          // Found by the look, pinned since.
          { file: "PLAN.md", auto: true, open: 0, done: 3 },
          { file: "NOTES.md", auto: true, open: 0, done: 0 },
          // Excluded since the look.
          { file: "SECRET.md", auto: true, open: 1, done: 1 },
        ],
      }),
    );
    expect(row.notes).toEqual([
      { file: "TODO.md", pinned: true, counts: " · 2 open" },
      { file: "PLAN.md", pinned: true, counts: " · 3 done" },
      { file: "NOTES.md", pinned: false, counts: "" },
    ]);
    expect(row.excluded).toEqual(["SECRET.md"]);
  });
});

describe("notes-file actions", () => {
  const saved = [
    project({ notes: ["TODO.md", "PLAN.md"], exclude: ["OLD.md"] }),
    project({ id: "p2", name: "web", path: "~/code/web", notes: ["PLAN.md"] }),
  ];
  it.each<[NotesAction, string, string[], string[]]>([
    ["pin", "NOTES.md", ["TODO.md", "PLAN.md", "NOTES.md"], ["OLD.md"]],
    ["pin", "TODO.md", ["PLAN.md", "TODO.md"], ["OLD.md"]],
    ["exclude", "PLAN.md", ["TODO.md"], ["OLD.md", "PLAN.md"]],
    ["unpin", "TODO.md", ["PLAN.md"], ["OLD.md"]],
    ["include", "OLD.md", ["TODO.md", "PLAN.md"], []],
  ])("%s %s changes only the target project", (action, file, notes, exclude) => {
    const sent = notesActionProjects(saved, "p1", file, action);
    expect(sent).toEqual([
      { name: "api", path: "~/code/api", notes, exclude },
      { name: "web", path: "~/code/web", notes: ["PLAN.md"], exclude: [] },
    ]);
    expect(saved[0]!.notes).toEqual(["TODO.md", "PLAN.md"]);
  });
});

describe("what the save bars count", () => {
  const saved = {
    projects: [project({ notes: ["TODO.md"], exclude: ["OLD.md"] })],
    refreshMinutes: 60,
  };
  const edited = (rows = projectRows(saved.projects), refreshMinutes = 60) => ({
    projects: checkFolders(rows).projects,
    refreshMinutes,
  });

  it("counts nothing for the saved folders as the editor holds them", () => {
    expect(folderChanges(saved, edited())).toBe(0);
  });

  it("counts the folders once, however many change, and the interval once", () => {
    const rows = projectRows(saved.projects);
    rows[0] = { ...rows[0]!, name: "API", notes: "TODO.md, PLAN.md" };
    expect(folderChanges(saved, edited(rows))).toBe(1);
    expect(folderChanges(saved, edited(rows, 15))).toBe(2);
    expect(folderChanges(saved, edited(undefined, 15))).toBe(1);
  });

  it("ignores a blank row and spacing the check drops", () => {
    const rows = projectRows(saved.projects);
    rows[0] = { ...rows[0]!, notes: " TODO.md ,," };
    rows.push({ key: "new", name: "", path: "  ", notes: "", exclude: [] });
    expect(folderChanges(saved, edited(rows))).toBe(0);
  });

  it.each([
    ["nothing", { askers: "people", askerMembers: ["a", "b"], askerRooms: ["r"] }, 0],
    [
      "the people in another order",
      { askers: "people", askerMembers: ["b", "a"], askerRooms: [] },
      0,
    ],
    ["the people", { askers: "people", askerMembers: ["a"], askerRooms: ["r"] }, 1],
    ["the mode, rooms as saved", { askers: "rooms", askerMembers: [], askerRooms: ["r"] }, 1],
    ["the mode and the rooms", { askers: "rooms", askerMembers: ["a", "b"], askerRooms: [] }, 2],
    ["the mode to everyone", { askers: "workspace", askerMembers: [], askerRooms: [] }, 1],
  ] as const)("askers: %s", (_name, value, n) => {
    const savedAskers = { askers: "people", askerMembers: ["a", "b"], askerRooms: ["r"] } as const;
    expect(
      askersChanges(
        { ...savedAskers, askerMembers: [...savedAskers.askerMembers], askerRooms: ["r"] },
        { ...value, askerMembers: [...value.askerMembers], askerRooms: [...value.askerRooms] },
      ),
    ).toBe(n);
  });
});
