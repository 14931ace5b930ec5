// @vitest-environment node
import type { AcpAgentFound, GatewayInfo, RuntimeEntry } from "../admin/types";
import {
  computerOptions,
  defaultFolder,
  modelName,
  modelOptions,
  runtimeChange,
  runtimeHint,
  runtimeName,
  runtimeOptions,
  sessionModeOptions,
  type RunsWith,
} from "./options";

const info = (runtimes: RuntimeEntry[], workRoot: string | null = null): GatewayInfo => ({
  runtimes,
  workRoot,
  hostname: "mira-laptop",
  platform: "linux",
});

const GEMINI: AcpAgentFound = {
  preset: "gemini",
  name: "Gemini CLI",
  command: "gemini",
  args: ["--experimental-acp"],
  capabilities: { models: ["gemini-2.5-pro", "gemini-2.5-flash"] },
};
const CLAUDE: RuntimeEntry = { runtime: "claude-code", version: "2.1.3", signedIn: true };
const CODEX: RuntimeEntry = {
  runtime: "codex",
  version: "0.55.0",
  signedIn: true,
  models: ["gpt-5-codex", "gpt-5"],
  visible: true,
};
const ACP: RuntimeEntry = { runtime: "acp", acpAgents: [GEMINI] };
const labels = (o: { label: string; disabled?: boolean }[]) =>
  o.map((x) => `${x.label}${x.disabled ? " [off]" : ""}`);

describe("runtime options per computer report", () => {
  it.each([
    [
      "no computer: the plain names",
      null,
      "claude-code",
      true,
      ["Claude Code", "Codex", "Other agent (ACP)"],
    ],
    [
      "a computer that reports no runtimes: the plain names",
      info([]),
      "claude-code",
      true,
      ["Claude Code", "Codex", "Other agent (ACP)"],
    ],
    [
      "versions, and a signed-out runtime",
      info([CLAUDE, { ...CODEX, signedIn: false }, ACP]),
      "claude-code",
      true,
      ["Claude Code 2.1.3", "Codex 0.55.0 (not signed in)", "Other agent (ACP)"],
    ],
    [
      "a runtime it lacks, or reports without a version, is off",
      info([{ runtime: "claude-code", version: null }, CODEX]),
      "codex",
      false,
      ["Claude Code (not on Mira's laptop) [off]", "Codex 0.55.0"],
    ],
    [
      "unless it is the agent's current runtime",
      info([{ runtime: "claude-code" }, CODEX]),
      "claude-code",
      false,
      ["Claude Code (not on Mira's laptop)", "Codex 0.55.0"],
    ],
    [
      "ACP without the workspace feature is left out",
      info([CLAUDE, CODEX, ACP]),
      "claude-code",
      false,
      ["Claude Code 2.1.3", "Codex 0.55.0"],
    ],
    [
      "ACP without the feature stays while it is the runtime",
      info([CLAUDE, CODEX, ACP]),
      "acp",
      false,
      ["Claude Code 2.1.3", "Codex 0.55.0", "Other agent (ACP)"],
    ],
    [
      "a gateway without ACP support",
      info([CLAUDE, CODEX]),
      "claude-code",
      true,
      [
        "Claude Code 2.1.3",
        "Codex 0.55.0",
        "Other agent (ACP): update Mira's laptop's gateway [off]",
      ],
    ],
    [
      "a gateway without ACP support, ACP current",
      info([CLAUDE, CODEX]),
      "acp",
      true,
      ["Claude Code 2.1.3", "Codex 0.55.0", "Other agent (ACP): update Mira's laptop's gateway"],
    ],
  ] as const)("%s", (_name, report, current, acp, expected) => {
    expect(labels(runtimeOptions(report, current, acp, "Mira's laptop"))).toEqual(expected);
  });

  it.each([
    [null, "codex", null],
    [
      info([]),
      "claude-code",
      "Its gateway is older and doesn't say what it has. Update it to see.",
    ],
    [
      info([CLAUDE, { ...CODEX, signedIn: false }]),
      "codex",
      "Run codex login on Mira's laptop first.",
    ],
    [info([CLAUDE, { ...CODEX, signedIn: false }]), "claude-code", null],
    [info([CLAUDE, CODEX]), "codex", null],
  ] as const)("hint for %j running %s", (report, runtime, hint) => {
    expect(runtimeHint(report, runtime, "Mira's laptop")).toBe(hint);
  });
});

describe("model options", () => {
  it.each([
    [
      "Claude Code's own list",
      "claude-code",
      "",
      null,
      [
        "Default (Claude Code's choice)",
        "Opus · most capable",
        "Sonnet · balanced",
        "Haiku · fastest",
      ],
    ],
    [
      "Claude Code keeps another current model",
      "claude-code",
      "claude-opus-4-1",
      null,
      [
        "Default (Claude Code's choice)",
        "Opus · most capable",
        "Sonnet · balanced",
        "Haiku · fastest",
        "claude-opus-4-1",
      ],
    ],
    [
      "Codex lists what its computer reports",
      "codex",
      "",
      CODEX,
      ["Default (Codex's choice)", "gpt-5-codex", "gpt-5"],
    ],
    [
      "Codex keeps the current one",
      "codex",
      "o3",
      CODEX,
      ["Default (Codex's choice)", "gpt-5-codex", "gpt-5", "o3"],
    ],
    ["Codex with nothing reported", "codex", "", null, ["Default (Codex's choice)"]],
    [
      "ACP lists its agent's models",
      "acp",
      "gemini-2.5-pro",
      GEMINI,
      ["Default (the agent's choice)", "gemini-2.5-pro", "gemini-2.5-flash"],
    ],
    [
      "ACP before its first run",
      "acp",
      "",
      { ...GEMINI, capabilities: null },
      ["Default (the agent's choice)"],
    ],
  ] as const)("%s", (_name, runtime, current, source, expected) => {
    expect(labels(modelOptions(runtime, current, source))).toEqual(expected);
  });

  it.each([
    ["", "Default model"],
    ["opus", "Opus"],
    ["haiku", "Haiku"],
    ["gpt-5", "gpt-5"],
  ])("model %j reads %s", (model, name) => {
    expect(modelName(model)).toBe(name);
  });

  it("names the runtime, or its ACP agent", () => {
    expect(runtimeName("codex")).toBe("Codex");
    expect(runtimeName("acp", { preset: "gemini", command: "gemini", args: [] })).toBe(
      "Gemini CLI",
    );
    expect(runtimeName("acp", null)).toBe("ACP agent");
  });
});

describe("session modes", () => {
  it.each([
    ["claude-code", null, ["Headless", "Visible in Claude Code"]],
    ["codex", CODEX, ["Headless", "Visible in Codex"]],
    ["codex", { ...CODEX, visible: false }, ["Headless", "Visible in Codex [off]"]],
    ["codex", null, ["Headless", "Visible in Codex [off]"]],
    ["acp", ACP, ["Headless", "Visible [off]"]],
  ] as const)("%s on %j", (runtime, entry, expected) => {
    expect(labels(sessionModeOptions(runtime, entry))).toEqual(expected);
  });

  it("says why Codex can't run visible sessions there", () => {
    expect(sessionModeOptions("codex", null)[1]?.detail).toBe(
      "Its computer's gateway can't run visible Codex sessions: update it (they need macOS or Linux).",
    );
    expect(sessionModeOptions("claude-code")[0]?.detail).toBe(
      "Each request runs on its own and closes. You can continue a finished run in Claude Code.",
    );
  });
});

describe("default folder", () => {
  it.each([
    [null, "~/.pellmora/agents/scout"],
    [info([]), "~/.pellmora/agents/scout"],
    [info([], "/srv/pellmora"), "/srv/pellmora/scout"],
    [info([], "/srv/pellmora///"), "/srv/pellmora/scout"],
    [info([], "/"), "/scout"],
  ])("%j gives %s", (report, folder) => {
    expect(defaultFolder(report, "scout")).toBe(folder);
  });
});

describe("changing the runtime", () => {
  const claude: RunsWith = {
    runtime: "claude-code",
    model: "opus",
    sessionMode: "visible",
    acp: null,
  };

  it("Switching the runtime from Claude Code to Codex clears the model; switching back to the same runtime keeps it", () => {
    expect(runtimeChange(claude, "codex", [])).toEqual({ runtime: "codex", model: "" });
    const onCodex: RunsWith = { ...claude, runtime: "codex", model: "gpt-5" };
    expect(runtimeChange(onCodex, "codex", [])).toEqual({});
  });

  it("choosing ACP runs headless with the first agent the computer found", () => {
    expect(runtimeChange(claude, "acp", [GEMINI])).toEqual({
      runtime: "acp",
      model: "",
      sessionMode: "headless",
      acp: { preset: "gemini", command: "gemini", args: ["--experimental-acp"] },
    });
  });

  it("choosing ACP with none found starts an empty custom command", () => {
    expect(runtimeChange(claude, "acp", []).acp).toEqual({ preset: null, command: "", args: [] });
  });

  it("choosing ACP keeps an ACP command already set", () => {
    const acp = { preset: null, command: "my-agent", args: ["--acp"] };
    expect(runtimeChange({ ...claude, acp }, "acp", [GEMINI]).acp).toBeUndefined();
  });
});

describe("computer choices", () => {
  it("lists the owner's computers online first, then by name", () => {
    const gateways = [
      { id: "a", name: "Zeta", ownerMemberId: "m", online: false },
      { id: "b", name: "mini", ownerMemberId: "m", online: true, alwaysOn: true },
      { id: "c", name: "Alpha", ownerMemberId: "m", online: false, alwaysOn: true },
      { id: "d", name: "Beta", ownerMemberId: "m", online: true },
      { id: "e", name: "Nelka's", ownerMemberId: "n", online: true },
    ];
    expect(computerOptions(gateways, "m").map((o) => o.label)).toEqual([
      "Beta",
      "mini · always on",
      "Alpha · always on (offline)",
      "Zeta (offline)",
    ]);
    expect(computerOptions(gateways, null)).toEqual([]);
  });
});
