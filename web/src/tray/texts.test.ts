// @vitest-environment node
import { readPanelState, type Snapshot } from "./model";
import { sampleSnapshot } from "./fixtures";
import {
  agentTally,
  computerView,
  elapsedText,
  headline,
  lastRunHeading,
  requestsView,
  runsMeta,
  timeOfRun,
  todosMeta,
  workspaceLine,
} from "./texts";

const NOW = new Date(2026, 9, 14, 15, 20).getTime();

function snapshot(over: Record<string, unknown> = {}): Snapshot {
  return readPanelState({ snapshot: sampleSnapshot(NOW, over) }).snapshot!;
}

function computer(local: unknown, device = "computer") {
  return computerView(readPanelState({ local }).local, device);
}

const connection = (over: Record<string, unknown> = {}) => ({
  connected: true,
  workspaceName: "Northwind",
  lastError: null,
  ...over,
});

function gateway(opts: {
  installed?: boolean;
  running?: boolean;
  managesService?: boolean;
  connections?: unknown[];
  versions?: Record<string, unknown>;
}) {
  return {
    available: true,
    error: null,
    managesService: opts.managesService ?? true,
    service: { installed: opts.installed ?? false },
    status: {
      running: opts.running ?? false,
      ...(opts.connections ? { connections: opts.connections } : {}),
      ...opts.versions,
    },
  };
}

describe("headline", () => {
  it.each([
    [
      "an offline connection wins over everything",
      { connection: "offline", waiting: 2, working: 1 },
      "Offline",
      "off",
    ],
    [
      "waiting, mentions and to-dos add up",
      { waiting: 2, mentions: 1, todosAttention: 1 },
      "Needs you (4)",
      "needs",
    ],
    [
      "one agent working",
      { waiting: 0, mentions: 0, todosAttention: 0, working: 1 },
      "1 agent working",
      "ok",
    ],
    [
      "several agents working",
      { waiting: 0, mentions: 0, todosAttention: 0, working: 3 },
      "3 agents working",
      "ok",
    ],
    ["nothing to do", { waiting: 0, mentions: 0, todosAttention: 0, working: 0 }, "All good", "ok"],
  ])("%s", (_, over, word, tone) => {
    expect(headline(snapshot(over))).toEqual({ word, tone });
  });

  it("joins the workspace and host, leaving out a missing one", () => {
    expect(workspaceLine(snapshot())).toBe("Northwind · team.example.com");
    expect(workspaceLine(snapshot({ serverHost: undefined }))).toBe("Northwind");
  });
});

describe("computerView", () => {
  it.each([
    ["no status read yet", null, "Checking…", "muted"],
    [
      "no gateway in this build",
      { available: false },
      "This copy of Pellmora doesn't include the gateway.",
      "muted",
    ],
    [
      "no connections",
      gateway({ installed: true, running: true }),
      "Not set up to run agents.",
      "muted",
    ],
    [
      "paused",
      gateway({ connections: [connection()] }),
      "Paused. Requests wait until you resume.",
      "muted",
    ],
    [
      "another copy manages the service",
      gateway({ managesService: false, connections: [connection()] }),
      "Not running",
      "muted",
    ],
    [
      "running and connected, each workspace named once",
      gateway({
        installed: true,
        running: true,
        connections: [
          connection(),
          connection(),
          connection({ workspaceName: "Harbour" }),
          connection({ connected: false, workspaceName: "Gone" }),
        ],
      }),
      "Running · connected to Northwind, Harbour",
      "ok",
    ],
    [
      "connected without workspace names",
      gateway({ installed: true, running: true, connections: [connection({ workspaceName: "" })] }),
      "Running · connected to your server",
      "ok",
    ],
    [
      "running but nothing connected, no error",
      gateway({ installed: true, running: true, connections: [connection({ connected: false })] }),
      "Not responding · can't reach the server",
      "warn",
    ],
    [
      "running but nothing connected, with the first error",
      gateway({
        installed: true,
        running: true,
        connections: [
          connection({ connected: false }),
          connection({ connected: false, lastError: "Token expired" }),
        ],
      }),
      "Not responding · Token expired",
      "warn",
    ],
    [
      "installed, not yet running",
      gateway({ installed: true, connections: [connection()] }),
      "Starting…",
      "muted",
    ],
  ])("%s", (_, local, line, tone) => {
    const view = computer(local);
    expect(view.line).toBe(line);
    expect(view.tone).toBe(tone);
  });

  it.each([
    ["no status", null, null],
    ["no gateway", { available: false }, null],
    [
      "not managing the service",
      gateway({ managesService: false, connections: [connection()] }),
      null,
    ],
    ["paused", gateway({ connections: [connection()] }), "resume"],
    [
      "installed",
      gateway({ installed: true, running: true, connections: [connection()] }),
      "pause",
    ],
    ["installed, not set up", gateway({ installed: true, running: true }), null],
  ])("offers pause or resume: %s", (_, local, control) => {
    expect(computer(local).control).toBe(control);
  });

  it("names the computer in the heading and link by whether it is set up", () => {
    expect(computer({ available: false }, "computer")).toMatchObject({
      heading: "This computer",
      link: "Use this computer for agents",
    });
    expect(
      computer(gateway({ installed: true, connections: [connection()] }), "Mac"),
    ).toMatchObject({
      heading: "This Mac runs agents",
      link: "Computers",
    });
  });

  it("lists the known tool versions only once set up", () => {
    const both = { claudeCodeVersion: "2.1.4", codexVersion: "0.41.0" };
    expect(computer(gateway({ connections: [connection()], versions: both })).versions).toBe(
      "Claude Code 2.1.4 · Codex 0.41.0",
    );
    expect(
      computer(gateway({ connections: [connection()], versions: { codexVersion: "0.41.0" } }))
        .versions,
    ).toBe("Codex 0.41.0");
    expect(computer(gateway({ connections: [connection()] })).versions).toBeNull();
    expect(computer(gateway({ versions: both })).versions).toBeNull();
  });
});

describe("elapsedText", () => {
  const since = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();
  it.each([
    [754, "12:34"],
    [5, "0:05"],
    [3599, "59:59"],
    [3600, "1h 0m"],
    [65 * 60 + 59, "1h 5m"],
    [26 * 3600, "26h 0m"],
    [-30, "0:00"],
  ])("%i seconds read %s", (seconds, text) => {
    expect(elapsedText(since(seconds), NOW)).toBe(text);
  });

  it.each([null, "", "not a date"])("reads working without a start (%j)", (start) => {
    expect(elapsedText(start, NOW)).toBe("working");
  });
});

describe("requestsView", () => {
  it("shows two requests and counts the rest in the link", () => {
    const view = requestsView(snapshot());
    expect(view.shown.map((i) => i.id)).toEqual(["req-1", "run-7"]);
    expect(view.linkPrefix).toBe("3 more · ");
  });

  it("links a request that has a conversation, without a count", () => {
    const item = {
      kind: "permission",
      id: "r",
      agentName: "Ada",
      title: "t",
      where: "w",
      conversationId: "c",
    };
    expect(requestsView(snapshot({ waiting: 1, waitingItems: [item] })).linkPrefix).toBe("");
  });

  it("has no link for a lone request without a conversation", () => {
    const item = {
      kind: "approval",
      id: "r",
      agentName: "Ada",
      title: "t",
      where: "w",
      conversationId: null,
    };
    expect(requestsView(snapshot({ waiting: 1, waitingItems: [item] })).linkPrefix).toBeNull();
  });
});

describe("card lines", () => {
  it.each([
    [{ count: 0, done: 0, failed: 0, active: 0 }, null],
    [{ count: 3, done: 3, failed: 0, active: 0 }, "3 done"],
    [{ count: 6, done: 4, failed: 1, active: 1 }, "4 done · 1 failed · 1 going"],
  ])("runs today %j", (runs, meta) => {
    expect(runsMeta({ ...runs, last: null })).toBe(meta);
  });

  it.each([
    [{ open: 4, overdue: 0, dueToday: 0, review: 0 }, null],
    [{ open: 4, overdue: 2, dueToday: 1, review: 3 }, "2 overdue · 1 today · 3 to review"],
    [{ open: 4, overdue: 0, dueToday: 1, review: 0 }, "1 today"],
  ])("to-dos %j", (todos, meta) => {
    expect(todosMeta(todos)).toBe(meta);
  });

  it.each([
    ["failed", "Ada couldn't finish in #build"],
    ["succeeded", "Ada finished in #build"],
    ["declined", "Ada declined in #build"],
    ["cancelled", "Ada stopped in #build"],
    ["constructor", "Ada stopped in #build"],
  ])("the last run %s", (status, heading) => {
    expect(lastRunHeading("Ada", status, "#build")).toBe(heading);
  });

  it("gives the last run's time of day, or nothing for a bad date", () => {
    expect(timeOfRun(new Date(2026, 9, 14, 9, 5).toISOString(), "en-US")).toBe("9:05 AM");
    expect(timeOfRun("yesterday-ish", "en-US")).toBe("");
    expect(timeOfRun(null, "en-US")).toBe("");
  });

  it("tallies the agents by status", () => {
    expect(agentTally(snapshot().agents)).toBe("4 ready · 1 working · 4 offline");
  });
});

describe("readPanelState", () => {
  it.each([null, "nonsense", [], { keepAwake: 3, local: "x", snapshot: [] }])(
    "reads %j as nothing known",
    (raw) => {
      expect(readPanelState(raw)).toEqual({ keepAwake: null, local: null, snapshot: null });
    },
  );

  it("fills a sparse snapshot with empty lists, zeros and nulls", () => {
    const s = readPanelState({
      snapshot: { signedIn: true, agents: [null, 4, { name: "Ada" }] },
    }).snapshot!;
    expect(s.agents).toEqual([
      { id: "", name: "Ada", handle: "", status: "offline", startedAt: null, toApprove: 0 },
    ]);
    expect(s).toMatchObject({
      waiting: 0,
      waitingItems: [],
      todos: null,
      runsToday: null,
      gatewayUpdates: [],
      workspaceLogo: null,
    });
  });

  it("reads the native start value as signed out", () => {
    const s = readPanelState({ snapshot: { signedIn: false, connection: "connecting" } }).snapshot;
    expect(s?.signedIn).toBe(false);
  });
});
