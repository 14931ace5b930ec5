// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  agentState,
  alwaysOnDetail,
  alwaysOnValue,
  compareVersions,
  computerSpecs,
  deviceIcon,
  newestClaudeCode,
  offlineAlert,
  removeConfirmation,
  stateLine,
  summary,
  type AgentLike,
  type Computer,
} from "./cards";

const NOW = new Date("2026-03-10T12:00:00Z");
const g = (over: Partial<Computer> = {}): Computer => ({ id: "g1", name: "Box", ...over });
const agent = (id: string, gatewayId: string | null, over: Partial<AgentLike> = {}): AgentLike => ({
  id,
  displayName: id[0]!.toUpperCase() + id.slice(1),
  kind: "agent",
  agent: { gatewayId },
  ...over,
});

describe("deviceIcon", () => {
  it.each([
    [{ name: "Office box", alwaysOn: true }, "server"],
    [{ name: "Mira's Mac mini" }, "server"],
    [{ name: "Build", info: { platform: "linux-x86_64" } }, "server"],
    [{ name: "Studio display Mac" }, "monitor"],
    [{ name: "Family iMac" }, "monitor"],
    [{ name: "Mira's laptop", info: { platform: "darwin" } }, "laptop"],
  ])("%o is a %s", (over, icon) => {
    expect(deviceIcon(g(over))).toBe(icon);
  });
});

describe("compareVersions", () => {
  it.each([
    ["2.1.10", "2.1.9", 1],
    ["2.0.0", "2.0", 0],
    ["1.9.9", "2.0.0", -1],
  ])("%s against %s", (a, b, sign) => {
    expect(Math.sign(compareVersions(a, b))).toBe(sign);
  });
});

describe("stateLine", () => {
  it.each([
    [{ online: true, connectedAt: "2026-03-10T11:59:30Z" }, "Online · just connected"],
    [{ online: true, connectedAt: null }, "Online · just connected"],
    [{ online: true, connectedAt: "2026-03-10T09:00:00Z" }, "Online · connected for 3 hours"],
    [{ online: false, lastSeenAt: null }, "Offline · never connected"],
  ])("%o reads %s", (over, text) => {
    expect(stateLine(g(over), NOW)).toBe(text);
  });

  it("says when an offline computer was last seen", () => {
    expect(stateLine(g({ lastSeenAt: "2026-03-09T12:00:00Z" }), NOW)).toMatch(
      /^Offline · last seen yesterday at /,
    );
  });
});

describe("computerSpecs", () => {
  const value = (specs: ReturnType<typeof computerSpecs>, label: string) =>
    specs.find((s) => s.label === label);

  it("marks a Claude Code older than the newest listed one for update", () => {
    const old = g({ online: true, info: { claudeCodeVersion: "2.0.9" } });
    const fresh = g({ id: "g2", online: true, info: { claudeCodeVersion: "2.0.10" } });
    const newest = newestClaudeCode([old, fresh]);
    expect(newest).toBe("2.0.10");
    expect(value(computerSpecs(old, null, newest), "Claude Code")).toMatchObject({
      value: "2.0.9",
      update: true,
    });
    expect(value(computerSpecs(fresh, null, newest), "Claude Code")?.update).toBe(false);
  });

  it("tells a never-seen computer from one without Claude Code", () => {
    expect(value(computerSpecs(g(), null, null), "Claude Code")?.value).toBe("—");
    expect(value(computerSpecs(g(), null, null), "Gateway")?.value).toBe("Not connected yet");
    const seen = g({ lastSeenAt: "2026-03-01T00:00:00Z", info: { version: "0.6.9" } });
    expect(value(computerSpecs(seen, null, null), "Claude Code")?.value).toBe("Not found");
    expect(value(computerSpecs(seen, null, null), "Gateway")?.value).toBe("Not responding · 0.6.9");
  });

  it("lists Codex, ACP agents, the WSL kind and the token date", () => {
    const specs = computerSpecs(
      g({
        online: true,
        tokenCreatedAt: "2026-03-01T10:00:00Z",
        info: {
          hostname: "desk",
          runtimes: [
            { runtime: "codex", version: "0.5.1", signedIn: false },
            { runtime: "acp", version: "1", acpAgents: [{ name: "Gemini" }, { name: "Goose" }] },
          ],
        },
      }),
      { distro: "Ubuntu", keepAlive: "windows-task" },
      null,
    );
    expect(specs.map((s) => [s.label, s.value])).toEqual([
      ["Hostname", "desk"],
      ["Kind", "WSL · Ubuntu"],
      ["Kept running by", "Windows task"],
      ["Claude Code", "Not found"],
      ["Codex", "0.5.1 · not signed in"],
      ["ACP agents", "Gemini, Goose"],
      ["Gateway", "Running"],
      ["Token", "Created Mar 1, 2026"],
    ]);
    const bare = computerSpecs(
      g({ online: true, info: { runtimes: [{ runtime: "acp", version: "1" }] } }),
      null,
      null,
    );
    expect(value(bare, "ACP agents")?.value).toBe("None found · custom commands work");
    expect(value(bare, "Codex")?.value).toBe("Not found");
  });
});

describe("agents and summary", () => {
  const members = [
    agent("scout", "g1"),
    agent("quill", "g1", { agent: { gatewayId: "g1", pausedAt: "2026-03-01T00:00:00Z" } }),
    agent("pip", "g-elsewhere"),
    agent("gone", "g1", { removedAt: "2026-03-01T00:00:00Z" }),
  ];

  it("counts online computers, agents on listed ones and those needing attention", () => {
    expect(summary([g({ online: true }), g({ id: "g2" })], members)).toEqual({
      online: 1,
      total: 2,
      agents: 2,
      offline: 1,
    });
  });

  it("reads an agent as paused, working or ready", () => {
    const runs = [{ agentMemberId: "scout", status: "running" }];
    expect(agentState(members[0]!, runs)).toBe("working");
    expect(agentState(members[1]!, runs)).toBe("paused");
    expect(agentState(members[0]!, [])).toBe("ready");
  });

  it("words the removal by what it stops", () => {
    expect(removeConfirmation("Ubuntu", members)).toBe("Remove and uninstall from Ubuntu");
    expect(removeConfirmation(null, members.slice(0, 2))).toBe("Remove; Scout & Quill stop");
    expect(removeConfirmation(null, [])).toBe("Remove it");
  });
});

describe("offlineAlert", () => {
  const base = {
    agents: [agent("scout", "g1")],
    runs: [
      { agentMemberId: "scout", status: "queued", waitReason: "computer_offline" },
      { agentMemberId: "scout", status: "queued", waitReason: "computer_offline" },
      { agentMemberId: "scout", status: "queued", waitReason: "budget" },
      { agentMemberId: "other", status: "queued", waitReason: "computer_offline" },
    ],
    ownerFirstName: "Tomás",
    isThis: false,
    machine: "computer" as const,
  };

  it("counts the requests waiting for it and asks the owner to reconnect", () => {
    const alert = offlineAlert({ ...base, computer: g({ lastSeenAt: "x" }), mine: true });
    expect(alert.waiting).toBe("2 requests waiting.");
    expect(alert.text).toBe("Reconnect it to resume its agents.");
    expect(alert.more).toEqual({ kind: "wake", name: "Box" });
  });

  it.each([
    [{ lastSeenAt: "x" }, "Ask Tomás to reconnect it."],
    [{}, "Ask Tomás to connect it."],
  ])("asks a teammate's owner by name (%o)", (over, text) => {
    const alert = offlineAlert({ ...base, runs: [], computer: g(over), mine: false });
    expect(alert.waiting).toBeNull();
    expect(alert.text).toBe(text);
    expect(alert.more).toBeNull();
  });

  it("unfolds the help that fits the computer", () => {
    const never = offlineAlert({ ...base, computer: g(), mine: true });
    expect(never.text).toBe("Connect it to run its agents.");
    expect(never.more).toEqual({
      kind: "never",
      text: "It hasn't connected yet. Run its commands on Box, or choose New token to get them again.",
    });
    expect(offlineAlert({ ...base, computer: g({ alwaysOn: true }), mine: true }).more?.kind).toBe(
      "docker",
    );
    expect(offlineAlert({ ...base, computer: g(), mine: true, isThis: true }).more).toEqual({
      kind: "this",
      text: "Its gateway runs inside Pellmora: see This computer, above. Once it reconnects it picks up waiting requests.",
    });
  });
});

describe("always on", () => {
  it("sends null when the owner picks what the server would decide anyway", () => {
    const auto = g({ alwaysOn: true, alwaysOnSetting: null });
    expect(alwaysOnValue(auto, true)).toBeNull();
    expect(alwaysOnValue(auto, false)).toBe(false);
    const forced = g({ alwaysOn: true, alwaysOnSetting: true, info: { alwaysOn: false } });
    expect(alwaysOnValue(forced, false)).toBeNull();
    expect(alwaysOnValue(forced, true)).toBe(true);
  });

  it("explains the server image only while the server decides and says on", () => {
    expect(alwaysOnDetail(g({ alwaysOn: true, alwaysOnSetting: null }))).toMatch(
      /^Its gateway runs in Pellmora's server image\./,
    );
    expect(alwaysOnDetail(g({ alwaysOn: true, alwaysOnSetting: true }))).toMatch(
      /^A server that stays on\./,
    );
  });
});
