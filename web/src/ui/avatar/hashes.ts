// Stable picks from names: the avatar colour and the sprite face of an agent without a picture.

export const AVATAR_COLORS = [
  "clay",
  "pine",
  "heather",
  "slate",
  "ochre",
  "plum",
  "olive",
  "stone",
] as const;
export type AvatarColor = (typeof AVATAR_COLORS)[number];

/**
 * djb2 over the text: start at 5381, per character multiply by 33 and add its UTF-16 code,
 * wrapping to a signed 32-bit integer. A character outside the basic plane adds only its
 * first UTF-16 unit.
 */
export function avatarHash(text: string): number {
  let h = 5381;
  for (const ch of text) h = (Math.imul(h, 33) + ch.charCodeAt(0)) | 0;
  return h;
}

/** The avatar colour of a handle, else the display name; both empty hash "?". */
export function avatarColor(handle?: string | null, name?: string | null): AvatarColor {
  const text = handle || name || "?";
  return AVATAR_COLORS[Math.abs(avatarHash(text)) % 8]!;
}

/** FNV-1a over the code points, modulo 2^32. */
export function fnv1a(text: string): number {
  let h = 2166136261;
  for (const ch of text) h = Math.imul(h ^ ch.codePointAt(0)!, 16777619) >>> 0;
  return h;
}

/** Which of the sprite sheet's four faces an identity gets. */
export function spriteFace(identity: string): number {
  return fnv1a(identity) % 4;
}

/** Up to two initials: the first character of each word, upper-cased. */
export function initialsOf(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  return words
    .slice(0, 2)
    .map((w) => String.fromCodePoint(w.codePointAt(0)!))
    .join("")
    .toUpperCase();
}
