// Which link addresses the editor keeps, and the link editor's address rule.

const OPEN_SCHEMES = new Set(["http", "https", "mailto"]);
// Browsers drop these anywhere in a scheme ("java\tscript:"), so the check drops them too.
const IGNORED =
  // eslint-disable-next-line no-control-regex -- control characters are what it matches
  /[\u0000-\u0020\u007f-\u009f\u00a0\u1680\u2000-\u200b\u2028\u2029\u202f\u205f\u3000\ufeff]/g;
const SCHEME = /^([a-z][a-z0-9+.-]*):/i;

function validAsHttps(text: string): boolean {
  try {
    const url = new URL(`https://${text}`);
    return url.hostname.length > 0;
  } catch {
    return false;
  }
}

/**
 * Whether a link may carry this address: http, https and mailto, or text that is a valid
 * address with "https://" in front. Anything a browser would read as another scheme
 * (javascript:, data:, file:, ...) is refused, also when it came from pasted HTML or a draft.
 */
export function isAllowedHref(href: string | null | undefined): boolean {
  if (!href) return false;
  const compact = href.replace(IGNORED, "");
  if (!compact) return false;
  const scheme = SCHEME.exec(compact)?.[1];
  if (scheme) return OPEN_SCHEMES.has(scheme.toLowerCase());
  return validAsHttps(compact);
}

export type LinkAddress = { ok: true; href: string } | { ok: false; error: string };

const EMAIL = /^[^\s@/:]+@[^\s@/]+\.[^\s@/]+$/;
// "host:port" has a colon but names no scheme.
const HOST_AND_PORT = /^[a-z0-9.-]+:\d+(?:[/?#]|$)/i;

/** The address the link editor stores for what was typed into its "Link" field. */
export function linkAddress(input: string): LinkAddress {
  const text = input.trim();
  if (!text) return { ok: false, error: "Paste or type the link." };
  if (EMAIL.test(text)) return { ok: true, href: `mailto:${text}` };
  const scheme = SCHEME.exec(text.replace(IGNORED, ""))?.[1];
  if (scheme && !HOST_AND_PORT.test(text)) {
    if (!OPEN_SCHEMES.has(scheme.toLowerCase())) {
      return { ok: false, error: "Links start with http, https or mailto." };
    }
    return { ok: true, href: text };
  }
  const href = `https://${text}`;
  if (!validAsHttps(text)) {
    return { ok: false, error: "That doesn't look like a link." };
  }
  return { ok: true, href };
}
