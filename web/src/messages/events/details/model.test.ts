// @vitest-environment node
import { describe, expect, it } from "vitest";
import { diffRows } from "../../blocks/diffRows";
import type { Block } from "../../types";
import type { EventInfo } from "../logic";
import {
  bareTitle,
  changesHappenOn,
  detailRows,
  factsOf,
  fileNotes,
  initiallyOpen,
  kindOf,
  logLines,
  readEvent,
  readPull,
  reviewers,
  stepGroups,
  summaryLines,
  tabsOf,
  type EventFile,
  type FileNotesInput,
} from "./model";

function info(fields: Partial<EventInfo> = {}): EventInfo {
  return {
    icon: "pull",
    tone: "neutral",
    title: "Add rate limits #12",
    url: "https://github.com/acme/web/pull/12",
    status: { label: "Open", tone: "info" },
    time: "",
    source: "acme/web · pull request #12",
    meta: [],
    body: "",
    items: [],
    files: [],
    log: "",
    description: "",
    ...fields,
  };
}

function file(
  path: string,
  patch: string | null = null,
  fields: Partial<EventFile> = {},
): EventFile {
  return { path, status: "modified", additions: 1, deletions: 0, url: null, patch, ...fields };
}

const steps = (title: string, ...states: string[]): Block => ({
  type: "steps",
  title,
  steps: states.map((state, i) => ({ label: `${title} ${i + 1}`, state })),
});

describe("kind and number", () => {
  it.each([
    ["acme/web · pull request #12", "Add rate limits", "acme/web", "Pull request", "#12"],
    ["acme/web · pull request", "Add rate limits #40", "acme/web", "Pull request", "#40"],
    ["acme/web · issue #7", "Crash on start #9", "acme/web", "Issue", "#7"],
    ["acme/web · push", "pushed 3 new commits to main", "acme/web", "Push", null],
    ["acme/web", "Deployed", "acme/web", "Update", null],
    ["", "Something happened", "", "Update", null],
    ["ops · deploy · prod", "Deployed", "ops", "Deploy · prod", null],
  ])("%j with %j", (source, title, repository, name, number) => {
    const k = kindOf(source, title);
    expect([k.repository, k.name, k.number]).toEqual([repository, name, number]);
  });

  it.each([
    ["Add rate limits #12", "Add rate limits"],
    ["Add rate limits (#12)", "Add rate limits"],
    ["Fix #12 in the parser", "Fix #12 in the parser"],
    ["#12", "#12"],
  ])("the title %j shows as %j", (title, bare) => {
    expect(bareTitle(title)).toBe(bare);
  });
});

describe("facts read into lines and details", () => {
  const reviewFact = (value: string): Block => ({
    type: "facts",
    facts: [
      { label: "Reviews", value },
      { label: "Milestone", value: "v2" },
    ],
  });

  it.each([
    ["Ana approved · Bo approved", ["2 approvals"]],
    ["Ana approved · Bo asked for changes", ["1 approval", "Bo asked for changes"]],
    ["waiting on Cy, Di", ["Waiting on Cy, Di"]],
    ["Ana approved · waiting on Cy and Di", ["1 approval", "Waiting on Cy, Di"]],
    ["nothing we know", []],
  ])("reviews %j", (value, lines) => {
    const facts = factsOf([reviewFact(value)]);
    const ev = readEvent(info());
    const input = { event: ev, kind: kindOf(ev.source, ev.title), facts, groups: [], files: [] };
    expect(summaryLines(input).lines).toEqual(lines);
  });

  it("names each reviewer with their state, and leaves the review fact out of the rest", () => {
    const facts = factsOf([reviewFact("Ana approved · Bo asked for changes · waiting on Cy")]);
    expect(reviewers(facts)).toEqual([
      { name: "Ana", state: "Approved" },
      { name: "Bo", state: "Changes requested" },
      { name: "Cy", state: "Waiting" },
    ]);
    const ev = readEvent(info());
    const { remaining } = detailRows({
      event: ev,
      kind: kindOf(ev.source, ev.title),
      facts,
      groups: [],
      files: [],
    });
    expect(remaining).toEqual([{ label: "Milestone", value: "v2" }]);
  });

  it.each([
    [[steps("CI", "done", "failed", "failed")], [], ["2 failing checks"], "2 failing"],
    [[steps("CI", "done", "done", "skipped")], [], ["All 3 checks passed"], "All 3 passed"],
    // Still running: neither passed nor failing, so the fact speaks.
    [
      [steps("CI", "done", "running")],
      [{ label: "Checks", value: "1 of 2" }],
      ["Checks: 1 of 2"],
      "1 of 2",
    ],
    [[], [{ label: "check", value: "green" }], ["Checks: green"], "green"],
  ])("checks %#", (blocks, checkFacts, lines, row) => {
    const all: Block[] = [...blocks, { type: "facts", facts: checkFacts }];
    const ev = readEvent(info());
    const input = {
      event: ev,
      kind: kindOf(ev.source, ev.title),
      facts: factsOf(all),
      groups: stepGroups(all),
      files: [],
    };
    expect(summaryLines(input).lines).toEqual(lines);
    expect(detailRows(input).rows.find((r) => r.label === "Checks")?.text).toBe(row);
  });

  it.each([
    [{ label: "merged", tone: "merged" }, "pull request", "Merged into main"],
    [{ label: "Closed", tone: "danger" }, "pull request", "Closed without merging"],
    [{ label: "Closed", tone: "danger" }, "issue", null],
    [{ label: "Open", tone: "info" }, "pull request", null],
  ])("the state box for %j on a %s", (status, kind, state) => {
    const ev = readEvent(
      info({
        status,
        source: `acme/web · ${kind} #3`,
        meta: [{ text: "feat → main", code: true }],
      }),
    );
    const input = {
      event: ev,
      kind: kindOf(ev.source, ev.title),
      facts: [],
      groups: [],
      files: [],
    };
    expect(summaryLines(input).state).toBe(state);
  });

  it("reads a push title, the meta and the files into the detail rows", () => {
    const push = readEvent(
      info({ title: "pushed 3 new commits to `main`", source: "acme/web · push" }),
    );
    expect(
      detailRows({
        event: push,
        kind: kindOf(push.source, push.title),
        facts: [],
        groups: [],
        files: [],
      }).rows,
    ).toEqual([
      { label: "Branch", text: "main" },
      { label: "Commits", text: "3" },
      { label: "Repository", text: "acme/web" },
    ]);

    const pr = readEvent(
      info({
        meta: [
          { text: "by Ana", code: false },
          { text: "assigned to Bo, Cy", code: false },
          { text: "feat/limits → main", code: true },
          { text: "+40 −12", code: false },
          { text: "in 12 files", code: false },
          { text: "backend, security", code: false },
        ],
      }),
    );
    const kind = kindOf(pr.source, pr.title);
    const rows = detailRows({ event: pr, kind, facts: [], groups: [], files: [] }).rows;
    expect(rows).toEqual([
      { label: "Author", text: "Ana" },
      { label: "Assignees", text: "Bo, Cy" },
      { label: "Branches", text: "main ← feat/limits" },
      { label: "Changes", text: "+40 −12", tab: "files", extra: "12 files" },
      { label: "Labels", text: "backend, security" },
      { label: "Repository", text: "acme/web" },
    ]);
    // Listed files count over the meta.
    const listed = [file("a.ts", null, { additions: 5, deletions: 2 }), file("b.ts")];
    const changes = detailRows({ event: pr, kind, facts: [], groups: [], files: listed }).rows.find(
      (r) => r.label === "Changes",
    );
    expect(changes).toEqual({ label: "Changes", text: "+6 −2", tab: "files", extra: "2 files" });
  });

  it("keeps at most 12 labels", () => {
    const many = Array.from({ length: 15 }, (_, i) => `l${i}`).join(", ");
    const ev = readEvent(info({ meta: [{ text: many, code: false }] }));
    const rows = detailRows({
      event: ev,
      kind: kindOf(ev.source, ev.title),
      facts: [],
      groups: [],
      files: [],
    }).rows;
    expect(rows.find((r) => r.label === "Labels")?.text.split(", ")).toHaveLength(12);
  });
});

describe("step groups", () => {
  it("puts failing groups first and opens those with a failure or at most 6 steps", () => {
    const groups = stepGroups([
      steps("Lint", "done"),
      steps("Tests", ...Array<string>(8).fill("done")),
      steps("Build", ...Array<string>(8).fill("done"), "failed"),
      { type: "steps", steps: [{ label: "x", state: "queued" }] },
    ]);
    expect(groups.map((g) => [g.title, g.failing, g.open])).toEqual([
      ["Build", 1, true],
      ["Lint", 0, true],
      ["Tests", 0, false],
      ["Checks", 0, true],
    ]);
    expect(groups[3]!.steps[0]!.state).toBe("Waiting");
  });
});

describe("tabs and their counts", () => {
  const pr = kindOf("acme/web · pull request #1", "");
  it.each([
    [
      "nothing but a summary",
      kindOf("acme/web · issue #1", ""),
      [],
      [],
      [],
      false,
      [["Summary", null]],
    ],
    [
      "failing checks and read files",
      pr,
      [steps("CI", "failed", "done")],
      [file("a"), file("b")],
      [],
      true,
      [
        ["Summary", null],
        ["Checks", "1 failing"],
        ["Files", "2"],
      ],
    ],
    [
      "several passing groups count jobs; run kinds say Jobs",
      kindOf("acme/web · workflow run", ""),
      [steps("a", "done"), steps("b", "done", "done")],
      [],
      [],
      false,
      [
        ["Summary", null],
        ["Jobs", "2"],
      ],
    ],
    [
      "one group counts its steps",
      kindOf("acme/web · actions", ""),
      [steps("a", "done", "done", "done")],
      [],
      [],
      false,
      [
        ["Summary", null],
        ["Jobs", "3"],
      ],
    ],
    [
      "a pull request without files takes the count of its meta",
      pr,
      [],
      [],
      [{ text: "in 12 files", code: false }],
      true,
      [
        ["Summary", null],
        ["Files", "12"],
      ],
    ],
    [
      "a pull request with no count",
      pr,
      [],
      [],
      [],
      true,
      [
        ["Summary", null],
        ["Files", null],
      ],
    ],
  ] as const)("%s", (_name, kind, blocks, files, meta, pull, expected) => {
    const tabs = tabsOf({ kind, groups: stepGroups(blocks), files, meta, pull });
    expect(tabs.map((t) => [t.name, t.count])).toEqual(expected);
  });
});

describe("hunk line numbers", () => {
  it("counts old and new lines from each hunk header", () => {
    const rows = diffRows([
      "@@ -10,4 +10,5 @@ export function a() {",
      " keep",
      "-gone",
      "+new one",
      "+new two",
      " keep too",
      "\\ No newline at end of file",
      "…",
      "@@ -40 +41 @@",
      "-x",
      "+y",
    ]);
    expect(rows.map((r) => [r.kind, r.old, r.new, r.text])).toEqual([
      ["hunk", null, null, "@@ -10,4 +10,5 @@ export function a() {"],
      ["ctx", 10, 10, "keep"],
      ["del", 11, null, "gone"],
      ["add", null, 11, "new one"],
      ["add", null, 12, "new two"],
      ["ctx", 12, 13, "keep too"],
      ["hunk", null, null, "\\ No newline at end of file"],
      ["hunk", null, null, "…"],
      ["hunk", null, null, "@@ -40 +41 @@"],
      ["del", 40, null, "x"],
      ["add", null, 41, "y"],
    ]);
  });
});

describe("the log", () => {
  it.each([
    ["Error: boom", true],
    ["2 tests FAILED", true],
    ["✗ lint", true],
    ["✕ build", true],
    ["Expected: 3", true],
    ["Received: 4", true],
    ["all good", false],
  ])("%j is marked: %s", (line, marked) => {
    expect(logLines(line)[0]!.marked).toBe(marked);
  });

  it("keeps the last 200 lines, numbered by their place in the whole log", () => {
    const log = Array.from({ length: 250 }, (_, i) => `line ${i + 1}`).join("\n") + "\n";
    const lines = logLines(log);
    expect(lines).toHaveLength(200);
    expect(lines[0]).toEqual({ n: 51, text: "line 51", marked: false });
    expect(lines.at(-1)?.n).toBe(250);
    expect(logLines("")).toEqual([]);
  });
});

describe("files", () => {
  it("reads the server's files: unknown statuses are modified, only web addresses kept", () => {
    const pull = readPull({
      description: "Body",
      truncated: true,
      files: [
        {
          filename: "src/a.ts",
          status: "changed",
          additions: 3,
          deletions: 1,
          blob_url: "https://x/a",
          patch: "@@ -1 +1 @@",
        },
        { filename: "b.png", status: "added", blob_url: "javascript:alert(1)" },
        { status: "added" },
      ],
    });
    expect(pull.files).toEqual([
      {
        path: "src/a.ts",
        status: "modified",
        additions: 3,
        deletions: 1,
        url: "https://x/a",
        patch: "@@ -1 +1 @@",
      },
      { path: "b.png", status: "added", additions: 0, deletions: 0, url: null, patch: null },
    ]);
    expect(readPull({ description: "x" }).files).toBeNull();
  });

  it("takes an event file's diff from a diff block of the same name", () => {
    const ev = readEvent(
      info({ files: [{ path: "a.ts", status: "added", url: "mailto:x@y.z" }, { path: "b.ts" }] }),
      [{ type: "diff", filename: "a.ts", diff: ["@@ -0,0 +1 @@", "+x"] }],
    );
    expect(ev.files.map((f) => [f.path, f.url, f.patch])).toEqual([
      ["a.ts", null, "@@ -0,0 +1 @@\n+x"],
      ["b.ts", null, null],
    ]);
  });

  it("opens the first 5 files with diffs", () => {
    const files = ["a", "b", "c", "d", "e", "f", "g"].map((p, i) => file(p, i === 1 ? null : "@@"));
    expect([...initiallyOpen(files)]).toEqual(["a", "c", "d", "e", "f"]);
  });

  const base: FileNotesInput = {
    service: "GitHub",
    reading: false,
    failure: null,
    pull: null,
    files: [],
    named: null,
    url: "https://github.com/acme/web/pull/12",
  };
  const pullOf = (files: EventFile[], truncated = false) => ({ description: "", files, truncated });
  it.each<[string, Partial<FileNotesInput>, string[], unknown]>([
    ["reading", { reading: true }, ["Reading the changed files from GitHub…"], null],
    [
      "a cut list without diffs",
      { pull: pullOf([file("a")], true), files: [file("a")] },
      [
        "GitHub lists the first 1 files here: open it on GitHub for the rest.",
        "This server doesn't send diffs yet: each file opens on GitHub.",
      ],
      null,
    ],
    [
      "some diffs",
      { files: [file("a", "@@"), file("b")] },
      ["Some files have no diff here (too long, or binary): they open on GitHub."],
      null,
    ],
    ["every diff", { files: [file("a", "@@")] }, [], null],
    [
      "no files, a failure",
      { failure: "Not found", named: 3 },
      [],
      {
        heading: "3 changed files",
        text: "GitHub didn't send them: Not found",
        link: {
          label: "See the files on GitHub",
          url: "https://github.com/acme/web/pull/12/files",
        },
      },
    ],
    [
      "no files from an older server, on Bitbucket",
      { service: "Bitbucket", url: "https://bitbucket.org/acme/web/pull-requests/4/" },
      [],
      {
        heading: "Changed files",
        text: "This workspace's server doesn't send a pull request's files yet. Once it's updated, each file and its diff shows here.",
        link: {
          label: "See the files on Bitbucket",
          url: "https://bitbucket.org/acme/web/pull-requests/4/diff",
        },
      },
    ],
    [
      "no files and no address",
      { url: null, named: 1 },
      [],
      { heading: "1 changed file", text: expect.any(String) as string, link: null },
    ],
  ])("notes: %s", (_name, input, notes, empty) => {
    const out = fileNotes({ ...base, ...input });
    expect(out.notes).toEqual(notes);
    expect(out.empty).toEqual(empty);
  });

  it.each([
    ["GitHub", "acme/web", "GitHub"],
    ["Bitbucket", "acme/web", "Bitbucket"],
    [null, "acme/web", "GitHub"],
    [null, "ops", "the source"],
  ] as const)("changes happen on %s / %s", (service, repository, where) => {
    expect(changesHappenOn(service, repository)).toBe(where);
  });
});
