// The handle a new agent or reporter is offered from its name.

export const HANDLE_MAX = 24;

/** Trailing "-" and "_" would read as a cut-off word and can't end a mention cleanly. */
const trimEnds = (s: string) => s.replace(/^[-_]+|[-_]+$/g, "");

/** `base` cut so `suffix` still fits in a handle, without a dash left dangling before it. */
function fit(base: string, suffix = ""): string {
  return trimEnds(base.slice(0, HANDLE_MAX - suffix.length)) + suffix;
}

/**
 * A free handle from a name: lower-case a–z, digits, "_" and "-", at most 24 characters; a
 * number is added when a member already has it.
 */
export function suggestedHandle(name: string, taken: Iterable<string> = []): string {
  const plain = name
    .toLowerCase()
    .normalize("NFKD")
    .replace(/\p{M}+/gu, "")
    .replace(/[^a-z0-9_-]+/g, "-");
  let base = fit(trimEnds(plain));
  // A name with no Latin letters at all leaves nothing: "member", never "member-".
  if (base.length < 2) base = base ? fit(`member-${base}`) : "member";

  const used = new Set<string>();
  for (const handle of taken) used.add(handle.replace(/^@/, "").toLowerCase());
  if (!used.has(base)) return base;
  for (let n = 2; ; n++) {
    const candidate = fit(base, `-${n}`);
    if (!used.has(candidate)) return candidate;
  }
}
