// Links written into messages: bare domains, their normal form, the ones worth a preview, and
// bracketing a link so that it shows no preview.
import { fencedRuns } from "./fences";

const TOP_LEVEL_DOMAINS = (
  "com org net io dev app ai co me so gg xyz tech site online store shop blog cloud design " +
  "studio info biz edu gov page link run build codes new sh to tv fm ly us uk ca de fr nl es it " +
  "pt se no dk fi ch at be ie pl cz cm ng ke za gh ug tz rw sn ci ma eg in jp cn kr sg hk tw id " +
  "ph vn th my au nz br mx ar cl"
).split(" ");

const LABEL = "[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?";
// Longest first, so that "com" is tried before "co".
const TLD = [...TOP_LEVEL_DOMAINS].sort((a, b) => b.length - a.length).join("|");
const STOP = "\\s<>\"'`\u201c\u201d\u2018\u2019";
const DOMAIN = `(?:www\\.)?(?:${LABEL}\\.)+(?:${TLD})(?![a-z0-9_-])`;
const TAIL = `(?:[/?#][^${STOP}]*)?`;

/** A bare domain with its path at the start of the text. */
export const BARE_LINK = new RegExp(`^${DOMAIN}${TAIL}`, "i");
/** Characters a bare domain may not follow. */
export const BARE_LINK_AFTER = /[a-z0-9_@./:-]$/i;
/** Where a bare domain may start, for the tokenizer's start hint. */
export const BARE_LINK_START = new RegExp(`(?<![a-z0-9_@./:-])${DOMAIN}`, "i");

const ANY_LINK = new RegExp(
  `(?<![a-z0-9])https?://[^${STOP}]+|(?<![a-z0-9_@./:-])${DOMAIN}${TAIL}`,
  "gi",
);

const TRAILING = /[.,;:!?"'*_~\u201c\u201d\u2018\u2019]$/;

function count(text: string, char: string): number {
  let n = 0;
  for (const c of text) if (c === char) n += 1;
  return n;
}

/** The written link without the punctuation that ends the sentence around it. */
export function cleanLink(text: string): string {
  let clean = text;
  for (;;) {
    if (TRAILING.test(clean)) clean = clean.slice(0, -1);
    else if (clean.endsWith(")") && count(clean, ")") > count(clean, "("))
      clean = clean.slice(0, -1);
    else return clean;
  }
}

/**
 * The address a cleaned link opens: "https://" in front when no scheme is written, only http
 * and https, no fragment, and no trailing "/" unless the text has one. Null when it is no
 * address.
 */
export function normaliseLink(clean: string): string | null {
  const hasScheme = /^https?:\/\//i.test(clean);
  let url: URL;
  try {
    url = new URL(hasScheme ? clean : `https://${clean}`);
  } catch {
    return null;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return null;
  url.hash = "";
  const href = url.href;
  return href.endsWith("/") && !clean.endsWith("/") ? href.slice(0, -1) : href;
}

/**
 * The address when it is an absolute http or https one, as the browser reads it (spaces, tabs
 * and newlines inside don't hide a scheme-relative "//host"); null for anything else, which
 * would otherwise resolve against the program's own scheme or run as script.
 */
export function webUrl(value: unknown): string | null {
  const text = typeof value === "string" ? value.trim() : "";
  if (!text) return null;
  try {
    const url = new URL(text);
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : null;
  } catch {
    return null;
  }
}

/**
 * Whether a link may stay a link: a web address, a mail address for the opener, or a place in
 * this same page ("#…", which never leaves it; areas such as knowledge take those over).
 */
export function isLinkTarget(value: string): boolean {
  if (webUrl(value) || value.trim().startsWith("#")) return true;
  try {
    return new URL(value.trim()).protocol === "mailto:";
  } catch {
    return false;
  }
}

const CODE_SPAN = /(`+)(?!`)[\s\S]*?[^`]\1(?!`)/g;

/** The text with code spans and fenced blocks blanked out, keeping every other offset. */
function blankCode(text: string): string {
  const blank = (s: string) => s.replace(/[^\n]/g, " ");
  return fencedRuns(text)
    .map((run) => (run.code ? blank(run.text) : run.text.replace(CODE_SPAN, blank)))
    .join("\n");
}

interface Found {
  index: number;
  /** The match as written, trailing punctuation included. */
  raw: string;
  clean: string;
  url: string;
  scheme: boolean;
}

/** Links written outside code and not already inside "<…>" or "(…)". */
function bareLinks(text: string): Found[] {
  const found: Found[] = [];
  for (const match of blankCode(text).matchAll(ANY_LINK)) {
    const before = text[match.index - 1];
    if (before === "<" || before === "(") continue;
    const clean = cleanLink(match[0]);
    const url = normaliseLink(clean);
    if (url) {
      found.push({
        index: match.index,
        raw: match[0],
        clean,
        url,
        scheme: /^https?:/i.test(clean),
      });
    }
  }
  return found;
}

export const MAX_LINK_CANDIDATES = 3;

/** Up to three distinct addresses in the text that may get a link preview. */
export function linkCandidates(text: string): string[] {
  const urls: string[] = [];
  for (const link of bareLinks(text)) {
    if (!urls.includes(link.url)) urls.push(link.url);
    if (urls.length === MAX_LINK_CANDIDATES) break;
  }
  return urls;
}

/**
 * The text with each bare occurrence of these addresses put in angle brackets, which keeps the
 * link but shows no preview for it.
 */
export function suppressPreview(text: string, urls: readonly string[]): string {
  const wanted = new Set(urls);
  let out = "";
  let at = 0;
  for (const link of bareLinks(text)) {
    if (!wanted.has(link.url)) continue;
    const address = link.scheme ? link.clean : `https://${link.clean}`;
    out += `${text.slice(at, link.index)}<${address}>${link.raw.slice(link.clean.length)}`;
    at = link.index + link.raw.length;
  }
  return out + text.slice(at);
}
