// Labels, details and presets of the appearance settings.
import {
  DEFAULT_APPEARANCE,
  type AppearanceSettings,
  type CodeFontId,
  type FontId,
} from "../lib/appearance";
import type { IconName } from "../ui";

export interface FontChoice<T extends string> {
  id: T;
  label: string;
  detail: string;
  tag: string;
  family: string;
}

const TAIL = "system-ui, sans-serif";
export const FONTS: readonly FontChoice<FontId>[] = [
  {
    id: "app",
    label: "Instrument Sans",
    detail: "Instrument Sans, the app's own",
    tag: "Default",
    family: `"Instrument Sans Variable", ${TAIL}`,
  },
  {
    id: "system",
    label: "System font",
    detail: "Your computer's interface font",
    tag: "Your computer's",
    family: TAIL,
  },
  {
    id: "legible",
    label: "Atkinson Hyperlegible Next",
    detail: "Atkinson Hyperlegible: letters that can't be mistaken for each other",
    tag: "Most legible",
    family: `"Atkinson Hyperlegible Next Variable", Verdana, ${TAIL}`,
  },
  {
    id: "lexend",
    label: "Lexend",
    detail: "Lexend: wide and evenly spaced, made for easier reading",
    tag: "Easier reading",
    family: `"Lexend Variable", ${TAIL}`,
  },
  {
    id: "dyslexic",
    label: "OpenDyslexic",
    detail: "OpenDyslexic: weighted bottoms that keep letters from flipping",
    tag: "Dyslexia",
    family: `"OpenDyslexic", ${TAIL}`,
  },
  {
    id: "serif",
    label: "Literata",
    detail: "Literata: a book serif, made for long reading on screens",
    tag: "Book serif",
    family: `"Literata Variable", "Iowan Old Style", Georgia, serif`,
  },
  {
    id: "mono",
    label: "JetBrains Mono",
    detail: "JetBrains Mono: every letter the same width",
    tag: "Monospace",
    family: `"JetBrains Mono Variable", ui-monospace, Menlo, monospace`,
  },
  {
    id: "playful",
    label: "Comic Neue",
    detail: "Comic Neue: friendly and casual",
    tag: "Playful",
    family: `"Comic Neue", ${TAIL}`,
  },
  {
    id: "handwritten",
    label: "Patrick Hand",
    detail: "Patrick Hand: neat handwriting",
    tag: "Handwriting",
    family: `"Pellmora Handwritten", ${TAIL}`,
  },
  {
    id: "curly",
    label: "Caveat",
    detail: "Caveat: loopy, curly handwriting",
    tag: "Script",
    family: `"Pellmora Curly", ${TAIL}`,
  },
];

export const CODE_FONTS: readonly FontChoice<CodeFontId>[] = [
  {
    id: "app",
    label: "System mono",
    detail: "SF Mono, Cascadia or Menlo, whichever your computer has",
    tag: "Default",
    family: `ui-monospace, "SF Mono", SFMono-Regular, "Cascadia Mono", Menlo, Consolas, monospace`,
  },
  {
    id: "jetbrains",
    label: "JetBrains Mono",
    detail: "JetBrains Mono: tall letters, clear 0 and O",
    tag: "",
    family: `"JetBrains Mono Variable", monospace`,
  },
  {
    id: "legible",
    label: "Atkinson Hyperlegible Mono",
    detail: "Atkinson Hyperlegible Mono: the legible font, for code",
    tag: "",
    family: `"Atkinson Hyperlegible Mono Variable", monospace`,
  },
];

export const WEIGHT_LABELS = { light: "Light", regular: "Regular", medium: "Medium", bold: "Bold" };
export const SPACING_LABELS = {
  tight: "Tight",
  normal: "Normal",
  relaxed: "Relaxed",
  loose: "Loose",
};
export const MOTION_LABELS = { system: "Sync with system", reduce: "Reduce", full: "Don't reduce" };

/** The nine settings a preset decides. */
export const PRESET_KEYS = [
  "textScale",
  "font",
  "codeFont",
  "fontWeight",
  "lineSpacing",
  "motion",
  "contrast",
  "underlineLinks",
  "focusRings",
] as const satisfies readonly (keyof AppearanceSettings)[];

type PresetSettings = Pick<AppearanceSettings, (typeof PRESET_KEYS)[number]>;

export interface Preset {
  id: string;
  label: string;
  detail: string;
  icon: IconName;
  settings: PresetSettings;
}

const base: PresetSettings = Object.fromEntries(
  PRESET_KEYS.map((k) => [k, DEFAULT_APPEARANCE[k]]),
) as PresetSettings;

export const PRESETS: readonly Preset[] = [
  {
    id: "default",
    label: "Pellmora",
    detail: "The app as designed",
    icon: "sparkle",
    settings: base,
  },
  {
    id: "reading",
    label: "Easier reading",
    detail: "Hyperlegible, a size up, airier lines",
    icon: "book-open",
    settings: { ...base, font: "legible", textScale: 1.125, lineSpacing: "relaxed" },
  },
  {
    id: "dyslexia",
    label: "Dyslexia-friendly",
    detail: "Lexend, loose lines, underlined links",
    icon: "case-sensitive",
    settings: {
      ...base,
      font: "lexend",
      textScale: 1.125,
      lineSpacing: "loose",
      underlineLinks: true,
    },
  },
  {
    id: "lowVision",
    label: "Low vision",
    detail: "Large text, more contrast, focus rings",
    icon: "zoom-in",
    settings: {
      ...base,
      font: "legible",
      codeFont: "legible",
      textScale: 1.375,
      contrast: true,
      underlineLinks: true,
      focusRings: true,
    },
  },
  {
    id: "calm",
    label: "Calm",
    detail: "Nothing moves, more room to breathe",
    icon: "leaf",
    settings: { ...base, motion: "reduce", lineSpacing: "relaxed" },
  },
];

/** The preset whose nine settings all equal the current ones, or null. */
export function currentPreset(s: AppearanceSettings): string | null {
  return PRESETS.find((p) => PRESET_KEYS.every((k) => p.settings[k] === s[k]))?.id ?? null;
}

export const SIDEBAR_PRESETS = [
  { id: "narrow", label: "Narrow", width: 216 },
  { id: "default", label: "Default", width: 248 },
  { id: "wide", label: "Wide", width: 300 },
] as const;
