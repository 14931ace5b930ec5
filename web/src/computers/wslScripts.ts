// Set-up scripts run inside a WSL distro. Every value put into a script is checked against
// its form and single-quoted, so an address or name cannot change what the script does.
import { isComputerToken, isServerAddress } from "./validate";

/** Wraps text in single quotes for sh, each ' written as '\''. */
export function shellQuote(value: string): string {
  return `'${value.replace(/'/g, `'\\''`)}'`;
}

const PRELUDE = [
  "#!/bin/sh",
  "# pellmora-wsl-script v1",
  "set -u",
  'PATH="$HOME/.local/bin:$PATH"',
  "export PATH",
  "step() { printf 'PM:step %s\\n' \"$1\"; }",
  "warn() { printf 'PM:warn %s\\n' \"$1\"; }",
  "die() { printf 'PM:error %s\\n' \"$1\"; exit 1; }",
];

const SHARED = [
  "start_detached() {",
  '  mkdir -p "$HOME/.pellmora"',
  "  if command -v setsid >/dev/null 2>&1; then",
  '    nohup setsid pellmora-gateway start >>"$HOME/.pellmora/gateway.log" 2>&1 </dev/null &',
  "  else",
  '    nohup pellmora-gateway start >>"$HOME/.pellmora/gateway.log" 2>&1 </dev/null &',
  "  fi",
  "}",
  "write_keepalive() {",
  '  mkdir -p "$HOME/.local/bin" "$HOME/.pellmora"',
  '  ka="$HOME/.local/bin/pellmora-keepalive"',
  '  if [ "$1" = idle ]; then',
  "    cat >\"$ka\" <<'KEEPALIVE'",
  "#!/bin/sh",
  "# Run by the Windows task that keeps this distro awake (Pellmora WSL <distro>).",
  "exec sleep infinity",
  "KEEPALIVE",
  "  else",
  "    cat >\"$ka\" <<'KEEPALIVE'",
  "#!/bin/sh",
  "# Run by the Windows task that keeps this distro awake (Pellmora WSL <distro>).",
  "while :; do",
  '  "$HOME/.local/bin/pellmora-gateway" start >>"$HOME/.pellmora/gateway.log" 2>&1',
  "  sleep 30",
  "done",
  "KEEPALIVE",
  "  fi",
  '  chmod 755 "$ka"',
  "}",
  "gateway_pid() {",
  "  pellmora-gateway status --json 2>/dev/null | python3 -c 'import json,sys",
  "try:",
  '    p = json.load(sys.stdin).get("pid")',
  '    print(p if p else "")',
  "except Exception:",
  "    pass' 2>/dev/null",
  "}",
  "stop_detached() {",
  '  pid="$(gateway_pid)"',
  '  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi',
  "  sleep 2",
  "}",
];

function download(base: string): string[] {
  return [
    "command -v curl >/dev/null 2>&1 || die no-curl",
    "command -v python3 >/dev/null 2>&1 || die no-python",
    'tmp="$(mktemp -d 2>/dev/null)" || die no-tmp',
    '[ -n "$tmp" ] || die no-tmp',
    "trap 'rm -rf \"$tmp\"' EXIT",
    'step "Downloading the gateway"',
    `code="$(curl -sSL -o "$tmp/install.sh" -w '%{http_code}' ${shellQuote(`${base}/gateway/install.sh`)})" || die network`,
    'if [ "$code" != 200 ]; then',
    '  echo "The installer address answered HTTP $code." >&2',
    "  die notfound",
    "fi",
    'sh "$tmp/install.sh" || die installer',
    "command -v pellmora-gateway >/dev/null 2>&1 || die installer",
  ];
}

function restart(systemd: boolean): string[] {
  return systemd
    ? ['step "Restarting the gateway"', "pellmora-gateway service install || die systemd-failed"]
    : ['step "Restarting the gateway"', "stop_detached", "start_detached"];
}

function checkBase(base: string): string {
  const trimmed = base.replace(/\/+$/, "");
  if (!isServerAddress(trimmed)) throw new Error("That isn't a download address.");
  return trimmed;
}

const join = (lines: string[]) => `${lines.join("\n")}\n`;

/** Reports the user, systemd, curl, python3 and claude. */
export function probeScript(): string {
  return join([
    ...PRELUDE,
    'printf "PM:user %s\\n" "$(id -un 2>/dev/null)"',
    'if [ -d /run/systemd/system ]; then echo "PM:systemd yes"; else echo "PM:systemd no"; fi',
    'if command -v curl >/dev/null 2>&1; then echo "PM:curl yes"; else echo "PM:curl no"; fi',
    'if command -v python3 >/dev/null 2>&1; then echo "PM:python3 yes"; else echo "PM:python3 no"; fi',
    "if command -v claude >/dev/null 2>&1 || bash -lc 'command -v claude' >/dev/null 2>&1; then",
    '  echo "PM:claude yes"',
    "else",
    '  echo "PM:claude no"',
    "fi",
  ]);
}

export interface InstallScriptInput {
  downloadBase: string;
  server: string;
  token: string;
  systemd: boolean;
}

/** Installs the gateway, connects it with the token on standard input and keeps it running. */
export function installScript(input: InstallScriptInput): string {
  const server = input.server.trim().replace(/\/+$/, "");
  if (!isServerAddress(server)) throw new Error("That isn't a Pellmora server address.");
  if (!isComputerToken(input.token)) throw new Error("That isn't a computer token.");
  const base = checkBase(input.downloadBase);
  const keep = input.systemd
    ? [
        'method="windows-task"',
        "if pellmora-gateway service install >/dev/null 2>&1; then",
        '  if loginctl enable-linger "$(id -un)" >/dev/null 2>&1 || loginctl show-user "$(id -un)" 2>/dev/null | grep -q "^Linger=yes"; then',
        '    method="systemd"',
        "  else",
        "    pellmora-gateway service uninstall >/dev/null 2>&1",
        "    warn linger",
        "  fi",
        "else",
        "  warn systemd-failed",
        "fi",
      ]
    : ['method="windows-task"'];
  return join([
    ...PRELUDE,
    ...SHARED,
    ...download(base),
    "command -v claude >/dev/null 2>&1 || bash -lc 'command -v claude' >/dev/null 2>&1 || warn no-claude",
    'step "Connecting to Pellmora"',
    // The token is a checked form and sits in a quoted here-document: never on a command line.
    `pellmora-gateway connect --server ${shellQuote(server)} --token-stdin <<'PELLMORA_TOKEN' || die connect`,
    input.token,
    "PELLMORA_TOKEN",
    'step "Keeping it running"',
    ...keep,
    'if [ "$method" = systemd ]; then',
    "  write_keepalive idle",
    "else",
    "  write_keepalive gateway",
    "  start_detached",
    "fi",
    'echo "PM:keepalive $method"',
    'step "Waiting for Pellmora to answer"',
    'out=""',
    "i=0",
    'while [ "$i" -lt 12 ]; do',
    '  out="$(pellmora-gateway status 2>&1)"',
    '  case "$out" in *" connected to "*) echo "PM:connected"; exit 0;; esac',
    "  i=$((i + 1))",
    "  sleep 2",
    "done",
    'case "$out" in *[Tt]oken*|*[Aa]uthori*|*nvalid*|*401*|*403*) die rejected;; esac',
    "die offline",
  ]);
}

/** Downloads the gateway again and restarts it. */
export function updateScript(downloadBase: string, systemd: boolean): string {
  const base = checkBase(downloadBase);
  return join([...PRELUDE, ...SHARED, ...download(base), ...restart(systemd), 'echo "PM:done"']);
}

/** Restarts the installed gateway. */
export function restartScript(systemd: boolean): string {
  return join([
    ...PRELUDE,
    ...SHARED,
    "command -v pellmora-gateway >/dev/null 2>&1 || die no-binary",
    ...restart(systemd),
    'echo "PM:done"',
  ]);
}

/** Stops the gateway and deletes what the set-up left behind. */
export function removalScript(systemd: boolean): string {
  return join([
    ...PRELUDE,
    ...SHARED,
    'step "Stopping the gateway"',
    "if command -v pellmora-gateway >/dev/null 2>&1; then",
    systemd ? "  pellmora-gateway service uninstall >/dev/null 2>&1" : "  stop_detached",
    "fi",
    'step "Removing the gateway"',
    'rm -f "$HOME/.local/bin/pellmora-gateway" "$HOME/.local/bin/pellmora-keepalive"',
    'rm -f "$HOME/.pellmora/gateway.json" "$HOME/.pellmora/gateway.log" "$HOME/.pellmora/status.json"',
    'echo "PM:done"',
  ]);
}
