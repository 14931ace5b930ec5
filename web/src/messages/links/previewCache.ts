// Link previews, read once per server and address for the life of the page. Every caller
// asking for the same address shares one request, and a failed read counts as "no preview".
import type { Api } from "../../lib/api/client";
import { webUrl } from "../../lib/markdown";

export interface LinkPreview {
  url: string;
  siteName: string | null;
  title: string | null;
  description: string | null;
  icon: string | null;
  image: string | null;
  imageLarge: boolean;
  imageOnly: boolean;
  color: string | null;
}

export type PreviewApi = Pick<Api, "server" | "linkPreview">;

type Entry = LinkPreview | null | Promise<LinkPreview | null>;

const cache = new Map<string, Entry>();
const listeners = new Set<() => void>();

const text = (value: unknown): string | null =>
  typeof value === "string" && value.trim() ? value.trim() : null;

/**
 * The preview in an answer, or null when there is nothing to show. Addresses other than http
 * and https are dropped; the page's own address stands in when the answer has none.
 */
export function parsePreview(answer: unknown, asked: string): LinkPreview | null {
  const raw =
    answer && typeof answer === "object" ? (answer as Record<string, unknown>).preview : null;
  if (!raw || typeof raw !== "object") return null;
  const p = raw as Record<string, unknown>;
  const preview: LinkPreview = {
    url: webUrl(p.url) ?? asked,
    siteName: text(p.siteName),
    title: text(p.title),
    description: text(p.description),
    icon: webUrl(p.icon),
    image: webUrl(p.image),
    imageLarge: p.imageLarge === true,
    imageOnly: p.imageOnly === true,
    color: text(p.color),
  };
  return preview.title || preview.description || preview.image ? preview : null;
}

function keyOf(server: string, url: string): string {
  return `${server}|${url}`;
}

/** What is known now: the preview, null for none, or undefined while unread or reading. */
export function knownPreview(server: string, url: string): LinkPreview | null | undefined {
  const entry = cache.get(keyOf(server, url));
  return entry instanceof Promise ? undefined : entry;
}

/** The preview of an address, asking the server only the first time. */
export function loadPreview(api: PreviewApi, url: string): Promise<LinkPreview | null> {
  const key = keyOf(api.server, url);
  const entry = cache.get(key);
  if (entry instanceof Promise) return entry;
  if (entry !== undefined) return Promise.resolve(entry);
  const pending = api.linkPreview<unknown>(url).then(
    (answer) => parsePreview(answer, url),
    () => null,
  );
  const settled = pending.then((preview) => {
    cache.set(key, preview);
    for (const listener of [...listeners]) listener();
    return preview;
  });
  cache.set(key, settled);
  return settled;
}

/** Called whenever a read settles. */
export function subscribePreviews(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Tests start from an empty cache. */
export function clearPreviewCache(): void {
  cache.clear();
}
