// Sample tray panel states for the tray's unit and end-to-end tests, as the desktop app sends
// them (plain JSON). Times are relative to the `now` they are built for.

type Json = Record<string, unknown>;

const AGENT_NAMES = ["Ada", "Basil", "Cleo", "Dorian", "Esme", "Finn", "Greta", "Hugo", "Iris"];

export function sampleAgents(count: number, now: number): Json[] {
  return AGENT_NAMES.slice(0, count).map((name, i) => ({
    id: `agent-${i + 1}`,
    name,
    handle: name.toLowerCase(),
    status: i === 0 ? "working" : i < 5 ? "ready" : "offline",
    startedAt: i === 0 ? new Date(now - 754_000).toISOString() : null,
    toApprove: i === 0 ? 2 : 0,
  }));
}

export function sampleSnapshot(now: number, over: Json = {}): Json {
  return {
    signedIn: true,
    connection: "online",
    serverHost: "team.example.com",
    workspaceName: "Northwind",
    workspaceLogo: null,
    workspaces: [
      { id: "ws-1", name: "Northwind", unread: 0, mentions: 0, current: true },
      { id: "ws-2", name: "Harbour Lab", unread: 4, mentions: 1, current: false },
    ],
    agents: sampleAgents(9, now),
    working: 1,
    waiting: 5,
    waitingItems: [
      {
        kind: "permission",
        id: "req-1",
        agentName: "Ada",
        title: "Bash: npm run deploy -- --prod",
        where: "#release",
        from: null,
        conversationId: "room-release",
      },
      {
        kind: "approval",
        id: "run-7",
        agentName: "Basil",
        title: "Rewrite the onboarding checklist so new starters find the VPN steps first",
        where: "#people",
        from: "Maya",
        conversationId: null,
      },
      {
        kind: "approval",
        id: "run-8",
        agentName: "Cleo",
        title: "Never shown: only two requests fit",
        where: "#ops",
        from: null,
        conversationId: null,
      },
    ],
    mentions: 3,
    unread: 12,
    conversations: [
      { id: "room-design", title: "#design", unread: 5, mentions: 2 },
      { id: "dm-maya", title: "Maya", unread: 3, mentions: 0 },
      { id: "room-hidden", title: "#never-shown", unread: 4, mentions: 1 },
    ],
    todos: { open: 7, overdue: 2, dueToday: 1, review: 1 },
    todosAttention: 3,
    runsToday: {
      count: 6,
      done: 4,
      failed: 1,
      active: 1,
      last: {
        agentName: "Dorian",
        status: "failed",
        where: "#build",
        at: new Date(now - 600_000).toISOString(),
        conversationId: "room-build",
      },
    },
    gatewayUpdates: [{ id: "pc-2", name: "studio-mac", bundled: true }],
    ...over,
  };
}

export function sampleLocal(over: Json = {}): Json {
  return {
    available: true,
    error: null,
    managesService: true,
    service: { installed: true, running: true },
    status: {
      running: true,
      connections: [{ connected: true, workspaceName: "Northwind", lastError: null }],
      claudeCodeVersion: "2.1.4",
      codexVersion: "0.41.0",
    },
    ...over,
  };
}

export function sampleKeepAwake(over: Json = {}): Json {
  return {
    active: true,
    error: null,
    heldBackByBattery: false,
    onBattery: false,
    platform: "linux",
    reason: { kind: "once", until: null },
    settings: {
      keepDisplay: false,
      once: { until: null },
      onlyOnPower: true,
      schedules: [],
      whileAgents: false,
    },
    workingHere: 1,
    ...over,
  };
}

/** A signed-in state that shows every card. */
export function samplePanelState(now: number, snapshot: Json = {}): Json {
  return {
    keepAwake: sampleKeepAwake(),
    local: sampleLocal(),
    snapshot: sampleSnapshot(now, snapshot),
  };
}
