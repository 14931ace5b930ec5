// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  MISSING_HINT,
  chooserView,
  keySelection,
  needsFullCheck,
  readClaudeReport,
  selectionKey,
  type ClaudeReport,
} from "./claudeWhere";

const distro = (name: string, over: Record<string, unknown> = {}) => ({
  name,
  state: "Running",
  isDefault: false,
  ...over,
});

function report(over: Record<string, unknown> = {}): ClaudeReport {
  return readClaudeReport({ ok: true, supported: true, ...over })!;
}

describe("readClaudeReport", () => {
  it.each([
    ["a failed reply", { ok: false, supported: true }],
    ["no supported flag", { windows: { version: "2.0.0" } }],
    ["a string supported flag", { supported: "yes" }],
    ["not an object", "claude not found"],
  ])("counts %s as no report", (_, reply) => {
    expect(readClaudeReport(reply)).toBeNull();
  });

  it("fills the defaults the locator may leave out", () => {
    const r = report({
      wsl: { distros: [{ name: "Ubuntu" }, { state: "Running" }, "Debian"] },
      saved: { where: "wsl", distro: "Ubuntu" },
    });
    expect(r.selected).toEqual({ where: "windows" });
    expect(r.saved).toEqual({ where: "wsl", distro: "Ubuntu" });
    expect(r.windows).toBeNull();
    expect(r.distros).toEqual([
      {
        name: "Ubuntu",
        state: null,
        wslVersion: 2,
        isDefault: false,
        probed: true,
        claudeVersion: null,
        signedIn: false,
        home: null,
      },
    ]);
  });
});

describe("chooserView", () => {
  it("says nothing was found and how to fix it when no place has Claude Code", () => {
    const view = chooserView(report({ wsl: { distros: [distro("Ubuntu")] } }), "PC");
    expect(view.mode).toBe("missing");
    expect(view.hints).toEqual([MISSING_HINT]);
  });

  it("offers the only place, with its own hint", () => {
    const win = chooserView(report({ windows: { version: "2.1.0", signedIn: true } }), "PC");
    expect(win.mode).toBe("single");
    expect(win.options[0]).toMatchObject({
      key: "windows",
      label: "Windows",
      detail: "Claude Code 2.1.0 · signed in",
    });
    expect(win.hints).toEqual(["Agents use the Claude Code on this PC."]);

    const wsl = chooserView(
      report({ wsl: { distros: [distro("Ubuntu", { claudeVersion: "2.0.1" })] } }),
      "PC",
    );
    expect(wsl.options[0]).toMatchObject({ key: "wsl:Ubuntu", label: "WSL (Ubuntu)" });
    expect(wsl.hints).toEqual([
      "Agents use the Claude Code inside Ubuntu, with its own sign-in.",
      "New agents get their folders inside WSL, in ~/.pellmora/agents.",
      "It isn't signed in: run claude once in WSL.",
    ]);
  });

  it.each([
    ["the report's selection when offered", { where: "wsl", distro: "Debian" }, "wsl:Debian"],
    ["the first signed-in option otherwise", { where: "wsl", distro: "Gone" }, "wsl:Ubuntu"],
  ])("selects %s", (_, selected, key) => {
    const view = chooserView(
      report({
        selected,
        windows: { version: "2.1.0", signedIn: false },
        wsl: {
          distros: [
            distro("Ubuntu", { claudeVersion: "2.0.1", signedIn: true }),
            distro("Debian", { claudeVersion: "2.0.0", signedIn: true }),
          ],
        },
      }),
      "PC",
    );
    expect(view.mode).toBe("choice");
    expect(view.selectedKey).toBe(key);
    expect(view.hints[0]).toBe(
      "Agents use the Claude Code you pick, with its own sign-in and settings.",
    );
  });

  it("falls back to the first option and says it isn't signed in", () => {
    const view = chooserView(
      report({
        windows: { version: "2.1.0", signedIn: false },
        wsl: { distros: [distro("Ubuntu", { claudeVersion: "2.0.1" })] },
      }),
      "PC",
    );
    expect(view.selectedKey).toBe("windows");
    expect(view.hints).toContain("It isn't signed in: run claude once on this PC.");
  });

  it("names the stopped distros that weren't looked at, one or several", () => {
    const one = chooserView(
      report({ wsl: { distros: [distro("Ubuntu", { probed: false })] } }),
      "PC",
    );
    expect(one.notProbed).toBe(
      "Not looked at, because it is stopped: Ubuntu. Check again starts it.",
    );
    const two = chooserView(
      report({
        wsl: {
          distros: [distro("Ubuntu", { probed: false }), distro("Alpine", { probed: false })],
        },
      }),
      "PC",
    );
    expect(two.notProbed).toBe(
      "Not looked at, because they are stopped: Ubuntu, Alpine. Check again starts them.",
    );
  });
});

describe("needsFullCheck", () => {
  it("asks for a full check only when nothing was found and a distro went unprobed", () => {
    const stopped = distro("Ubuntu", { probed: false });
    expect(needsFullCheck(report({ wsl: { distros: [stopped] } }))).toBe(true);
    expect(
      needsFullCheck(
        report({ windows: { version: "2.1.0", signedIn: true }, wsl: { distros: [stopped] } }),
      ),
    ).toBe(false);
    expect(needsFullCheck(report({ wsl: { distros: [distro("Ubuntu")] } }))).toBe(false);
  });
});

describe("option keys", () => {
  it("map back to the selection they came from", () => {
    for (const s of [{ where: "windows" }, { where: "wsl", distro: "Ubuntu-22.04" }] as const) {
      expect(keySelection(selectionKey(s))).toEqual(s);
    }
  });
});
