import type { Run } from "../../lib/live";
import {
  aheadText,
  approvalLine,
  computerShortName,
  displayState,
  endLine,
  inPhaseDisplay,
  interruptedLine,
  newestRunFor,
  receiptFacts,
  runElapsed,
  runFields,
  statusIcon,
  statusLine,
  unfolding,
  whereLabel,
} from "./model";

const run = (fields: Partial<Run> = {}): Run => ({
  id: "r1",
  agentMemberId: "a-scout",
  status: "running",
  ...fields,
});

const names: Record<string, string> = { "m-mira": "Mira", "m-tomas": "Tomás" };
const facts = {
  computer: "Mira's laptop",
  decides: (id: string) => id === "p-mine",
  firstName: (id: string) => names[id] ?? null,
  time: () => "14:05",
};

describe("the live card's status line", () => {
  it.each<[string, Partial<Run>, string, string]>([
    ["queued", { status: "queued", position: 0 }, "is queued", "list-ordered"],
    ["queued behind two", { status: "queued", position: 2 }, "is queued · 2 ahead", "list-ordered"],
    [
      "paused",
      { status: "queued", waitReason: "paused", position: 3 },
      "is paused · it starts when resumed",
      "list-ordered",
    ],
    [
      "waiting for its computer",
      { status: "queued", waitReason: "computer_offline" },
      "is waiting for Mira's laptop to come online",
      "plug-zap",
    ],
    [
      "asking the viewer",
      { permissions: [{ id: "p-other", deciderIds: ["m-tomas"] }, { id: "p-mine" }] },
      "needs your OK",
      "hand",
    ],
    [
      "asking someone else",
      { permissions: [{ id: "p-other", deciderIds: ["m-tomas", "m-mira"] }] },
      "is waiting for Tomás to allow a step",
      "hand",
    ],
    [
      "asking someone the viewer can't name",
      { permissions: [{ id: "p-other", deciderIds: ["m-gone"] }] },
      "is waiting for its owner to allow a step",
      "hand",
    ],
    [
      "held in Claude Code",
      {
        activity: [
          { kind: "tool", text: "Running rm -rf build" },
          { kind: "attention", text: "x" },
        ],
      },
      "is waiting for your approval in Claude Code",
      "hand",
    ],
    [
      "lost its connection",
      { reconnectBy: "2026-03-02T14:05:00Z" },
      "is working · Mira's laptop lost the connection; kept until 14:05",
      "spinner",
    ],
    ["plainly working", {}, "is working", "spinner"],
  ])("%s", (_name, fields, line, icon) => {
    const f = runFields(run(fields));
    expect(statusLine(f, facts)).toBe(line);
    expect(statusIcon(f)).toBe(icon);
  });

  it("says “its computer” when the agent has none", () => {
    const f = runFields(run({ status: "queued", waitReason: "computer_offline" }));
    expect(statusLine(f, { ...facts, computer: null })).toBe(
      "is waiting for its computer to come online",
    );
  });

  it("shows a running run by its phase only while nothing holds it up", () => {
    expect(inPhaseDisplay(runFields(run()))).toBe(true);
    expect(inPhaseDisplay(runFields(run({ permissions: [{ id: "p" }] })))).toBe(false);
    expect(inPhaseDisplay(runFields(run({ reconnectBy: "2026-03-02T14:05:00Z" })))).toBe(false);
    expect(inPhaseDisplay(runFields(run({ activity: [{ kind: "attention", text: "?" }] })))).toBe(
      false,
    );
    // An attention entry earlier on no longer holds it.
    expect(
      inPhaseDisplay(
        runFields(
          run({
            activity: [
              { kind: "attention", text: "?" },
              { kind: "tool", text: "x" },
            ],
          }),
        ),
      ),
    ).toBe(true);
    expect(inPhaseDisplay(runFields(run({ status: "queued" })))).toBe(false);
  });
});

describe("display state and unfolding", () => {
  it.each<[Partial<Run>, boolean, string, boolean, string]>([
    [{ status: "queued" }, false, "queued", true, "Why hasn't it started?"],
    [
      { status: "queued", waitReason: "computer_offline" },
      false,
      "waiting",
      true,
      "Why hasn't it started?",
    ],
    [{ status: "queued", waitReason: "budget" }, false, "queued", true, "Why hasn't it started?"],
    [{ status: "running" }, false, "running", false, "Show what it has done"],
    [{ status: "running" }, true, "running", true, "Show what it has done"],
    // A held run with a session still folds only by its activity.
    [
      { status: "running", permissions: [{ id: "p" }] },
      true,
      "running",
      false,
      "Show what it has done",
    ],
    [
      { status: "running", activity: [{ kind: "tool", text: "Reading a.ts" }] },
      false,
      "running",
      true,
      "Show what it has done",
    ],
  ])("%j with a session: %s", (fields, hasSession, state, can, title) => {
    const r = run(fields);
    expect(displayState(r)).toBe(state);
    expect(unfolding(runFields(r), hasSession)).toEqual({ can, title });
  });

  it("reads a record whose fields came in the wrong shapes without failing", () => {
    const f = runFields(
      run({
        activity: [null, "Reading", { kind: "tool", text: 4 }],
        permissions: [{ summary: "no id" }, { id: "p1", deciderIds: "m-mira" }],
        error: 12,
        session: "s",
        usage: [],
      } as unknown as Partial<Run>),
    );
    expect(f.activity).toEqual([{ kind: "tool", text: "", at: undefined }]);
    expect(f.permissions).toEqual([{ id: "p1", deciderIds: [] }]);
    expect(f.error).toBe("");
    expect(f.session).toBeNull();
    expect(f.usage).toBeNull();
  });
});

describe("the bars of approval and ended runs", () => {
  const approval = (extra: Partial<Run> = {}) => runFields(run({ status: "approval", ...extra }));
  const base = { agent: "Scout", requester: "Tomás", owner: "Mira", computer: "Mira's laptop" };

  it.each<[string, "owner" | "backup" | null, Partial<Run>, string | null, string]>([
    [
      "the owner",
      "owner",
      {},
      "Mira's laptop",
      "Tomás wants to use Scout on your laptop. It will read the thread.",
    ],
    [
      "a backup approver",
      "backup",
      {},
      "Mira's laptop",
      "Tomás wants to use Scout on Mira's laptop. It will read the thread.",
    ],
    [
      "an agent without a computer",
      "owner",
      {},
      null,
      "Tomás wants to use Scout on your computer. It will read the thread.",
    ],
    ["anyone else", null, {}, "Mira's laptop", "Scout is waiting for Mira to approve this run."],
    [
      "a policy's reason",
      null,
      { authorization: { basis: "policy", reason: "Runs in #design need Mira's OK." } },
      "Mira's laptop",
      "Scout is waiting for Mira to approve this run. Runs in #design need Mira's OK.",
    ],
    [
      "the owner's own approval (no reason shown)",
      null,
      { authorization: { basis: "owner_approval", reason: "ignored" } },
      "Mira's laptop",
      "Scout is waiting for Mira to approve this run.",
    ],
  ])("as %s", (_who, approver, extra, computer, line) => {
    expect(approvalLine(approval(extra), { ...base, approver, computer })).toBe(line);
  });

  it.each([
    ["Mira's laptop", "laptop"],
    ["Build box", "Build box"],
    ["Mira's Tomás's mac", "mac"],
    [null, "computer"],
  ])("calls %j “%s” for short", (name, short) => {
    expect(computerShortName(name)).toBe(short);
  });

  it.each<[Partial<Run>, string]>([
    [{ status: "cancelled" }, "Scout was stopped. Nothing after that point was saved."],
    [
      { status: "declined", error: null },
      "Scout didn't run: its owner declined Ask again, or use another agent.",
    ],
    [
      { status: "declined", error: "Not this week." },
      "Scout didn't run: Not this week. Ask again, or use another agent.",
    ],
    [{ status: "failed", error: " " }, "Scout couldn't finish: unknown error"],
    [{ status: "failed", error: "Out of disk." }, "Scout couldn't finish: Out of disk."],
  ])("an ended run %j reads its line", (fields, line) => {
    expect(endLine("Scout", runFields(run(fields)))).toBe(line);
  });

  it.each<[Partial<Run>, string]>([
    [
      { error: "The computer went to sleep." },
      "Scout was interrupted: the computer went to sleep. It may have done part of it; nothing is redone until someone decides.",
    ],
    [
      { recovery: { by: "m-mira", action: "restart" } },
      "Scout was interrupted: its outcome isn't known. Mira started it again.",
    ],
    [
      { recovery: { by: "m-tomas", action: "leave" } },
      "Scout was interrupted: its outcome isn't known. Tomás left it as it was.",
    ],
    [
      { recovery: { by: "m-mira", action: "resume" } },
      "Scout was interrupted: its outcome isn't known. Mira resumed it.",
    ],
    // Decided by someone the card can't name: no sentence rather than a wrong one.
    [
      { recovery: { by: "m-gone", action: "leave" } },
      "Scout was interrupted: its outcome isn't known.",
    ],
  ])("an interrupted run %j reads its line", (fields, line) => {
    expect(
      interruptedLine(
        "Scout",
        runFields(run({ status: "interrupted", ...fields })),
        facts.firstName,
      ),
    ).toBe(line);
  });
});

describe("ahead of a queued run", () => {
  it.each([
    ["@scout can you summarise the launch notes?", "can you summarise the launch notes?"],
    [
      "@scout @quill please look over every screen of the onboarding flow before Friday",
      "please look over every screen of the onboarding flow",
    ],
    ["@scout", "another request"],
    ["   ", "another request"],
    ["mail ana@example.com today", "mail ana@example.com today"],
  ])("%j reads “%s”", (plain, text) => {
    expect(aheadText(plain)).toBe(text);
  });

  it.each<[{ kind?: string; name?: string } | undefined, string]>([
    [{ kind: "room", name: "general" }, "#general"],
    [{ kind: "agent" }, "your private chat"],
    [{ kind: "dm" }, "a direct message"],
    [undefined, "another conversation"],
  ])("names %j as %s", (conversation, where) => {
    expect(whereLabel(conversation)).toBe(where);
  });
});

describe("time and the receipt", () => {
  const start = "2026-03-02T10:00:00Z";
  const at = (seconds: number) => Date.parse(start) + seconds * 1000;

  it.each([
    [0, "0:00"],
    [59, "0:59"],
    [61, "1:01"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [3723, "1:02:03"],
  ])("a run running %i s shows %s", (seconds, shown) => {
    expect(runElapsed(run({ startedAt: start }), at(seconds))).toBe(shown);
  });

  it("stops counting at the finish, never runs below zero and shows nothing before the start", () => {
    expect(runElapsed(run({ startedAt: start, finishedAt: "2026-03-02T10:02:05Z" }), at(900))).toBe(
      "2:05",
    );
    expect(runElapsed(run({ startedAt: start }), at(-30))).toBe("0:00");
    expect(runElapsed(run({ startedAt: null }), at(10))).toBeNull();
  });

  const finished = (usage: unknown, activity: unknown[] = []) =>
    run({
      status: "succeeded",
      startedAt: start,
      finishedAt: "2026-03-02T10:01:12Z",
      usage,
      activity,
    } as Partial<Run>);

  it.each<[unknown, unknown[], string[]]>([
    [{ toolCalls: 2, inputTokens: 1000, outputTokens: 234 }, [], ["1m", "2 steps", "1.2K tokens"]],
    [{ toolCalls: 1, inputTokens: 900, outputTokens: 99 }, [], ["1m", "1 step", "999 tokens"]],
    [{ toolCalls: 0, inputTokens: 12000, outputTokens: 345 }, [], ["1m", "0 steps", "12K tokens"]],
    // Without a count of calls, the tool entries are the steps; no usage, no tokens.
    [
      null,
      [
        { kind: "tool", text: "Reading a.ts" },
        { kind: "status", text: "Thinking" },
        { kind: "tool", text: "Running npm test" },
      ],
      ["1m", "2 steps"],
    ],
  ])("usage %j reads %j", (usage, activity, shown) => {
    expect(receiptFacts(finished(usage, activity))).toEqual(shown);
  });

  it("leaves the duration out when the run never started", () => {
    expect(receiptFacts(run({ status: "succeeded", usage: { toolCalls: 3 } }))).toEqual([
      "3 steps",
    ]);
  });

  it("follows the newest run the posted message set off", () => {
    const runs = [
      run({ id: "old", triggerMessageId: "msg-1", createdAt: "2026-01-05T10:00:00Z" }),
      run({ id: "other", triggerMessageId: "msg-9", createdAt: "2026-01-05T10:05:00Z" }),
      run({ id: "new", triggerMessageId: "msg-1", createdAt: "2026-01-05T10:02:00Z" }),
    ];
    expect(newestRunFor(runs, "msg-1")?.id).toBe("new");
    expect(newestRunFor(runs, "msg-2")).toBeNull();
  });
});
