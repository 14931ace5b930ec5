// Starting this computer: a token from the server, then the local gateway connects with it.
import type { GatewayNative } from "./native";
import type { LocalGatewayStatus } from "./status";
import { writeBinding } from "./thisComputer";

export interface IssuedToken {
  gateway: { id: string; name: string; [key: string]: unknown };
  token: string;
  commands?: string[];
  server?: { composeEnv?: string[]; compose?: string[]; dockerRun?: string[] };
}

/** The server operations this needs. */
export interface GatewayApi {
  addGateway<T>(body: { name: string; kind?: "computer" | "server" }): Promise<T>;
  newGatewayToken<T>(gatewayId: string): Promise<T>;
  removeGateway<T>(gatewayId: string): Promise<T>;
}

export async function startThisComputer(
  api: GatewayApi,
  native: Pick<GatewayNative, "connect">,
  where: { server: string; workspaceId: string },
  existing: { id: string } | null,
  name: string,
): Promise<{ gateway: IssuedToken["gateway"]; status: LocalGatewayStatus }> {
  const issued = existing
    ? await api.newGatewayToken<IssuedToken>(existing.id)
    : await api.addGateway<IssuedToken>({ name, kind: "computer" });
  let status: LocalGatewayStatus;
  try {
    status = await native.connect(where.server, issued.token);
  } catch (error) {
    // A computer made just now for this attempt would otherwise linger, never connected.
    if (!existing) await api.removeGateway(issued.gateway.id).catch(() => undefined);
    throw error;
  }
  writeBinding(where.server, where.workspaceId, issued.gateway.id, issued.token);
  return { gateway: issued.gateway, status };
}

export type CardState = "online" | "starting" | "not-responding" | "not-running";

export const STARTING_MS = 30_000;

/** The state line of a connected this-computer card. */
export function cardState(input: {
  online: boolean;
  startedAt: number | null;
  now: number;
  serviceRuns: boolean;
  gatewayRuns: boolean;
}): CardState {
  if (input.online) return "online";
  if (input.startedAt !== null && input.now - input.startedAt < STARTING_MS) return "starting";
  return input.serviceRuns || input.gatewayRuns ? "not-responding" : "not-running";
}

export function cardStateText(state: CardState, serviceRuns: boolean): string {
  switch (state) {
    case "online":
      return serviceRuns
        ? "Online · in the background, even when Pellmora is closed"
        : "Online · running from a terminal";
    case "starting":
      return "Starting…";
    case "not-responding":
      return "Not responding";
    default:
      return "Not running";
  }
}

export interface UpdateNote {
  kind: "server-older" | "gateway-older";
  text: string;
  command: string | null;
}

/** What the owner reads when the gateway and the server differ in version. */
export function gatewayUpdateNote(
  relation: "newer" | "older" | "same",
  versions: { gateway: string; server: string; workspace: string },
  install: string | undefined,
): UpdateNote | null {
  if (relation === "same") return null;
  if (relation === "newer") {
    return {
      kind: "server-older",
      text: `Its gateway (${versions.gateway}) is newer than ${versions.workspace}'s server (${versions.server}). Update the server to match.`,
      command: null,
    };
  }
  const commands: Record<string, string> = {
    binary: "pellmora-gateway update",
    npm: "npm install -g pellmora-gateway@latest",
    container: "docker compose pull && docker compose up -d",
  };
  if (install === "bundled") {
    return {
      kind: "gateway-older",
      text: "Update the Pellmora app on this computer. If you already updated it, restart the app to load the new gateway.",
      command: null,
    };
  }
  return {
    kind: "gateway-older",
    text:
      install === "container" ? "Pull the new image where it runs:" : "Run this on that computer:",
    command: commands[install ?? ""] ?? "npx pellmora-gateway@latest service install",
  };
}
