// Which of the workspace's computers is the one this page runs on.
import { readStored, writeStored } from "../lib/prefs/storage";
import type { GatewayConnection } from "./status";
import { trimServer } from "./status";
import { isDistroName } from "./validate";

export interface ThisComputerBinding {
  gatewayId: string;
  tokenSuffix: string;
}

/** The gateway fields this module reads. */
export interface GatewayLike {
  id: string;
  name: string;
  ownerMemberId?: string | null;
  info?: { hostname?: string | null; inWsl?: { distro?: string } | null } | null;
}

export function bindingKey(server: string, workspaceId: string): string {
  return `pellmora.thisMac.v1:${trimServer(server)}|${workspaceId}`;
}

export function readBinding(server: string, workspaceId: string): ThisComputerBinding | null {
  const raw = readStored(bindingKey(server, workspaceId));
  if (raw === null) return null;
  try {
    const value: unknown = JSON.parse(raw);
    if (typeof value !== "object" || value === null) return null;
    const { gatewayId, tokenSuffix } = value as Record<string, unknown>;
    if (typeof gatewayId !== "string" || gatewayId === "") return null;
    return { gatewayId, tokenSuffix: typeof tokenSuffix === "string" ? tokenSuffix : "" };
  } catch {
    return null;
  }
}

export function writeBinding(
  server: string,
  workspaceId: string,
  gatewayId: string,
  token: string,
): boolean {
  const binding: ThisComputerBinding = { gatewayId, tokenSuffix: token.slice(-6) };
  return writeStored(bindingKey(server, workspaceId), JSON.stringify(binding));
}

export type KeepAliveMethod = "systemd" | "windows-task";
export interface WslComputer {
  distro: string;
  keepAlive: KeepAliveMethod;
}

export function wslComputersKey(server: string, workspaceId: string): string {
  return `pellmora.wslComputers.v1:${trimServer(server)}|${workspaceId}`;
}

/** The stored WSL computers; entries with a bad distro or keep-alive are dropped. */
export function readWslComputers(server: string, workspaceId: string): Record<string, WslComputer> {
  const out: Record<string, WslComputer> = {};
  const raw = readStored(wslComputersKey(server, workspaceId));
  if (raw === null) return out;
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return out;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return out;
  for (const [id, entry] of Object.entries(value as Record<string, unknown>)) {
    if (typeof entry !== "object" || entry === null) continue;
    const { distro, keepAlive } = entry as Record<string, unknown>;
    if (typeof distro !== "string" || !isDistroName(distro)) continue;
    if (keepAlive !== "systemd" && keepAlive !== "windows-task") continue;
    out[id] = { distro, keepAlive };
  }
  return out;
}

export function writeWslComputer(
  server: string,
  workspaceId: string,
  gatewayId: string,
  computer: WslComputer | null,
): boolean {
  const all = readWslComputers(server, workspaceId);
  if (computer) all[gatewayId] = computer;
  else delete all[gatewayId];
  return writeStored(wslComputersKey(server, workspaceId), JSON.stringify(all));
}

/** Host names compare without case and without a trailing ".local". */
export function plainHost(host: string): string {
  return host.toLowerCase().replace(/\.local$/, "");
}

export interface ThisComputerInput {
  gateways: GatewayLike[];
  userId: string;
  server: string;
  connections: GatewayConnection[];
  hostname: string | null;
  binding: ThisComputerBinding | null;
}

export interface ThisComputerMatch {
  gateway: GatewayLike | null;
  connection: GatewayConnection | null;
}

export function findThisComputer(input: ThisComputerInput): ThisComputerMatch {
  const server = trimServer(input.server).toLowerCase();
  const local = input.connections.filter((c) => trimServer(c.server).toLowerCase() === server);
  const mine = input.gateways.filter((g) => g.ownerMemberId === input.userId);
  const byId = (id: string | null) => (id ? input.gateways.find((g) => g.id === id) : undefined);
  const host = input.hostname ? plainHost(input.hostname) : null;

  const gateway =
    local.map((c) => byId(c.gatewayId)).find((g) => g !== undefined) ??
    byId(input.binding?.gatewayId ?? null) ??
    mine.find(
      (g) =>
        !g.info?.inWsl &&
        host !== null &&
        typeof g.info?.hostname === "string" &&
        plainHost(g.info.hostname) === host,
    ) ??
    null;

  const mineIds = new Set(mine.map((g) => g.id));
  const suffix = input.binding?.tokenSuffix ?? "";
  const unnamed = local.filter((c) => c.gatewayId === null);
  const connection =
    local.find((c) => c.gatewayId !== null && mineIds.has(c.gatewayId)) ??
    (suffix !== "" ? local.find((c) => c.token?.endsWith(suffix)) : undefined) ??
    (!input.binding && unnamed.length === 1 ? unnamed[0] : undefined) ??
    null;

  return { gateway, connection };
}

export type MachineWord = "Mac" | "PC" | "computer";

export function machineWord(userAgent: string): MachineWord {
  if (/Windows/i.test(userAgent)) return "PC";
  if (/Mac OS X|Macintosh/i.test(userAgent)) return "Mac";
  return "computer";
}

export function isWindows(userAgent: string): boolean {
  return /Windows/i.test(userAgent);
}

const NAME_MAX = 60;

/** The name proposed for this computer when it is started from the page. */
export function proposeComputerName(
  firstName: string,
  machine: MachineWord,
  hostname: string | null,
  taken: string[],
): string {
  const used = new Set(taken);
  const plain = `${firstName}'s ${machine}`;
  if (!used.has(plain)) return plain;
  const fromHost = (hostname ?? "")
    .replace(/\.local$/i, "")
    .replace(/[-_]+/g, " ")
    .trim()
    .slice(0, NAME_MAX)
    .trim();
  if (fromHost !== "" && !used.has(fromHost)) return fromHost;
  return `${plain} (app)`;
}
