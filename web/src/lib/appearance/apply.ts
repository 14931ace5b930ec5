// Applies this device's appearance to the page, saves changes and follows other windows.
import { writeStored } from "../prefs/storage";
import { APPEARANCE_CSS_KEY, APPEARANCE_KEY } from "./keys";
import { applyMotion } from "./motion";
import {
  DEFAULT_APPEARANCE,
  TEXT_SCALES,
  readAppearance,
  type AppearanceSettings,
} from "./settings";
import { themeCss } from "./themeCss";

export const APPEARANCE_EVENT = "pellmora:appearance";
const STYLE_ID = "pm-color-theme";

let lastScale: number | null = null;
let currentMotion: AppearanceSettings["motion"] = "system";
const popouts = new Set<Document>();

function setOrRemove(root: HTMLElement, name: string, value: string | null): void {
  if (value === null) root.removeAttribute(name);
  else root.setAttribute(name, value);
}

function applyThemeStyle(doc: Document, css: string): void {
  let style = doc.getElementById(STYLE_ID);
  if (!style) {
    style = doc.createElement("style");
    style.id = STYLE_ID;
    doc.head.appendChild(style);
  }
  if (style.textContent !== css) style.textContent = css;
}

/** Puts the settings on the root element, the theme style and the motion rewrite. */
export function applyAppearance(s: AppearanceSettings, doc: Document = document): void {
  const root = doc.documentElement;
  const css = themeCss(s.colorTheme);
  applyThemeStyle(doc, css);
  root.setAttribute("data-color-theme", s.colorTheme);
  root.setAttribute("data-density", s.density);
  setOrRemove(root, "data-font", s.font === "app" ? null : s.font);
  setOrRemove(root, "data-code-font", s.codeFont === "app" ? null : s.codeFont);
  setOrRemove(root, "data-font-weight", s.fontWeight === "regular" ? null : s.fontWeight);
  setOrRemove(root, "data-line-spacing", s.lineSpacing === "normal" ? null : s.lineSpacing);
  setOrRemove(root, "data-motion", s.motion === "system" ? null : s.motion);
  setOrRemove(root, "data-contrast", s.contrast ? "more" : null);
  setOrRemove(root, "data-underline-links", s.underlineLinks ? "on" : null);
  setOrRemove(root, "data-focus-rings", s.focusRings ? "always" : null);
  if (s.textScale !== lastScale) {
    lastScale = s.textScale;
    root.style.removeProperty("zoom");
    if (s.textScale === 1) root.style.removeProperty("--ts");
    else root.style.setProperty("--ts", String(s.textScale));
  }
  currentMotion = s.motion;
  const motion = () => currentMotion;
  applyMotion(doc, s.motion, motion);
  for (const popout of popouts) applyMotion(popout, s.motion, motion);
  writeStored(APPEARANCE_CSS_KEY, css);
}

/** Merges a partial change over the stored settings, stores, applies and tells listeners. */
export function saveAppearance(
  change: Partial<AppearanceSettings>,
  win: Window = window,
): AppearanceSettings {
  const next = { ...readAppearance(), ...change };
  writeStored(APPEARANCE_KEY, JSON.stringify(next));
  applyAppearance(next, win.document);
  win.dispatchEvent(new CustomEvent(APPEARANCE_EVENT));
  return next;
}

/** Back to the defaults for the listed settings. */
export function resetAppearance(keys: readonly (keyof AppearanceSettings)[]): AppearanceSettings {
  const change: Partial<AppearanceSettings> = {};
  for (const k of keys) Object.assign(change, { [k]: DEFAULT_APPEARANCE[k] });
  return saveAppearance(change);
}

/** The next text size up or down, within 0.875 and 1.5; step 0 returns to 1. */
export function stepTextScale(current: number, step: 1 | -1 | 0): number {
  if (step === 0) return 1;
  const i = TEXT_SCALES.indexOf(current as (typeof TEXT_SCALES)[number]);
  const at = i < 0 ? TEXT_SCALES.indexOf(1) : i;
  return TEXT_SCALES[Math.min(TEXT_SCALES.length - 1, Math.max(0, at + step))]!;
}

/** Reduced motion in effect: the platform's preference for "system", else only "reduce". */
export function reducedMotion(win: Window = window): boolean {
  const { motion } = readAppearance();
  if (motion === "system") {
    return win.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;
  }
  return motion === "reduce";
}

/** Pop-out documents get the same motion treatment; returns the removal. */
export function registerPopoutDocument(doc: Document): () => void {
  popouts.add(doc);
  applyMotion(doc, currentMotion, () => currentMotion);
  return () => popouts.delete(doc);
}

/**
 * Applies the stored settings now and again whenever another window changes them.
 * Returns the function that stops following.
 */
export function followAppearance(win: Window = window): () => void {
  applyAppearance(readAppearance(), win.document);
  const onStorage = (event: StorageEvent) => {
    if (event.key === APPEARANCE_KEY || event.key === null) {
      applyAppearance(readAppearance(), win.document);
      win.dispatchEvent(new CustomEvent(APPEARANCE_EVENT));
    }
  };
  win.addEventListener("storage", onStorage);
  return () => win.removeEventListener("storage", onStorage);
}

/** For tests: forget what was applied last. */
export function resetAppliedForTests(): void {
  lastScale = null;
  currentMotion = "system";
  popouts.clear();
}

/**
 * Ctrl (Cmd on macOS) with "=" or "+", "-" or "_", and "0" change the text size from anywhere
 * in the page; the key's default action (the browser's zoom) is prevented either way.
 */
export function installTextSizeKeys(win: Window = window, mac = false): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (!(mac ? event.metaKey : event.ctrlKey) || event.altKey) return;
    let step: 1 | -1 | 0;
    if (event.key === "=" || event.key === "+") step = 1;
    else if (event.key === "-" || event.key === "_") step = -1;
    else if (event.key === "0" && !event.shiftKey) step = 0;
    else return;
    event.preventDefault();
    const current = readAppearance().textScale;
    const next = stepTextScale(current, step);
    if (next !== current) saveAppearance({ textScale: next }, win);
  };
  win.addEventListener("keydown", onKey);
  return () => win.removeEventListener("keydown", onKey);
}
