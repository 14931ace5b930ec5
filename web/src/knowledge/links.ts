// Links between pages: "[[target]]" or "[[target|label]]" written in a page, turned into
// Markdown links the renderer shows, and what a click on a rendered link does.
import { openLink as systemOpenLink } from "../desktop";
import { rewrite } from "./editor/markdown";

/** The fields of a page a link can reach it by. */
export interface LinkablePage {
  slug: string;
  title: string;
}

export const PAGE_LINK_PREFIX = "#kb:";
export const NEW_PAGE_PREFIX = "#kb-new:";

// An escaped character first, so "\[[" never opens a link; the target has no "|".
const ESCAPE_OR_LINK = /\\[\s\S]|\[\[([^\]\n|]+)(?:\|([^\]\n]*))?\]\]/g;

const key = (text: string) => text.trim().toLowerCase();

/** Finds a page by slug, then by title, among the pages a link may name; first one wins. */
export function pageResolver<P extends LinkablePage>(
  pages: Iterable<P | null | undefined>,
): (target: string) => P | null {
  const bySlug = new Map<string, P>();
  const byTitle = new Map<string, P>();
  for (const page of pages) {
    if (!page) continue;
    if (!bySlug.has(page.slug)) bySlug.set(page.slug, page);
    const title = key(page.title);
    if (!byTitle.has(title)) byTitle.set(title, page);
  }
  return (target) => {
    const wanted = key(target);
    return bySlug.get(wanted) ?? byTitle.get(wanted) ?? null;
  };
}

/** The pages a shown page's links may name: the index, the overview's pages and itself. */
export function knownPages<P extends LinkablePage>(
  overview: { index: P | null; pages: readonly P[] } | null,
  shown?: P | null,
): P[] {
  const pages: P[] = [];
  if (overview?.index) pages.push(overview.index);
  if (overview) pages.push(...overview.pages);
  if (shown) pages.push(shown);
  return pages;
}

/** The known page a clicked "#kb:" link names, by slug only; null sends the caller to the server. */
export function pageWithSlug<P extends LinkablePage>(pages: readonly P[], slug: string): P | null {
  return pages.find((page) => page.slug === slug) ?? null;
}

// Parentheses too, so an unbalanced one can't end the Markdown link's address early.
const address = (text: string) =>
  encodeURIComponent(text).replace(/\(/g, "%28").replace(/\)/g, "%29");

/** A link's shown text: brackets would end the Markdown link, a backslash escape its end. */
const linkText = (text: string) => text.trim().replace(/[[\]]/g, "").replace(/\\/g, "\\\\");

/**
 * The page's Markdown with every page link outside code made a Markdown link: "#kb:" and the
 * slug of the page it names, or "#kb-new:" and the target when no page has that slug or title.
 */
export function linkPages<P extends LinkablePage>(
  markdown: string,
  resolve: (target: string) => P | null,
): string {
  if (!markdown.includes("[[")) return markdown;
  const links = (text: string) =>
    text.replace(ESCAPE_OR_LINK, (whole, target: string | undefined, label?: string) => {
      if (target === undefined) return whole;
      const trimmed = target.trim();
      if (!trimmed) return whole;
      const shown = linkText(label?.trim() ? label : target) || linkText(target);
      if (!shown) return whole;
      const page = resolve(trimmed);
      const href = page
        ? PAGE_LINK_PREFIX + address(page.slug)
        : NEW_PAGE_PREFIX + address(trimmed);
      return `[${shown}](${href})`;
    });
  return rewrite(markdown, links, (code) => code);
}

export type LinkClick =
  | { kind: "page"; slug: string }
  | { kind: "new"; title: string }
  | { kind: "open"; address: string };

const OPENABLE = /^(?:https?|mailto):/i;

function decoded(text: string): string | null {
  try {
    return decodeURIComponent(text);
  } catch {
    // A malformed escape ("%E0%A4%A") names nothing.
    return null;
  }
}

/** What a click on a rendered link's address asks for; null for anything else. */
export function linkClick(href: string | null | undefined): LinkClick | null {
  const address = (href ?? "").trim();
  if (address.startsWith(NEW_PAGE_PREFIX)) {
    const title = decoded(address.slice(NEW_PAGE_PREFIX.length))?.trim();
    return title ? { kind: "new", title } : null;
  }
  if (address.startsWith(PAGE_LINK_PREFIX)) {
    const slug = decoded(address.slice(PAGE_LINK_PREFIX.length))?.trim();
    return slug ? { kind: "page", slug } : null;
  }
  return OPENABLE.test(address) ? { kind: "open", address } : null;
}

export interface LinkActions {
  openPage(slug: string): void;
  newPage(title: string): void;
  /** Whether the viewer may edit the page shown: only then does a missing page offer itself. */
  canEdit: boolean;
  openLink?: (address: string) => void;
}

/** Does what a click on a rendered page's link asks; returns whether it did anything. */
export function followLink(href: string | null | undefined, actions: LinkActions): boolean {
  const click = linkClick(href);
  if (!click) return false;
  switch (click.kind) {
    case "page":
      actions.openPage(click.slug);
      return true;
    case "new":
      if (!actions.canEdit) return false;
      actions.newPage(click.title);
      return true;
    case "open":
      (actions.openLink ?? systemOpenLink)(click.address);
      return true;
  }
}
