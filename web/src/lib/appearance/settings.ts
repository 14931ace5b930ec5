import { readStored } from "../prefs/storage";
import { APPEARANCE_KEY } from "./keys";

export const COLOR_THEME_IDS = [
  "pellmora",
  "plum",
  "pine",
  "harbor",
  "clay",
  "slate",
  "contrast-night",
  "contrast-ocean",
  "dusk",
  "aurora",
  "sunset",
] as const;
export type ColorThemeId = (typeof COLOR_THEME_IDS)[number];

export const FONT_IDS = [
  "app",
  "system",
  "legible",
  "lexend",
  "dyslexic",
  "serif",
  "mono",
  "playful",
  "handwritten",
  "curly",
] as const;
export type FontId = (typeof FONT_IDS)[number];

export const CODE_FONT_IDS = ["app", "jetbrains", "legible"] as const;
export type CodeFontId = (typeof CODE_FONT_IDS)[number];

export const FONT_WEIGHTS = ["light", "regular", "medium", "bold"] as const;
export type FontWeight = (typeof FONT_WEIGHTS)[number];

export const LINE_SPACINGS = ["tight", "normal", "relaxed", "loose"] as const;
export type LineSpacing = (typeof LINE_SPACINGS)[number];

export const MOTIONS = ["system", "reduce", "full"] as const;
export type Motion = (typeof MOTIONS)[number];

export const DENSITIES = ["comfortable", "compact"] as const;
export type Density = (typeof DENSITIES)[number];

export const TEXT_SCALES = [0.875, 1, 1.125, 1.25, 1.375, 1.5] as const;

export interface AppearanceSettings {
  colorTheme: ColorThemeId;
  density: Density;
  grouping: boolean;
  textScale: number;
  font: FontId;
  codeFont: CodeFontId;
  fontWeight: FontWeight;
  lineSpacing: LineSpacing;
  motion: Motion;
  contrast: boolean;
  underlineLinks: boolean;
  focusRings: boolean;
}

export const DEFAULT_APPEARANCE: Readonly<AppearanceSettings> = Object.freeze({
  colorTheme: "pellmora",
  density: "comfortable",
  grouping: true,
  textScale: 1,
  font: "app",
  codeFont: "app",
  fontWeight: "regular",
  lineSpacing: "normal",
  motion: "system",
  contrast: false,
  underlineLinks: false,
  focusRings: false,
});

function oneOf<T extends string>(allowed: readonly T[], value: unknown, fallback: T): T {
  return typeof value === "string" && (allowed as readonly string[]).includes(value)
    ? (value as T)
    : fallback;
}

/** The allowed text scale nearest to the value; ties go to the smaller step. */
export function nearestTextScale(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return 1;
  let best: number = TEXT_SCALES[0];
  for (const step of TEXT_SCALES) {
    if (Math.abs(step - value) < Math.abs(best - value)) best = step;
  }
  return best;
}

/** "87.5%", "100%", "137.5%": at most one decimal. */
export function textScalePercent(scale: number): string {
  return `${Math.round(scale * 1000) / 10}%`;
}

/** Reads any stored value into complete settings; unknown values fall back to defaults. */
export function normaliseAppearance(raw: unknown): AppearanceSettings {
  const o = raw && typeof raw === "object" ? (raw as Record<string, unknown>) : {};
  const d = DEFAULT_APPEARANCE;
  return {
    colorTheme: oneOf(COLOR_THEME_IDS, o.colorTheme, d.colorTheme),
    density: oneOf(DENSITIES, o.density, d.density),
    grouping: o.grouping !== false,
    textScale: nearestTextScale(o.textScale),
    font: oneOf(FONT_IDS, o.font, d.font),
    codeFont: oneOf(CODE_FONT_IDS, o.codeFont, d.codeFont),
    fontWeight: oneOf(FONT_WEIGHTS, o.fontWeight, d.fontWeight),
    lineSpacing: oneOf(LINE_SPACINGS, o.lineSpacing, d.lineSpacing),
    motion: oneOf(MOTIONS, o.motion, d.motion),
    contrast: o.contrast === true,
    underlineLinks: o.underlineLinks === true,
    focusRings: o.focusRings === true,
  };
}

/** The stored settings, normalised; any read or parse failure gives the defaults. */
export function readAppearance(): AppearanceSettings {
  const text = readStored(APPEARANCE_KEY);
  if (text === null) return { ...DEFAULT_APPEARANCE };
  try {
    return normaliseAppearance(JSON.parse(text));
  } catch {
    return { ...DEFAULT_APPEARANCE };
  }
}
