// Thin wrappers over the native gateway and WSL commands, with their answers outside the shell.
import { errorText, inDesktopShell, invoke, listen } from "../lib/native";
import { readClaudeReport, type ClaudeReport, type ClaudeSelection } from "./claudeWhere";
import type { LocalGatewayStatus } from "./status";
import { failedStatus, normaliseGatewayStatus, trimServer, unsupportedStatus } from "./status";
import { isWindows } from "./thisComputer";

export const NOT_IN_APP = "Only the Pellmora app can run agents on this computer.";
export const NOT_ON_WINDOWS = "Only the Pellmora app on Windows can set up a WSL distro.";

/** What the wrappers depend on; tests hand in their own. */
export interface NativeDeps {
  inShell: boolean;
  userAgent: string;
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
  now(): number;
  random(): number;
}

export function defaultNativeDeps(): NativeDeps {
  return {
    inShell: inDesktopShell,
    userAgent: typeof navigator === "undefined" ? "" : navigator.userAgent,
    invoke: (cmd, args) => invoke(cmd, args),
    listen: (event, handler) => listen(event, (e) => handler(e.payload)),
    now: () => Date.now(),
    random: () => Math.random(),
  };
}

async function call(deps: NativeDeps, cmd: string, args?: Record<string, unknown>) {
  try {
    return await deps.invoke(cmd, args);
  } catch (error) {
    throw new Error(errorText(error), { cause: error });
  }
}

export type WslAction = "task_create" | "task_run" | "hold" | "task_remove" | "release";
export type ScriptLineHandler = (line: string, stream: string) => void;

export interface GatewayNative {
  status(): Promise<LocalGatewayStatus>;
  connect(server: string, token: string): Promise<LocalGatewayStatus>;
  keepRunning(): Promise<LocalGatewayStatus>;
  disconnect(connection: { token: string | null; server: string }): Promise<LocalGatewayStatus>;
  runWslScript(distro: string, script: string, onLine: ScriptLineHandler): Promise<number>;
  wslKeepAlive(distro: string, action: WslAction): Promise<void>;
  hostname(): Promise<string | null>;
  /**
   * Asks where Claude Code is, or sets it with a choice. Null outside Windows in the shell, and
   * when a plain look fails; a failed choice throws.
   */
  claudeWhere(ask: {
    choose?: "auto" | ClaudeSelection;
    quick: boolean;
  }): Promise<ClaudeReport | null>;
  /** True inside the desktop shell. */
  readonly inShell: boolean;
  /** True inside the desktop shell under Windows. */
  readonly windowsShell: boolean;
}

export function createGatewayNative(deps: NativeDeps = defaultNativeDeps()): GatewayNative {
  const windowsShell = deps.inShell && isWindows(deps.userAgent);
  let host: Promise<string | null> | null = null;

  const statusCall = async (cmd: string, args?: Record<string, unknown>) => {
    if (!deps.inShell) throw new Error(NOT_IN_APP);
    return normaliseGatewayStatus(await call(deps, cmd, args));
  };
  const wslGuard = () => {
    if (!windowsShell) throw new Error(NOT_ON_WINDOWS);
  };

  return {
    inShell: deps.inShell,
    windowsShell,
    async status() {
      if (!deps.inShell) return unsupportedStatus();
      try {
        return normaliseGatewayStatus(await deps.invoke("gateway_status"));
      } catch (error) {
        return failedStatus(errorText(error));
      }
    },
    connect: (server, token) =>
      statusCall("gateway_connect", { server: trimServer(server), token }),
    keepRunning: () => statusCall("gateway_keep_running"),
    disconnect: (connection) =>
      statusCall("gateway_disconnect", { token: connection.token, server: connection.server }),
    async runWslScript(distro, script, onLine) {
      wslGuard();
      let suffix = "";
      for (let i = 0; i < 6; i += 1) suffix += Math.floor(deps.random() * 36).toString(36);
      const runId = `wsl-${deps.now().toString(36)}-${suffix}`;
      const stop = deps.listen("wsl-script:line", (payload) => {
        if (typeof payload !== "object" || payload === null) return;
        const p = payload as Record<string, unknown>;
        if (p.runId !== runId || typeof p.line !== "string") return;
        onLine(p.line, typeof p.stream === "string" ? p.stream : "stdout");
      });
      try {
        const answer = await call(deps, "wsl_run_script", { runId, distro, script });
        if (typeof answer === "number") return answer;
        const code = (answer as { exitCode?: unknown; code?: unknown } | null) ?? {};
        const n = typeof code.exitCode === "number" ? code.exitCode : code.code;
        return typeof n === "number" ? n : -1;
      } finally {
        stop();
      }
    },
    async wslKeepAlive(distro, action) {
      wslGuard();
      await call(deps, "wsl_keepalive", { distro, action });
    },
    async claudeWhere({ choose, quick }) {
      if (!windowsShell) return null;
      const choice = choose === undefined ? null : choose === "auto" ? "auto" : choose.where;
      const distro =
        typeof choose === "object" && choose.where === "wsl" ? (choose.distro ?? null) : null;
      try {
        return readClaudeReport(
          await call(deps, "gateway_claude_where", { choice, distro, quick }),
        );
      } catch (error) {
        if (choose === undefined) return null;
        throw error;
      }
    },
    hostname() {
      if (!host) {
        host = deps.inShell
          ? deps.invoke("local_hostname").then(
              (h) => (typeof h === "string" && h !== "" ? h : null),
              () => null,
            )
          : Promise.resolve(null);
      }
      return host;
    },
  };
}
