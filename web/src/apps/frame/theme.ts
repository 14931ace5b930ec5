// The theme value handed to apps: the page's light/dark mode and a few of its colours. Only plain
// colour values cross into the frame, never whatever else a variable might hold.
import type { ThemeToken, ThemeValue } from "./host";

/** Each token and the page variable it is read from. */
export const THEME_VARIABLES: readonly [ThemeToken, string][] = [
  ["bg", "--surface-room"],
  ["raised", "--surface-raised"],
  ["sunken", "--surface-sunken"],
  ["text", "--text-body"],
  ["strong", "--text-strong"],
  ["muted", "--text-muted"],
  ["faint", "--text-faint"],
  ["line", "--line"],
  ["grid", "--line-faint"],
  ["axis", "--line-strong"],
];

const HEX = /^#[0-9a-f]{3,8}$/i;
const RGB = /^rgba?\(\s*[0-9.%\s,/+-]+\)$/i;

/** A colour the frame may be sent: "#" and 3 to 8 hex digits, or rgb()/rgba() of numbers. */
export function plainColour(value: string): string | null {
  const v = value.trim();
  return HEX.test(v) || RGB.test(v) ? v : null;
}

/** The tokens from a variable reader, keeping only plain colours. */
export function themeTokens(read: (variable: string) => string): ThemeValue["tokens"] {
  const tokens: ThemeValue["tokens"] = {};
  for (const [token, variable] of THEME_VARIABLES) {
    const colour = plainColour(read(variable));
    if (colour) tokens[token] = colour;
  }
  return tokens;
}

/** The page's explicit light or dark choice, else the system's preference. */
export function themeMode(attribute: string | null, systemDark: boolean): ThemeValue["mode"] {
  if (attribute === "dark" || attribute === "light") return attribute;
  return systemDark ? "dark" : "light";
}

export const DARK_QUERY = "(prefers-color-scheme: dark)";

/** The page's theme value now. */
export function pageTheme(win: Window = window): ThemeValue {
  const root = win.document.documentElement;
  const style = win.getComputedStyle(root);
  const systemDark = win.matchMedia?.(DARK_QUERY).matches ?? false;
  return {
    mode: themeMode(root.getAttribute("data-theme"), systemDark),
    tokens: themeTokens((variable) => style.getPropertyValue(variable)),
  };
}

/** Calls `onChange` when the system preference or the page's theme attributes change. */
export function watchTheme(onChange: () => void, win: Window = window): () => void {
  const media = win.matchMedia?.(DARK_QUERY);
  media?.addEventListener?.("change", onChange);
  const observer = new MutationObserver(onChange);
  observer.observe(win.document.documentElement, {
    attributes: true,
    attributeFilter: ["data-theme", "data-color-theme", "style"],
  });
  return () => {
    media?.removeEventListener?.("change", onChange);
    observer.disconnect();
  };
}
