import { describe, expect, it, vi } from "vitest";
import { createGatewayNative, NOT_IN_APP, NOT_ON_WINDOWS, type NativeDeps } from "./native";

const WINDOWS = "Mozilla/5.0 (Windows NT 10.0; Win64; x64)";
const LINUX = "Mozilla/5.0 (X11; Linux x86_64)";

function deps(
  over: Partial<NativeDeps> = {},
): NativeDeps & { handlers: Map<string, (p: unknown) => void> } {
  const handlers = new Map<string, (p: unknown) => void>();
  return {
    handlers,
    inShell: true,
    userAgent: WINDOWS,
    invoke: vi.fn(async () => ({ available: true })),
    listen: (event, handler) => {
      handlers.set(event, handler);
      return () => handlers.delete(event);
    },
    now: () => 1_000_000,
    random: () => 0.5,
    ...over,
  };
}

describe("gateway wrappers", () => {
  it("answer the outside-the-shell view and refuse actions in a browser", async () => {
    const d = deps({ inShell: false });
    const native = createGatewayNative(d);
    expect((await native.status()).supported).toBe(false);
    await expect(native.connect("https://s", "pc_x")).rejects.toThrow(NOT_IN_APP);
    await expect(native.keepRunning()).rejects.toThrow(NOT_IN_APP);
    expect(await native.hostname()).toBeNull();
    expect(d.invoke).not.toHaveBeenCalled();
  });

  it("turns a failed status into the failed view and rethrows other failures as errors", async () => {
    const native = createGatewayNative(
      deps({ invoke: vi.fn(async () => Promise.reject("The gateway program is missing.")) }),
    );
    expect(await native.status()).toMatchObject({
      supported: true,
      error: "The gateway program is missing.",
    });
    await expect(native.connect("https://s", "t")).rejects.toThrow(
      "The gateway program is missing.",
    );
  });

  it("connects with the trimmed server and asks the host name once", async () => {
    const invoke = vi.fn(async (cmd: string) => (cmd === "local_hostname" ? "desk" : {}));
    const native = createGatewayNative(deps({ invoke }));
    await native.connect(" https://s.example// ", "pc_tok");
    expect(invoke).toHaveBeenCalledWith("gateway_connect", {
      server: "https://s.example",
      token: "pc_tok",
    });
    expect(await native.hostname()).toBe("desk");
    expect(await native.hostname()).toBe("desk");
    expect(invoke.mock.calls.filter(([cmd]) => cmd === "local_hostname")).toHaveLength(1);
  });
});

describe("WSL wrappers", () => {
  it("refuse without calling unless in the shell on Windows", async () => {
    for (const d of [deps({ userAgent: LINUX }), deps({ inShell: false })]) {
      const native = createGatewayNative(d);
      await expect(native.runWslScript("Ubuntu", "#!/bin/sh", () => {})).rejects.toThrow(
        NOT_ON_WINDOWS,
      );
      await expect(native.wslKeepAlive("Ubuntu", "hold")).rejects.toThrow(NOT_ON_WINDOWS);
      expect(d.invoke).not.toHaveBeenCalled();
    }
  });

  it("streams only its own run's lines and stops listening afterwards, even on failure", async () => {
    const d = deps();
    const lines: string[] = [];
    d.invoke = vi.fn(async (_cmd: string, args?: Record<string, unknown>) => {
      const emit = d.handlers.get("wsl-script:line")!;
      emit({ runId: args!.runId, line: "PM:step Hi\r", stream: "stdout" });
      emit({ runId: "wsl-other", line: "not mine", stream: "stdout" });
      emit({ runId: args!.runId, line: "oops", stream: "stderr" });
      return 3;
    });
    const native = createGatewayNative(d);
    const code = await native.runWslScript("Ubuntu", "script", (line, stream) =>
      lines.push(`${stream}:${line}`),
    );
    expect(code).toBe(3);
    expect(lines).toEqual(["stdout:PM:step Hi\r", "stderr:oops"]);
    expect(d.invoke).toHaveBeenCalledWith("wsl_run_script", {
      runId: `wsl-${(1_000_000).toString(36)}-iiiiii`,
      distro: "Ubuntu",
      script: "script",
    });
    expect(d.handlers.size).toBe(0);

    d.invoke = vi.fn(async () => Promise.reject("WSL is not installed."));
    await expect(native.runWslScript("Ubuntu", "s", () => {})).rejects.toThrow(
      "WSL is not installed.",
    );
    expect(d.handlers.size).toBe(0);
  });
});

describe("claude-where wrapper", () => {
  it("answers nothing without calling outside Windows in the shell", async () => {
    for (const over of [{ userAgent: LINUX }, { inShell: false }]) {
      const d = deps(over);
      expect(await createGatewayNative(d).claudeWhere({ quick: true })).toBeNull();
      expect(d.invoke).not.toHaveBeenCalled();
    }
  });

  it("sends the choice and distro, and reads the answer as a report", async () => {
    const d = deps({ invoke: vi.fn(async () => ({ ok: true, supported: true })) });
    const native = createGatewayNative(d);
    expect(
      await native.claudeWhere({ choose: { where: "wsl", distro: "Ubuntu" }, quick: true }),
    ).toMatchObject({ supported: true, selected: { where: "windows" } });
    expect(d.invoke).toHaveBeenCalledWith("gateway_claude_where", {
      choice: "wsl",
      distro: "Ubuntu",
      quick: true,
    });
    await native.claudeWhere({ quick: false });
    expect(d.invoke).toHaveBeenLastCalledWith("gateway_claude_where", {
      choice: null,
      distro: null,
      quick: false,
    });
  });

  it("swallows a failed look but throws a failed choice", async () => {
    const native = createGatewayNative(
      deps({ invoke: vi.fn(async () => Promise.reject("That isn't a WSL distro name.")) }),
    );
    expect(await native.claudeWhere({ quick: true })).toBeNull();
    await expect(native.claudeWhere({ choose: { where: "windows" }, quick: true })).rejects.toThrow(
      "That isn't a WSL distro name.",
    );
  });
});
