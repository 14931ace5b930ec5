import { ApiError } from "./errors";
import { request } from "./request";
import type { ServerInfo } from "./types";

export const NOT_PELLMORA = "That address answered, but it isn't a Pellmora server.";

/** Asks an address whether a Pellmora server answers there. */
export async function probeServer(server: string): Promise<ServerInfo & { version: string }> {
  const info = await request<ServerInfo>(server, null, null, "GET", "/api/server");
  if (!info || typeof info !== "object" || typeof info.version !== "string" || !info.version) {
    throw new ApiError(NOT_PELLMORA, 0);
  }
  return info as ServerInfo & { version: string };
}

const probedVersions = new Map<string, Promise<string | null>>();

/** A server's version for a workspace that doesn't state it: asked once per address per page load. */
export function lookUpServerVersion(server: string): Promise<string | null> {
  let pending = probedVersions.get(server);
  if (!pending) {
    pending = probeServer(server).then(
      (info) => info.version,
      () => null,
    );
    probedVersions.set(server, pending);
  }
  return pending;
}

/** Forgets the asked versions; for tests. */
export function resetServerVersionCache(): void {
  probedVersions.clear();
}
