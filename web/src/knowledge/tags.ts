// Tags typed as free text: a page keeps a few short, lower-case words.

export const MAX_TAGS = 10;
export const MAX_TAG_LENGTH = 32;

/** "#Ops, On boarding, ops" gives ["ops", "on-boarding"]: split, cleaned, unique, at most ten. */
export function parseTags(text: string): string[] {
  const tags: string[] = [];
  for (const part of text.split(/[,\r\n]/)) {
    const tag = part
      .trim()
      .replace(/^#+/, "")
      .trim()
      .toLowerCase()
      .replace(/\s+/g, "-")
      .slice(0, MAX_TAG_LENGTH);
    if (!tag || tags.includes(tag)) continue;
    tags.push(tag);
    if (tags.length === MAX_TAGS) break;
  }
  return tags;
}
