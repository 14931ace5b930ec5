// Reading what a set-up script prints: "PM:" protocol lines and plain log text.
import type { KeepAliveMethod } from "./thisComputer";

export type ScriptLine =
  | { kind: "step"; text: string }
  | { kind: "warn"; code: string }
  | { kind: "error"; code: string }
  | { kind: "keepalive"; method: KeepAliveMethod }
  | { kind: "connected" }
  | { kind: "done" }
  | { kind: "log"; text: string };

const PROTOCOL = /^PM:(step|warn|error|keepalive|connected|done)(?: (.*))?$/;

export function readScriptLine(raw: string): ScriptLine {
  const line = raw.replace(/\r$/, "");
  const match = PROTOCOL.exec(line);
  if (!match) return { kind: "log", text: line };
  const value = match[2] ?? "";
  switch (match[1]) {
    case "step":
      return { kind: "step", text: value };
    case "warn":
      return { kind: "warn", code: value };
    case "error":
      return { kind: "error", code: value };
    case "keepalive":
      return { kind: "keepalive", method: value === "systemd" ? "systemd" : "windows-task" };
    case "connected":
      return { kind: "connected" };
    default:
      return { kind: "done" };
  }
}

export interface ProbeAnswer {
  user: string | null;
  systemd: boolean;
  curl: boolean;
  python3: boolean;
  claude: boolean;
}

/** Reads the probe's own lines from everything it printed. */
export function readProbe(lines: string[]): ProbeAnswer {
  const answer: ProbeAnswer = {
    user: null,
    systemd: false,
    curl: false,
    python3: false,
    claude: false,
  };
  for (const raw of lines) {
    const line = raw.replace(/\r$/, "");
    const user = /^PM:user (.+)$/.exec(line);
    if (user) {
      answer.user = user[1]?.trim() || null;
      continue;
    }
    const flag = /^PM:(systemd|curl|python3|claude) (yes|no)$/.exec(line);
    if (flag) answer[flag[1] as "systemd" | "curl" | "python3" | "claude"] = flag[2] === "yes";
  }
  return answer;
}

export function scriptErrorText(code: string, distro: string): string {
  switch (code) {
    case "no-curl":
      return `${distro} doesn't have curl. Install it there (sudo apt install curl), then try again.`;
    case "no-python":
      return `${distro} doesn't have python3. Install it there (sudo apt install python3), then try again.`;
    case "notfound":
      return "The gateway installer isn't published at the address this app uses. Update Pellmora to the latest version, then try again.";
    case "network":
      return `${distro} couldn't download the gateway. Check that it can reach the internet (for example, curl -I https://example.com inside it), then try again.`;
    case "installer":
      return `The gateway didn't install in ${distro}. The lines above say why; a checksum mismatch means nothing was installed.`;
    case "connect":
      return `The gateway couldn't reach Pellmora from ${distro}. Check that the server's address works from inside WSL.`;
    case "rejected":
      return "Pellmora didn't accept the computer's token. Remove this computer and add it again.";
    case "offline":
      return `The gateway started in ${distro} but Pellmora hasn't heard from it yet. It may still be starting: wait a moment, or look at ~/.pellmora/gateway.log in the distro.`;
    case "systemd-failed":
      return `systemd in ${distro} wouldn't restart the gateway.`;
    case "no-binary":
      return `The gateway isn't installed in ${distro} any more. Remove this computer and add it again.`;
    default:
      return `Something went wrong in ${distro} (${code}).`;
  }
}

export function scriptWarningText(code: string, distro: string): string {
  switch (code) {
    case "no-claude":
      return `Claude Code wasn't found in ${distro}. The computer still works for Codex; install Claude Code there to run Claude agents.`;
    case "linger":
      return `systemd in ${distro} wouldn't stay on after you close terminals, so the Windows keep-alive is used instead.`;
    case "systemd-failed":
      return `systemd in ${distro} wouldn't take the gateway, so the Windows keep-alive is used instead.`;
    default:
      return code;
  }
}
