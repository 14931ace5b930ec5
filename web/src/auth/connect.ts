import { isAllowedServer, prepareTypedServer, serverHost } from "../lib/api/server";
import { errorText } from "../lib/api/errors";

export const HTTPS_ONLY =
  "The app only connects over https://, except to localhost while you develop.";

/** Checks a typed address before anything is asked of it: the address to probe, or the refusal. */
export function checkTypedServer(
  text: string,
  hasAccount: (server: string) => boolean,
): { ok: true; server: string } | { ok: false; error: string } {
  const server = prepareTypedServer(text);
  if (!isAllowedServer(server)) return { ok: false, error: HTTPS_ONLY };
  if (hasAccount(server)) {
    return {
      ok: false,
      error: `You're already signed in to ${serverHost(server)}. Switch to it from the workspace menu.`,
    };
  }
  return { ok: true, server };
}

/** What the connect screen says when the probe fails. */
export function probeFailureText(server: string, error: unknown): string {
  if (errorText(error).includes("isn't a Pellmora server")) {
    return `${serverHost(server)} answered, but it isn't a Pellmora server. Check the address.`;
  }
  return `No Pellmora server answered at ${server}. Check the address, or ask whoever runs your server if it's up.`;
}
