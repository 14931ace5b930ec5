// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import {
  cleanUpWsl,
  distroLine,
  maintainWsl,
  proposeWslName,
  runWslSetup,
  undoWslSetup,
  type RunEvents,
} from "./wslFlow";

const TOKEN = "pc_abcdefghijklmnopqrstuv";
const SERVER = "https://team.example.com";

type Script = "probe" | "install" | "removal" | "restart" | "update";
type Outcome = { lines: string[]; code: number } | Error;

function kindOf(script: string): Script {
  if (script.includes("PM:user")) return "probe";
  if (script.includes("--token-stdin")) return "install";
  if (script.includes("Removing the gateway")) return "removal";
  if (script.includes("install.sh")) return "update";
  return "restart";
}

/** A distro that answers each kind of script with the lines given. */
function fakeWsl(answers: Partial<Record<Script, Outcome>>, keepAlive?: (action: string) => void) {
  const ran: Script[] = [];
  const actions: string[] = [];
  return {
    ran,
    actions,
    native: {
      runWslScript: vi.fn(
        async (_d: string, script: string, onLine: (l: string, s: string) => void) => {
          const kind = kindOf(script);
          ran.push(kind);
          const answer = answers[kind] ?? { lines: [], code: 0 };
          if (answer instanceof Error) throw answer;
          for (const l of answer.lines) onLine(l, "stdout");
          return answer.code;
        },
      ),
      wslKeepAlive: vi.fn(async (_d: string, action: string) => {
        actions.push(action);
        keepAlive?.(action);
      }),
    },
  };
}

function recorder(): RunEvents & { steps: string[]; warnings: string[]; logs: string[] } {
  const r = { steps: [] as string[], warnings: [] as string[], logs: [] as string[] };
  return {
    ...r,
    step: (s) => r.steps.push(s),
    warn: (w) => r.warnings.push(w),
    log: (l) => r.logs.push(l),
  };
}

const PROBE = {
  lines: ["PM:user mira", "PM:systemd yes", "PM:curl yes", "PM:python3 yes", "PM:claude yes"],
  code: 0,
};
const input = { distro: "Ubuntu", server: SERVER, token: TOKEN };

describe("runWslSetup", () => {
  it("probes, installs with systemd as found, and keeps the distro awake", async () => {
    const wsl = fakeWsl({
      probe: PROBE,
      install: {
        lines: [
          "PM:step Downloading the gateway\r",
          "installing…",
          "PM:keepalive systemd",
          "PM:connected",
        ],
        code: 0,
      },
    });
    const events = recorder();
    const result = await runWslSetup(wsl.native, input, events);
    expect(result).toEqual({ ok: true, keepAlive: "systemd", claude: true });
    expect(events.steps).toEqual([
      "Looking inside the distro",
      "Downloading the gateway",
      "Keeping the distro awake",
    ]);
    expect(events.logs).toContain("installing…");
    expect(wsl.actions).toEqual(["task_create", "task_run", "hold"]);
    const installScript = wsl.native.runWslScript.mock.calls[1]![1];
    expect(installScript).toContain("loginctl enable-linger");
    expect(installScript).not.toMatch(new RegExp(`--token ${TOKEN}`));
  });

  it("stops at the probe when nothing runs in the distro", async () => {
    const wsl = fakeWsl({ probe: { lines: [], code: 1 } });
    expect(await runWslSetup(wsl.native, input, recorder())).toEqual({
      ok: false,
      error: "Couldn't run anything in Ubuntu. Open it once from the Start menu, then try again.",
    });
    expect(wsl.ran).toEqual(["probe"]);
  });

  it("ends a 404 installer with the notfound text and keeps the HTTP line in the log", async () => {
    const wsl = fakeWsl({
      probe: PROBE,
      install: {
        lines: ["The installer address answered HTTP 404.", "PM:error notfound"],
        code: 1,
      },
    });
    const events = recorder();
    const result = await runWslSetup(wsl.native, input, events);
    expect(result).toEqual({
      ok: false,
      error:
        "The gateway installer isn't published at the address this app uses. Update Pellmora to the latest version, then try again.",
    });
    expect(events.logs).toContain("The installer address answered HTTP 404.");
    expect(wsl.actions).toEqual([]);
  });

  it("fails a run that exits non-zero without saying why", async () => {
    const wsl = fakeWsl({ probe: PROBE, install: { lines: [], code: 137 } });
    expect(await runWslSetup(wsl.native, input, recorder())).toEqual({
      ok: false,
      error: "The setup stopped before it finished (exit code 137). The details say where.",
    });
  });

  it("warns when Windows won't make the logon task, still holds, and defaults to the task", async () => {
    const wsl = fakeWsl(
      {
        probe: { ...PROBE, lines: ["PM:user mira", "PM:systemd no"] },
        install: { lines: ["PM:warn no-claude"], code: 0 },
      },
      (action) => {
        if (action === "task_create" || action === "hold") throw new Error("Access is denied.");
      },
    );
    const events = recorder();
    const result = await runWslSetup(wsl.native, input, events);
    expect(result).toEqual({ ok: true, keepAlive: "windows-task", claude: false });
    expect(events.warnings).toEqual([
      "Claude Code wasn't found in Ubuntu. The computer still works for Codex; install Claude Code there to run Claude agents.",
      "Windows wouldn't create the logon task, so the gateway runs while Pellmora is open, not after a restart.",
    ]);
    expect(wsl.actions).toEqual(["task_create", "hold"]);
  });

  it("shows the native side's refusal unchanged, and refuses a bad token before running", async () => {
    const wsl = fakeWsl({ probe: new Error("Couldn't start wsl.exe: No such file or directory") });
    expect(await runWslSetup(wsl.native, input, recorder())).toEqual({
      ok: false,
      error: "Couldn't start wsl.exe: No such file or directory",
    });
    const bad = fakeWsl({ probe: PROBE });
    expect(
      await runWslSetup(bad.native, { ...input, token: "pc_x'; rm -rf ~" }, recorder()),
    ).toEqual({
      ok: false,
      error: "That isn't a computer token.",
    });
    expect(bad.ran).toEqual(["probe"]);
  });
});

describe("removing and upkeep", () => {
  it("still reports a removal whose distro is gone, and takes the keep-alive down", async () => {
    const wsl = fakeWsl({ removal: new Error("There is no distribution with the supplied name.") });
    expect(await cleanUpWsl(wsl.native, "Ubuntu", "systemd")).toBe(
      "There is no distribution with the supplied name.",
    );
    expect(wsl.actions).toEqual(["task_remove", "release"]);
    const ok = fakeWsl({ removal: { lines: ["PM:done"], code: 0 } });
    expect(await cleanUpWsl(ok.native, "Ubuntu", "windows-task")).toBeNull();
  });

  it("ignores every failure when starting over", async () => {
    const wsl = fakeWsl({ removal: new Error("gone") }, () => {
      throw new Error("nope");
    });
    await expect(undoWslSetup(wsl.native, "Ubuntu")).resolves.toBeUndefined();
    expect(wsl.actions).toEqual(["task_remove", "release"]);
  });

  it.each([
    ["restart", { lines: ["PM:done"], code: 0 }, true, "Restarted the gateway on Ubuntu box"],
    ["update", { lines: ["PM:done"], code: 0 }, true, "Updated the gateway on Ubuntu box"],
    [
      "restart",
      { lines: ["PM:error no-binary"], code: 1 },
      false,
      "The gateway isn't installed in Ubuntu any more. Remove this computer and add it again.",
    ],
    [
      "restart",
      { lines: ["", "systemctl: unit failed", ""], code: 3 },
      false,
      "systemctl: unit failed",
    ],
    ["update", { lines: [], code: 2 }, false, "Something went wrong in Ubuntu."],
  ] as const)("%s answering %o toasts the right text", async (action, outcome, ok, text) => {
    const wsl = fakeWsl({ [action]: outcome });
    expect(
      await maintainWsl(wsl.native, action, {
        name: "Ubuntu box",
        distro: "Ubuntu",
        keepAlive: "systemd",
      }),
    ).toEqual({ ok, text });
  });
});

describe("proposeWslName", () => {
  it.each([
    [[], "Mira's WSL (Ubuntu)"],
    [["Mira's WSL (Ubuntu)"], "Mira's WSL (Ubuntu) 2"],
    [["Mira's WSL (Ubuntu)", "Mira's WSL (Ubuntu) 2"], "Mira's WSL (Ubuntu) 3"],
  ])("with %o taken proposes %s", (taken, name) => {
    expect(proposeWslName("Mira", "Ubuntu", taken, 1_234_567)).toBe(name);
  });

  it("keeps long names within 60 characters, ending in the clock when all numbers are taken", () => {
    const distro = "Ubuntu-22.04-with-a-very-long-distribution-name-indeed";
    const base = `Mira's WSL (${distro})`;
    expect(proposeWslName("Mira", distro, [], 0)).toBe(base.slice(0, 60));
    const taken = [
      base.slice(0, 60),
      ...Array.from({ length: 98 }, (_, i) => `${base.slice(0, 56)} ${i + 2}`),
    ];
    expect(proposeWslName("Mira", distro, taken, 1_234_567)).toBe(`${base.slice(0, 50)} 4567`);
  });
});

describe("distroLine", () => {
  it.each([
    [
      { state: "Running", probed: true, claudeVersion: "2.1.0", signedIn: true },
      "Running · WSL 2 · Claude Code 2.1.0, signed in",
    ],
    [
      { state: "Running", probed: true, claudeVersion: null, signedIn: false },
      "Running · WSL 2 · Claude Code not found",
    ],
    [
      { state: "Stopped", probed: false, claudeVersion: null, signedIn: false },
      "Stopped · WSL 2 · Not looked at yet",
    ],
  ])("%o", (over, line) => {
    expect(
      distroLine({ name: "Ubuntu", wslVersion: 2, isDefault: false, home: null, ...over }),
    ).toBe(line);
  });
});
