// Setting up a WSL distro as a computer: the probe, the install-and-connect run, the
// keep-alive task, and the upkeep scripts run later from its card.
import type { WslDistroReport } from "./claudeWhere";
import { DOWNLOAD_BASE } from "./manifest";
import type { GatewayNative } from "./native";
import type { KeepAliveMethod } from "./thisComputer";
import { readProbe, readScriptLine, scriptErrorText, scriptWarningText } from "./wslLines";
import {
  installScript,
  probeScript,
  removalScript,
  restartScript,
  updateScript,
} from "./wslScripts";

/** After this long without the gateway online, the flow says where to look. */
export const STILL_NOTHING_MS = 45_000;
export const LOG_LINES = 200;

const NAME_MAX = 60;

/** "Mira's WSL (Ubuntu)", made unique among the names already used. */
export function proposeWslName(
  firstName: string,
  distro: string,
  taken: readonly string[],
  nowMs: number,
): string {
  const used = new Set(taken);
  const base = `${firstName}'s WSL (${distro})`;
  const plain = base.slice(0, NAME_MAX);
  if (!used.has(plain)) return plain;
  for (let n = 2; n <= 99; n += 1) {
    const name = `${base.slice(0, 56)} ${n}`;
    if (!used.has(name)) return name;
  }
  return `${base.slice(0, 50)} ${nowMs % 10000}`;
}

export function nameTakenText(name: string): string {
  return `You already have a computer called ${name}. Pick another name.`;
}

/** The line under a distro in the picker. */
export function distroLine(d: WslDistroReport): string {
  const claude = !d.probed
    ? "Not looked at yet"
    : d.claudeVersion
      ? `Claude Code ${d.claudeVersion}${d.signedIn ? ", signed in" : ", not signed in"}`
      : "Claude Code not found";
  const running = d.state?.toLowerCase() === "running" ? "Running" : "Stopped";
  return [running, `WSL ${d.wslVersion}`, claude].join(" · ");
}

export interface RunEvents {
  step(text: string): void;
  warn(text: string): void;
  log(line: string): void;
}

export type RunResult =
  { ok: true; keepAlive: KeepAliveMethod; claude: boolean } | { ok: false; error: string };

type Native = Pick<GatewayNative, "runWslScript" | "wslKeepAlive">;

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

export const NOTHING_RAN = (distro: string) =>
  `Couldn't run anything in ${distro}. Open it once from the Start menu, then try again.`;

/** Runs a script, sending its protocol lines to the events; answers the exit code and the codes seen. */
async function runScript(native: Native, distro: string, script: string, events: RunEvents) {
  const lines: string[] = [];
  let error: string | null = null;
  let keepAlive: KeepAliveMethod | null = null;
  let lastLog: string | null = null;
  const code = await native.runWslScript(distro, script, (raw) => {
    lines.push(raw);
    const line = readScriptLine(raw);
    switch (line.kind) {
      case "step":
        events.step(line.text);
        break;
      case "warn":
        events.warn(scriptWarningText(line.code, distro));
        break;
      case "error":
        error = line.code;
        break;
      case "keepalive":
        keepAlive = line.method;
        break;
      case "log":
        if (line.text.trim() !== "") lastLog = line.text;
        events.log(line.text);
        break;
      default:
        break;
    }
  });
  return {
    code,
    lines,
    error: error as string | null,
    keepAlive: keepAlive as KeepAliveMethod | null,
    lastLog: lastLog as string | null,
  };
}

/** Probe, install and connect, then keep the distro awake. */
export async function runWslSetup(
  native: Native,
  input: { distro: string; server: string; token: string; downloadBase?: string },
  events: RunEvents,
): Promise<RunResult> {
  const { distro } = input;
  try {
    events.step("Looking inside the distro");
    const probe = await runScript(native, distro, probeScript(), events);
    const answer = readProbe(probe.lines);
    if (!answer.user) return { ok: false, error: NOTHING_RAN(distro) };

    const script = installScript({
      downloadBase: input.downloadBase ?? DOWNLOAD_BASE,
      server: input.server,
      token: input.token,
      systemd: answer.systemd,
    });
    const run = await runScript(native, distro, script, events);
    if (run.error) return { ok: false, error: scriptErrorText(run.error, distro) };
    if (run.code !== 0) {
      return {
        ok: false,
        error: `The setup stopped before it finished (exit code ${run.code}). The details say where.`,
      };
    }

    events.step("Keeping the distro awake");
    try {
      await native.wslKeepAlive(distro, "task_create");
      await native.wslKeepAlive(distro, "task_run");
    } catch {
      events.warn(
        "Windows wouldn't create the logon task, so the gateway runs while Pellmora is open, not after a restart.",
      );
    }
    await native.wslKeepAlive(distro, "hold").catch(() => undefined);
    return { ok: true, keepAlive: run.keepAlive ?? "windows-task", claude: answer.claude };
  } catch (e) {
    // The native side's own messages (a bad distro name, no wsl.exe) are shown unchanged.
    return { ok: false, error: messageOf(e) };
  }
}

const quiet: RunEvents = { step: () => {}, warn: () => {}, log: () => {} };

/** Removes what the set-up left in the distro and its keep-alive; failures are ignored. */
export async function undoWslSetup(native: Native, distro: string): Promise<void> {
  await runScript(native, distro, removalScript(false), quiet).catch(() => undefined);
  await native.wslKeepAlive(distro, "task_remove").catch(() => undefined);
  await native.wslKeepAlive(distro, "release").catch(() => undefined);
}

/** Cleans a removed WSL computer out of its distro; answers the failure, or null. */
export async function cleanUpWsl(
  native: Native,
  distro: string,
  keepAlive: KeepAliveMethod,
): Promise<string | null> {
  let failure: string | null;
  try {
    const run = await runScript(native, distro, removalScript(keepAlive === "systemd"), quiet);
    failure = run.error
      ? scriptErrorText(run.error, distro)
      : run.code !== 0
        ? `exit code ${run.code}`
        : null;
  } catch (e) {
    failure = messageOf(e);
  }
  // The logon task would otherwise keep starting a keep-alive that is gone.
  await native.wslKeepAlive(distro, "task_remove").catch(() => undefined);
  await native.wslKeepAlive(distro, "release").catch(() => undefined);
  return failure;
}

export function cleanUpFailedText(distro: string, error: string): string {
  return `The computer is removed, but ${distro} couldn't be cleaned up (${error}). Delete ~/.local/bin/pellmora-gateway there if you like.`;
}

/** Restarts or reinstalls the gateway in a distro; answers the toast to show. */
export async function maintainWsl(
  native: Native,
  action: "restart" | "update",
  computer: { name: string; distro: string; keepAlive: KeepAliveMethod },
  downloadBase: string = DOWNLOAD_BASE,
): Promise<{ ok: boolean; text: string }> {
  const { distro } = computer;
  const systemd = computer.keepAlive === "systemd";
  const script =
    action === "restart" ? restartScript(systemd) : updateScript(downloadBase, systemd);
  try {
    const run = await runScript(native, distro, script, quiet);
    const done = run.lines.some((l) => readScriptLine(l).kind === "done");
    if (!run.error && run.code === 0 && done) {
      return {
        ok: true,
        text:
          action === "restart"
            ? `Restarted the gateway on ${computer.name}`
            : `Updated the gateway on ${computer.name}`,
      };
    }
    const text = run.error
      ? scriptErrorText(run.error, distro)
      : (run.lastLog ?? `Something went wrong in ${distro}.`);
    return { ok: false, text };
  } catch (e) {
    return { ok: false, text: messageOf(e) };
  }
}
