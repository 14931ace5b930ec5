// File addresses: made absolute against the server, and the download form of one.

/** The address of a file on the server, absolute; null when there is none or it can't be read. */
export function fileAddress(url: unknown, server: string): string | null {
  if (typeof url !== "string" || !url) return null;
  try {
    return new URL(url, server).href;
  } catch {
    return null;
  }
}

/**
 * The address with download=1 added to whatever query it already carries (signed addresses
 * carry their own). A relative address stays relative; one that can't be read is given back.
 */
export function downloadAddress(
  url: string,
  base: string | undefined = globalThis.location?.href,
): string {
  try {
    const absolute = /^[a-z][a-z0-9+.-]*:/i.test(url);
    const address = new URL(url, base);
    address.searchParams.set("download", "1");
    return absolute ? address.href : address.pathname + address.search + address.hash;
  } catch {
    return url;
  }
}
