// Checks on a launch answer before anything is fetched for it.

export const LAUNCH_ELSEWHERE =
  "The server gave an address for this app that isn't its own, so Pellmora didn't open it.";

/**
 * The launch address as an absolute http(s) address on the server's own origin, or null when it
 * points anywhere else (another site, another scheme such as javascript: or data:).
 */
export function launchAddress(url: unknown, server: string): string | null {
  if (typeof url !== "string" || !url.trim()) return null;
  let base: URL;
  let address: URL;
  try {
    base = new URL(server);
    address = new URL(url.trim(), base);
  } catch {
    return null;
  }
  if (address.protocol !== "http:" && address.protocol !== "https:") return null;
  if (address.origin !== base.origin) return null;
  return address.href;
}

/** The server's base address, as handed to the app for its data calls. */
export function apiBaseOf(server: string): string {
  return server.replace(/\/+$/, "");
}
