// The pure parts of the select menus: options, moving over them, type-ahead and search.

export interface SelectOption {
  value: string;
  label: string;
  hint?: string;
  disabled?: boolean;
}

export type SelectOptionInput = string | SelectOption;

export function normaliseOptions(options: readonly SelectOptionInput[]): SelectOption[] {
  return options.map((o) => (typeof o === "string" ? { value: o, label: o } : o));
}

/** The next enabled option from `from` in direction `dir` (no wrapping), or `from`. */
export function stepEnabled(options: readonly SelectOption[], from: number, dir: 1 | -1): number {
  for (let i = from + dir; i >= 0 && i < options.length; i += dir) {
    if (!options[i]!.disabled) return i;
  }
  return from;
}

export function firstEnabled(options: readonly SelectOption[]): number {
  return stepEnabled(options, -1, 1);
}

export function lastEnabled(options: readonly SelectOption[]): number {
  const i = stepEnabled(options, options.length, -1);
  return i === options.length ? -1 : i;
}

export const TYPE_AHEAD_MS = 700;

/**
 * Keys typed within 700 ms of each other add up to one search. A one-letter search starts
 * after the current option, so pressing the same letter again moves on.
 */
export class TypeAhead {
  private text = "";
  private last = -Infinity;

  /** The index of the matching option, or -1 when none matches. */
  find(key: string, now: number, options: readonly SelectOption[], current: number): number {
    this.text = now - this.last > TYPE_AHEAD_MS ? key.toLowerCase() : this.text + key.toLowerCase();
    this.last = now;
    const n = options.length;
    if (n === 0) return -1;
    const start = this.text.length === 1 ? current + 1 : Math.max(current, 0);
    for (let k = 0; k < n; k++) {
      const i = (((start + k) % n) + n) % n;
      const o = options[i]!;
      if (!o.disabled && o.label.toLowerCase().startsWith(this.text)) return i;
    }
    return -1;
  }
}

/** A label or query as searches read it: lower-cased, "_" and "/" read as spaces. */
export const searchForm = (s: string) => s.toLowerCase().replace(/[_/]/g, " ");

/** The words of a query, in search form. */
export const queryWords = (query: string): string[] =>
  searchForm(query).split(/\s+/).filter(Boolean);

/** Every word of the query occurs in the label (lower-cased, "_" and "/" read as spaces). */
export function matchesQuery(label: string, query: string): boolean {
  const hay = searchForm(label);
  return queryWords(query).every((w) => hay.includes(w));
}

/**
 * A search over options, as `matchesQuery` says: each label is read once, when the finder is
 * made, so thousands of options filter within a keystroke.
 */
export function optionFinder<T extends { label: string }>(
  options: readonly T[],
): (query: string) => T[] {
  const hays = options.map((o) => searchForm(o.label));
  return (query) => {
    const wanted = queryWords(query);
    if (wanted.length === 0) return [...options];
    return options.filter((_, i) => wanted.every((w) => hays[i]!.includes(w)));
  };
}

/** Where Up, Down, Home and End move the highlight; null for any other key. */
export function moveActive(
  options: readonly SelectOption[],
  active: number,
  key: string,
): number | null {
  switch (key) {
    case "ArrowDown":
      return stepEnabled(options, active, 1);
    case "ArrowUp":
      return stepEnabled(options, active, -1);
    case "Home":
      return firstEnabled(options);
    case "End":
      return lastEnabled(options);
    default:
      return null;
  }
}
