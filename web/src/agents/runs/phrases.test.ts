import { describe, expect, it } from "vitest";
import {
  commandPhrase,
  pastTense,
  runPhase,
  runTrail,
  thoughtLine,
  tidy,
  toolPhrase,
  WORKSPACE_TOOLS,
  type ActivityEntry,
} from "./phrases";

const tool = (text: string, at?: string): ActivityEntry => ({ kind: "tool", text, at });
const status = (text: string, at?: string): ActivityEntry => ({ kind: "status", text, at });

describe("toolPhrase", () => {
  it.each<[ActivityEntry, string, string, string]>([
    [{ kind: "text", text: "Here it is" }, "writing", "Writing back", "is writing back"],
    [
      { kind: "attention", text: "  Wants to   run rm " },
      "attention",
      "Wants to run rm",
      "needs your approval",
    ],
    [status("thinking about it"), "thinking", "Thinking", "is thinking"],
    [
      status("Planning (2/5 done): Ship the fix"),
      "planning",
      "Planning: Ship the fix",
      "is planning its steps",
    ],
    [status("PLANNING (1/3 done)"), "planning", "Planning", "is planning its steps"],
    [status("planning"), "planning", "Planning", "is planning its steps"],
    [status("Planning the release"), "note", "Planning the release", "is working"],
    [status("Compacting context"), "note", "Compacting context", "is working"],
    [
      tool("Reading https://www.example.com/docs?q=1"),
      "web",
      "Reading example.com",
      "is reading the web",
    ],
    [tool("reading http://[bad"), "web", "Reading http://[bad", "is reading the web"],
    [tool("Reading src/app.ts"), "reading", "Reading app.ts", "is reading through the code"],
    [tool("Reading the docs"), "tool", "Reading the docs", "is reading the docs"],
    [tool("Editing src/app.ts"), "editing", "Editing app.ts", "is making changes"],
    [tool("Creating docs/new file.md"), "editing", "Editing new file.md", "is making changes"],
    [tool("Writing /tmp/out/"), "editing", "Editing out", "is making changes"],
    [tool("Deleting old\\x.txt"), "editing", "Deleting x.txt", "is making changes"],
    [tool("Running npm test"), "command", "Running the tests", "is running the tests"],
    [
      tool("Running git push origin main"),
      "command",
      "Saving changes with git",
      "is saving changes with git",
    ],
    [tool("Running ls -la"), "command", "Looking through files", "is looking through files"],
    [tool("Running in a sandbox"), "tool", "Running in a sandbox", "is running in a sandbox"],
    [
      tool('Searching code for "useEffect"'),
      "searching",
      "Searching the code for “useEffect”",
      "is searching the code",
    ],
    [
      tool(`Searching the web for "${"why is the build so slow ".repeat(3)}"`),
      "web",
      "Searching the web for “why is the build so slow why is the bui…”",
      "is searching the web",
    ],
    [tool("Searching the web"), "web", "Searching the web", "is searching the web"],
    [tool("Searching: TODO"), "searching", "Searching for TODO", "is searching"],
    [tool("Searching"), "searching", "Searching", "is searching"],
    [tool("Finding files matching *.ts"), "searching", "Looking for files", "is looking for files"],
    [tool("Planning next steps"), "planning", "Planning its steps", "is planning its steps"],
    [
      tool("Using mcp__github__createIssue (github)"),
      "tool",
      "Using create issue in github",
      "is using create issue in github",
    ],
    [tool("Using app_create (pellmora)"), "tool", "Starting a new app", "is starting a new app"],
    [tool("Using my_tool (pellmora)"), "tool", "Using my tool", "is using my tool"],
    [tool("Using Bash"), "tool", "Using bash", "is using bash"],
    [tool("Compiled 3 files"), "tool", "Compiled 3 files", "is working"],
  ])("%o", (entry, sort, text, doing) => {
    expect(toolPhrase(entry)).toMatchObject({ sort, text, doing });
  });

  it("keeps the file and folder of a read", () => {
    expect(toolPhrase(tool("Reading C:\\work\\app\\main.ts")).file).toEqual({
      name: "main.ts",
      folder: "app",
    });
    expect(toolPhrase(tool("Reading app.ts")).file).toEqual({ name: "app.ts" });
  });

  it("gives every workspace tool its phrase", () => {
    for (const [name, phrase] of Object.entries(WORKSPACE_TOOLS)) {
      expect(toolPhrase(tool(`Using ${name} (pellmora)`)).text).toBe(phrase);
    }
  });

  it("cuts a long line to 200 characters, agent text staying plain", () => {
    const long = `Compiled ${"<b>x</b> ".repeat(40)}`;
    const text = toolPhrase(tool(long)).text;
    expect(Array.from(text)).toHaveLength(200);
    expect(text.endsWith("…")).toBe(true);
    expect(text.startsWith("Compiled <b>x</b>")).toBe(true);
  });
});

describe("commandPhrase", () => {
  it.each([
    ["npx vitest run", "Running the tests"],
    ["python e2e_smoke.py", "Running the tests"],
    ["npm run lint", "Checking the code style"],
    ["cargo clippy", "Checking the code style"],
    ["npx tsc --noEmit", "Checking the types"],
    ["pnpm add react", "Installing packages"],
    ["pip install -r requirements.txt", "Installing packages"],
    ["apt install curl", "Calling a web address"],
    ["npm run build", "Building the project"],
    ["git commit -m wip", "Saving changes with git"],
    ["git   push", "Saving changes with git"],
    ["git diff HEAD", "Looking at the history in git"],
    ["git checkout -b fix", "Working with git"],
    ["rg TODO src", "Looking through files"],
    ["npm run dev", "Starting the app"],
    ["wget -q https://example.com/a.tar", "Calling a web address"],
    ["make", "Running a command"],
    ["npm run test:unit", "Running the tests"],
    ["testing-library-cli", "Running a command"],
    ["contest", "Running a command"],
  ])("%s", (command, phrase) => {
    expect(commandPhrase(command)).toBe(phrase);
  });
});

describe("pastTense", () => {
  it.each([
    ["Reading app.ts", "Read app.ts"],
    ["Looking at 2 files in src", "Looked at 2 files in src"],
    ["Running the tests", "Ran the tests"],
    ["Getting ready", "Got ready"],
    ["Using create issue in github", "Used create issue in github"],
    ["Starting a new app", "Started a new app"],
    ["Compiled 3 files", "Compiled 3 files"],
    ["", ""],
  ])("%s", (phrase, past) => {
    expect(pastTense(phrase)).toBe(past);
  });
});

describe("runTrail", () => {
  it("groups reads in a row, once per file name, and moves the group's time", () => {
    const trail = runTrail([
      tool("Reading src/a.ts", "t1"),
      tool("Reading src/b.ts", "t2"),
      tool("Reading src/a.ts", "t3"),
    ]);
    expect(trail).toEqual([
      {
        text: "Looking at 2 files in src",
        at: "t3",
        sort: "reading",
        reads: [
          { name: "a.ts", folder: "src" },
          { name: "b.ts", folder: "src" },
        ],
      },
    ]);
  });

  it("names no folder when the reads don't share one, and keeps a lone read as it is", () => {
    const trail = runTrail([
      tool("Reading src/a.ts"),
      tool("Reading lib/b.ts"),
      tool("Running npm test"),
      tool("Reading c.ts"),
    ]);
    expect(trail.map((item) => item.text)).toEqual([
      "Looking at 2 files",
      "Running the tests",
      "Reading c.ts",
    ]);
  });

  it("skips notes, thoughts, writing and attention, and folds a repeated step", () => {
    const trail = runTrail([
      status("Thinking: where to start"),
      tool("Running npm test", "t1"),
      status("Compacting"),
      { kind: "attention", text: "Wants to push" },
      tool("Running npx vitest", "t2"),
      { kind: "text", text: "Done" },
      tool("Editing src/a.ts", "t3"),
    ]);
    expect(trail).toEqual([
      { text: "Running the tests", at: "t2", sort: "command" },
      { text: "Editing a.ts", at: "t3", sort: "editing" },
    ]);
  });
});

describe("thoughtLine", () => {
  it.each([
    ["Thinking: about the failing build.", "Thinking about the failing build…"],
    ["thinking (step 2) · Of The API shape…", "Thinking about the API shape…"],
    [
      "Thinking - Why the tests fail:\n  and what to try",
      "Thinking about why the tests fail: and what to try…",
    ],
    ["Thinking", null],
    ["Thinking:   ", null],
    ["Thinking about it", null],
    ["Reading: x", null],
  ])("%j", (text, line) => {
    expect(thoughtLine(text)).toBe(line);
  });

  it("cuts a long thought to 110 characters", () => {
    const line = thoughtLine(`Thinking: ${"why ".repeat(60)}`)!;
    expect(line).toBe(`Thinking about ${tidy("why ".repeat(60), 110).replace(/…$/, "")}…`);
  });
});

describe("runPhase", () => {
  it("starts as getting started with nothing to show", () => {
    expect(runPhase([])).toEqual({
      phase: "starting",
      thought: null,
      doing: "is getting started",
      visible: [],
      announce: "is getting started",
    });
  });

  it.each<[ActivityEntry[], string, string | null, string]>([
    [[status("Thinking: about tests")], "thinking", "Thinking about tests…", "is thinking"],
    [[status("Thinking")], "thinking", null, "is thinking"],
    [[tool("Running npm test"), { kind: "text", text: "ok" }], "writing", null, "is writing back"],
    // Notes and attention entries leave the phase as it was.
    [
      [status("Thinking: a"), status("Compacting"), { kind: "attention", text: "x" }],
      "thinking",
      "Thinking about a…",
      "is thinking",
    ],
    [[status("Thinking: a"), tool("Running npm test")], "working", null, "is running the tests"],
  ])("%o", (activity, phase, thought, doing) => {
    const result = runPhase(activity);
    expect(result).toMatchObject({ phase, thought, doing });
    expect(result.announce).toBe(
      { thinking: "is thinking", writing: "is writing back", working: "is working" }[phase],
    );
  });

  it("shows the two steps before the last when the doing line already says it, in the past", () => {
    const { visible } = runPhase([
      tool("Editing src/a.ts"),
      tool("Running npm run lint"),
      tool("Reading src/b.ts"),
      tool("Running npm test"),
    ]);
    expect(visible).toEqual([
      { text: "Checked the code style", now: false },
      { text: "Read b.ts", now: false },
    ]);
  });

  it("shows the last three steps with the last one now when the doing line differs", () => {
    const { doing, visible } = runPhase([
      tool("Running npm test"),
      tool("Editing src/a.ts"),
      tool("Reading src/b.ts"),
      tool("Reading src/c.ts"),
    ]);
    expect(doing).toBe("is reading through the code");
    expect(visible).toEqual([
      { text: "Ran the tests", now: false },
      { text: "Edited a.ts", now: false },
      { text: "Looking at 2 files in src", now: true },
    ]);
  });

  it("shows no trail outside the working phase", () => {
    expect(runPhase([tool("Running npm test"), status("Thinking: x")]).visible).toEqual([]);
  });

  it("shows the same last steps as the whole trail, however the run's steps fold", () => {
    const vocabulary: ActivityEntry[] = [
      tool("Reading src/a.ts"),
      tool("Reading lib/a.ts"),
      tool("Reading docs/README"),
      tool("Reading README"),
      tool("Editing src/a.ts"),
      tool("Running npm test"),
      tool("Running npx vitest"),
      tool("Running npm run lint"),
      tool("Using app_create (pellmora)"),
      status("Compacting"),
      status("Thinking: next"),
      { kind: "attention", text: "Wants to push" },
      { kind: "text", text: "…" },
    ];
    // A line that isn't a read but reads like the group's first read folds into the group.
    const folding = [
      tool("Reading docs/README"),
      tool("Reading src/a.ts"),
      tool("Reading README"),
      tool("Running npm test"),
      tool("Editing src/b.ts"),
    ];
    expect(runPhase(folding).visible.map((item) => item.text)).toEqual([
      "Looked at 2 files",
      "Ran the tests",
      "Editing b.ts",
    ]);
    let seed = 7;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) % vocabulary.length;
    for (let run = 0; run < 1000; run += 1) {
      const activity = Array.from({ length: 1 + (run % 23) }, (_, i) => ({
        ...vocabulary[next()]!,
        at: `t${i}`,
      }));
      const { phase, doing, visible } = runPhase(activity);
      if (phase !== "working") continue;
      const trail = runTrail(activity);
      const last = trail[trail.length - 1]!;
      const sayingLast = doing === `is ${last.text.charAt(0).toLowerCase()}${last.text.slice(1)}`;
      const shown = sayingLast ? trail.slice(-3, -1) : trail.slice(-3);
      expect(visible.map((item) => item.text)).toEqual(
        shown.map((item, i) =>
          !sayingLast && i === shown.length - 1 ? item.text : pastTense(item.text),
        ),
      );
    }
  });
});
