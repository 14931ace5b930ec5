// Server addresses as the user types them and as accounts keep them.

const SCHEME = /^https?:\/\//i;
const LOCAL_TYPED = /^(localhost|127\.0\.0\.1)(:\d+)?(\/|$)/i;
const LOCAL_HTTP = /^http:\/\/(localhost|127\.0\.0\.1)(:\d+)?$/i;

/** Trims, drops trailing slashes, and assumes https:// when no scheme is given. */
export function normalizeServer(text: string): string {
  const trimmed = text.trim().replace(/\/+$/, "");
  return SCHEME.test(trimmed) ? trimmed : `https://${trimmed}`;
}

/** The address without its http:// or https:// prefix. */
export function serverHost(address: string): string {
  return address.replace(SCHEME, "");
}

/** What the connect field's text becomes: this machine's addresses get plain http. */
export function prepareTypedServer(text: string): string {
  const trimmed = text.trim();
  return normalizeServer(LOCAL_TYPED.test(trimmed) ? `http://${trimmed}` : trimmed);
}

/** Plain http is only for this machine's own addresses; everything else needs https. */
export function isAllowedServer(address: string): boolean {
  if (/^https:\/\//i.test(address)) return true;
  return LOCAL_HTTP.test(address);
}
