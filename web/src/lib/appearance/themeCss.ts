// The CSS of a colour theme, and the check that stored CSS is only that.
import { colorTheme, type AccentSet, type ColorTheme } from "./themes";

type Rgb = [number, number, number];

function rgb(hex: string): Rgb {
  const h = hex.replace("#", "");
  return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16)) as Rgb;
}

const hex2 = (n: number) => n.toString(16).padStart(2, "0").toUpperCase();

/** Each channel a × t + b × (1 − t), rounded, as upper-case hex. */
export function mix(a: string, b: string, t: number): string {
  const x = rgb(a);
  const y = rgb(b);
  return `#${[0, 1, 2].map((i) => hex2(Math.round(x[i]! * t + y[i]! * (1 - t)))).join("")}`;
}

export function alpha(c: string, x: number): string {
  const [r, g, b] = rgb(c);
  return `rgba(${r},${g},${b},${x})`;
}

function fill(stops: string[]): string {
  if (stops.length === 1) return stops[0]!;
  const n = stops.length;
  const parts = stops.map((s, i) => `${s} ${Math.round((i / (n - 1)) * 100)}%`);
  return `linear-gradient(180deg,${parts.join(",")})`;
}

function accentSet(c: AccentSet, dark: boolean): string[] {
  const k = dark ? "#FFFFFF" : "#000000";
  const a = (light: number, darkValue: number) => (dark ? darkValue : light);
  return [
    `--accent:${c.accent}`,
    `--accent-on:${c.on}`,
    `--action-primary-bg:${c.accent}`,
    `--action-primary-bg-hover:${mix(c.accent, k, 0.86)}`,
    `--action-primary-bg-active:${mix(c.accent, k, 0.74)}`,
    `--action-primary-text:${c.on}`,
    `--control-checked:${c.accent}`,
    `--focus-ring:0 0 0 1.5px ${c.accent},0 0 0 4.5px ${alpha(c.accent, a(0.3, 0.32))}`,
    `--text-link:${c.link}`,
    `--link-bg:${alpha(c.link, a(0.09, 0.13))}`,
    `--link-bg-hover:${alpha(c.link, a(0.16, 0.22))}`,
    `--mention-bg:${alpha(c.link, a(0.09, 0.13))}`,
    `--mention-text:${c.link}`,
    `--reaction-mine-bg:${alpha(c.link, a(0.1, 0.16))}`,
    `--reaction-mine-bg-hover:${alpha(c.link, a(0.17, 0.25))}`,
    `--reaction-mine-line:${alpha(c.link, a(0.55, 0.6))}`,
    `--reaction-mine-text:${c.link}`,
    `--hyperlink:${c.link}`,
    `--hyperlink-hover:${mix(c.link, k, 0.75)}`,
    `--hyperlink-line:${alpha(c.link, 0.55)}`,
  ];
}

function glow(theme: ColorTheme, x: number): string {
  return theme.group === "contrast" ? "transparent" : alpha(theme.sidebarAccent, x);
}

const rule = (selector: string, decls: string[]) => `${selector}{${decls.join(";")}}`;

/** The theme's CSS; empty for the default theme. */
export function themeCss(id: string): string {
  const theme = colorTheme(id);
  if (theme.id === "pellmora") return "";
  const base = theme.stops[theme.stops.length - 1]!;
  const [l1, l2, l3] = theme.textLevels ?? [0.92, 0.8, 0.66];
  const muted = mix("#FFFFFF", base, l2);
  const sel = `:root[data-color-theme="${theme.id}"]`;
  const sidebar = [
    `--hallway-bg:${base}`,
    `--hallway-fill:${fill(theme.stops)}`,
    ...(theme.ground ? [`--hallway-ground:${theme.ground}`] : []),
    "--hallway-bg-hover:rgba(255,255,255,.07)",
    `--hallway-bg-active:rgba(255,255,255,${theme.active ?? 0.13})`,
    "--hallway-line:rgba(255,255,255,.1)",
    `--hallway-text:${mix("#FFFFFF", base, l1)}`,
    `--hallway-text-muted:${muted}`,
    `--hallway-text-faint:${mix("#FFFFFF", base, l3)}`,
    "--hallway-text-strong:#FFFFFF",
    `--hallway-icon:${muted}`,
    `--hallway-accent:${theme.sidebarAccent}`,
    `--hallway-accent-text:${theme.sidebarAccent}`,
    `--hallway-accent-on:${theme.sidebarAccentOn}`,
    `--focus-ring-on-dark:0 0 0 1.5px ${theme.sidebarAccent},0 0 0 4.5px ${alpha(theme.sidebarAccent, 0.3)}`,
  ];
  const dark = [...accentSet(theme.dark, true), `--glow:${glow(theme, 0.16)}`];
  return [
    rule(sel, [...sidebar, ...accentSet(theme.light, false), `--glow:${glow(theme, 0.4)}`]),
    rule(`${sel}[data-theme="dark"]`, dark),
    `@media (prefers-color-scheme: dark){${rule(`${sel}[data-theme="system"]`, dark)}}`,
  ].join("\n");
}

// One declaration: a custom property whose value has no braces, semicolons, quotes, at-signs,
// backslashes or url(); this is all the generator writes.
const DECL = String.raw`--[a-z0-9-]+:(?:(?!url\()[^{};"'@\\<>])+`;
const DECLS = `${DECL}(?:;${DECL})*`;
const SELECTOR = String.raw`:root\[data-color-theme="[a-z-]+"\](?:\[data-theme="(?:dark|system)"\])?`;
const RULE = `${SELECTOR}\\{${DECLS}\\}`;
const GENERATED = new RegExp(
  `^(?:${RULE}|@media \\(prefers-color-scheme: dark\\)\\{${RULE}\\})(?:\\n(?:${RULE}|@media \\(prefers-color-scheme: dark\\)\\{${RULE}\\}))*$`,
);

/**
 * Whether stored text has the shape the generator writes: custom properties on the root under
 * the theme selectors and nothing else, so a tampered value can't add its own rules.
 */
export function isGeneratedThemeCss(css: string): boolean {
  return css.length < 20_000 && GENERATED.test(css);
}
