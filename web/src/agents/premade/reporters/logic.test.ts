// @vitest-environment node
import { askersSummary, fixedAccess, type AskersNames } from "./askers";
import type { AskersFields } from "./client";
import {
  checkFolders,
  emptyRow,
  FOLDER_PROBLEMS,
  lastSegment,
  projectRows,
  withPath,
  type FolderRow,
} from "./folders";

const row = (path: string, name = "", notes = ""): FolderRow => ({
  ...emptyRow(),
  path,
  name,
  notes,
});

describe("the last segment of a path", () => {
  it.each([
    ["~/code/api/", "api"],
    ["  /srv/hollin-api  ", "hollin-api"],
    ["C:\\code\\api\\\\", "api"],
    ["~\\code/web", "web"],
    ["api", "api"],
    ["/", ""],
    ["", ""],
  ])("%j is %j", (path, segment) => {
    expect(lastSegment(path)).toBe(segment);
  });
});

describe("the folder check", () => {
  it("makes projects from the filled rows", () => {
    const exclude = ["OLD.md"];
    const { projects, problem } = checkFolders([
      { ...row(" ~/code/api/ ", "", "TODO.md, docs/STATUS.md ,, "), exclude },
      row("   ", "Ignored"),
      row("/srv/web", "  Web site  "),
    ]);
    expect(problem).toBeNull();
    expect(projects).toEqual([
      { name: "api", path: "~/code/api/", notes: ["TODO.md", "docs/STATUS.md"], exclude },
      { name: "Web site", path: "/srv/web", notes: [], exclude: [] },
    ]);
  });

  it.each<[string, FolderRow[], string | null]>([
    ["no rows with a path", [row(""), row("  ", "api")], FOLDER_PROBLEMS.none],
    ["a relative path", [row("code/api")], FOLDER_PROBLEMS.path],
    ["a bare home", [row("~")], FOLDER_PROBLEMS.path],
    ["a drive without a slash", [row("C:code")], FOLDER_PROBLEMS.path],
    ["a Windows path", [row("C:\\code\\api")], null],
    ["a drive with a forward slash", [row("d:/work")], null],
    ["home with a backslash", [row("~\\code")], null],
    ["names equal but for case", [row("~/a/API"), row("~/b/api")], FOLDER_PROBLEMS.name],
    [
      "a typed name equal to another's folder",
      [row("~/a/web", "Api"), row("~/b/api")],
      FOLDER_PROBLEMS.name,
    ],
    ["notes above the folder", [row("~/api", "", "../TODO.md")], FOLDER_PROBLEMS.notes],
    ["notes climbing out midway", [row("~/api", "", "docs/../x.md")], FOLDER_PROBLEMS.notes],
    [
      "notes with backslashes climbing",
      [row("~/api", "", "docs\\..\\x.md")],
      FOLDER_PROBLEMS.notes,
    ],
    ["notes from the root", [row("~/api", "", "/etc/TODO.md")], FOLDER_PROBLEMS.notes],
    ["notes from home", [row("~/api", "", "~/TODO.md")], FOLDER_PROBLEMS.notes],
    ["notes on a drive", [row("~/api", "", "c:TODO.md")], FOLDER_PROBLEMS.notes],
    ["notes with dots in a name", [row("~/api", "", "notes..md, .github/TODO.md")], null],
  ])("%s", (_, rows, problem) => {
    expect(checkFolders(rows).problem).toBe(problem);
  });

  it("reports the first problem that applies", () => {
    expect(checkFolders([row("code/api"), row("~/api", "", "../x")]).problem).toBe(
      FOLDER_PROBLEMS.path,
    );
    expect(checkFolders([row("~/a/x", "", "../x"), row("~/b/x")]).problem).toBe(
      FOLDER_PROBLEMS.name,
    );
  });

  it("gives back saved projects unchanged after a round through the rows", () => {
    const saved = [
      {
        id: "p1",
        name: "API",
        path: "~/code/api",
        notes: ["TODO.md", "docs/STATUS.md"],
        exclude: ["x.md"],
      },
    ];
    const rows = projectRows(saved);
    expect(rows[0]!.notes).toBe("TODO.md, docs/STATUS.md");
    expect(checkFolders(rows).projects).toEqual([
      { name: "API", path: "~/code/api", notes: ["TODO.md", "docs/STATUS.md"], exclude: ["x.md"] },
    ]);
  });
});

describe("the name follows the path", () => {
  it.each([
    ["an empty name", "", "~/code/api", "~/code/web/", "web"],
    ["a name that was the old folder", "api", "~/code/api", "~/code/web", "web"],
    ["a blank name", "  ", "~/code/api", "/srv/web", "web"],
    ["a typed name", "Our API", "~/code/api", "~/code/web", "Our API"],
    ["a name typed before any path", "Docs", "", "~/docs", "Docs"],
  ])("%s", (_, name, oldPath, newPath, shown) => {
    expect(withPath(row(oldPath, name), newPath).name).toBe(shown);
  });
});

describe("the askers summary", () => {
  const names: AskersNames = {
    workspace: "Atlas",
    person: (id) => ({ "m-ada": "Ada Lovelace", "m-tomas": "Tomás Berg" })[id],
    room: (id) => ({ "r-launch": "launch", "r-web": "web" })[id],
  };
  const value = (fields: Partial<AskersFields>): AskersFields => ({
    askers: "people",
    askerMembers: [],
    askerRooms: [],
    ...fields,
  });

  it.each<[string, Partial<AskersFields>, string]>([
    ["everyone", { askers: "workspace", askerMembers: ["m-ada"] }, "Everyone in Atlas"],
    ["people", { askerMembers: ["m-ada", "m-gone", "m-tomas"] }, "Ada Lovelace, Tomás Berg"],
    ["nobody chosen", { askerRooms: ["r-web"] }, "Nobody but you yet"],
    ["only people who left", { askerMembers: ["m-gone"] }, "Nobody but you yet"],
    [
      "rooms",
      { askers: "rooms", askerRooms: ["r-launch", "r-x", "r-web"] },
      "Members of #launch, #web",
    ],
    [
      "no known room",
      { askers: "rooms", askerRooms: ["r-x"], askerMembers: ["m-ada"] },
      "Nobody but you yet",
    ],
  ])("%s", (_, fields, text) => {
    expect(askersSummary(value(fields), names)).toBe(text);
  });
});

describe("the fixed-access rows", () => {
  it("speak to the owner", () => {
    const rows = fixedAccess();
    expect(rows.map((r) => r.label)).toEqual([
      "Reads",
      "Tools",
      "Answers",
      "Can't",
      "From your computer",
    ]);
    expect(rows[0]!.text).toBe(
      "Only the folders you pick, and never files that may hold credentials (.env, keys)",
    );
  });

  it("speak about someone else's reporter by first name", () => {
    const rows = fixedAccess("Mira");
    expect(rows.map((r) => [r.label, r.text])).toEqual([
      [
        "Reads",
        "Only the folders Mira picked, and never files that may hold credentials (.env, keys)",
      ],
      [
        "Tools",
        "Git summaries (branches, commit titles, what's uncommitted), the task items of Mira's notes files, and reading files in those folders",
      ],
      [
        "Answers",
        "Status summaries: done, in progress, blocked, next. Every answer is checked: secrets and diffs are held back",
      ],
      [
        "Can't",
        "Change files, run commands, use the web, reach other MCP servers or skills, or read Mira's memory and conversations",
      ],
      [
        "From Mira's computer",
        "Nothing: none of its Claude Code settings, instructions, skills or plugins",
      ],
    ]);
    // A name is text, never a replacement pattern.
    expect(fixedAccess("$&")[0]!.text).toContain("folders $& picked");
  });
});
